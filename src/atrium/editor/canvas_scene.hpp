#pragma once
// What the canvas draws of the open item: its element tree rendered once per
// change of the data or the preview state, laid out in the device frame, with
// an index of each element's box. Painting, finding the elements under a point
// and the boxes of hover and selection read what is built here and build
// nothing, so only a change of the data or the preview pays for a render.

#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/editor/resize.hpp"

#include "keystone/preview/element_index.hpp"
#include "keystone/preview/preview_resources.hpp"
#include "keystone/preview/render_node.hpp"

#include "sprig/stream.hpp"

#include <QColor>
#include <QRectF>
#include <QSet>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace keystone::preview {
class ElementRenderer;
class ImageCache;
}  // namespace keystone::preview

namespace atrium {

// What the second pass draws over the page, in screen coordinates.
struct CanvasMarks {
    std::optional<std::string> hovered;   // outlined unless it is the selected one
    std::optional<std::string> selected;  // outlined, with `handles` when set
    std::optional<ResizeSize> handles;
    // Where a dragged kind would go: the element, or the empty page; while
    // set it replaces every other mark.
    std::optional<std::optional<std::string>> dropOver;
};

// The pictures the canvas draws: the run's image cache. Its revision moves on
// when a picture a render found still loading arrives, and `arrived` is told,
// so the canvas renders again and builds the views that showed it loading.
class CanvasPictures final : public keystone::preview::PreviewResources {
public:
    CanvasPictures(std::shared_ptr<keystone::preview::ImageCache> cache, std::function<void()> arrived);
    ~CanvasPictures() override;

    QString fontFamily(const QString& family, int weight) override;
    QImage image(const QString& url) override;
    std::uint64_t revision() const override { return revision_; }

private:
    std::shared_ptr<keystone::preview::ImageCache> cache_;
    std::function<void()> arrived_;
    QSet<QString> loading_;
    std::uint64_t revision_ = 0;
    sprig::Subscription settled_;
};

class CanvasScene {
public:
    CanvasScene();
    ~CanvasScene();
    CanvasScene(const CanvasScene&) = delete;
    CanvasScene& operator=(const CanvasScene&) = delete;

    // Renders the open item of `state` (none: nothing) for `uiState` in a
    // frame of `frameSize`; the page's fill resolves for `dark`, `themeFill`
    // standing in where it resolves to nothing. Pictures come from
    // `resources` (none: no pictures), which must outlive the scene.
    void render(std::shared_ptr<const PresentationViewState> state, const keystone::UiState& uiState, QSizeF frameSize,
                bool dark, QColor themeFill, keystone::preview::PreviewResources* resources = nullptr);
    // Lays the rendered tree out again in a frame of `frameSize`.
    void relayout(QSizeF frameSize);

    const std::shared_ptr<const PresentationViewState>& state() const { return state_; }
    QSizeF frameSize() const { return frameSize_; }
    QColor pageFill() const { return pageFill_; }
    bool hasContent() const { return frame_ != nullptr; }

    // The page's fill and the rendered tree, in page coordinates.
    void paint(QPainter& p) const;
    // The marks over the page drawn under `transform`, at their size on screen.
    void paintMarks(QPainter& p, const QTransform& transform, const CanvasMarks& marks) const;
    // The element's box on the page; none when it is not shown.
    std::optional<QRectF> elementRect(std::string_view id) const;
    // The ids under a point of the page, outermost first.
    std::vector<std::string> elementsAt(QPointF page) const;

private:
    std::shared_ptr<const PresentationViewState> state_;
    std::unique_ptr<keystone::preview::ElementRenderer> renderer_;
    keystone::preview::NodePtr frame_;
    keystone::preview::ElementIndex index_;
    QColor pageFill_;
    QSizeF frameSize_;
};

}  // namespace atrium
