#pragma once
// The canvas of the visual editor: one widget that paints the open page's
// preview render tree inside its device frame under the pan-and-zoom
// transformation of the details model, and paints the hover and selection
// outlines, the resize handles and the drop outline over it in a second pass,
// in screen coordinates. Elements are found through the render tree's hit
// paths and its element index, so a hover or selection change repaints
// without rebuilding or laying anything out.
//
// Pointer: a tap selects the element under it (or clears the selection), a
// double tap on a component instance opens the component, a drag pans (with
// every tool), the wheel pans and Ctrl+wheel zooms (not with the hand tool),
// the handles of the selected element resize it: live edits while dragging and
// one commit at the release. Element kinds dragged from the insert panel drop
// into the innermost element under the pointer that takes children, or become
// the root of an empty page. Keys are the editor's shortcuts, Ctrl standing for
// the command key, wherever the focus is on the editor page but in a text
// input; Escape selects the parent of the selected element.

#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_ids.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/editor/resize.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace plinth {
class DropTarget;
}

class QKeyEvent;
class QVariantAnimation;

namespace atrium {

class CanvasPictures;
class CanvasScene;
struct CanvasMarks;

class EditorCanvas : public QWidget {
    Q_OBJECT
public:
    EditorCanvas(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);
    ~EditorCanvas() override;

    const PresentationIds& ids() const { return ids_; }
    // The element's box on the page and on this widget; none when it is not shown.
    std::optional<QRectF> elementPageRect(std::string_view id) const;
    std::optional<QRectF> elementScreenRect(std::string_view id) const;
    // The selected element's box on the page; none without a selection.
    std::optional<QRectF> selectedPageRect() const {
        return selectedId_ ? elementPageRect(*selectedId_) : std::nullopt;
    }
    // The device frame on this widget.
    QRectF frameRect() const;
    // Render passes since the canvas was made (tests, benchmarks).
    int rebuilds() const { return rebuilds_; }
    // The size the fit operations measure against: the window's.
    QSizeF windowSize() const;
    // The ids under a point of this widget, outermost first.
    std::vector<std::string> elementsAt(QPointF point) const;
    // The editor's keys act also while the focus is elsewhere in `scope` (the
    // editor page), unless it is in a text input.
    void takeKeysIn(QWidget* scope);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Gesture { none, pending, pan, resize };

    void onView(const PresentationViewModel::State& state);
    void onForm(const PresentationFormViewModel::State& state);
    void onDetails(const PresentationDetailsState& state);
    void rebuild();
    // Lays the render tree out again in the frame as shown now.
    void relayout();
    void setHover(std::vector<std::string> ids);
    void updateCursor(QPointF at);
    // Runs the editor's shortcut of a key press; false when it is none. The
    // arrows are only bound while the canvas itself has the focus.
    bool runKey(const QKeyEvent* event, bool focused);
    bool mayEdit() const;
    std::optional<Handle> handleAt(QPointF at) const;
    // The node to create a dropped kind in at `at`: the element's id, none for
    // the root of an empty page; nothing when no place there takes children.
    std::optional<std::optional<std::string>> dropParentAt(QPointF at) const;
    CanvasMarks marks() const;
    // The edit of the resize under way: its latest size on the handle's axes.
    std::function<void(keystone::ElementProperties&)> resizeEdit() const;

    ProviderContainer& container_;
    PresentationIds ids_;
    std::shared_ptr<PresentationViewModel> view_;
    std::shared_ptr<PresentationFormViewModel> form_;
    std::shared_ptr<PresentationDetailsModel> details_;
    sprig::Subscription viewSub_, formSub_, detailsSub_;

    // What the preview is rendered from.
    std::shared_ptr<const PresentationViewState> state_;
    PresentationDetailsState shown_;
    std::optional<std::string> selectedId_;
    std::vector<std::string> hoverIds_;
    std::unique_ptr<CanvasPictures> pictures_;
    std::unique_ptr<CanvasScene> scene_;
    bool rebuildQueued_ = false;  // a picture arrived: render again once
    // The frame as drawn: it eases to a new device size over 300 ms.
    QSizeF frameSize_;
    QVariantAnimation* frameAnimation_ = nullptr;
    int rebuilds_ = 0;

    Gesture gesture_ = Gesture::none;
    QPointF pressAt_;
    QTransform pressTransform_;
    // The resize under way: its element, handle, size at the start and latest size.
    std::string resizeId_;
    HandleAlign resizeHandle_ = HandleAlign::right;
    ResizeSize resizeStart_;
    ResizeSize resizeLatest_;
    bool resizeSent_ = false;

    QPointer<QWidget> keyScope_;
    bool spaceHand_ = false;  // the hand tool is on while Space is held elsewhere on the page

    plinth::DropTarget* drop_ = nullptr;
    // Where a dragged kind would go: the element outlined, or the empty page.
    std::optional<std::optional<std::string>> dropOver_;
};

}  // namespace atrium
