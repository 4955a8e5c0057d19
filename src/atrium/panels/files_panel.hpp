#pragma once
// The left column of the visual editor while the insert tool is off: a filled
// tab bar (Pages, Widgets, Assets; the tab lives in the canvas details model)
// over the pages tree, the breakpoints panel or the assets panel.
//
// The pages tree shows each page as a folder row with its sub-pages below;
// a tap opens the page, and a member who may edit renames pages in place,
// drags a page onto another to move it under it, and adds and deletes pages
// from the rows' menus. The home page keeps its place: it cannot be renamed,
// deleted or dropped on, though it can be moved under another page.

#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/presentation_ids.hpp"
#include "atrium/editor/presentation_view_model.hpp"

#include "lumen/components/folder.hpp"

#include <QWidget>

#include <memory>
#include <vector>

class QStackedWidget;
class QVBoxLayout;

namespace lumen {
class LumenPopupMenu;
class LumenTabs;
}  // namespace lumen

namespace atrium {

class AssetsPanel;
class BreakpointsPanel;
class PanelOperations;

using PageRows = lumen::LumenFolder<QString, QString>;  // rows carry the page id

class PagesPanel : public QWidget {
    Q_OBJECT
public:
    PagesPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);
    ~PagesPanel() override;

    // The "New Page" / "New Shell Page" menu; hidden while the member may not edit.
    lumen::LumenPopupMenu* newPageMenu() const { return menu_; }
    // The row of the page with this id wherever it lies in the trees, or null.
    lumen::FolderView* row(const QString& pageId) const;
    const std::vector<PageRows*>& trees() const { return trees_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(const PresentationViewModel::State& state);
    PageRows::Options rowOptions(const keystone::PageTree& node, const PresentationViewState& view);

    PresentationIds ids_;
    std::shared_ptr<PanelOperations> ops_;
    sprig::Subscription sub_;
    lumen::LumenPopupMenu* menu_ = nullptr;
    QVBoxLayout* treeColumn_ = nullptr;
    std::vector<PageRows*> trees_;
};

class FilesPanel : public QWidget {
    Q_OBJECT
public:
    FilesPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);
    ~FilesPanel() override;
    QSize sizeHint() const override { return {260, 400}; }

    lumen::LumenTabs* tabs() const { return tabs_; }
    PagesPanel* pagesPanel() const { return pages_; }
    BreakpointsPanel* breakpointsPanel() const { return breakpoints_; }
    AssetsPanel* assetsPanel() const { return assets_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(const PresentationDetailsState& state);

    ProviderContainer& container_;
    PresentationIds ids_;
    std::shared_ptr<PresentationDetailsModel> details_;
    sprig::Subscription sub_;
    lumen::LumenTabs* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    PagesPanel* pages_ = nullptr;
    BreakpointsPanel* breakpoints_ = nullptr;
    AssetsPanel* assets_ = nullptr;
};

}  // namespace atrium
