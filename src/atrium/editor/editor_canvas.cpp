/*
 * Shows the open item in a zoomable frame and turns mouse, wheel, key and drop input into calls on
 * the view models. Data flows one way: input calls the form or details model, their change streams
 * call back into the canvas, and those handlers store the new values and repaint. Changes of data
 * or preview state render the scene again, a frame size in motion only lays it out, and selection,
 * hover and panning only repaint. A mouse gesture runs from press to release through `gesture_`,
 * with the values saved at the press as its base.
 */
#include "atrium/editor/editor_canvas.hpp"

#include "atrium/editor/canvas_scene.hpp"

#include "atrium/editor/editor_edits.hpp"
#include "atrium/editor/insert_kind.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/pictures_provider.hpp"

#include "lumen/animation.hpp"
#include "lumen/lumen.hpp"
#include "plinth/drag.hpp"
#include "plinth/platforms.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace atrium {

namespace {

// The limits of zooming by wheel or pinch; the zoom commands go further.
constexpr double kGestureMinScale = 0.01;
constexpr double kGestureMaxScale = 32;
// Wheel distance (in pixels) that scales by e.
constexpr double kWheelScaleFactor = 200;

// Starts an edit without waiting for it: the road reports refusals itself.
void launch(QCoro::Task<bool>&& task) {
    // The task is passed as a parameter, not captured: parameters live in the coroutine's frame,
    // while captures would die with the temporary lambda at the first suspension. The result is
    // dropped, and the coroutine runs on after the returned task is gone.
    [](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(std::move(task));
}


}  // namespace

EditorCanvas::EditorCanvas(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent), container_(container), ids_(std::move(ids)), scene_(std::make_unique<CanvasScene>()) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only with a button held, and hover needs the others
    // too.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent() has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameAnimation_ = new QVariantAnimation(this);
    frameAnimation_->setDuration(300);
    frameAnimation_->setEasingCurve(QEasingCurve::InOutQuint);
    // Each step only lays the existing tree out at the in-between size; rendering it on each tick
    // would be far more work.
    connect(frameAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        frameSize_ = v.toSizeF();
        relayout();
    });
    view_ = container_.read(presentationViewModelProvider, ids_);
    form_ = container_.read(presentationFormViewModelProvider, ids_);
    details_ = container_.read(presentationDetailsModelProvider);

    // The callbacks below hold a guarded pointer, which turns null when the canvas is destroyed,
    // so a late call does nothing.
    QPointer<EditorCanvas> self(this);
    pictures_ = std::make_unique<CanvasPictures>(container_.read(picturesProvider), [self] {
        if (!self || self->rebuildQueued_) return;
        self->rebuildQueued_ = true;
        // Put off to the next turn of the event loop, so that several pictures arriving together
        // cost one rebuild, and none starts inside the notice itself. The flag drops before
        // rebuild() so that later arrivals can queue another.
        QTimer::singleShot(0, self, [self] {
            if (!self) return;
            self->rebuildQueued_ = false;
            self->rebuild();
        });
    });
    detailsSub_ = details_->changes().subscribe([self](const PresentationDetailsState& s) {
        if (self) self->onDetails(s);
    });
    viewSub_ = view_->changes().subscribe([self](const PresentationViewModel::State& s) {
        if (self) self->onView(s);
    });
    formSub_ = form_->changes().subscribe([self](const PresentationFormViewModel::State& s) {
        if (self) self->onForm(s);
    });

    // The preview follows the application's brightness.
    connect(&lumen::Theme::instance(), &lumen::Theme::changed, this, [this] { rebuild(); });

    drop_ = new plinth::DropTarget(this);
    // Refusing here also covers an open presentation without an id, whatever the member may edit.
    drop_->setAccepts([self](const QVariant& payload) {
        return self && payload.canConvert<InsertKind>() && self->mayEdit() && self->ids_.id.has_value();
    });
    drop_->setOnMove([self](const QVariant&, QPointF at) {
        if (!self) return;
        auto over = self->dropParentAt(at);
        // Moves within the same target need no repaint.
        if (over == self->dropOver_) return;
        self->dropOver_ = std::move(over);
        self->update();
    });
    drop_->setOnHoverChange([self](bool over) {
        if (!self || over) return;
        self->dropOver_.reset();
        self->update();
    });
    drop_->setOnDrop([self](const QVariant& payload, QPointF at) {
        if (!self) return;
        // The mark goes first, whether or not the drop creates anything.
        self->dropOver_.reset();
        self->update();
        const auto type = payload.value<InsertKind>().type;
        const auto parent = self->dropParentAt(at);
        if (!parent) {
            // On the page beside its root: the form says why nothing is made.
            const bool onPage = QRectF(QPointF(), self->frameSize_).contains(self->shown_.toPage(at));
            if (onPage && self->state_ && self->state_->element)
                launch(self->form_->createElement(type, std::nullopt, self->shown_.uiState));
            return;
        }
        self->form_->selectElement(std::nullopt);
        // `*parent` may itself be empty: that is the empty page, where the new element becomes the
        // root.
        launch(self->form_->createElement(type, *parent, self->shown_.uiState));
    });
}

EditorCanvas::~EditorCanvas() = default;

// True implies that `state_` is set, and the callers below rely on this when they dereference it
// after the check.
bool EditorCanvas::mayEdit() const { return state_ && state_->authMember.canEdit(); }

// The zoom commands fit against the whole top-level window, not against the canvas widget.
QSizeF EditorCanvas::windowSize() const { return window() ? QSizeF(window()->size()) : QSizeF(size()); }

// In widget coordinates, and while the frame size is animated it follows the size now on screen,
// not the final one.
QRectF EditorCanvas::frameRect() const { return shown_.transform.mapRect(QRectF(QPointF(), frameSize_)); }

std::optional<QRectF> EditorCanvas::elementPageRect(std::string_view id) const { return scene_->elementRect(id); }

std::optional<QRectF> EditorCanvas::elementScreenRect(std::string_view id) const {
    auto r = elementPageRect(id);
    return r ? std::optional(shown_.transform.mapRect(*r)) : std::nullopt;
}

std::vector<std::string> EditorCanvas::elementsAt(QPointF point) const {
    return scene_->elementsAt(shown_.toPage(point));
}

void EditorCanvas::onView(const PresentationViewModel::State& state) {
    // Shared pointers compare by identity, so a new state object renders again even if its
    // contents are equal.
    if (state.value == state_) return;
    state_ = state.value;
    rebuild();
}

void EditorCanvas::onForm(const PresentationFormViewModel::State& state) {
    auto selected = state.value.element ? std::optional(state.value.element->element->id) : std::nullopt;
    if (selected == selectedId_ && state.value.hoverIds == hoverIds_) return;
    selectedId_ = std::move(selected);
    hoverIds_ = state.value.hoverIds;
    update();  // decorations only: nothing is laid out again
}

void EditorCanvas::onDetails(const PresentationDetailsState& state) {
    // Both comparisons need the old values and so come before `shown_` is replaced.
    const bool preview = state.uiState != shown_.uiState || state.pageSize != shown_.pageSize;
    const bool cursor = state.cursor != shown_.cursor || state.dragging != shown_.dragging;
    // This is the size on screen, so a change that arrives in mid-animation continues from there
    // without a jump.
    const QSizeF from = frameSize_;
    shown_ = state;
    frameAnimation_->stop();
    // The first size, an unchanged one and a canvas that is hidden are taken over at once, as is
    // every size when animations are off.
    if (!from.isEmpty() && from != state.pageSize && lumen::animationsEnabled() && isVisible()) {
        frameAnimation_->setStartValue(from);
        frameAnimation_->setEndValue(state.pageSize);
        frameAnimation_->start();
    } else {
        frameSize_ = state.pageSize;
    }
    if (preview) rebuild();
    else update();
    // A new tool can change what the resting pointer means, so the cursor is refreshed without
    // waiting for a mouse move.
    if (cursor) updateCursor(mapFromGlobal(QCursor::pos()));
}

void EditorCanvas::rebuild() {
    ++rebuilds_;
    const bool dark = lumen::Lumen::brightness(this) == lumen::Brightness::dark;
    scene_->render(state_, shown_.uiState, frameSize_, dark, lumen::Lumen::colors(this).surface, pictures_.get());
    update();
}

void EditorCanvas::relayout() {
    scene_->relayout(frameSize_);
    update();
}

void EditorCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), lumen::Lumen::colors(this).background);
    if (!state_) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.save();
    p.setTransform(shown_.transform);
    scene_->paint(p);
    // Back to widget coordinates: the marks get the transform as an argument and map their boxes
    // themselves.
    p.restore();
    scene_->paintMarks(p, shown_.transform, marks());
}

CanvasMarks EditorCanvas::marks() const {
    // Hover ids run from outermost to innermost, so the last is the element directly under the
    // pointer.
    CanvasMarks m{.hovered = hoverIds_.empty() ? std::nullopt : std::optional(hoverIds_.back()),
                  .selected = selectedId_,
                  .handles = std::nullopt,
                  .dropOver = dropOver_};
    // During a resize the handles follow the size being dragged, since the stored one may lag
    // behind the edits sent. An id the layout does not know gets an outline at most, without
    // handles.
    if (selectedId_ && mayEdit())
        if (const keystone::Element* element = findElement(*state_->layout, *selectedId_))
            m.handles = gesture_ == Gesture::resize && resizeId_ == *selectedId_
                            ? resizeLatest_
                            : toResizeSize(element->properties.general->size, *state_->layout);
    return m;
}

std::optional<Handle> EditorCanvas::handleAt(QPointF at) const {
    // The hand tool offers no handles, so a press with it pans even on top of one.
    if (!selectedId_ || !mayEdit() || shown_.cursor == CursorType::drag) return std::nullopt;
    auto box = elementScreenRect(*selectedId_);
    const keystone::Element* element = findElement(*state_->layout, *selectedId_);
    if (!box || !element) return std::nullopt;
    for (const Handle& h : handlesFor(toResizeSize(element->properties.general->size, *state_->layout), *box))
        if (h.rect.contains(at)) return h;  // corners come first and win where they overlap
    return std::nullopt;
}

// Three outcomes: no value means nothing can be dropped here, a value without an id means the
// empty page, and an id names the parent to be.
std::optional<std::optional<std::string>> EditorCanvas::dropParentAt(QPointF at) const {
    if (!state_ || !mayEdit()) return std::nullopt;
    const QPointF page = shown_.toPage(at);
    if (!QRectF(QPointF(), frameSize_).contains(page)) return std::nullopt;
    if (!state_->element) return std::optional<std::string>();  // the empty page takes its root
    const auto ids = elementsAt(at);
    // Searched from the innermost outwards, so a drop on a leaf goes to its nearest ancestor that
    // takes children: over column, row, text it is the row. Ids not found in the open item's tree
    // are passed over.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (const keystone::ElementTree* node = state_->element->findById(*it);
            node && keystone::canHaveChildren(node->element->type))
            return std::optional(*it);
    return std::nullopt;
}

void EditorCanvas::setHover(std::vector<std::string> ids) {
    const auto& now = hoverIds_;
    if (ids == now) return;
    // Counts the shared outer ids. Going from a, b, c to a, d gives 1: b is removed, which takes c
    // along, and then d is added. Going from a to a, b removes nothing and adds b.
    std::size_t same = 0;
    while (same < now.size() && same < ids.size() && now[same] == ids[same]) ++same;
    // Leaving drops an id with everything entered after it; entering pushes.
    if (same < now.size()) form_->removeHoverId(now[same]);
    for (std::size_t i = same; i < ids.size(); ++i) form_->addHoverId(ids[i]);
}

void EditorCanvas::updateCursor(QPointF at) {
    if (shown_.cursor == CursorType::drag) {
        setCursor(shown_.dragging || gesture_ == Gesture::pan ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        return;
    }
    if (gesture_ == Gesture::pan) return setCursor(Qt::ClosedHandCursor);
    // While resizing, the cursor comes from the handle that was grabbed, so it stays when the
    // pointer runs ahead of the box and off the handle.
    auto h = gesture_ == Gesture::resize ? std::optional<Handle>(Handle{resizeHandle_, {}, false, false, false})
                                         : handleAt(at);
    if (h) {
        switch (h->align) {
            case HandleAlign::top:
            case HandleAlign::bottom: return setCursor(Qt::SizeVerCursor);
            case HandleAlign::left:
            case HandleAlign::right: return setCursor(Qt::SizeHorCursor);
            default: break;
        }
    }
    unsetCursor();
}

std::function<void(keystone::ElementProperties&)> EditorCanvas::resizeEdit() const {
    // Only the sides the handle works on: the other one is left as stored.
    const std::optional<double> w = worksHorizontally(resizeHandle_) ? resizeLatest_.width : std::nullopt;
    const std::optional<double> h = worksVertically(resizeHandle_) ? resizeLatest_.height : std::nullopt;
    // The sizes are captured by value because the edit may run after the drag has moved on or
    // another handle has been grabbed.
    return [w, h](keystone::ElementProperties& p) { p = p.updateSize(w, h); };
}

void EditorCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    pressAt_ = event->position();
    // Panning works from this transform and the whole distance since the press, so rounding does
    // not add up over many moves.
    pressTransform_ = shown_.transform;
    // Undecided until the pointer moves far enough to pan or is released as a click.
    gesture_ = Gesture::pending;
    if (shown_.cursor == CursorType::drag) {
        gesture_ = Gesture::pan;
        details_->changeDragging(true);
    } else if (auto h = handleAt(pressAt_)) {
        // handleAt() returned a handle, so the selection, the state and this element are all known
        // to exist.
        const keystone::Element* element = findElement(*state_->layout, *selectedId_);
        gesture_ = Gesture::resize;
        resizeId_ = *selectedId_;
        resizeHandle_ = h->align;
        resizeStart_ = toResizeSize(element->properties.general->size, *state_->layout);
        resizeLatest_ = resizeStart_;
        // Without a change of size nothing is sent, and the release then commits nothing.
        resizeSent_ = false;
    }
    updateCursor(pressAt_);
    event->accept();
}

void EditorCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The switch below runs in the same event, so the page catches up at once with the distance
    // already moved.
    if (gesture_ == Gesture::pending && (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        gesture_ = Gesture::pan;
        details_->changeDragging(true);
    }
    switch (gesture_) {
        case Gesture::pan: {
            const QPointF d = at - pressAt_;
            // Multiplied on the right, the shift applies after the zoom, in screen units: 30 px of
            // mouse travel moves the page 30 px at any scale.
            details_->updateTransformation(pressTransform_ * QTransform::fromTranslate(d.x(), d.y()));
            break;
        }
        case Gesture::resize: {
            // Mouse distance is turned into page units: at scale 2, a drag of 40 px resizes by 20.
            // The lower bound keeps the division away from zero.
            const double scale = std::max(shown_.scale(), kMinScale);
            const ResizeSize next = dragSize(resizeStart_, resizeHandle_, (at - pressAt_) / scale);
            // Moves that leave the size as it was send no edit. The right to edit is asked again
            // because it can change during the drag.
            if (next != resizeLatest_ && mayEdit()) {
                resizeLatest_ = next;
                resizeSent_ = true;
                launch(form_->saveElementProperties(resizeId_, resizeEdit(), false));
            }
            break;
        }
        case Gesture::pending: break;
        case Gesture::none:
            if (shown_.cursor != CursorType::drag) setHover(elementsAt(at));
            break;
    }
    updateCursor(at);
    event->accept();
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Cleared before the models are called, so anything they trigger, such as a repaint, already
    // sees the gesture as over.
    const Gesture ended = std::exchange(gesture_, Gesture::none);
    switch (ended) {
        case Gesture::pan: details_->changeDragging(false); break;
        case Gesture::resize:
            // The gesture ends with one commit of the latest size.
            if (resizeSent_ && mayEdit())
                launch(form_->saveElementProperties(resizeId_, resizeEdit(), true));
            resizeSent_ = false;
            // marks() now goes back from the dragged size to the stored one.
            update();
            break;
        case Gesture::pending: {
            const auto ids = elementsAt(event->position());
            // A click selects the innermost element at the point of release, and one that hits
            // nothing clears the selection.
            form_->selectElement(ids.empty() ? std::nullopt : std::optional(ids.back()));
            break;
        }
        case Gesture::none: break;
    }
    updateCursor(event->position());
    event->accept();
}

void EditorCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt's default handler calls mousePressEvent(), so with the hand tool a quick second press
    // still starts a pan.
    if (event->button() != Qt::LeftButton || shown_.cursor == CursorType::drag || !state_)
        return QWidget::mouseDoubleClickEvent(event);
    const auto ids = elementsAt(event->position());
    if (!ids.empty())
        if (const keystone::Element* element = findElement(*state_->layout, ids.back()); element && element->componentId) {
            // An instance opens its component's editor.
            container_.read(atriumProvider)
                ->router->go(PresentationRoute{ids_.projectId, ids_.layoutId, *element->componentId}.location());
            // No gesture was begun, so the release that follows finds none and selects nothing.
            event->accept();
            return;
        }
    // Anything else is a press like the first one.
    mousePressEvent(event);
}

void EditorCanvas::wheelEvent(QWheelEvent* event) {
    // Touchpads report pixels; a plain wheel reports 120 per notch, which becomes 50 px here.
    const QPointF pixels = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                          : QPointF(event->angleDelta()) / 120.0 * 50.0;
    const bool zoom = (event->modifiers() & plinth::Platforms::cmd) && shown_.cursor != CursorType::drag;
    if (zoom) {
        const double now = shown_.scale();
        // One notch of 50 px scales by exp(50 / 200), about 1.28. The limits stretch to include
        // the current scale: at 40, reached by a zoom command, zooming in stays at 40 and zooming
        // out starts from there, where fixed limits would jump to 32.
        const double target =
            std::clamp(now * std::exp(pixels.y() / kWheelScaleFactor), std::min(now, kGestureMinScale),
                       std::max(now, kGestureMaxScale));
        // A scale of zero or less would make the factor below meaningless.
        if (now <= 0 || target == now) return event->accept();
        const double f = target / now;
        const QPointF c = event->position();
        // Moves the pointer's position to the origin, scales there and moves back, so the point of
        // the page under the pointer stays in place.
        details_->updateTransformation(shown_.transform * QTransform::fromTranslate(-c.x(), -c.y()) *
                                       QTransform::fromScale(f, f) * QTransform::fromTranslate(c.x(), c.y()));
    } else {
        details_->updateTransformation(shown_.transform * QTransform::fromTranslate(pixels.x(), pixels.y()));
    }
    event->accept();
}

// Accepting the override tells Qt to deliver the key as an ordinary press instead of firing a
// shortcut bound to it.
bool EditorCanvas::event(QEvent* event) {
    // Space and the delete keys are the canvas's own while it has focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Returns whether the key was taken; false lets it travel on. `focused` is false when the key
// comes through the event filter, which leaves the arrow keys to the widget that has the focus.
bool EditorCanvas::runKey(const QKeyEvent* event, bool focused) {
    // Keypad digits count like the main ones. The other modifiers must match exactly, so Shift+V
    // does not pick a tool.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const auto cmd = plinth::Platforms::cmd;
    const int key = event->key();
    auto is = [&](int k, Qt::KeyboardModifiers m) { return key == k && mods == m; };
    if (is(Qt::Key_Space, Qt::NoModifier)) details_->changeCursor(CursorType::drag);
    else if (is(Qt::Key_Equal, cmd) || is(Qt::Key_Plus, cmd | Qt::ShiftModifier)) details_->zoomIn();
    else if (is(Qt::Key_Minus, cmd) || is(Qt::Key_Underscore, cmd | Qt::ShiftModifier)) details_->zoomOut();
    else if (is(Qt::Key_0, cmd)) details_->zoomTo100();
    else if (is(Qt::Key_1, cmd)) details_->zoomToFit(windowSize());
    else if (is(Qt::Key_2, cmd)) {
        // Without a selection the key is still taken but does nothing, as with delete and the
        // brackets below.
        if (selectedId_) details_->zoomToSelection(windowSize(), elementPageRect(*selectedId_));
    } else if (is(Qt::Key_I, Qt::NoModifier)) details_->changeCursor(CursorType::insert);
    else if (is(Qt::Key_V, Qt::NoModifier)) details_->changeCursor(CursorType::cursor);
    else if (is(Qt::Key_Backspace, Qt::NoModifier) || is(Qt::Key_Delete, Qt::NoModifier)) {
        if (selectedId_) launch(form_->deleteElement());
    } else if (is(Qt::Key_BracketLeft, Qt::NoModifier) || is(Qt::Key_BracketRight, Qt::NoModifier)) {
        // [ moves the selected element one place later among its siblings, ] one earlier.
        if (selectedId_) launch(form_->updateElementPosition(*selectedId_, key == Qt::Key_BracketLeft));
    } else if (is(Qt::Key_Escape, Qt::NoModifier)) {
        // The parent of the selection: an element its children cover is reached
        // from any of them. From a root the selection clears.
        if (!selectedId_ || !state_ || !state_->element) return false;
        const keystone::ElementTree* node = state_->element->findById(*selectedId_);
        // The element's `elementId` is its parent's id, empty for a root. A selection not found in
        // the tree clears as well.
        form_->selectElement(node ? node->element->elementId : std::nullopt);
    } else if (focused && selectedId_ && mods == Qt::NoModifier &&
               (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)) {
        // Bound while an element is selected, so they do not move the focus; no action yet.
    } else {
        return false;
    }
    return true;
}

void EditorCanvas::keyPressEvent(QKeyEvent* event) {
    if (!runKey(event, true)) return QWidget::keyPressEvent(event);
    event->accept();
}

void EditorCanvas::takeKeysIn(QWidget* scope) {
    keyScope_ = scope;
    // The filter sees the events of the whole application, so eventFilter() has to narrow them
    // down. Calling this again just changes the scope, as Qt keeps a filter object once.
    qApp->installEventFilter(this);
}

bool EditorCanvas::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) return false;
    // Elsewhere on the page the editor's keys work too, from where the key
    // arrives first; a focused text input keeps every key, even those it lets
    // its parents have.
    QWidget* focus = QApplication::focusWidget();
    // A key can pass the filter several times, for the window and for each parent it bubbles to;
    // only the focused widget's turn counts, so a command runs once. With no focus widget the
    // first test already fails, before `focus` is used. The canvas's own keys go to
    // keyPressEvent().
    if (watched != focus || focus == this || !keyScope_ || !keyScope_->isVisible() || !keyScope_->isAncestorOf(focus) ||
        focus->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!press) {
        // Only a release whose press was taken here is swallowed, so a button that saw Space go
        // down also sees it come up.
        if (key->key() != Qt::Key_Space || !spaceHand_) return false;
        // A held key may send repeated releases; the hand stays until the real one.
        if (!key->isAutoRepeat()) {
            spaceHand_ = false;
            details_->changeCursor(CursorType::cursor);
        }
        return true;
    }
    if (!runKey(key, false)) return false;
    // Reached only when runKey() took the press, so Space with a modifier does not set it.
    if (key->key() == Qt::Key_Space) spaceHand_ = true;
    return true;
}

void EditorCanvas::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // Always back to the select tool, whatever was active before.
        if (!event->isAutoRepeat()) details_->changeCursor(CursorType::cursor);
        return event->accept();
    }
    QWidget::keyReleaseEvent(event);
}

void EditorCanvas::leaveEvent(QEvent* event) {
    // During a gesture the pointer may leave the widget, and the hovered ids stay as they were.
    if (gesture_ == Gesture::none) setHover({});
    QWidget::leaveEvent(event);
}

void EditorCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taking the focus when shown lets the editor's keys work without a click first.
    setFocus(Qt::OtherFocusReason);
}

}  // namespace atrium
