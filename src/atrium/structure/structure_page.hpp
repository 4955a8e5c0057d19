#pragma once
// The data-type tab of a layout: the side panel with the tree of structure
// folders and data types (creation menu, selection by route, rename in place,
// moving by drag, item menus) beside the selected data type's header and its
// table of fields or values. Every change goes through the form view model;
// the page follows the read-side view model.

#include "atrium/forms/layout_scope.hpp"
#include "atrium/structure/structure_view_model.hpp"

#include "lumen/components/folder.hpp"
#include "lumen/components/popup_menu.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace lumen {
class LumenText;
}  // namespace lumen

namespace atrium {

class Atrium;
class RouterView;

using StructureFolderRows = lumen::LumenFolder<QString, QString>;
using StructureFileRow = lumen::LumenFile<QString>;

class StructureSidePanel : public QWidget {
    Q_OBJECT
public:
    // `anchor` is the page the forms and dialogs open over.
    StructureSidePanel(LayoutScope scope, std::optional<std::string> structureId, QWidget* anchor,
                       QWidget* parent = nullptr);

    void present(const StructureViewState& state);

    // The creation button's menu; null for members who cannot edit.
    lumen::LumenPopupMenu* createMenu() const { return create_; }
    // The rows shown now, top-level folders first.
    const std::vector<QPointer<StructureFolderRows>>& folderRows() const { return folders_; }
    const std::vector<QPointer<StructureFileRow>>& fileRows() const { return files_; }
    // The list below the header: drops on it move items to the top level.
    QWidget* list() const { return list_; }

private:
    lumen::LumenFolderOptions<QString, QString> folderOptions(const keystone::FolderTree<keystone::Structure>& tree,
                                                              bool editable);
    lumen::LumenFileOptions<QString> fileOptions(const keystone::Structure& structure, bool editable);

    LayoutScope scope_;
    std::optional<std::string> structureId_;
    QPointer<QWidget> anchor_;
    std::optional<StructureViewState> state_;
    QVBoxLayout* header_;
    QWidget* list_;
    QVBoxLayout* rows_;
    QPointer<lumen::LumenPopupMenu> create_;
    bool editable_ = false;
    std::vector<QPointer<StructureFolderRows>> folders_;
    std::vector<QPointer<StructureFileRow>> files_;
};

// The fields of a record type as a table with row menus.
class StructureTypeDetails : public QWidget {
    Q_OBJECT
public:
    StructureTypeDetails(QWidget* anchor, LayoutScope scope, std::vector<keystone::Structure> allStructures,
                         keystone::Structure structure, bool canEdit, QWidget* parent = nullptr);
};

// The values of an enum as a table with row menus.
class StructureEnumDetails : public QWidget {
    Q_OBJECT
public:
    StructureEnumDetails(QWidget* anchor, LayoutScope scope, keystone::Structure structure, bool canEdit,
                         QWidget* parent = nullptr);
};

class StructurePage : public QWidget {
    Q_OBJECT
public:
    StructurePage(ProviderContainer& container, StructureIds ids, QWidget* parent = nullptr);
    ~StructurePage() override;

    bool showsLoading() const;
    StructureSidePanel* sidePanel() const { return side_; }
    // The header's menu; null without a selection or for members who cannot edit.
    lumen::LumenPopupMenu* headerMenu() const { return headerMenu_; }
    lumen::LumenText* headerName() const { return name_; }
    lumen::LumenText* headerDescription() const { return description_; }
    QWidget* details() const { return details_; }

private:
    void follow(const StructureViewModel::State& state);

    StructureIds ids_;
    LayoutScope scope_;
    std::shared_ptr<StructureViewModel> vm_;
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* content_;
    StructureSidePanel* side_;
    QWidget* header_;
    QWidget* headerRule_;
    lumen::LumenText* name_;
    lumen::LumenText* description_;
    QWidget* menuDivider_;
    QPointer<lumen::LumenPopupMenu> headerMenu_;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_;
    QPointer<QWidget> details_;
    std::optional<keystone::Structure> shown_;
    std::vector<keystone::Structure> shownAll_;
    bool shownEdit_ = false;
    sprig::Subscription sub_;
};

// Puts the data-type page on its two routes, inside the layout frame.
class LayoutScreens;
void mountStructureScreens(RouterView& view, Atrium& atrium, const LayoutScreens& layout);

}  // namespace atrium
