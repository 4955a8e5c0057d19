#pragma once
// Rows of the side panels' trees: LumenFolder<F, D> draws a folder row with
// its subtree, LumenFile<F> one leaf. Rows are indented 20 px per depth, mark
// the selected one, rename in place (double tap), and, while editable, can be
// dragged (the payload is the row's value) and dropped onto folders that take
// that kind of value. What a tap, a rename or a drop means is the caller's.
//
//     using Folder = lumen::LumenFolder<PageId, FolderId>;
//     auto* tree = new Folder({
//         .name = "Pages", .icon = lumen::icons::folder, .openIcon = lumen::icons::folderOpen, .data = rootId,
//         .files = {{.data = lumen::LumenIconFileData<PageId>{lumen::icons::page, "Home", homeId},
//                    .selected = true, .onTap = [=] { open(homeId); },
//                    .onRename = [=](const QString& name, lumen::Done done) { rename(homeId, name, done); }}},
//         .editable = canEdit,
//     });
//
// A folder keeps its open state while it stays in the tree; setOptions gives
// it new contents (children are matched by position, so theirs stay too).

#include "lumen/components/context_menu.hpp"
#include "lumen/components/text_field.hpp"
#include "plinth/button.hpp"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QVBoxLayout;

namespace plinth {
class DragSource;
class DropTarget;
}  // namespace plinth

namespace lumen {

class ColorTransition;

// Ends an asynchronous step (a rename); safe to call late or more than once.
using Done = std::function<void()>;
// Renames to the given name and calls `done` when it has finished.
using RenameCallback = std::function<void(const QString& name, Done done)>;

// Opens a context menu of `entries` (the design system's menu entries) at a
// point of the window (a secondary tap or long press on a row). Set once for
// the application by the context-menu control; rows without it open none.
using ContextMenuOpener = std::function<void(QWidget* row, QPointF windowPos, LumenMenuItems entries)>;
void setContextMenuOpener(ContextMenuOpener opener);
const ContextMenuOpener& contextMenuOpener();

// --- The untyped row ---

class TreeRow : public plinth::NoFocusButton {
    Q_OBJECT

public:
    enum class Kind { folder, file };

    explicit TreeRow(Kind kind, QWidget* parent = nullptr);
    ~TreeRow() override;

    Kind kind() const { return kind_; }
    void setDepth(int depth);
    int depth() const { return depth_; }
    void setName(const QString& name);
    const QString& name() const { return name_; }
    void setIcon(char32_t icon);
    // A view drawn in place of the icon (a file's swatch); the row owns it.
    void setView(QWidget* view);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    // Folders: whether there are children, and whether they are shown.
    void setHasChildren(bool has);
    void setOpen(bool open);
    // With a tap of its own, a folder's open-close glyph is a button of its own.
    void setChevronTap(std::function<void()> onTap);
    void setDragging(bool dragging);
    void setDropHover(bool hover);

    // Renaming: the name is replaced by a field on a controller starting from
    // the current name; its commit runs the callback, and renaming ends when
    // that has finished.
    void setOnRename(RenameCallback fn) { onRename_ = std::move(fn); }
    bool canRename() const { return bool(onRename_); }
    void startRenaming();
    bool isRenaming() const { return renameField_ != nullptr; }
    RenameTextField* renameField() const { return renameField_; }

    // Where the icon is drawn (for tests and the layout of a view).
    QRect iconRect() const;
    QRect nameRect() const;
    QWidget* chevronButton() const { return chevron_; }
    QColor fillColor() const;
    QColor nameColor() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    qreal contentLeft() const;  // where the icon starts
    int nameWidth(int width) const;

    Kind kind_;
    int depth_ = 0;
    QString name_;
    char32_t icon_ = 0;
    QPointer<QWidget> view_;
    bool selected_ = false;
    bool hasChildren_ = false;
    bool open_ = false;
    bool dragging_ = false;
    bool dropHover_ = false;
    plinth::NoFocusButton* chevron_ = nullptr;
    RenameCallback onRename_;
    TextController* renameText_;
    RenameTextField* renameField_ = nullptr;
    ColorTransition* fill_;
};

// --- Files ---

template <typename F>
struct LumenIconFileData {
    char32_t icon = 0;
    QString name;
    F value{};
};

template <typename F>
struct LumenWidgetFileData {
    std::function<QWidget*()> view;  // made for each row showing it
    QString name;
    F value{};
};

template <typename F>
using LumenFileData = std::variant<LumenIconFileData<F>, LumenWidgetFileData<F>>;

template <typename F>
const QString& fileName(const LumenFileData<F>& d) {
    return std::visit([](const auto& x) -> const QString& { return x.name; }, d);
}
template <typename F>
const F& fileValue(const LumenFileData<F>& d) {
    return std::visit([](const auto& x) -> const F& { return x.value; }, d);
}

// What a drag carries: the kind of row and its value.
struct TreeDragPayload {
    bool folder = false;
    QVariant value;
    QPointer<QWidget> source;  // the dragged folder's column (a folder is never dropped inside itself)
};

template <typename F>
struct LumenFileOptions {
    LumenFileData<F> data;
    bool selected = false;
    std::function<void()> onTap = {};
    RenameCallback onRename = {};
    int depth = 0;
    LumenMenuItems items = {};
    bool editable = false;

    LumenFileOptions copyWith(int newDepth) const {
        LumenFileOptions o = *this;
        o.depth = newDepth;
        return o;
    }
};

// The untyped file row with its drag and context menu.
class FileView : public QWidget {
    Q_OBJECT

public:
    explicit FileView(QWidget* parent = nullptr);
    TreeRow* row() const { return row_; }

protected:
    void configure(const QString& name, char32_t icon, std::function<QWidget*()> view, bool selected,
                   std::function<void()> onTap, RenameCallback onRename, int depth, LumenMenuItems items,
                   bool editable, std::function<QVariant()> payload);

private:
    TreeRow* row_;
    plinth::DragSource* drag_ = nullptr;
    LumenMenuItems items_;
    std::function<QVariant()> payload_;
    bool editable_ = false;
    std::function<QWidget*()> viewMaker_;
};

template <typename F>
class LumenFile : public FileView {
public:
    using Options = LumenFileOptions<F>;

    explicit LumenFile(Options options, QWidget* parent = nullptr) : FileView(parent) { setOptions(std::move(options)); }

    const Options& options() const { return options_; }
    void setOptions(Options options) {
        options_ = std::move(options);
        const auto* icon = std::get_if<LumenIconFileData<F>>(&options_.data);
        const auto* widget = std::get_if<LumenWidgetFileData<F>>(&options_.data);
        const F value = fileValue<F>(options_.data);
        configure(fileName<F>(options_.data), icon ? icon->icon : 0, widget ? widget->view : nullptr,
                  options_.selected, options_.onTap, options_.onRename, options_.depth, options_.items,
                  options_.editable, [value] { return QVariant::fromValue(TreeDragPayload{false, QVariant::fromValue(value), {}}); });
    }

private:
    Options options_;
};

// --- Folders ---

template <typename F, typename D>
struct FolderDragTargetData {
    std::function<void(const D&)> onAcceptFolder = {};
    std::function<bool(const D&)> onWillAcceptFolder = {};
    std::function<void(const F&)> onAcceptFile = {};
    std::function<bool(const F&)> onWillAcceptFile = {};
};

template <typename F, typename D>
struct LumenFolderOptions {
    QString name;
    char32_t icon = 0;
    char32_t openIcon = 0;
    D data{};
    std::vector<LumenFolderOptions> folders = {};
    std::vector<LumenFileOptions<F>> files = {};
    int depth = 0;
    std::optional<FolderDragTargetData<F, D>> dragTargetData = std::nullopt;
    LumenMenuItems items = {};
    bool editable = false;
    std::function<bool(const D&)> isSelected = {};
    std::function<void()> onTap = {};
    RenameCallback onRename = {};

    LumenFolderOptions copyWith(int newDepth) const {
        LumenFolderOptions o = *this;
        o.depth = newDepth;
        return o;
    }
    bool selected() const { return isSelected && isSelected(data); }
};

// The untyped folder column: its row, then (while open) child folders and files.
class FolderView : public QWidget {
    Q_OBJECT

public:
    explicit FolderView(QWidget* parent = nullptr);
    ~FolderView() override;

    TreeRow* row() const { return row_; }
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    void toggle() { setOpen(!open_); }
    // The child rows' widgets (folders first), shown while open.
    const std::vector<QWidget*>& childRows() const { return children_; }

protected:
    struct Config {
        QString name;
        char32_t icon = 0;
        char32_t openIcon = 0;
        int depth = 0;
        bool selected = false;
        bool hasChildren = false;
        bool startOpen = false;
        bool editable = false;
        LumenMenuItems items;
        std::function<void()> onTap;
        RenameCallback onRename;
        std::function<QVariant()> payload;
        bool dropTarget = false;
        std::function<bool(const TreeDragPayload&)> accepts;
        std::function<void(const TreeDragPayload&)> onDrop;
    };
    void configure(Config config);
    // Children are made and updated by the typed folder; it keeps them in order.
    void setChildren(std::vector<QWidget*> children);

private:
    void applyOpen();

    QVBoxLayout* layout_;
    TreeRow* row_;
    bool open_ = false;
    bool configured_ = false;
    Config config_;
    std::vector<QWidget*> children_;
    plinth::DragSource* drag_ = nullptr;
    plinth::DropTarget* drop_ = nullptr;
};

template <typename F, typename D>
class LumenFolder : public FolderView {
public:
    using Options = LumenFolderOptions<F, D>;

    explicit LumenFolder(Options options, QWidget* parent = nullptr) : FolderView(parent) { setOptions(std::move(options)); }

    const Options& options() const { return options_; }
    void setOptions(Options options) {
        options_ = std::move(options);
        const Options& o = options_;
        Config c;
        c.name = o.name;
        c.icon = o.icon;
        c.openIcon = o.openIcon;
        c.depth = o.depth;
        c.selected = o.selected();
        c.hasChildren = !o.folders.empty() || !o.files.empty();
        for (const auto& f : o.folders) c.startOpen = c.startOpen || f.selected();
        for (const auto& f : o.files) c.startOpen = c.startOpen || f.selected;
        c.editable = o.editable;
        c.items = o.items;
        c.onTap = o.onTap;
        c.onRename = o.onRename;
        const D data = o.data;
        c.payload = [data] { return QVariant::fromValue(TreeDragPayload{true, QVariant::fromValue(data), {}}); };
        if (o.dragTargetData) {
            const FolderDragTargetData<F, D> t = *o.dragTargetData;
            c.dropTarget = true;
            c.accepts = [t](const TreeDragPayload& p) {
                if (p.folder) {
                    return t.onAcceptFolder && t.onWillAcceptFolder && p.value.canConvert<D>() &&
                           t.onWillAcceptFolder(p.value.value<D>());
                }
                return t.onAcceptFile && t.onWillAcceptFile && p.value.canConvert<F>() &&
                       t.onWillAcceptFile(p.value.value<F>());
            };
            c.onDrop = [t](const TreeDragPayload& p) {
                if (p.folder) t.onAcceptFolder(p.value.value<D>());
                else t.onAcceptFile(p.value.value<F>());
            };
        }
        configure(std::move(c));
        // Children one level deeper, matched by position so that they keep their state.
        std::vector<QWidget*> kids;
        std::size_t fi = 0;
        for (const auto& f : o.folders) {
            auto* existing = fi < folders_.size() ? folders_[fi].data() : nullptr;
            if (existing) existing->setOptions(f.copyWith(o.depth + 1));
            else existing = new LumenFolder(f.copyWith(o.depth + 1));
            if (fi < folders_.size()) folders_[fi] = existing;
            else folders_.push_back(existing);
            kids.push_back(existing);
            ++fi;
        }
        folders_.resize(o.folders.size());
        std::size_t li = 0;
        for (const auto& f : o.files) {
            auto* existing = li < files_.size() ? files_[li].data() : nullptr;
            if (existing) existing->setOptions(f.copyWith(o.depth + 1));
            else existing = new LumenFile<F>(f.copyWith(o.depth + 1));
            if (li < files_.size()) files_[li] = existing;
            else files_.push_back(existing);
            kids.push_back(existing);
            ++li;
        }
        files_.resize(o.files.size());
        setChildren(std::move(kids));
    }

private:
    Options options_;
    std::vector<QPointer<LumenFolder>> folders_;
    std::vector<QPointer<LumenFile<F>>> files_;
};

}  // namespace lumen

Q_DECLARE_METATYPE(lumen::TreeDragPayload)
