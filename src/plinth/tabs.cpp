/*
 * Lays out tab widgets made by the caller and paints an indicator for the one whose item holds the
 * current value. Taps and arrow keys only report a choice through onChanged_; the selection moves
 * when the owner answers with setValue, which updates the tabs and then calls measure. measure
 * turns the selected tab's geometry into indicator_, at once or through a slide, and paintEvent
 * draws from that alone. items_ and tabs_ are matched by index, so setItems rebuilds them
 * together.
 */
#include "plinth/tabs.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "plinth/animations.hpp"

namespace plinth {

Tabs::Tabs(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins({});
    row_->setSpacing(0);
    setFocusPolicy(Qt::TabFocus);
}

void Tabs::setItems(std::vector<Item> items) {
    // Deleting a widget also removes its layout item; the loop below clears what is left, such as
    // the trailing stretch.
    for (auto& t : tabs_) delete t.data();
    tabs_.clear();
    while (auto* item = row_->takeAt(0)) delete item;
    items_ = std::move(items);
    const bool fill = decoration_.kind == TabsDecoration::Kind::Background;
    for (const auto& item : items_) {
        QPointer<Tabs> self(this);
        QVariant value = item.value;
        QWidget* tab = item.build([self, value] {
            if (self) self->select(value);
        });
        // A builder that returns null still gets a placeholder, which keeps tabs_ in step with
        // items_.
        if (!tab) tab = new QWidget;
        tab->installEventFilter(this);
        // Background tabs all get stretch 1 and so fill the row; underlined ones keep their own
        // width and are packed to the left by the stretch added after the loop.
        row_->addWidget(tab, fill ? 1 : 0);
        tabs_.emplace_back(tab);
    }
    if (!fill) row_->addStretch(1);
    applySelection();
    measure(false);
}

void Tabs::setValue(const QVariant& value) {
    if (value_ == value) return;
    value_ = value;
    applySelection();
    measure(true);
}

void Tabs::setDecoration(TabsDecoration decoration) {
    // Compared before decoration_ is overwritten. The kind decides the stretch factors given in
    // setItems, so a change of kind needs the tabs built anew.
    const bool rebuild = decoration.kind != decoration_.kind;
    decoration_ = decoration;
    row_->setContentsMargins(decoration.padding);
    row_->setSpacing(decoration.spacing);
    if (rebuild && !items_.empty()) setItems(std::move(items_));
    measure(false);
    update();
}

QWidget* Tabs::tab(int index) const {
    return index >= 0 && index < int(tabs_.size()) ? tabs_[std::size_t(index)].data() : nullptr;
}

// With duplicate values the first item wins. The -1 for an unknown value makes tab() return null
// and applySelection turn every tab off.
int Tabs::indexOf(const QVariant& value) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].value == value) return int(i);
    return -1;
}

void Tabs::select(const QVariant& value) {
    if (onChanged_) {
        // A copy, so the handler can replace onChanged_ or destroy the row while it runs.
        auto fn = onChanged_;
        fn(value);
    }
}

void Tabs::applySelection() {
    const int selected = indexOf(value_);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        QWidget* tab = tabs_[i];
        if (!tab) continue;
        const bool on = int(i) == selected;
        tab->setProperty("selected", on);
        if (items_[i].setSelected) items_[i].setSelected(tab, on);
        tab->update();
    }
}

void Tabs::measure(bool animate) {
    const int index = indexOf(value_);
    QWidget* tab = this->tab(index);
    if (!tab) return;  // not among the items: the indicator stays where it was
    // Tabs just added have no geometry until the layout runs, so it is made to run now.
    if (layout()) layout()->activate();
    const QRect box = tab->geometry();
    // In a row 40 high with thickness 2, a tab at x 80 and 60 wide gives an underline of (80, 38,
    // 60, 2).
    QRect target = decoration_.kind == TabsDecoration::Kind::Underline
                       ? QRect(box.left(), height() - decoration_.thickness, box.width(), decoration_.thickness)
                       : box;
    // A stopped slide leaves indicator_ where it was last drawn, and the next one starts there, so
    // a quick second choice does not jump back. The first measure has no starting place and sets
    // the indicator directly.
    if (slide_) slide_->stop();
    if (!animate || !indicator_ || !animationsEnabled() || durationMs_ <= 0) {
        indicator_ = target;
        update();
        return;
    }
    auto* slide = new QVariantAnimation(this);
    slide->setStartValue(QRectF(*indicator_));
    slide->setEndValue(QRectF(target));
    slide->setDuration(durationMs_);
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        indicator_ = v.toRectF().toRect();
        update();
    });
    slide_ = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void Tabs::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (items_.empty()) return;
    const int n = int(items_.size());
    const int i = indexOf(value_);
    int next;
    // With three tabs, Right on index 2 goes to 0 and Left on 0 goes to 2. When the value matches
    // no item (i is -1), Right picks the first tab and Left the last.
    if (event->key() == Qt::Key_Right) next = (i >= 0 && i < n - 1) ? i + 1 : 0;
    else next = i >= 1 ? i - 1 : n - 1;
    select(items_[std::size_t(next)].value);
}

void Tabs::paintEvent(QPaintEvent*) {
    if (!indicator_ || !decoration_.color.isValid()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (decoration_.kind == TabsDecoration::Kind::Background && decoration_.radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), decoration_.radius, decoration_.radius);
        p.setClipPath(clip);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(*indicator_), decoration_.radius, decoration_.radius);
    p.fillPath(shape, decoration_.color);
}

void Tabs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measure(false);
}

void Tabs::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A disabled row leaves the keyboard focus chain; enabling it sets TabFocus again, whatever
    // policy was set from outside.
    if (event->type() == QEvent::EnabledChange) setFocusPolicy(isEnabled() ? Qt::TabFocus : Qt::NoFocus);
}

bool Tabs::eventFilter(QObject* watched, QEvent* event) {
    // Follows the selected tab when the layout moves it without the row itself resizing. Skipped
    // during a slide, which measure(false) would cut short.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched == tab(indexOf(value_)) &&
        !(slide_ && slide_->state() == QAbstractAnimation::Running))
        measure(false);
    return false;
}

}  // namespace plinth
