#pragma once
// The drop-down choice of one value: a field showing the chosen entry's label
// that opens, in the overlay layer, a list of entries (optionally grouped
// under headers, optionally filtered by a search field). Controlled: a pick
// is reported through onChanged and the caller passes the value back.
//
//     auto* unit = new lumen::LumenSelect<Unit>({
//         .items = {lumen::LumenSelectItem<Unit>::single("Pixels", Unit::px),
//                   lumen::LumenSelectItem<Unit>::single("Percent", Unit::percent)},
//         .value = Unit::px,
//         .onChanged = [this](Unit u) { viewModel->setUnit(u); },
//         .size = lumen::WidgetSize::small,
//     });
//     ...
//     unit->setValue(newUnit);   // when the model changes
//
// The list draws only the rows in view, so a select of a few thousand
// entries opens and filters as fast as a short one. Rows are walked with the
// keyboard: Down/Tab and Up/Shift+Tab (stopping at the ends), Enter picks,
// Escape closes. With a search field the field keeps the focus as the list
// opens and Down or Tab moves into the rows, starting at the chosen entry.

#include "lumen/components/text_field.hpp"
#include "lumen/widget_size.hpp"
#include "plinth/button.hpp"
#include "plinth/menu_align.hpp"

#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace plinth {
class PopupMenu;
}

namespace lumen {

class ColorTransition;
class MenuEntrance;
class SelectList;

// --- Entries ---

template <typename T>
struct LumenSelectSingleItem {
    T value;
    QString label;
    bool enabled = true;

    bool operator==(const LumenSelectSingleItem& other) const {
        return value == other.value && label == other.label && enabled == other.enabled;
    }
};

template <typename T>
struct LumenSelectGroupItem {
    // Shared so that two groups are equal only when they hold the same list.
    std::shared_ptr<const std::vector<LumenSelectSingleItem<T>>> items;
    QString label;

    bool operator==(const LumenSelectGroupItem& other) const { return items == other.items && label == other.label; }
};

template <typename T>
class LumenSelectItem {
public:
    using Single = LumenSelectSingleItem<T>;
    using Group = LumenSelectGroupItem<T>;

    static LumenSelectItem single(QString label, T value, bool enabled = true) {
        return LumenSelectItem(Single{std::move(value), std::move(label), enabled});
    }
    static LumenSelectItem group(QString label, std::vector<Single> items) {
        return LumenSelectItem(Group{std::make_shared<const std::vector<Single>>(std::move(items)), std::move(label)});
    }

    LumenSelectItem(Single single) : item_(std::move(single)) {}
    LumenSelectItem(Group group) : item_(std::move(group)) {}

    bool isGroup() const { return std::holds_alternative<Group>(item_); }
    const Single* asSingle() const { return std::get_if<Single>(&item_); }
    const Group* asGroup() const { return std::get_if<Group>(&item_); }

    bool operator==(const LumenSelectItem&) const = default;

private:
    std::variant<Single, Group> item_;
};

// The single entries in order, each group replaced by its own entries.
template <typename T>
std::vector<LumenSelectSingleItem<T>> getItems(const std::vector<LumenSelectItem<T>>& items) {
    std::vector<LumenSelectSingleItem<T>> out;
    for (const auto& item : items) {
        if (const auto* single = item.asSingle()) out.push_back(*single);
        else if (const auto* group = item.asGroup(); group && group->items)
            out.insert(out.end(), group->items->begin(), group->items->end());
    }
    return out;
}

// --- The untyped control ---

// The entries as the list shows them: flat entries, and the blocks they were
// given in (a group's header over its entries; a single entry a block without one).
struct SelectEntries {
    struct Entry {
        QString label;
        QString folded;  // lower-cased, for the search
        bool enabled = true;
    };
    struct Block {
        std::optional<QString> header;
        int begin = 0;
        int end = 0;  // one past the last entry
    };
    std::vector<Entry> entries;
    std::vector<Block> blocks;
};

struct SelectLook {
    bool enabled = true;
    plinth::MenuAlign align = plinth::MenuAlign::bottomCenter;
    QPointF offset = {0, 8};
    WidgetSize size = WidgetSize::medium;
    bool properties = false;
    std::optional<int> width = std::nullopt;  // of the list; the field's width when absent
    bool showSearch = false;
};

// The field and its list, working on entry indexes; LumenSelect<T> maps them to values.
class SelectControl : public plinth::Button {
    Q_OBJECT

public:
    ~SelectControl() override;

    const SelectLook& look() const { return look_; }
    void setSize(WidgetSize size);
    void setProperties(bool properties);
    void setAlign(plinth::MenuAlign align);
    void setOffset(QPointF offset);
    void setListWidth(std::optional<int> width);
    void setShowSearch(bool show);

    // The text shown in the field.
    const QString& label() const { return label_; }
    // The flat index of the chosen entry, if any.
    std::optional<int> chosenIndex() const { return chosen_; }
    const SelectEntries& entries() const { return entries_; }

    plinth::PopupMenu* popup() const { return popup_; }
    MenuEntrance* entrance() const { return entrance_; }
    bool isOpen() const;
    // The list while open, else null.
    SelectList* list() const;
    // The search text (cleared at each closing).
    TextController* searchController() const { return search_; }

    // What the field paints now (targets, before any transition).
    QColor fillColor() const;
    QColor borderColor() const;
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit SelectControl(SelectLook look, QWidget* parent);

    void setEntries(SelectEntries entries, std::optional<int> chosen, QString label);
    // Runs the typed onChanged; false when it deleted the control.
    virtual void pick(int index) = 0;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class SelectList;
    void applyLook();
    QMarginsF fieldPadding() const;
    int glyphSize() const;

    SelectLook look_;
    SelectEntries entries_;
    std::optional<int> chosen_;
    QString label_;
    plinth::PopupMenu* popup_;
    MenuEntrance* entrance_;
    QPointer<SelectList> list_;  // the list built last, until it closes
    TextController* search_;
    ColorTransition* fill_;
    ColorTransition* border_;
};

template <typename T>
struct LumenSelectOptions {
    std::vector<LumenSelectItem<T>> items = {};
    bool enabled = true;
    std::optional<T> value = std::nullopt;
    plinth::MenuAlign align = plinth::MenuAlign::bottomCenter;
    QPointF offset = {0, 8};
    std::function<void(const T&)> onChanged = {};
    WidgetSize size = WidgetSize::medium;
    bool properties = false;
    std::optional<int> width = std::nullopt;
    // The field's text for a value; the chosen entry's label (else "Unknown") when absent.
    std::function<QString(const std::optional<T>&)> labelBuilder = {};
    bool showSearch = false;
};

template <typename T>
class LumenSelect : public SelectControl {
public:
    using Options = LumenSelectOptions<T>;
    using Item = LumenSelectItem<T>;

    explicit LumenSelect(Options options, QWidget* parent = nullptr)
        : SelectControl(SelectLook{.enabled = options.enabled,
                                   .align = options.align,
                                   .offset = options.offset,
                                   .size = options.size,
                                   .properties = options.properties,
                                   .width = options.width,
                                   .showSearch = options.showSearch},
                        parent),
          items_(std::move(options.items)),
          value_(std::move(options.value)),
          onChanged_(std::move(options.onChanged)),
          labelBuilder_(std::move(options.labelBuilder)) {
        rebuild();
    }

    const std::vector<Item>& items() const { return items_; }
    // New entries: the list (and the field's label) follow at once.
    void setItems(std::vector<Item> items) {
        if (items == items_) return;
        items_ = std::move(items);
        rebuild();
    }
    const std::optional<T>& value() const { return value_; }
    void setValue(std::optional<T> value) {
        if (value == value_) return;
        value_ = std::move(value);
        relabel();
    }
    void setOnChanged(std::function<void(const T&)> fn) { onChanged_ = std::move(fn); }
    void setLabelBuilder(std::function<QString(const std::optional<T>&)> fn) {
        labelBuilder_ = std::move(fn);
        relabel();
    }

protected:
    void pick(int index) override {
        if (index < 0 || index >= int(flat_.size()) || !onChanged_) return;
        auto fn = onChanged_;
        const T value = flat_[std::size_t(index)].value;
        fn(value);
    }

private:
    SelectEntries describe() {
        SelectEntries out;
        flat_ = getItems(items_);
        out.entries.reserve(flat_.size());
        for (const auto& item : flat_) out.entries.push_back({item.label, item.label.toLower(), item.enabled});
        int at = 0;
        for (const auto& item : items_) {
            if (item.asSingle()) {
                if (!out.blocks.empty() && !out.blocks.back().header && out.blocks.back().end == at) ++out.blocks.back().end;
                else out.blocks.push_back({std::nullopt, at, at + 1});
                ++at;
            } else if (const auto* group = item.asGroup()) {
                const int n = group->items ? int(group->items->size()) : 0;
                out.blocks.push_back({group->label, at, at + n});
                at += n;
            }
        }
        return out;
    }
    std::optional<int> find() const {
        if (!value_) return std::nullopt;
        for (std::size_t i = 0; i < flat_.size(); ++i)
            if (flat_[i].value == *value_) return int(i);
        return std::nullopt;
    }
    QString labelFor(std::optional<int> chosen) const {
        if (labelBuilder_) return labelBuilder_(value_);
        if (chosen) return flat_[std::size_t(*chosen)].label;
        return QStringLiteral("Unknown");
    }
    void rebuild() {
        SelectEntries e = describe();
        const auto chosen = find();
        setEntries(std::move(e), chosen, labelFor(chosen));
    }
    void relabel() {
        const auto chosen = find();
        setEntries(entries(), chosen, labelFor(chosen));
    }

    std::vector<Item> items_;
    std::vector<LumenSelectSingleItem<T>> flat_;
    std::optional<T> value_;
    std::function<void(const T&)> onChanged_;
    std::function<QString(const std::optional<T>&)> labelBuilder_;
};

// --- The open list ---

// The content of the overlay: a box with an optional search field and rule,
// then the rows in view (headers and entries).
class SelectList : public QWidget {
    Q_OBJECT

public:
    // Indexes only, so that building the rows of a long list copies no text.
    struct Row {
        bool header = false;
        int index = -1;  // the flat entry, or the block of a header
    };

    SelectList(SelectControl* select, std::function<void()> toggle);
    ~SelectList() override;

    // The rows shown now: the filtered entries while a search text is
    // entered, else every block with its header.
    const std::vector<Row>& rows() const { return rows_; }
    QString rowText(int row) const;
    LumenTextField* searchField() const { return searchField_; }
    // The row the keyboard is on, if any.
    std::optional<int> focusRow() const { return focusRow_; }
    std::optional<int> hoverRow() const { return hoverRow_; }
    // The row under a point of the list, if any.
    std::optional<int> rowAt(QPoint pos) const;
    // Where a row is drawn, in the list's coordinates (rows scrolled out of view are clipped).
    QRect rowRect(int row) const;
    int rowHeight(bool header) const;
    // How far the rows are scrolled, in pixels.
    int scrollOffset() const { return scroll_; }
    // Focus to the search field when there is one, else to the rows.
    void takeFocus();

    QSize sizeHint() const override;

    // Called when the entries change while open.
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab walks the rows
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(const QString& text);
    void activate(int row);
    void moveFocus(int step);
    void ensureVisible(int row);
    int headerTop() const;  // where the rows start
    int rowsHeight() const;
    int viewHeight() const;
    int rowTop(int row) const;
    void setScroll(int scroll);

    QPointer<SelectControl> select_;
    std::function<void()> toggle_;
    LumenTextField* searchField_ = nullptr;
    std::vector<Row> rows_;
    std::vector<int> tops_;  // top of each row inside the rows area
    std::optional<int> focusRow_;
    std::optional<int> hoverRow_;
    std::optional<int> pressRow_;
    int scroll_ = 0;
};

}  // namespace lumen
