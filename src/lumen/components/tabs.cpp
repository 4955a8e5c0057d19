/*
 * Puts a themed tab bar around a plinth::Tabs row, which holds the chosen value and the tab
 * widgets; LumenTabs itself keeps the items, the look and the callback. setItems turns each item
 * into a build function, and the row calls it with the tap handler that the new LumenButton is to
 * run. A new choice comes back through the row's change handler to onChanged_, while setValue and
 * value() go straight to the row, so there is no second copy of the value to keep in step. The
 * indicator is painted by IndicatorRow, the filled bar's background by LumenTabs.
 */
#include "lumen/components/tabs.hpp"

#include "lumen/lumen.hpp"
#include "plinth/tabs.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace lumen {

namespace {

constexpr int kSlideMs = 200;
constexpr int kUnderlineThickness = 2;
constexpr int kFilledSpacing = 4;
constexpr qreal kFilledRadius = 4;

// plinth's row, with the indicator painted in the theme's primary colour at
// paint time, so it follows a theme change.
class IndicatorRow : public plinth::Tabs {
public:
    IndicatorRow(bool filled, QWidget* parent) : plinth::Tabs(parent), filled_(filled) {
        plinth::TabsDecoration decoration;
        decoration.kind = filled ? plinth::TabsDecoration::Kind::Background : plinth::TabsDecoration::Kind::Underline;
        decoration.spacing = filled ? kFilledSpacing : 0;
        decoration.thickness = kUnderlineThickness;
        decoration.radius = filled ? int(kFilledRadius) : 0;
        setDecoration(decoration);
        setDuration(kSlideMs);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const std::optional<QRect> at = indicator();
        // With no indicator rectangle there is nothing to mark, so the row paints nothing at all.
        if (!at) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const CornerRadii corners = filled_ ? LumenRadius::xs() : LumenRadius::tS();
        p.fillPath(corners.path(QRectF(*at)), Lumen::colors(this).primary.base);
    }

private:
    bool filled_;
};

}  // namespace

LumenTabs::LumenTabs(bool filled, WidgetSize size, bool properties, QWidget* parent)
    : QWidget(parent), filled_(filled), size_(size), properties_(properties), row_(new IndicatorRow(filled, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
    row_->setOnChanged([this](const QVariant& v) {
        if (!onChanged_) return;
        // The handler runs from a copy, so it may call setOnChanged, or delete the bar, without
        // destroying the function that is still running.
        auto fn = onChanged_;
        fn(v);
    });
    setSizePolicy(filled ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

LumenTabs::LumenTabs(std::vector<LumenTabItem> items, QVariant value, OnChanged onChanged, LumenTabsOptions options,
                     QWidget* parent)
    : LumenTabs(false, options.size, false, parent) {
    onChanged_ = std::move(onChanged);
    // The value goes in before the items, because the build functions compare each item's value
    // with row_->value() to decide which button starts out selected.
    row_->setValue(value);
    setItems(std::move(items));
    setEnabled(options.enabled);
}

LumenTabs* LumenTabs::filled(std::vector<LumenTabItem> items, OnChanged onChanged, QVariant value,
                             LumenFilledTabsOptions options) {
    auto* tabs = new LumenTabs(true, WidgetSize::small, options.properties, nullptr);
    tabs->onChanged_ = std::move(onChanged);
    tabs->row_->setValue(value);
    tabs->setItems(std::move(items));
    tabs->setEnabled(options.enabled);
    return tabs;
}

QVariant LumenTabs::value() const { return row_->value(); }

void LumenTabs::setValue(const QVariant& value) { row_->setValue(value); }

int LumenTabs::count() const { return row_->count(); }

LumenButton* LumenTabs::tab(int index) const { return static_cast<LumenButton*>(row_->tab(index)); }

void LumenTabs::setItems(std::vector<LumenTabItem> items) {
    items_ = std::move(items);
    std::vector<plinth::Tabs::Item> rowItems;
    rowItems.reserve(items_.size());
    for (const LumenTabItem& item : items_) {
        plinth::Tabs::Item rowItem;
        rowItem.value = item.value;
        // The item is captured by value, so the function stays usable after items_ is replaced.
        // The selected and enabled states are read when it runs, not when setItems is called.
        rowItem.build = [this, item](std::function<void()> tap) -> QWidget* {
            const bool on = item.value == row_->value();
            const bool enabled = isEnabled();
            // Each Kind needs a case below: one without would leave this null, and the filled bar
            // calls setSizePolicy on it.
            LumenButton* button = nullptr;
            switch (item.kind) {
                case LumenTabItem::Kind::label:
                    button = LumenButton::tab(item.text, on, enabled, filled_, std::move(tap), size_, properties_);
                    break;
                case LumenTabItem::Kind::icon:
                    button = LumenButton::tabIcon(item.glyph, on, enabled, filled_, std::move(tap), size_, properties_);
                    break;
                case LumenTabItem::Kind::widget:
                    button = LumenButton::tabWidget(item.builder, enabled, std::move(tap), size_, properties_);
                    break;
            }
            // Filled tabs share the width and centre their content.
            if (filled_) button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            return button;
        };
        // The cast holds because build returns nothing but LumenButtons; tab() relies on the same
        // rule.
        rowItem.setSelected = [](QWidget* tab, bool selected) { static_cast<LumenButton*>(tab)->setSelected(selected); };
        rowItems.push_back(std::move(rowItem));
    }
    row_->setItems(std::move(rowItems));
}

void LumenTabs::paintEvent(QPaintEvent*) {
    // The underlined bar has no background of its own, so what lies behind it shows through.
    if (!filled_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(LumenRadius::xs().path(QRectF(rect())), Lumen::colors(this).widget.base);
}

void LumenTabs::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) update();
}

}  // namespace lumen
