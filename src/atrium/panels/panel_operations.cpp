#include "atrium/panels/panel_operations.hpp"

#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/shell/routes.hpp"
#include "atrium/shell/shell.hpp"

#include "keystone/core/id.hpp"
#include "keystone/core/toasts.hpp"

#include "platform/file_picker.hpp"

namespace atrium {

using keystone::Page;

namespace {
constexpr sprig::Millis kPanelToast{std::chrono::seconds{5}};
}  // namespace

std::shared_ptr<PanelOperations> PanelOperations::create(ProviderContainer& container, PresentationIds ids) {
    return std::make_shared<PanelOperations>(container, std::move(ids));
}

PanelOperations::PanelOperations(ProviderContainer& container, PresentationIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)),
      view_(container.read(presentationViewModelProvider, ids_)),
      form_(container.read(presentationFormViewModelProvider, ids_)) {}

bool PanelOperations::canEdit() const { return layout() != nullptr; }

const keystone::Layout* PanelOperations::layout() const {
    const auto& value = view_->state().value;
    return value && value->authMember.canEdit() ? value->layout.get() : nullptr;
}

void PanelOperations::refuse(const std::string& message) {
    services_.toasts->addMessage(message, keystone::ToastType::error, kPanelToast);
}

QCoro::Task<bool> PanelOperations::commit(ProjectDataTransaction t, bool submitted) {
    auto self = shared_from_this();
    if (submitted) {
        auto committing = form_->transact(std::move(t.actions), std::move(t.undo));
        co_return co_await committing;
    }
    auto writing = form_->localTransact(std::move(t.actions), std::move(t.undo));
    co_return co_await writing;
}

PanelOperations::DeleteCallback PanelOperations::deleter(std::optional<ProjectDataTransaction> t) {
    if (!t || !canEdit()) return {};
    std::weak_ptr<PanelOperations> weak = weak_from_this();
    // Not a coroutine itself: the commit owns copies of what it needs.
    return [weak, t = std::move(*t)]() -> QCoro::Task<bool> {
        if (auto self = weak.lock()) return self->commit(t);
        return []() -> QCoro::Task<bool> { co_return false; }();
    };
}

// ---- Pages ----

QCoro::Task<std::optional<Page>> PanelOperations::createPage(keystone::PageType type,
                                                             std::optional<std::string> parentId) {
    auto self = shared_from_this();
    const keystone::Layout* l = layout();
    if (!l) co_return std::nullopt;
    const Page* parent = parentId ? l->findPage(*parentId) : nullptr;
    Page page = newPage(*l, keystone::generateId("page"), type, parentId);
    auto committing = commit(addPage(page, parent));
    if (!co_await committing) co_return std::nullopt;
    co_return page;
}

QCoro::Task<bool> PanelOperations::savePage(Page page, bool local) {
    auto self = shared_from_this();
    const keystone::Layout* l = layout();
    if (!l) co_return false;
    PageSave save = savePageSteps(*l, page);
    if (save.refusal) refuse(*save.refusal);
    if (!save.steps) co_return false;
    auto saving = commit(std::move(*save.steps), !local);
    co_return co_await saving;
}

QCoro::Task<bool> PanelOperations::movePage(std::string targetId, Page page) {
    auto self = shared_from_this();
    const keystone::Layout* l = layout();
    if (!l) co_return false;
    PageMove move = movePageSteps(*l, targetId, page);
    if (move.refusal) refuse(*move.refusal);
    if (!move.accepted) co_return false;
    if (!move.steps) co_return true;
    auto moving = commit(std::move(*move.steps));
    co_return co_await moving;
}

PanelOperations::DeleteCallback PanelOperations::deletePage(std::string pageId) { return form_->deletePage(pageId); }

void PanelOperations::openPage(const std::string& pageId) {
    services_.router->go(PresentationRoute{ids_.projectId, ids_.layoutId, pageId}.location());
}

// ---- Folders ----

QCoro::Task<bool> PanelOperations::createFolder(keystone::FolderType type, std::optional<std::string> parentId) {
    auto self = shared_from_this();
    const keystone::Layout* l = layout();
    if (!l) co_return false;
    auto creating = commit(createFolderSteps(newFolder(*l, keystone::generateId("fol"), type, std::move(parentId))));
    co_return co_await creating;
}

QCoro::Task<bool> PanelOperations::renameFolder(keystone::Folder folder, std::string name) {
    auto self = shared_from_this();
    if (!layout()) co_return false;
    auto renaming = commit(renameFolderSteps(folder, name));
    co_return co_await renaming;
}

QCoro::Task<bool> PanelOperations::moveFolder(std::optional<std::string> targetId, keystone::Folder folder) {
    auto self = shared_from_this();
    const keystone::Layout* l = layout();
    if (!l) co_return false;
    FolderMove move = moveFolderSteps(*l, targetId, folder);
    if (!move.accepted) co_return false;
    if (!move.steps) co_return true;
    auto moving = commit(std::move(*move.steps));
    co_return co_await moving;
}

PanelOperations::DeleteCallback PanelOperations::deleteTextFolder(const StyleTree<keystone::LayoutTextStyle>& tree) {
    const keystone::Layout* l = layout();
    return l ? deleter(deleteTextFolderSteps(*l, tree)) : DeleteCallback{};
}

PanelOperations::DeleteCallback PanelOperations::deleteColorFolder(const StyleTree<keystone::ColorStyle>& tree) {
    const keystone::Layout* l = layout();
    return l ? deleter(deleteColorFolderSteps(*l, tree)) : DeleteCallback{};
}

// ---- Styles ----

QCoro::Task<bool> PanelOperations::saveTextStyle(keystone::LayoutTextStyle style, bool submitted) {
    auto self = shared_from_this();
    const keystone::Layout* l = layout();
    if (!l) co_return false;
    auto saving = commit(putTextStyle(*l, style), submitted);
    co_return co_await saving;
}

QCoro::Task<bool> PanelOperations::saveColorStyle(keystone::ColorStyle style, bool submitted) {
    auto self = shared_from_this();
    const keystone::Layout* l = layout();
    if (!l) co_return false;
    auto saving = commit(putColorStyle(*l, style), submitted);
    co_return co_await saving;
}

PanelOperations::DeleteCallback PanelOperations::deleteTextStyle(const keystone::LayoutTextStyle& style) {
    const keystone::Layout* l = layout();
    return l ? deleter(deleteTextStyleSteps(*l, style.id)) : DeleteCallback{};
}

PanelOperations::DeleteCallback PanelOperations::deleteColorStyle(const keystone::ColorStyle& style) {
    const keystone::Layout* l = layout();
    return l ? deleter(deleteColorStyleSteps(*l, style.id)) : DeleteCallback{};
}

// ---- Assets ----

QCoro::Task<void> PanelOperations::createAsset() {
    auto self = shared_from_this();
    auto creating = form_->createAsset();
    co_await creating;
}

const Family<PanelOperations, PresentationIds> panelOperationsProvider{
    "panelOperationsProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const PresentationIds& ids) { return PanelOperations::create(c, ids); }};

}  // namespace atrium
