/*
 * Shows the data types of a layout: a side panel with the tree of folders and structures, and next
 * to it a header and table for the selected one. States of the page's view model arrive in
 * StructurePage::follow, which passes them to the panel and builds the table again only when its
 * content changed. Edits take the other way: renames, drops, menus and forms hand them to the form
 * view model that writer() reads from the container. Handlers can outlive the row or table that
 * made them, so they hold copies of the scope and data, and guarded pointers to widgets they may
 * have to reach.
 */
#include "atrium/structure/structure_page.hpp"

#include "atrium/layout/layout_page.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/layout/layout_screens.hpp"
#include "atrium/layout/side_panel.hpp"
#include "atrium/projects/qt_text.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/routes.hpp"
#include "atrium/structure/structure_form_view_model.hpp"
#include "atrium/structure/structure_forms.hpp"

#include "lumen/lay_out.hpp"
#include "lumen/scroll.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "plinth/drag.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace atrium {

using keystone::Folder;
using keystone::FolderTree;
using keystone::Structure;
using keystone::StructureType;

namespace {

constexpr char32_t kTypeGlyph = 59504;
constexpr char32_t kEnumGlyph = 59458;

char32_t structureGlyph(const Structure& s) { return s.type == StructureType::enums ? kEnumGlyph : kTypeGlyph; }

// A plain area in one of three theme colours. The colour is looked up in each paint and not
// stored, so a repaint picks up whatever colours then apply to the widget.
class Fill : public QWidget {
public:
    enum class Kind { surface, background, border };
    explicit Fill(Kind kind, QWidget* parent = nullptr) : QWidget(parent), kind_(kind) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        QPainter(this).fillRect(rect(), kind_ == Kind::surface      ? c.surface
                                        : kind_ == Kind::background ? c.background
                                                                    : c.border.base);
    }

private:
    Kind kind_;
};

QWidget* verticalRule(QWidget* parent = nullptr) {
    auto* w = new Fill(Fill::Kind::border, parent);
    w->setFixedWidth(1);
    return w;
}

QWidget* horizontalRule(QWidget* parent = nullptr) {
    auto* w = new Fill(Fill::Kind::border, parent);
    w->setFixedHeight(1);
    return w;
}

// Looked up at the moment of an edit, so handlers need to capture only the scope. The scope holds
// a plain pointer to the container, which must therefore still exist when a handler runs.
std::shared_ptr<StructureFormViewModel> writer(const LayoutScope& scope) {
    return scope.container->read(structureFormViewModelProvider, StructureFormIds{scope.projectId, scope.layoutId});
}

// May give null, for instance when an item went away between the start of a drag and its drop;
// callers test for it.
const Structure* structureIn(const StructureViewState& state, const QString& id) {
    return keystone::findStructure(state.allStructures, id.toStdString());
}

// Searched with an explicit stack: the data decides how deep folders nest.
const FolderTree<Structure>* folderIn(const StructureViewState& state, const QString& id) {
    // Holds pointers into state.folders, and the result is one too, so it is valid only while that
    // state is neither changed nor replaced. Callers use it at once and do not keep it.
    std::vector<const FolderTree<Structure>*> pending;
    for (const auto& t : state.folders) pending.push_back(&t);
    while (!pending.empty()) {
        const auto* t = pending.back();
        pending.pop_back();
        if (fromStd(t->folder.id) == id) return t;
        for (const auto& c : t->folders) pending.push_back(&c);
    }
    return nullptr;
}

// The rename of a row ends when the save has ended.
QCoro::Task<void> renameStructure(std::shared_ptr<StructureFormViewModel> vm, Structure renamed, lumen::Done done) {
    // The callers drop the returned task, and a QCoro task runs on without it. The view model,
    // structure and callback are therefore taken by value: they live in the coroutine's frame
    // across the await, where references to the caller's variables would dangle.
    auto saving = vm->saveStructure(std::move(renamed));
    co_await saving;
    done();
}

QCoro::Task<void> renameFolderRow(std::shared_ptr<StructureFormViewModel> vm, Folder folder, std::string name,
                                  lumen::Done done) {
    // Works as renameStructure does: by-value parameters keep the view model and the callback
    // alive until the renaming has ended, and only then is the row told.
    auto renaming = vm->renameFolder(std::move(folder), std::move(name));
    co_await renaming;
    done();
}

// A row of a details table: a narrow cell, text cells sharing the width by
// their weights, the menu cell (36 wide) and a narrow end cell.
class TableRow : public QWidget {
public:
    TableRow(std::vector<std::pair<QWidget*, int>> cells, QWidget* menu, int height, QWidget* parent = nullptr)
        : QWidget(parent) {
        // A minimum and not a fixed height, so a row can grow with its content.
        setMinimumHeight(height);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addSpacing(8);
        for (auto [cell, weight] : cells) {
            // Ignoring the texts' own widths leaves the weights alone to divide the space, which
            // lines up the columns of separate rows. With weights 2, 2, 2 and 3 and 900 pixels to
            // share, the cells get 200, 200, 200 and 300 in the header and in each field row,
            // however long a name is.
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(cell, weight);
        }
        // The cell is added even without a menu. Header rows and the rows of members who cannot
        // edit would otherwise give its 36 pixels to the text cells, and their columns would no
        // longer match the other rows.
        auto* menuCell = new QWidget(this);
        menuCell->setFixedSize(36, 36);
        if (menu) {
            auto* inner = new QHBoxLayout(menuCell);
            inner->setContentsMargins(0, 0, 0, 0);
            inner->addWidget(menu, 0, Qt::AlignCenter);
        }
        row->addWidget(menuCell);
        row->addSpacing(8);
    }
};

lumen::LumenText* cellText(const QString& text, bool secondary = false) {
    auto* label = new lumen::LumenText(text, [secondary](const QWidget* w) {
        auto style = lumen::Lumen::text(w).textSmall;
        return secondary ? style.withColor(lumen::Lumen::colors(w).text.secondary) : style;
    });
    // Names and descriptions are typed in by users, so they must be shown literally and not be
    // taken for rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

lumen::LumenText* headerText(const QString& text) {
    return new lumen::LumenText(text, [](const QWidget* w) { return lumen::Lumen::tableHeader(w); });
}

// The framed box of a details table.
class TableBox : public QWidget {
public:
    explicit TableBox(QWidget* parent = nullptr) : QWidget(parent) {
        column_ = new QVBoxLayout(this);
        // One pixel on each side keeps the rows from painting over the frame, which the box itself
        // draws underneath its children.
        column_->setContentsMargins(1, 1, 1, 1);
        column_->setSpacing(0);
    }
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& c = lumen::Lumen::colors(this);
        p.setPen(QPen(c.border.base, 1));
        p.setBrush(c.surface);
        // A pen one pixel wide is centred on its path, so the path runs half a pixel inside the
        // edge. In a box 200 wide it goes from 0.5 to 199.5, and the line fills the first and last
        // pixel columns instead of being cut in half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QVBoxLayout* column_;
};

// Made without a parent: the TableRow that receives the menu puts it in a layout, which takes over
// the ownership.
lumen::LumenPopupMenu* rowMenu(lumen::LumenMenuItems items) {
    auto* menu = new lumen::LumenPopupMenu(std::move(items), lumen::icons::more, {.width = 160, .background = false});
    menu->setObjectName(QStringLiteral("rowMenu"));
    return menu;
}

}  // namespace

// ---- side panel ----

StructureSidePanel::StructureSidePanel(LayoutScope scope, std::optional<std::string> structureId, QWidget* anchor,
                                       QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), structureId_(std::move(structureId)), anchor_(anchor) {
    setObjectName(QStringLiteral("StructureSidePanel"));
    auto* scroll = makeSidePanelScroll(this);

    list_ = new Fill(Fill::Kind::surface);
    list_->setObjectName(QStringLiteral("structureList"));
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);
    auto* headerBox = new QWidget(list_);
    // The header and the rows get boxes of their own, left empty here. Their content depends on
    // the state and on the right to edit, so present() fills them.
    header_ = new QVBoxLayout(headerBox);
    header_->setContentsMargins(0, 16, 0, 16);
    column->addWidget(headerBox);
    auto* rowsBox = new QWidget(list_);
    rows_ = new QVBoxLayout(rowsBox);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addWidget(rowsBox);
    // Keeps the rows at the top. The space below them still belongs to the list, so it takes drops
    // for the top level as well.
    column->addStretch(1);
    scroll->setWidget(list_);

    // Everywhere outside the folder rows, a drop moves the item to the top level.
    auto* drop = new plinth::DropTarget(list_);
    // Asked during the drag, so it goes by the right to edit from the latest present(). Only a
    // tree payload that carries a string id is taken; the drop handler relies on that when it
    // unpacks the value.
    drop->setAccepts([this](const QVariant& v) {
        return editable_ && v.canConvert<lumen::TreeDragPayload>() &&
               v.value<lumen::TreeDragPayload>().value.canConvert<QString>();
    });
    drop->setOnDrop([this](const QVariant& v, QPointF) {
        // The payload holds just an id, which is looked up in the current state, so an item that
        // has gone since the drag began is left alone. Folders and structures both use string ids,
        // and the payload's folder flag tells which list to search. An empty target folder stands
        // for the top level.
        if (!state_) return;
        const auto payload = v.value<lumen::TreeDragPayload>();
        const QString id = payload.value.value<QString>();
        auto vm = writer(scope_);
        if (payload.folder) {
            if (const auto* tree = folderIn(*state_, id)) vm->moveFolder(std::nullopt, tree->folder);
        } else if (const Structure* s = structureIn(*state_, id)) {
            vm->moveStructure(std::nullopt, *s);
        }
    });
}

lumen::LumenFileOptions<QString> StructureSidePanel::fileOptions(const Structure& structure, bool editable) {
    lumen::LumenFileOptions<QString> row;
    row.data = lumen::LumenIconFileData<QString>{structureGlyph(structure), fromStd(structure.name), fromStd(structure.id)};
    // structureId_ is optional; without a value it equals no id, and no row is selected.
    row.selected = structureId_ == structure.id;
    const LayoutScope scope = scope_;
    QPointer<QWidget> anchor = anchor_;
    row.onTap = [scope, id = structure.id] {
        auto services = scope.container->read(atriumProvider);
        // From a row's tap: the router may take this page away.
        services->router->go(StructureRoute{scope.projectId, scope.layoutId, id}.location());
    };
    if (editable) {
        row.onRename = [scope, structure](const QString& name, lumen::Done done) {
            // The row's whole copy is saved with just the name replaced. Rows therefore need fresh
            // options after each change, which present() gives them; a stale copy would hand older
            // fields back to the view model along with the new name.
            Structure renamed = structure;
            renamed.name = name.toStdString();
            renameStructure(writer(scope), std::move(renamed), std::move(done));
        };
        // The menu's forms and dialogs open over the anchor, so without one the row gets no menu.
        if (anchor) row.items = StructureContextMenus::structure(anchor, scope, structure);
    }
    row.editable = editable;
    return row;
}

lumen::LumenFolderOptions<QString, QString> StructureSidePanel::folderOptions(const FolderTree<Structure>& tree,
                                                                              bool editable) {
    lumen::LumenFolderOptions<QString, QString> row;
    row.name = fromStd(tree.folder.name);
    row.icon = lumen::icons::folder;
    row.openIcon = lumen::icons::folderOpen;
    row.data = fromStd(tree.folder.id);
    // Calls itself for the subfolders, so the options of a top-level folder carry its whole
    // subtree. present() then needs just one widget for each top-level folder.
    for (const auto& child : tree.folders) row.folders.push_back(folderOptions(child, editable));
    for (const auto& s : tree.files) row.files.push_back(fileOptions(s, editable));
    row.editable = editable;
    if (editable) {
        const LayoutScope scope = scope_;
        const Folder folder = tree.folder;
        row.onRename = [scope, folder](const QString& name, lumen::Done done) {
            renameFolderRow(writer(scope), folder, name.toStdString(), std::move(done));
        };
        if (anchor_) row.items = StructureContextMenus::folder(anchor_, scope, tree);
        // The drop handlers need the panel's state at the time of the drop, so they reach it
        // through a guarded pointer and do nothing once the panel is gone.
        QPointer<StructureSidePanel> self(this);
        // A drag brings only an id, so both accept handlers look the item up again and pass the
        // found copy on, with this folder's id as the new parent. A folder refuses its own id, as
        // it cannot be put into itself.
        row.dragTargetData = lumen::FolderDragTargetData<QString, QString>{
            .onAcceptFolder =
                [self, scope, folder](const QString& id) {
                    if (!self || !self->state_) return;
                    if (const auto* dragged = folderIn(*self->state_, id)) writer(scope)->moveFolder(folder.id, dragged->folder);
                },
            .onWillAcceptFolder = [folder](const QString& id) { return id.toStdString() != folder.id; },
            .onAcceptFile =
                [self, scope, folder](const QString& id) {
                    if (!self || !self->state_) return;
                    if (const Structure* s = structureIn(*self->state_, id)) writer(scope)->moveStructure(folder.id, *s);
                },
            .onWillAcceptFile = [](const QString&) { return true; },
        };
    }
    return row;
}

void StructureSidePanel::present(const StructureViewState& state) {
    // Stored before the rows are touched, so a later drop is looked up in the same state that the
    // rows show.
    state_ = state;
    const bool editable = state.authMember.canEdit();
    // The header depends only on the right to edit, so other states leave it and its create menu
    // alone. The count test covers the first call, when editable_ may already equal the new value
    // while the header is still empty.
    if (editable != editable_ || header_->count() == 0) {
        editable_ = editable;
        // takeAt hands over the layout item but does not delete the widget in it, so both are
        // dealt with separately, also for the nested row. The widgets go through deleteLater,
        // which lets a handler of the old menu finish if it is still running.
        while (auto* item = header_->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            if (item->layout()) {
                while (auto* inner = item->layout()->takeAt(0)) {
                    if (inner->widget()) inner->widget()->deleteLater();
                    delete inner;
                }
            }
            delete item;
        }
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new lumen::LumenText(QStringLiteral("Structures"),
                                            [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }));
        row->addStretch(1);
        // The old menu is already due for deletion, so the pointer is cleared first; it stays null
        // for members who cannot edit.
        create_ = nullptr;
        if (editable) {
            QPointer<StructureSidePanel> self(this);
            using Item = lumen::LumenContextMenuItem;
            create_ = new lumen::LumenPopupMenu(
                {Item::single(QStringLiteral("New Type"),
                              [self] {
                                  if (self && self->anchor_) openTypeForm(self->anchor_, self->scope_, std::nullopt);
                              }),
                 Item::single(QStringLiteral("New Enum"),
                              [self] {
                                  if (self && self->anchor_) openEnumForm(self->anchor_, self->scope_, std::nullopt);
                              }),
                 Item::divider(),
                 Item::single(QStringLiteral("New Folder"),
                              [self] {
                                  if (self) writer(self->scope_)->createFolder();
                              })},
                lumen::icons::add, {.width = 160, .background = false});
            create_->setObjectName(QStringLiteral("createMenu"));
            row->addWidget(create_);
        }
        header_->addLayout(row);
    }

    // Rows are updated in place by position, so folders keep their open state.
    auto place = [this](QWidget* w, int index) {
        // indexOf gives -1 for a widget that is not in the layout yet, so new rows are inserted
        // here too. With folders A and B and structure X, a new folder C goes in at 2 and pushes X
        // to 3, which is just the index X is checked against next, so X is not moved.
        if (rows_->indexOf(w) != index) {
            rows_->removeWidget(w);
            rows_->insertWidget(index, w);
        }
    };
    // Runs on from the folders to the structures, which puts the top-level structures after the
    // last folder.
    int index = 0;
    for (std::size_t i = 0; i < state.folders.size(); ++i) {
        auto options = folderOptions(state.folders[i], editable);
        // The match is by position and not by id: the widget in slot i takes the options of
        // whatever folder is now at i. A slot whose pointer has become null gets a new widget.
        if (i < folders_.size() && folders_[i]) {
            folders_[i]->setOptions(std::move(options));
        } else {
            auto* rows = new StructureFolderRows(std::move(options), list_);
            if (i < folders_.size()) folders_[i] = rows;
            else folders_.push_back(rows);
        }
        place(folders_[i], index++);
    }
    // Surplus widgets are released before the resize drops their pointers. They stay in the layout
    // until the event loop deletes them, and the structure rows placed next move ahead of them:
    // with folders A, B cut to A, X goes from index 2 to 1 and B ends up behind it.
    for (std::size_t i = state.folders.size(); i < folders_.size(); ++i)
        if (folders_[i]) folders_[i]->deleteLater();
    folders_.resize(state.folders.size());
    for (std::size_t i = 0; i < state.structures.size(); ++i) {
        auto options = fileOptions(state.structures[i], editable);
        if (i < files_.size() && files_[i]) {
            files_[i]->setOptions(std::move(options));
        } else {
            auto* row = new StructureFileRow(std::move(options), list_);
            if (i < files_.size()) files_[i] = row;
            else files_.push_back(row);
        }
        place(files_[i], index++);
    }
    for (std::size_t i = state.structures.size(); i < files_.size(); ++i)
        if (files_[i]) files_[i]->deleteLater();
    files_.resize(state.structures.size());
    lumen::layOutNow(list_);
}

// ---- details ----

StructureTypeDetails::StructureTypeDetails(QWidget* anchor, LayoutScope scope, std::vector<Structure> allStructures,
                                           Structure structure, bool canEdit, QWidget* parent)
    : QWidget(parent) {
    // Built once from the given values and never updated; the page makes a new table when the
    // structure, the list of structures or the right to edit changes.
    setObjectName(QStringLiteral("StructureTypeDetails"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new TableBox(this);
    outer->addWidget(box);
    outer->addStretch(1);
    // The order and the weights must match those of the field rows below, as each row lays out its
    // cells on its own.
    box->column()->addWidget(new TableRow({{headerText(QStringLiteral("NAME")), 2},
                                           {headerText(QStringLiteral("JSON KEY")), 2},
                                           {headerText(QStringLiteral("TYPE")), 2},
                                           {headerText(QStringLiteral("DESCRIPTION")), 3}},
                                          nullptr, 40));
    box->column()->addWidget(horizontalRule());

    // The guarded pointer is for handlers that run later, when the screen may be gone. The menus
    // take the plain pointer, which must outlive them; the page passes itself here and also holds
    // the table.
    QPointer<QWidget> at(anchor);
    const std::string id = structure.id;
    // Lets the form that awaits this callback wait until the save has ended. The captures belong
    // to the closure and not to the coroutine's frame, so no captured value is read after the
    // await.
    FieldSave saveEdit = [scope, id](keystone::TypeField field) -> QCoro::Task<void> {
        auto saving = writer(scope)->saveTypeField(id, std::move(field));
        co_await saving;
    };
    FieldSave saveNew = [scope, id](keystone::TypeField field) -> QCoro::Task<void> {
        writer(scope)->saveTypeField(id, std::move(field));  // the form closes as soon as it has started
        co_return;
    };
    const auto* props = structure.properties.type();
    // A structure without record properties is treated like one without fields: both get the empty
    // state, with a button only for those who can edit.
    if (!props || props->fields.empty()) {
        lumen::LumenEmptyStateOptions options{.icon = kTypeGlyph,
                                              .title = QStringLiteral("No Fields"),
                                              .text = QStringLiteral("Fields are used to define the structure of the type.")};
        if (canEdit)
            options.button = lumen::EmptyStateButton{QStringLiteral("Add Field"), [at, scope, structure, saveNew] {
                                                         if (at) openTypeFieldForm(at, scope, structure, saveNew, std::nullopt);
                                                     }};
        box->column()->addWidget(new lumen::LumenEmptyState(std::move(options)));
        return;
    }
    // Rules go between rows, not after the last: three fields get two rules, besides the one under
    // the header.
    bool first = true;
    for (const auto& field : props->fields) {
        if (!first) box->column()->addWidget(horizontalRule());
        first = false;
        lumen::LumenPopupMenu* menu = nullptr;
        if (canEdit) {
            auto remove = [at, scope, structure, field] {
                if (!at) return;
                // The deletion is prepared here, with the structure and field as the table showed
                // them, but it is run from the dialog's callback and not from the tap on the menu.
                auto run = writer(scope)->deleteTypeField(structure, field);
                showDeleteDialog(at, QStringLiteral("type field"), fromStd(field.name), [run] { run(); });
            };
            menu = rowMenu(StructureContextMenus::field(anchor, scope, structure, field, saveEdit, remove));
        }
        // A field without a JSON key shows its name in that column, so a plain field named email
        // reads email twice. The type's name is worked out with all structures at hand, since a
        // field can refer to another one.
        box->column()->addWidget(new TableRow(
            {{cellText(fromStd(field.name)), 2},
             {cellText(fromStd(field.jsonKey.value_or(field.name))), 2},
             {cellText(fromStd(field.type.typeName(allStructures))), 2},
             {field.description ? cellText(fromStd(*field.description))
                                : cellText(QStringLiteral("No description"), true),
              3}},
            menu, 44));
    }
}

StructureEnumDetails::StructureEnumDetails(QWidget* anchor, LayoutScope scope, Structure structure, bool canEdit,
                                           QWidget* parent)
    : QWidget(parent) {
    // The counterpart of the record table with two columns, weighted 2 to 3 in the header and the
    // rows alike. It has no empty state: an enum without values shows just the header.
    setObjectName(QStringLiteral("StructureEnumDetails"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new TableBox(this);
    outer->addWidget(box);
    outer->addStretch(1);
    box->column()->addWidget(
        new TableRow({{headerText(QStringLiteral("NAME")), 2}, {headerText(QStringLiteral("DESCRIPTION")), 3}}, nullptr, 40));
    box->column()->addWidget(horizontalRule());
    QPointer<QWidget> at(anchor);
    const std::string id = structure.id;
    // Awaits the save, so a form using this callback can stay until it has ended; as with fields,
    // the captures are not read after the await.
    ValueSave save = [scope, id](keystone::EnumValue value) -> QCoro::Task<void> {
        auto saving = writer(scope)->saveEnumValue(id, std::move(value));
        co_await saving;
    };
    bool first = true;
    if (const auto* props = structure.properties.enums())
        for (const auto& value : props->values) {
            if (!first) box->column()->addWidget(horizontalRule());
            first = false;
            lumen::LumenPopupMenu* menu = nullptr;
            if (canEdit) {
                auto remove = [at, scope, structure, value] {
                    if (!at) return;
                    // Prepared now and run from the dialog's callback, as for a type field.
                    auto run = writer(scope)->deleteEnumValue(structure, value);
                    showDeleteDialog(at, QStringLiteral("enum value"), fromStd(value.name), [run] { run(); });
                };
                menu = rowMenu(StructureContextMenus::value(anchor, scope, structure, value, save, remove));
            }
            box->column()->addWidget(new TableRow(
                {{cellText(fromStd(value.name)), 2},
                 {value.description ? cellText(fromStd(*value.description))
                                    : cellText(QStringLiteral("No description"), true),
                  3}},
                menu, 44));
        }
}

// ---- page ----

StructurePage::StructurePage(ProviderContainer& container, StructureIds ids, QWidget* parent)
    : QWidget(parent), ids_(std::move(ids)), scope_{&container, ids_.projectId, ids_.layoutId} {
    setObjectName(QStringLiteral("StructurePage"));
    vm_ = container.read(structureViewModelProvider, ids_);
    stack_ = new QStackedLayout(this);
    loading_ = new lumen::LoadingIndicator(this);
    stack_->addWidget(loading_);

    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The page passes itself as the anchor, so forms opened from a row belong to the screen and do
    // not depend on the row, which a new state may replace.
    side_ = new StructureSidePanel(scope_, ids_.structureId, this, content_);
    row->addWidget(side_);
    row->addWidget(verticalRule(content_));

    auto* main = new Fill(Fill::Kind::background, content_);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    header_ = new QWidget(main);
    header_->setFixedHeight(51);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(24, 0, 0, 0);
    headerRow->setSpacing(8);
    name_ = new lumen::LumenText(QString(), [](const QWidget* w) { return lumen::Lumen::text(w).labelLarge; }, header_);
    name_->setTextFormat(Qt::PlainText);
    description_ = new lumen::LumenText(QString(), [](const QWidget* w) {
        return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).text.secondary);
    }, header_);
    description_->setTextFormat(Qt::PlainText);
    // The name and the description use different text styles; aligning their baselines makes them
    // read as one line.
    headerRow->addWidget(name_, 0, Qt::AlignBaseline);
    headerRow->addWidget(description_, 0, Qt::AlignBaseline);
    headerRow->addStretch(1);
    menuDivider_ = verticalRule(header_);
    headerRow->addWidget(menuDivider_);
    // Must stay the last item of the header: follow() inserts the menu right before it.
    headerRow->addSpacing(8);
    mainColumn->addWidget(header_);
    headerRule_ = horizontalRule(main);
    mainColumn->addWidget(headerRule_);
    scroll_ = new QScrollArea(main);
    lumen::makeScrollTransparent(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    // The table's scroll area and the empty page have the same stretch, and follow() shows just
    // one of them, which then takes all the height, as hidden widgets get no space.
    mainColumn->addWidget(scroll_, 1);
    empty_ = emptyPage(kTypeGlyph, QStringLiteral("No Data Type Selected"),
                       QStringLiteral("Choose a data type or an enum on the left, or add one with the + button."), main);
    mainColumn->addWidget(empty_, 1);
    row->addWidget(main, 1);
    stack_->addWidget(content_);
    stack_->setCurrentWidget(loading_);

    QPointer<StructurePage> self(this);
    // Comes after the widgets are made, because follow() uses the panel, the header and the scroll
    // area without testing for null.
    sub_ = vm_->changes().subscribe([self](const StructureViewModel::State& state) {
        if (self) self->follow(state);
    });
}

StructurePage::~StructurePage() = default;

bool StructurePage::showsLoading() const { return stack_->currentWidget() == loading_; }

void StructurePage::follow(const StructureViewModel::State& state) {
    // Only the visible layer changes here. The panel and the table are kept, so if the same
    // content comes back they need not be built again.
    if (!state.value) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    const StructureViewState& value = *state.value;
    // Filled before the content is brought to the front, and before the return for an empty
    // selection, since the panel is needed in both cases.
    side_->present(value);
    stack_->setCurrentWidget(content_);
    const bool canEdit = value.authMember.canEdit();
    const bool selected = value.structure.has_value();
    header_->setVisible(selected);
    headerRule_->setVisible(selected);
    scroll_->setVisible(selected);
    empty_->setVisible(!selected);
    // The last table and what it showed are kept while hidden, so choosing the same unchanged
    // structure again shows it without a rebuild.
    if (!selected) return;
    const Structure& structure = *value.structure;
    name_->setText(fromStd(structure.name));
    description_->setText(fromStd(structure.description.value_or(std::string())));
    description_->setVisible(structure.description.has_value());
    menuDivider_->setVisible(canEdit);
    // The menu and the table are built again only when what they show changed.
    if (details_ && shown_ == structure && shownAll_ == value.allStructures && shownEdit_ == canEdit) return;
    // All structures count in the comparison, not just the shown one, because the TYPE column
    // takes names from them: renaming an enum must renew the table of a type with a field of that
    // enum. The right to edit counts because it decides whether there are menus.
    shown_ = structure;
    shownAll_ = value.allStructures;
    shownEdit_ = canEdit;
    // Deleted later and not at once, as the new state may stem from an action of this very menu
    // that is still running.
    if (headerMenu_) headerMenu_->deleteLater();
    headerMenu_ = nullptr;
    if (canEdit) {
        headerMenu_ = new lumen::LumenPopupMenu(StructureContextMenus::structure(this, scope_, structure),
                                                lumen::icons::more, {.width = 160, .background = false}, header_);
        headerMenu_->setObjectName(QStringLiteral("structureMenu"));
        // The header holds the name, description, stretch, divider and final spacing, five items,
        // so the menu goes in at index 4, between the divider and the spacing. An old menu still
        // waiting for deletion makes it six and index 5, which is again just before the spacing.
        static_cast<QHBoxLayout*>(header_->layout())->insertWidget(header_->layout()->count() - 1, headerMenu_);
    }
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(24, 24, 24, 24);
    if (structure.type == StructureType::enums)
        details_ = new StructureEnumDetails(this, scope_, structure, canEdit);
    else
        details_ = new StructureTypeDetails(this, scope_, value.allStructures, structure, canEdit);
    column->addWidget(details_);
    // takeWidget gives the old holder back to the caller, who must delete it, and gives null the
    // first time, which delete accepts. details_ already points to the new table at this stage.
    delete scroll_->takeWidget();
    scroll_->setWidget(holder);
}

void mountStructureScreens(RouterView& view, Atrium& atrium, const LayoutScreens& layout) {
    // The screen builder keeps this plain pointer and passes it on to the pages, so the container
    // must outlive the view's screens.
    ProviderContainer* container = atrium.container.get();
    for (std::string_view name : {BaseStructureRoute::routeName, StructureRoute::routeName})
        view.setScreen(name, layout.framed([container](const RouteMatch& route, QWidget* parent) -> QWidget* {
            // One builder serves both routes, as the structure id is optional further on: the
            // panel selects no row when there is none.
            StructureIds ids{route.ids.projectId(), route.ids.layoutId(), route.ids.get("structureId")};
            auto* page = new StructurePage(*container, std::move(ids), parent);
            return page;
        }));
}

}  // namespace atrium
