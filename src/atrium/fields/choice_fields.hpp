#pragma once
// The fields that choose among a few values: the yes/no of a bindable
// boolean, a drop-down of plain values, a tab bar of plain values, and a field
// whose editor the caller builds. Every choice commits at once.

#include "atrium/fields/unit_field.hpp"

#include "lumen/components/select.hpp"
#include "lumen/components/tabs.hpp"

#include <QHBoxLayout>

namespace atrium {

class BooleanField : public UnitField {
    Q_OBJECT
public:
    BooleanField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                 bool allowVariable, FieldOptions options = {}, QWidget* parent = nullptr);
    lumen::LumenTabs* tabs() const { return qobject_cast<lumen::LumenTabs*>(editor()); }

protected:
    QWidget* makeLiteral() override;
    void updateLiteral(QWidget* editor) override;
};

// Options of the select field.
template <typename T>
struct SelectFieldOptions {
    bool enabled = true;
    ExtraMenuItems<T> extraMenuItems = {};
    bool nullable = false;
};

// The value of the first item: a single item's, or the first of a group's.
template <typename T>
std::optional<T> firstItemValue(const std::vector<lumen::LumenSelectItem<T>>& items) {
    if (items.empty()) return std::nullopt;
    if (const auto* single = items.front().asSingle()) return single->value;
    if (const auto* group = items.front().asGroup(); group && group->items && !group->items->empty())
        return group->items->front().value;
    return std::nullopt;
}

template <typename T>
class SelectField : public PropertyField {
public:
    using Item = lumen::LumenSelectItem<T>;

    SelectField(FieldContext* context, QString label, T value, std::vector<Item> items, OnChanged<T> onChanged,
                SelectFieldOptions<T> options = {}, QWidget* parent = nullptr)
        : PropertyField(context, std::move(label), {.enabled = options.enabled, .nullable = options.nullable}, parent),
          value_(std::move(value)),
          items_(std::move(items)),
          onChanged_(std::move(onChanged)),
          extra_(std::move(options.extraMenuItems)) {
        select_ = new lumen::LumenSelect<T>({
            .items = items_,
            .enabled = editable(),
            .value = value_,
            .align = plinth::MenuAlign::bottomCenter,
            .offset = {0, 8},
            .onChanged = [this](const T& v) { report(v); },
            .size = lumen::WidgetSize::small,
            .properties = true,
        });
        setEditor(select_);
        if (extra_) this->label()->setMenuItems(extra_([this](const T& v) { report(v); }));
        setOnClear([this] {
            if (auto first = firstItemValue(items_)) report(*first);
            else if constexpr (requires { T{}; }) report(T{});
        });
        resync();
    }

    lumen::LumenSelect<T>* select() const { return select_; }
    const T& value() const { return value_; }
    void setValue(T value) {
        value_ = std::move(value);
        select_->setValue(value_);
    }
    void setItems(std::vector<Item> items) {
        items_ = std::move(items);
        select_->setItems(items_);
    }

protected:
    void sync() override {
        select_->setEnabled(editable());
        select_->setValue(value_);
    }

private:
    void report(const T& v) {
        if (!editable() || !onChanged_) return;
        auto fn = onChanged_;
        fn(v, true);
    }

    T value_;
    std::vector<Item> items_;
    OnChanged<T> onChanged_;
    ExtraMenuItems<T> extra_;
    lumen::LumenSelect<T>* select_;
};

// A tab bar of plain values; editable while the member may edit.
class TabField : public PropertyField {
    Q_OBJECT
public:
    TabField(FieldContext* context, QString label, QVariant value, std::vector<lumen::LumenTabItem> items,
             OnChanged<QVariant> onChanged, QWidget* parent = nullptr);
    lumen::LumenTabs* tabs() const { return tabs_; }
    void setValue(const QVariant& value);

protected:
    void sync() override;

private:
    QVariant value_;
    OnChanged<QVariant> onChanged_;
    lumen::LumenTabs* tabs_;
};

// A field whose editor the caller builds from the edit right and the change
// callback; its reports reach the caller unchanged.
template <typename T>
class CustomField : public PropertyField {
public:
    using Builder = std::function<QWidget*(bool canEdit, OnChanged<T> onChanged)>;

    CustomField(FieldContext* context, QString label, T value, Builder builder, OnChanged<T> onChanged,
                QWidget* parent = nullptr)
        : PropertyField(context, std::move(label), {}, parent),
          value_(std::move(value)),
          builder_(std::move(builder)),
          onChanged_(std::move(onChanged)) {
        resync();
    }
    const T& value() const { return value_; }

protected:
    void sync() override {
        const bool can = context()->canEdit();
        if (built_ && can == builtFor_) return;
        builtFor_ = can;
        built_ = true;
        setEditor(builder_(can, onChanged_));
    }

private:
    T value_;
    Builder builder_;
    OnChanged<T> onChanged_;
    bool built_ = false;
    bool builtFor_ = false;
};

}  // namespace atrium
