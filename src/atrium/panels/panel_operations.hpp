#pragma once
// What the files panel does to the open layout: pages, style folders, text
// and colour styles and image uploads. One per editor key, next to the
// editor's view models, whose edit road (and loading and error flags) every
// change takes; the layout is read as the editor's view state holds it when
// the operation starts. A member who may not edit changes nothing.

#include "atrium/editor/presentation_ids.hpp"
#include "atrium/panels/panel_edits.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/state/atrium_services.hpp"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace atrium {

class PresentationFormViewModel;
class PresentationViewModel;

inline constexpr char kUploadingFiles[] = "Uploading files...";
inline constexpr char kFilesUploaded[] = "Files uploaded successfully";
inline constexpr char kSomeUploadsFailed[] = "Some files failed to upload";

class PanelOperations : public std::enable_shared_from_this<PanelOperations> {
public:
    // The delete a dialog offers; empty while the item is in use (or the member may not edit).
    using DeleteCallback = std::function<QCoro::Task<bool>()>;

    static std::shared_ptr<PanelOperations> create(ProviderContainer& container, PresentationIds ids);
    PanelOperations(ProviderContainer& container, PresentationIds ids);

    const PresentationIds& ids() const { return ids_; }
    const std::shared_ptr<PresentationViewModel>& view() const { return view_; }
    const std::shared_ptr<PresentationFormViewModel>& form() const { return form_; }
    bool canEdit() const;

    // Pages. Refusals are told as error toasts for 5 seconds.
    QCoro::Task<std::optional<keystone::Page>> createPage(keystone::PageType type,
                                                          std::optional<std::string> parentId = std::nullopt);
    QCoro::Task<bool> savePage(keystone::Page page, bool local = false);
    QCoro::Task<bool> movePage(std::string targetId, keystone::Page page);
    DeleteCallback deletePage(std::string pageId);
    // Opens the page in the editor.
    void openPage(const std::string& pageId);

    // Folders of styles; `parentId` and `targetId` none for the top level.
    QCoro::Task<bool> createFolder(keystone::FolderType type, std::optional<std::string> parentId);
    QCoro::Task<bool> renameFolder(keystone::Folder folder, std::string name);
    QCoro::Task<bool> moveFolder(std::optional<std::string> targetId, keystone::Folder folder);
    DeleteCallback deleteTextFolder(const StyleTree<keystone::LayoutTextStyle>& tree);
    DeleteCallback deleteColorFolder(const StyleTree<keystone::ColorStyle>& tree);

    // Styles: committed when submitted, else written live (a gesture under way).
    QCoro::Task<bool> saveTextStyle(keystone::LayoutTextStyle style, bool submitted = true);
    QCoro::Task<bool> saveColorStyle(keystone::ColorStyle style, bool submitted = true);
    DeleteCallback deleteTextStyle(const keystone::LayoutTextStyle& style);
    DeleteCallback deleteColorStyle(const keystone::ColorStyle& style);

    // Picks images and uploads them all at once as assets of the layout, with
    // a loading toast and one result toast. The new assets arrive with the
    // server's "asset:save" events.
    QCoro::Task<void> createAsset();

private:
    const keystone::Layout* layout() const;  // while the member may edit
    QCoro::Task<bool> commit(ProjectDataTransaction t, bool submitted = true);
    DeleteCallback deleter(std::optional<ProjectDataTransaction> t);
    void refuse(const std::string& message);

    ProviderContainer& container_;
    PresentationIds ids_;
    AtriumServices services_;
    std::shared_ptr<PresentationViewModel> view_;
    std::shared_ptr<PresentationFormViewModel> form_;
};

extern const Family<PanelOperations, PresentationIds> panelOperationsProvider;

}  // namespace atrium
