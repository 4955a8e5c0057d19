#pragma once
// The design system's tab bars over plinth::Tabs: LumenTabs, underlined, with
// medium tab buttons, and LumenTabs::filled, the segmented bar of small
// choices in panels and settings (a primary box slides under the selected
// tab). Values are QVariants; the caller owns the value: a click or an arrow
// key reports the new value through onChanged, and the bar shows whatever
// value setValue gives it next.
//
//     auto* tabs = lumen::LumenTabs::filled(
//         {lumen::LumenTabItem::label(0, "Light"), lumen::LumenTabItem::label(1, "Dark")},
//         [&](const QVariant& v) { settings.setTheme(v.toInt()); }, 0);
//     ... later: tabs->setValue(settings.theme());

#include "lumen/components/button.hpp"
#include "lumen/widget_size.hpp"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

namespace plinth {
class Tabs;
}

namespace lumen {

// One tab: a text, an icon, or content built from the hover state.
struct LumenTabItem {
    enum class Kind { label, icon, widget };

    QVariant value;
    Kind kind = Kind::label;
    QString text;
    char32_t glyph = 0;
    LumenButton::HoverBuilder builder;

    static LumenTabItem label(QVariant value, QString text) { return {std::move(value), Kind::label, std::move(text), 0, {}}; }
    static LumenTabItem icon(QVariant value, char32_t glyph) { return {std::move(value), Kind::icon, {}, glyph, {}}; }
    static LumenTabItem widget(QVariant value, LumenButton::HoverBuilder builder) {
        return {std::move(value), Kind::widget, {}, 0, std::move(builder)};
    }
};

struct LumenTabsOptions {
    bool enabled = true;
    WidgetSize size = WidgetSize::medium;
};

struct LumenFilledTabsOptions {
    bool enabled = true;
    bool properties = false;  // the tab paddings of property panels
};

class LumenTabs : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const QVariant&)>;

    // Underlined: tabs keep their own widths, a 2-pixel primary underline
    // (top corners rounded) slides under the selected one.
    LumenTabs(std::vector<LumenTabItem> items, QVariant value, OnChanged onChanged, LumenTabsOptions options = {},
              QWidget* parent = nullptr);
    // Filled: on a widget.base box with corners 4; the tabs share the width,
    // 4 apart, and a primary box with corners 4 marks the selected one.
    static LumenTabs* filled(std::vector<LumenTabItem> items, OnChanged onChanged, QVariant value,
                             LumenFilledTabsOptions options = {});

    bool isFilled() const { return filled_; }
    QVariant value() const;
    void setValue(const QVariant& value);
    // Builds the tabs anew (also when their number changes).
    void setItems(std::vector<LumenTabItem> items);
    void setOnChanged(OnChanged fn) { onChanged_ = std::move(fn); }

    int count() const;
    LumenButton* tab(int index) const;
    plinth::Tabs* row() const { return row_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LumenTabs(bool filled, WidgetSize size, bool properties, QWidget* parent);

    bool filled_;
    WidgetSize size_;
    bool properties_;
    std::vector<LumenTabItem> items_;
    OnChanged onChanged_;
    plinth::Tabs* row_;
};

}  // namespace lumen
