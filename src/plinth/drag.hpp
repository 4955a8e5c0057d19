#pragma once
// Drag and drop inside one window, without QDrag (which does nothing under
// the offscreen platform): a press on a DragSource that moves past the start
// distance starts a drag; a copy follows the pointer in the overlay host; the
// registered DropTargets under the pointer are hit-tested on every move (of
// nested targets the innermost that accepts the payload wins); release drops,
// Escape cancels.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariant>

#include <functional>

class QWidget;

namespace plinth {

class DropTarget : public QObject {
    Q_OBJECT
public:
    // A QObject child of `widget`; the widget's whole rect takes drops.
    explicit DropTarget(QWidget* widget);
    ~DropTarget() override;

    // Whether a payload may be dropped here; without it everything is accepted.
    void setAccepts(std::function<bool(const QVariant&)> fn) { accepts_ = std::move(fn); }
    // The drop, at a position in the widget.
    void setOnDrop(std::function<void(const QVariant&, QPointF)> fn) { onDrop_ = std::move(fn); }
    // True while an accepted drag is over the target (for a highlight).
    void setOnHoverChange(std::function<void(bool)> fn) { onHoverChange_ = std::move(fn); }
    // Every move of an accepted drag over the target, at a position in the
    // widget (a target that takes drops on parts of itself shows which).
    void setOnMove(std::function<void(const QVariant&, QPointF)> fn) { onMove_ = std::move(fn); }

    QWidget* widget() const;
    bool accepts(const QVariant& payload) const { return !accepts_ || accepts_(payload); }
    bool isHovered() const { return hovered_; }

private:
    friend class DragSession;
    void setHovered(bool hovered);

    std::function<bool(const QVariant&)> accepts_;
    std::function<void(const QVariant&, QPointF)> onDrop_;
    std::function<void(bool)> onHoverChange_;
    std::function<void(const QVariant&, QPointF)> onMove_;
    bool hovered_ = false;
};

class DragSource : public QObject {
    Q_OBJECT
public:
    // A QObject child of `widget`; a left press on the widget (or on a child
    // that lets the press through) can start a drag of `payload()`. A null
    // payload starts none.
    DragSource(QWidget* widget, std::function<QVariant()> payload);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The copy that follows the pointer; a picture of the widget when absent.
    // It is held at the point where the widget was grabbed.
    void setPreview(std::function<QWidget*()> fn) { preview_ = std::move(fn); }
    void setOnDragStart(std::function<void()> fn) { onDragStart_ = std::move(fn); }
    // After a drop (true) or a cancel or a release over no accepting target (false).
    void setOnDragEnd(std::function<void(bool dropped)> fn) { onDragEnd_ = std::move(fn); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DragSession;
    void start(QPointF globalPos);

    QPointer<QWidget> widget_;
    std::function<QVariant()> payload_;
    std::function<QWidget*()> preview_;
    std::function<void()> onDragStart_;
    std::function<void(bool)> onDragEnd_;
    bool enabled_ = true;
    bool armed_ = false;
    bool sendingRelease_ = false;
    QPointF pressGlobal_;
    QPointF pressLocal_;
};

struct Drag {
    // Whether a drag is running, and what it carries.
    static bool active();
    static QVariant payload();
    // The target under the pointer that accepts the payload.
    static DropTarget* target();
    static void cancel();
};

}  // namespace plinth
