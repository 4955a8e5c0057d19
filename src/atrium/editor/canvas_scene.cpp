/*
 * Turns a view state into a tree of nodes sized for the device frame, then paints it and answers
 * where its elements are. A render replaces the state, the renderer and the tree together, and
 * ends in a layout, which also builds the index that box lookups read; a new frame size alone
 * needs just that layout. Pictures a render asks for in vain are remembered by url, so that their
 * arrival can ask for another render. The state that a finished render replaces is handed to a
 * background thread to be freed.
 */
#include "atrium/editor/canvas_scene.hpp"

#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/image_cache.hpp"
#include "keystone/preview/stack_node.hpp"
#include "platform/web_fonts.hpp"

#include <QPainter>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace atrium {

namespace preview = keystone::preview;

namespace {

// Frees the states the canvas let go of on a thread of its own: the state of a
// page of thousands of elements takes milliseconds to free, and the repaint
// need not wait for it. A state holds plain data only, no Qt objects.
class Retirer {
public:
    static Retirer& instance() {
        static Retirer retirer;
        return retirer;
    }

    // Callable from any thread: the lock is held just long enough to append, so the caller does
    // not wait for a batch being freed.
    void retire(std::shared_ptr<const void> value) {
        if (!value) return;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(value));
        }
        ready_.notify_one();
    }

    // The join waits until the queue is drained, since run() leaves its loop only when the stop
    // flag is set and nothing is queued.
    ~Retirer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }

private:
    Retirer() : thread_([this] { run(); }) {}

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // A moved-from vector is valid but its contents are unspecified, hence the explicit
            // clear after it.
            std::vector<std::shared_ptr<const void>> batch = std::move(queue_);
            queue_.clear();
            lock.unlock();
            // Dropping the references is the slow part, so it runs unlocked; values retired
            // meanwhile land in `queue_` and are taken on the next turn.
            batch.clear();
            lock.lock();
            if (stop_ && queue_.empty()) return;
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::shared_ptr<const void>> queue_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

// A rect outlined 1.5 px outside its edge.
void outline(QPainter& p, const QRectF& r) {
    // A pen is centred on its path, so growing the rect by half the pen's width puts the stroke's
    // inner edge on the rect and covers none of the element.
    const double half = kOutlineWidth / 2;
    p.setPen(QPen(QColor::fromRgba(kAccent), kOutlineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(-half, -half, half, half));
}

}  // namespace

CanvasPictures::CanvasPictures(std::shared_ptr<keystone::preview::ImageCache> cache, std::function<void()> arrived)
    : cache_(std::move(cache)), arrived_(std::move(arrived)) {
    settled_ = cache_->settled().subscribe([this](const QString& url) {
        // Urls that no render found missing are ignored, so pictures loaded for others in the
        // shared cache cause no render here. Removing the url also means one arrival counts once,
        // however many elements asked for it.
        if (!loading_.remove(url)) return;
        // Raised before the callback, so a render started from there already sees the new
        // revision.
        ++revision_;
        if (arrived_) arrived_();
    });
}

CanvasPictures::~CanvasPictures() = default;

QString CanvasPictures::fontFamily(const QString& family, int) { return family; }

QImage CanvasPictures::image(const QString& url) {
    QImage picture = cache_->image(url);
    // A null image is taken as not there yet. A url that is still null on a later render is
    // entered again and waits for the next notice.
    if (picture.isNull()) loading_.insert(url);
    return picture;
}

CanvasScene::CanvasScene() = default;
CanvasScene::~CanvasScene() = default;

void CanvasScene::render(std::shared_ptr<const PresentationViewState> state, const keystone::UiState& uiState,
                         QSizeF frameSize, bool dark, QColor themeFill,
                         preview::PreviewResources* resources) {
    // The nodes may refer to what the renderer and the state hold: both are
    // let go after them and kept as long as they are. The last render's are
    // kept until this one has taken over the views of unchanged elements.
    index_ = {};
    std::shared_ptr<const PresentationViewState> previousState = std::move(state_);
    const auto previousRenderer = std::move(renderer_);
    preview::NodePtr previousFrame = std::move(frame_);
    state_ = std::move(state);
    frameSize_ = frameSize;
    // Set before the early returns, so an absent state or an item without an element still paints
    // a page of the theme's colour.
    pageFill_ = themeFill;
    if (!state_) return;
    const auto& s = *state_;
    const keystone::Brightness brightness = dark ? keystone::Brightness::dark : keystone::Brightness::light;
    if (const keystone::Page* page = s.pageOrComponent.page()) {
        try {
            if (auto fill = page->properties.fill.getColor(*s.layout, s.colors(), brightness))
                pageFill_ = preview::toQColor(*fill);
        } catch (const std::exception&) {
            // A fill that does not resolve leaves the theme's page colour.
        }
    }
    if (!s.element) return;
    // Icon elements draw with the bundled icon fonts, registered on first need.
    platform::registerBundledFonts();
    renderer_ = std::make_unique<preview::ElementRenderer>(
        *s.layout, preview::PreviewOptions{
                       .pageSize = frameSize, .brightness = brightness, .uiState = uiState, .resources = resources});
    // Must come before render(), which can then take over views from the old tree; the old tree is
    // given away here.
    if (previousRenderer) renderer_->reuse(*previousRenderer, std::move(previousFrame), *s.element);
    preview::NodePtr root = renderer_->render(*s.element);
    std::vector<preview::StackChild> children;
    if (root) children.push_back({std::move(root), {}});
    // The stack exists even when the renderer returns no root, so `hasContent` then reports true
    // over an empty frame.
    frame_ = std::make_unique<preview::ZStackNode>(std::move(children));
    relayout(frameSize);
    Retirer::instance().retire(std::move(previousState));
}

void CanvasScene::relayout(QSizeF frameSize) {
    // Kept even without a tree, because paint() fills a page of this size either way.
    frameSize_ = frameSize;
    if (!frame_) return;
    frame_->layout(preview::BoxConstraints::tight(frameSize_));
    // Built after the layout since it records the boxes the layout produced; a layout without it
    // would leave lookups with the old boxes.
    index_ = preview::ElementIndex(*frame_);
}

void CanvasScene::paint(QPainter& p) const {
    const QRectF page(QPointF(), frameSize_);
    p.fillRect(page, pageFill_);
    if (!frame_) return;
    p.save();
    // Intersecting keeps a clip the caller has set, while parts of elements that reach beyond the
    // page are cut off at its edge.
    p.setClipRect(page, Qt::IntersectClip);
    frame_->paint(p);
    p.restore();
}

void CanvasScene::paintMarks(QPainter& p, const QTransform& transform, const CanvasMarks& marks) const {
    // Boxes are mapped to the screen before drawing, so the painter must carry no page transform
    // here; that is what keeps lines and handles the same size at every zoom.
    auto screen = [&](const std::string& id) -> std::optional<QRectF> {
        auto r = elementRect(id);
        return r ? std::optional(transform.mapRect(*r)) : std::nullopt;
    };
    if (marks.dropOver) {
        // The outer optional says whether a drop is marked, the inner one where: without an id the
        // whole page is outlined.
        if (!*marks.dropOver) outline(p, transform.mapRect(QRectF(QPointF(), frameSize_)));
        else if (auto r = screen(**marks.dropOver)) outline(p, *r);
        return;
    }
    if (marks.hovered && marks.hovered != marks.selected)
        if (auto r = screen(*marks.hovered)) outline(p, *r);
    if (!marks.selected) return;
    auto box = screen(*marks.selected);
    if (!box) return;
    outline(p, *box);
    if (!marks.handles) return;
    p.setPen(QPen(QColor::fromRgba(kAccent), kOutlineWidth));
    p.setBrush(Qt::white);
    // The handles' places come from the box on screen, so they do not move apart in page units
    // when zoomed.
    for (const Handle& h : handlesFor(*marks.handles, *box)) {
        if (!h.dot) continue;
        const QRectF dot(h.rect.center() - QPointF(kHandleSize / 2, kHandleSize / 2), QSizeF(kHandleSize, kHandleSize));
        p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

std::optional<QRectF> CanvasScene::elementRect(std::string_view id) const {
    const auto* entry = index_.find(id);
    return entry ? std::optional(entry->rect) : std::nullopt;
}

std::vector<std::string> CanvasScene::elementsAt(QPointF page) const {
    std::vector<std::string> ids;
    if (!frame_) return ids;
    // One element may draw through several nodes, and some nodes have no id. A path of a, none, a,
    // b, b gives a, b: each id is compared with the last one kept, so unnamed nodes between do not
    // cause a repeat.
    for (const preview::RenderNode* node : frame_->hitPath(page))
        if (!node->elementId().empty() && (ids.empty() || ids.back() != node->elementId()))
            ids.push_back(node->elementId());
    return ids;
}

}  // namespace atrium
