/*
 * Keeps the trees of text and colour styles in step with the presentation and sends edits back to
 * it. A state arrives in follow, is kept in shown_, and from there rebuild makes the rows while
 * fillEditor fills the popup. Edits go the other way: a row, menu or editor hands a changed copy
 * to PanelOperations as a detached task, and the result comes back as a new state. The rows and
 * the popup share selected_ and newColorFolder_, so code that changes these calls rebuild, and
 * fillEditor where the popup content depends on them. AssetsPanel creates both trees when its
 * styles section opens and drops them when it closes.
 */
#include "atrium/panels/assets_panel.hpp"

#include "atrium/editor/editor_panels.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/fields/color_field.hpp"
#include "atrium/fields/field_context.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/panels/panel_operations.hpp"
#include "atrium/properties/text_style_module.hpp"

#include "keystone/core/id.hpp"
#include "keystone/core/validated_values.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/lumen.hpp"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

using keystone::ColorStyle;
using keystone::Folder;
using keystone::FolderTree;
using keystone::LayoutTextStyle;
using lumen::LumenContextMenuItem;

namespace {

// Starts a task and lets it finish without an owner; the result is thrown away.
template <typename T>
void runDetached(QCoro::Task<T> task) {
    // The task is a parameter, not a capture: parameters live in the coroutine's own frame, while
    // the lambda object is gone at the end of this statement, possibly long before the task
    // resumes.
    [](QCoro::Task<T> t) -> QCoro::Task<void> { co_await t; }(std::move(task));
}

// A section's header: a panel heading; a tap opens or closes the section.
class SectionHeader : public plinth::NoFocusButton {
public:
    SectionHeader(QString title, QWidget* parent) : plinth::NoFocusButton(parent), title_(std::move(title)) {
        setFixedHeight(kPanelHeadingHeight);
        setAccessibleName(title_);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintPanelHeading(this, title_, 12); }

private:
    QString title_;
};

// The view of a text style's row.
class TextSwatch : public QWidget {
public:
    TextSwatch() { setFixedSize(14, 14); }

protected:
    // The font and colour come from the theme, not from the row's text style, so text styles look
    // alike here and are told apart by name.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto style = lumen::Lumen::text(this).labelSmall;
        QFont font = style.font;
        font.setPixelSize(9);
        p.setFont(font);
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Ag"));
    }
};

// The view of a colour style's row: its colour for the theme shown now.
class ColorSwatch : public QWidget {
public:
    ColorSwatch(keystone::Color light, keystone::Color dark) : light_(light), dark_(dark) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The brightness is read at paint time and both colours are kept, so a change of theme
        // needs a repaint but no new row.
        const bool dark = lumen::Lumen::brightness(this) == lumen::Brightness::dark;
        p.setBrush(QColor::fromRgba((dark ? dark_ : light_).toArgb32()));
        p.setPen(lumen::Lumen::colors(this).border.base);
        // Half a pixel is taken off each side: the 14 by 14 rectangle becomes 0.5 to 13.5, so an
        // outline one pixel wide stays inside the widget instead of being cut at its edge.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    keystone::Color light_, dark_;
};

// Picks the layout's list by style type, which lets options look styles up with the same code for
// both kinds. The general template has no body, so another type needs its own specialization. The
// reference points into the layout and is good for as long as that layout lives.
template <typename T>
const std::vector<T>& stylesOf(const keystone::Layout& layout);
template <>
const std::vector<LayoutTextStyle>& stylesOf(const keystone::Layout& layout) {
    return layout.properties.textStyles;
}
template <>
const std::vector<ColorStyle>& stylesOf(const keystone::Layout& layout) {
    return layout.properties.colors;
}

lumen::LumenText* label(const QString& text, QWidget* parent, bool title = false) {
    auto* l = new lumen::LumenText(
        text,
        [title](const QWidget* w) { return title ? lumen::Lumen::text(w).labelSmall : lumen::Lumen::text(w).textSmall; },
        parent);
    // Plain text keeps Qt from reading markup characters in the label as formatting.
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

// ---- StylesTree ----

StylesTree::StylesTree(ProviderContainer& container, PresentationIds ids, Kind kind, QWidget* parent)
    : QWidget(parent), ids_(std::move(ids)), kind_(kind), ops_(container.read(panelOperationsProvider, ids_)),
      container_(container) {
    // The popup's fields follow the member's edit right and the layout's styles.
    fields_ = new FieldContext(this);
    fields_->bindToEditor(container_, ids_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<StylesTree> self(this);
    // The first builder makes the rows that the popup hangs on, and is where rows_ and toggle_ get
    // their values; the second makes the popup's content. The rows start with empty options, which
    // rebuild takes as the sign of a first fill.
    popup_ = lumen::LumenPopupMenu::basic(
        [self](lumen::LumenPopupMenu::Toggle toggle) -> QWidget* {
            if (!self) return nullptr;
            self->toggle_ = std::move(toggle);
            self->rows_ = new FolderRows({});
            return self->rows_;
        },
        [self](lumen::LumenPopupMenu::Toggle toggle) -> QWidget* { return self ? self->editor(toggle) : nullptr; },
        {.align = plinth::MenuAlign::rightTop, .offset = QPointF(24, 0), .onClose = [self] {
             if (!self) return;
             // Closing ends both the selection and a pending new colour style. The rebuild then
             // takes the highlight off the row, since rows carry the selection they were built
             // with.
             self->selected_.reset();
             self->newColorFolder_.reset();
             self->rebuild();
         }});
    popup_->setParent(this);
    column->addWidget(popup_);
    sub_ = ops_->view()->changes().subscribe([self](const PresentationViewModel::State& s) {
        if (self) self->follow(s);
    });
    // Shows the state that is already there, so the tree need not wait for the next change to get
    // its rows.
    follow(ops_->view()->state());
}

StylesTree::~StylesTree() = default;

TextStyleModule* StylesTree::textModule() const { return module_; }
ColorStyleMenu* StylesTree::colorMenu() const { return colorMenu_; }
NewColorStyleMenu* StylesTree::newColorMenu() const { return newColor_; }

// Takes in a state. One without a value leaves the last rows standing. On the first value shown_
// is still null, so the comparison is false and the rows are built. shown_ has to be replaced
// before rebuild and fillEditor run, as both read it.
void StylesTree::follow(const PresentationViewModel::State& state) {
    if (!state.value) return;
    const auto& next = state.value;
    // Everything the rows and the popup read is taken from the newest state;
    // the rows are built again only when what they show changed. Whether a
    // style is in use is asked when its delete dialog opens.
    const bool same = shown_ && shown_->layout->folders == next->layout->folders &&
                      shown_->layout->properties.textStyles == next->layout->properties.textStyles &&
                      shown_->layout->properties.colors == next->layout->properties.colors &&
                      shown_->authMember.canEdit() == next->authMember.canEdit();
    shown_ = next;
    if (same) return;
    rebuild();
    fillEditor();
}

// toggle_ flips the popup, so calling it on an open one would close it; hence the test.
void StylesTree::open() {
    if (!popup_->isOpen() && toggle_) toggle_();
}

// The id is set first because rebuild copies it into the rows. If the popup is already open,
// fillEditor swaps its content and open does nothing. If no content exists yet, fillEditor returns
// early and editor does the filling once the popup asks for it.
void StylesTree::select(const std::string& id) {
    selected_ = id;
    rebuild();
    fillEditor();
    open();
}

// Builds the callbacks and data for the rows of one tree. The callbacks outlive this call, so they
// hold PanelOperations weakly, the tree through a QPointer and the state as a shared snapshot; a
// late tap or drop then finds a null and does nothing instead of using a dead object.
template <typename T>
FolderTreeFileOptions<T> StylesTree::options(const FolderTree<T>& tree) {
    const bool colors = kind_ == Kind::color;
    const keystone::FolderType type = colors ? keystone::FolderType::colors : keystone::FolderType::textStyles;
    std::weak_ptr<PanelOperations> weak = ops_;
    QPointer<StylesTree> self(this);
    // The lookups below search the state these rows were built from, and the shared pointer keeps
    // it alive for them. follow builds new rows when folders or styles change, which brings a new
    // snapshot.
    const std::shared_ptr<const PresentationViewState> view = shown_;
    auto save = [weak](const T& style) {
        auto ops = weak.lock();
        if (!ops) return;
        if constexpr (std::is_same_v<T, ColorStyle>) runDetached(ops->saveColorStyle(style));
        else runDetached(ops->saveTextStyle(style));
    };
    // Returns a copy that the caller may change and save. An unknown id gives nullopt, which is
    // also how a dragged item from the other kind of tree is recognised.
    auto styleById = [view](const std::string& id) -> std::optional<T> {
        for (const T& s : stylesOf<T>(*view->layout))
            if (s.id == id) return s;
        return std::nullopt;
    };
    auto folderById = [view](const std::string& id) -> std::optional<Folder> {
        for (const Folder& f : view->layout->folders)
            if (f.id == id) return f;
        return std::nullopt;
    };

    FolderTreeFileOptions<T> o;
    o.folderTree = tree;
    o.key = [](const T& s) { return QString::fromStdString(s.id); };
    const std::optional<std::string> selected = selected_;
    WidgetFileData<T> file;
    file.name = [](const T& s) { return QString::fromStdString(s.name); };
    file.view = [](const T& s) -> QWidget* {
        if constexpr (std::is_same_v<T, ColorStyle>) return new ColorSwatch(s.light, s.dark);
        else return new TextSwatch();
    };
    // Compares with the selection copied at build time. With nothing selected the optional is
    // empty and equals no id.
    file.isSelected = [selected](const T& s) { return selected == s.id; };
    file.onTap = [self](const T& s) {
        if (self) self->select(s.id);
    };
    file.onRename = [save](const T& s, const QString& typed) {
        // Text styles pass through the same name check as colour styles. A name that fails it is
        // dropped and nothing is saved.
        const keystone::ColorStyleName name(typed.toStdString());
        if (!name.isValid()) return;
        T renamed = s;
        renamed.name = name.getOrCrash();
        save(renamed);
    };
    o.fileData = file;
    // Makes the drop rules for one folder row. What is dragged arrives as an id, for folders and
    // styles alike, and is looked up before anything is done with it.
    o.folderDragTarget = [=](const FolderTree<T>& node) {
        const std::string nodeId = node.folder.id;
        return std::optional(lumen::FolderDragTargetData<QString, QString>{
            .onAcceptFolder =
                [weak, folderById, nodeId](const QString& dragged) {
                    auto ops = weak.lock();
                    auto folder = folderById(dragged.toStdString());
                    // For the top node folderIdOf gives no folder, so a drop there moves the
                    // folder out to the top level.
                    if (ops && folder) runDetached(ops->moveFolder(folderIdOf(nodeId), *folder));
                },
            .onWillAcceptFolder =
                [folderById, nodeId, type](const QString& dragged) {
                    auto folder = folderById(dragged.toStdString());
                    // A folder goes only into a tree of its own type and not onto itself: colour
                    // folder "a" is refused on "a" and on a text style folder, but accepted on
                    // colour folder "b".
                    return folder && folder->type == type && folder->id != nodeId;
                },
            .onAcceptFile =
                [save, styleById, nodeId](const QString& dragged) {
                    auto style = styleById(dragged.toStdString());
                    if (!style) return;
                    // Moving a style means saving it with another folder id; its other values stay
                    // as they were in the snapshot.
                    style->folderId = folderIdOf(nodeId);
                    save(*style);
                },
            .onWillAcceptFile = [styleById](const QString& dragged) {
                // The lookup covers this tree's kind alone, so a text style dragged over the
                // colour tree is not found and is refused.
                return styleById(dragged.toStdString()).has_value();
            },
        });
    };
    o.folderContextMenu = [=](const FolderTree<T>& node) {
        // Empty for the top node. New styles and folders made from its menu then land at the top
        // level, and the Delete entry below is left out.
        const std::optional<std::string> folderId = folderIdOf(node.folder.id);
        lumen::LumenMenuItems items;
        if constexpr (std::is_same_v<T, ColorStyle>) {
            items.push_back(LumenContextMenuItem::single(QStringLiteral("New Color Style"), [self, folderId] {
                if (!self) return;
                // Without a selection fillEditor chooses the form for a new colour style, and
                // newColorFolder_ tells that form where to file it. Nothing is stored until the
                // form reports a style.
                self->selected_.reset();
                self->newColorFolder_ = folderId;
                self->rebuild();
                self->fillEditor();
                self->open();
            }));
        } else {
            items.push_back(LumenContextMenuItem::single(QStringLiteral("New Text Style"), [save, folderId] {
                // Unlike a colour style, a text style is saved at once with its empty defaults,
                // and can then be edited from its row.
                LayoutTextStyle style = LayoutTextStyle::empty();
                style.folderId = folderId;
                save(style);
            }));
        }
        items.push_back(LumenContextMenuItem::single(QStringLiteral("New Folder"), [weak, type, folderId] {
            if (auto ops = weak.lock()) runDetached(ops->createFolder(type, folderId));
        }));
        // The top node stands for the whole list: it is never deleted.
        if (folderId) {
            items.push_back(LumenContextMenuItem::single(QStringLiteral("Delete"), [weak, self, node] {
                auto ops = weak.lock();
                if (!ops || !self) return;
                // Asked on the tap rather than when the menu is built, so the answer fits the
                // state at that moment. An empty callback means there is no delete to run, and the
                // dialog is given a null action.
                PanelOperations::DeleteCallback remove;
                if constexpr (std::is_same_v<T, ColorStyle>) remove = ops->deleteColorFolder(node);
                else remove = ops->deleteTextFolder(node);
                showDeleteDialog(self, QStringLiteral("folder"), QString::fromStdString(node.folder.name),
                                 remove ? std::function<void()>([remove] { runDetached(remove()); }) : nullptr);
            }));
        }
        return items;
    };
    // Makes the menu of a style's row. Edit passes just the id, so the popup reads the style from
    // the current state, while Delete carries a copy of the style from when the rows were built.
    o.fileContextMenu = [=](const T& style) {
        return lumen::LumenMenuItems{
            LumenContextMenuItem::single(QStringLiteral("Edit"),
                                         [self, id = style.id] {
                                             if (self) self->select(id);
                                         }),
            LumenContextMenuItem::single(QStringLiteral("Delete"), [weak, self, style, colors] {
                auto ops = weak.lock();
                if (!ops || !self) return;
                PanelOperations::DeleteCallback remove;
                if constexpr (std::is_same_v<T, ColorStyle>) remove = ops->deleteColorStyle(style);
                else remove = ops->deleteTextStyle(style);
                showDeleteDialog(self, colors ? QStringLiteral("color style") : QStringLiteral("text style"),
                                 QString::fromStdString(style.name),
                                 remove ? std::function<void()>([remove] { runDetached(remove()); }) : nullptr);
            }),
        };
    };
    o.onFolderRename = [weak](const Folder& folder, const QString& name) {
        if (auto ops = weak.lock()) runDetached(ops->renameFolder(folder, name.toStdString()));
    };
    // The edit right is fixed into the options here, which is why follow counts a change of
    // canEdit as a reason to rebuild.
    o.editable = view->authMember.canEdit();
    return o;
}

// Gives the existing root row new options instead of replacing it. Does nothing until both a state
// and the rows exist, whichever comes first.
void StylesTree::rebuild() {
    if (!shown_ || !rows_) return;
    // Must be read before setOptions fills in the name. It is true for the first fill alone, so
    // the top node is opened once and a later rebuild does not reopen it after the user has closed
    // it.
    const bool first = rows_->options().name.isEmpty();
    if (kind_ == Kind::color) {
        const auto tree = colorStyleTree(*shown_->layout);
        rows_->setOptions(detail::folderRow(options(tree), tree));
    } else {
        const auto tree = textStyleTree(*shown_->layout);
        rows_->setOptions(detail::folderRow(options(tree), tree));
    }
    if (first) rows_->setOpen(true);
}

// Walks the tree with a stack instead of recursion. Folders are matched by their data and searched
// further, files by their value; other widgets are passed over. Returns null when no row has the
// id.
QWidget* StylesTree::row(const QString& id) const {
    if (!rows_) return nullptr;
    std::vector<QWidget*> pending{rows_};
    while (!pending.empty()) {
        QWidget* w = pending.back();
        pending.pop_back();
        if (auto* folder = dynamic_cast<FolderRows*>(w)) {
            if (folder->options().data == id) return folder;
            for (QWidget* child : folder->childRows()) pending.push_back(child);
        } else if (auto* file = dynamic_cast<lumen::LumenFile<QString>*>(w)) {
            if (lumen::fileValue<QString>(file->options().data) == id) return file;
        }
    }
    return nullptr;
}

QWidget* StylesTree::editor(std::function<void()> close) {
    holder_ = new QWidget;
    auto* column = new QVBoxLayout(holder_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    close_ = std::move(close);
    // The new holder is empty. If the key of an earlier popup were kept, opening the same style
    // again would match it, and fillEditor would take its update path and leave the popup blank.
    filledFor_.reset();
    fillEditor();
    return holder_;
}

// A selected id can outlive its style, for instance when the style is deleted elsewhere, so the id
// is checked against the current layout.
bool StylesTree::showsSelected() const {
    if (!shown_ || !selected_) return false;
    const auto& props = shown_->layout->properties;
    if (kind_ == Kind::text) return props.findTextStyle(*selected_) != nullptr;
    return std::ranges::any_of(props.colors, [&](const ColorStyle& c) { return c.id == *selected_; });
}

// Brings the popup's content up to date: closes it, refreshes the editor in it, or builds another
// one. Without a holder or a state there is nothing to fill.
void StylesTree::fillEditor() {
    if (!holder_ || !shown_) return;
    const auto& layout = *shown_->layout;
    const bool selected = showsSelected();
    if (kind_ == Kind::text && !selected) {
        // Nothing to edit any more (the style went): the popup goes.
        if (close_ && popup_->isOpen()) close_();
        return;
    }
    // What the content is built for: a style, or the new style's folder.
    const std::string key = selected ? "style:" + *selected_ : "new:" + newColorFolder_.value_or("");
    // With the same key the editor stays and just receives the stored values, so an edit in
    // progress does not lose its widgets. For a "new:" key module_ and colorMenu_ are both null,
    // so the empty selected_ is not read.
    if (filledFor_ == key) {
        if (module_) module_->setData(layout.properties.findTextStyle(*selected_)->style);
        if (colorMenu_)
            for (const ColorStyle& c : layout.properties.colors)
                if (c.id == *selected_) colorMenu_->setStyle(c);
        return;
    }
    // The key of style "c1" is "style:c1", that of a new style in folder "f1" is "new:f1", and at
    // the top level just "new:". The prefixes keep a style and a folder with equal ids apart.
    filledFor_ = key;
    auto* column = static_cast<QVBoxLayout*>(holder_->layout());
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) discard(w);
        delete item;
    }
    // One of the three at most is set again below. The others must be null, because the accessors
    // and the refresh path above go by them to tell what the popup shows.
    module_ = nullptr;
    colorMenu_ = nullptr;
    newColor_ = nullptr;
    std::weak_ptr<PanelOperations> weak = ops_;
    if (kind_ == Kind::text) {
        // The rows report changes; each is applied to the style as stored then.
        const LayoutTextStyle* style = layout.properties.findTextStyle(*selected_);
        auto* box = new QWidget(holder_);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(12, 12, 12, 12);
        rows->setSpacing(12);
        rows->addWidget(label(QStringLiteral("Text Style"), box, true));
        PanelEnv env;
        env.container = &container_;
        env.ids = ids_;
        env.fields = fields_;
        env.view = ops_->view();
        env.form = ops_->form();
        env.details = container_.read(presentationDetailsModelProvider);
        // The callback keeps the id and not the pointer: style points into the current layout,
        // which may be released when a later state replaces it.
        module_ = new TextStyleModule(
            std::move(env), style->style,
            [weak, id = style->id](const StyleChange& change, bool done) {
                auto ops = weak.lock();
                const auto& value = ops ? ops->view()->state().value : nullptr;
                const LayoutTextStyle* stored = value ? value->layout->properties.findTextStyle(id) : nullptr;
                if (!stored) return;
                // Changing a fresh copy keeps what was altered elsewhere meanwhile, such as the
                // name or folder. If the style is gone by then, the change was dropped above.
                LayoutTextStyle next = *stored;
                change(next.style);
                runDetached(ops->saveTextStyle(std::move(next), done));
            },
            false, box);
        rows->addWidget(module_);
        column->addWidget(box);
    } else if (selected) {
        // Always found, since selected is true only when showsSelected has seen this id in the
        // same list.
        const ColorStyle* style = nullptr;
        for (const ColorStyle& c : layout.properties.colors)
            if (c.id == *selected_) style = &c;
        // Only the colours come from the editor: name and folder as stored then.
        colorMenu_ = new ColorStyleMenu(
            *style,
            [weak, id = style->id](const ColorStyle& made, bool done) {
                auto ops = weak.lock();
                const auto& value = ops ? ops->view()->state().value : nullptr;
                if (!value) return;
                for (const ColorStyle& c : value->layout->properties.colors) {
                    if (c.id != id) continue;
                    ColorStyle next = c;
                    next.light = made.light;
                    next.dark = made.dark;
                    runDetached(ops->saveColorStyle(std::move(next), done));
                    return;
                }
            },
            holder_);
        column->addWidget(colorMenu_);
    } else {
        QPointer<StylesTree> self(this);
        // The folder is handed over when the form is built. That is why it is part of the key:
        // choosing another folder while the form is open builds a new form.
        newColor_ = new NewColorStyleMenu(
            HsvColor::fromArgb(0xFFFFFFFF),
            [weak, self](ColorStyle style) {
                if (auto ops = weak.lock()) runDetached(ops->saveColorStyle(std::move(style)));
                if (self && self->close_ && self->popup_->isOpen()) self->close_();
            },
            {}, newColorFolder_, holder_);
        column->addWidget(newColor_);
    }
    // The editors differ in size, so the holder takes its new size first and an open popup is then
    // placed again to suit it.
    holder_->adjustSize();
    if (popup_->isOpen()) popup_->popup()->reposition();
}

// ---- AssetsPanel ----

AssetsPanel::AssetsPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent), container_(container), ids_(std::move(ids)) {
    auto* scroll = lumen::transparentScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* components = new SectionHeader(QStringLiteral("Components"), content);
    componentsHeader_ = components;
    components_ = new QWidget(content);  // nothing to show yet
    components_->setFixedHeight(0);
    // Capturing this is fine here, as the header is a descendant of the panel and is destroyed
    // along with it.
    components->setOnTap([this] {
        componentsOpen_ = !componentsOpen_;
        components_->setVisible(componentsOpen_);
    });
    column->addWidget(components);
    column->addWidget(components_);
    column->addWidget(new PanelDivider(Qt::Horizontal, content));
    auto* styles = new SectionHeader(QStringLiteral("Styles"), content);
    stylesHeader_ = styles;
    // text_ doubles as the open flag: it is null exactly while the section is closed.
    styles->setOnTap([this] { setStylesOpen(!text_); });
    column->addWidget(styles);
    styles_ = new QVBoxLayout;
    styles_->setContentsMargins(12, 0, 12, 0);
    styles_->setSpacing(0);
    column->addLayout(styles_);
    column->addWidget(new PanelDivider(Qt::Horizontal, content));
    // Takes up the spare height, so the sections stay together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setStylesOpen(true);
}

// Clears the section first in both cases, so opening it twice replaces the trees rather than
// adding a second pair.
void AssetsPanel::setStylesOpen(bool open) {
    // Closing drops the trees with their popups and selection.
    while (QLayoutItem* item = styles_->takeAt(0)) {
        // The spacing added under the trees is an item without a widget, hence the test.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // deleteLater leaves the old trees alive until the event loop runs, so the pointers are
    // cleared now and the accessors report a closed section at once.
    text_ = colors_ = nullptr;
    if (!open) return;
    // A nested layout reports the widget of the outermost one, here the scroll content. This needs
    // styles_ to have been added to the content's column before the first call.
    auto* holder = styles_->parentWidget();
    text_ = new StylesTree(container_, ids_, StylesTree::Kind::text, holder);
    colors_ = new StylesTree(container_, ids_, StylesTree::Kind::color, holder);
    styles_->addWidget(text_);
    styles_->addWidget(colors_);
    styles_->addSpacing(16);
}

}  // namespace atrium
