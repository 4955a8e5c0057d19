/*
 * Holds the state behind a layout's settings and carries out its edits. The value is derived from
 * the signed-in user, the project list and the project's data, and is rebuilt when one of them
 * emits; the loading and error flags are set separately by the operations. Edits to the layout
 * pass through one commit step that sends the new record with the one it replaces. An icon upload
 * goes straight to the remote and yields an id, which the caller then stores with a layout save.
 * The coroutines hold a shared pointer to the object, so it outlives its callers until they
 * finish.
 */
#include "atrium/settings/layout_settings_view_model.hpp"

#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/edit_road.hpp"
#include "atrium/state/file_picker_provider.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include "keystone/core/toasts.hpp"
#include "platform/file_picker.hpp"

#include <algorithm>
#include <chrono>

namespace atrium {

using keystone::Layout;

namespace {
constexpr sprig::Millis kResultToast{std::chrono::seconds{5}};
}

// Subscribing is a second step because weak_from_this() yields an empty pointer until a shared_ptr
// owns the object, which is not yet so in the constructor.
std::shared_ptr<LayoutSettingsViewModel> LayoutSettingsViewModel::create(ProviderContainer& container,
                                                                         LayoutSettingsIds ids) {
    auto vm = std::make_shared<LayoutSettingsViewModel>(container, std::move(ids));
    vm->start();
    return vm;
}

LayoutSettingsViewModel::LayoutSettingsViewModel(ProviderContainer& container, LayoutSettingsIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)) {}

void LayoutSettingsViewModel::start() {
    // The callbacks hold the object weakly: it owns the subscriptions, and a strong pointer in
    // them could keep it alive for good.
    std::weak_ptr<LayoutSettingsViewModel> weak = weak_from_this();
    auto rebuild = [weak](const auto&) {
        if (auto self = weak.lock()) self->build();
    };
    // The sources must be in place before the first subscribe, as build() reads all of them
    // whichever one emitted.
    projects_ = container_.read(projectsProvider);
    data_ = container_.read(projectDataProvider, ids_.projectId);
    road_ = container_.read(editRoadProvider, ids_.projectId);
    picker_ = container_.read(filePickerProvider);
    userSub_ = services_.session->users().subscribe(rebuild);
    projectsSub_ = projects_->changes().subscribe(rebuild);
    dataSub_ = data_->changes().subscribe(rebuild);
}

void LayoutSettingsViewModel::build() {
    const auto& user = services_.session->user();
    const auto& projects = projects_->state();
    const auto& data = data_->state();
    std::optional<LayoutSettingsViewState> value;
    // The value exists only when all three sources are loaded, the user is a member of the project
    // and the layout is still in it. Otherwise it is empty, and the pages treat that as loading.
    if (user && projects && data) {
        auto project = std::ranges::find_if(*projects, [&](const auto& p) { return p.id == ids_.projectId; });
        std::optional<keystone::Member> member;
        if (project != projects->end()) member = findOwnMember(*project, *user);
        auto layout = std::ranges::find_if(data->layouts, [&](const Layout& l) { return l.id == ids_.layoutId; });
        if (member && layout != data->layouts.end()) value = LayoutSettingsViewState{*member, *layout};
    }
    // A change elsewhere in the project leaves this state alone. The flags
    // belong to the operation in flight, which writes the store before the
    // server answers: they stay until it ends.
    if (value == state_.state().value) return;
    State next = state_.state();
    next.value = std::move(value);
    state_.setState(std::move(next));
}

bool LayoutSettingsViewModel::canEdit() const {
    const auto& value = state_.state().value;
    return value && value->authMember.canEdit();
}

// Emits only when a flag really changes, so setting the same flags twice doesn't make the pages
// refresh again.
void LayoutSettingsViewModel::setFlags(bool loading, bool error) {
    State next = state_.state();
    next.isLoading = loading;
    next.isError = error;
    if (next != state_.state()) state_.setState(std::move(next));
}

// Starts by raising loading and clearing the last error, then ends with both flags down or with
// the error alone. Both records are taken by value, since the state they were copied from may be
// rebuilt during the await.
QCoro::Task<bool> LayoutSettingsViewModel::transact(Layout next, Layout current) {
    auto self = shared_from_this();
    setFlags(true, false);
    auto committing = road_->commit({next.save()}, {current.save()});
    const bool accepted = co_await committing;
    if (accepted) {
        setFlags(false, false);
        co_return true;
    }
    // The road put the record back as the server last had it and showed the
    // server's message; what another member saved meanwhile comes back with
    // the project's data, fetched again.
    if (canEdit()) data_->refresh();
    setFlags(false, true);
    co_return false;
}

QCoro::Task<bool> LayoutSettingsViewModel::change(Layout next, Layout current, const char* toast) {
    auto self = shared_from_this();
    const auto loading = services_.toasts->addMessage(toast, keystone::ToastType::loading);
    auto saving = transact(std::move(next), std::move(current));
    const bool accepted = co_await saving;
    // The loading toast is removed by its id on both outcomes, so a refused change doesn't leave
    // it standing.
    services_.toasts->removeMessage(loading.id);
    co_return accepted;
}

QCoro::Task<void> LayoutSettingsViewModel::renameLayout(keystone::LayoutName name) {
    auto self = shared_from_this();
    if (!name.isValid() || !state_.state().value) {
        // An invalid name raises the error without a commit, and leaves the loading flag to
        // whatever operation may be running.
        setFlags(state_.state().isLoading, true);
        co_return;
    }
    Layout next = state_.state().value->layout;
    next.name = name.getOrCrash();
    auto changing = change(next, state_.state().value->layout, kRenamingLayout);
    co_await changing;
}

QCoro::Task<void> LayoutSettingsViewModel::changeBundleId(LayoutBundleId bundleId) {
    auto self = shared_from_this();
    if (!bundleId.isValid() || !state_.state().value) {
        setFlags(state_.state().isLoading, true);
        co_return;
    }
    Layout next = state_.state().value->layout;
    next.properties.bundleId = bundleId.getOrCrash();
    auto changing = change(next, state_.state().value->layout, kChangingBundleId);
    co_await changing;
}

// Saves the two fields as separate commits, one after the other, and skips a field that equals the
// stored one. From name A and ID x to B and y, it commits A/x to B/x, then B/x to B/y. If the
// rename is refused, `current` stays A/x and the second commit is A/x to A/y, so the refused name
// isn't sent again.
QCoro::Task<void> LayoutSettingsViewModel::saveGeneral(keystone::LayoutName name, LayoutBundleId bundleId) {
    auto self = shared_from_this();
    if (!name.isValid() || !bundleId.isValid() || !state_.state().value) {
        setFlags(state_.state().isLoading, true);
        co_return;
    }
    Layout current = state_.state().value->layout;
    if (name.getOrCrash() != current.name) {
        Layout next = current;
        next.name = name.getOrCrash();
        auto renaming = change(next, current, kRenamingLayout);
        if (co_await renaming) current = std::move(next);
    }
    if (bundleId.getOrCrash() != current.properties.bundleId) {
        Layout next = current;
        next.properties.bundleId = bundleId.getOrCrash();
        auto changing = change(std::move(next), std::move(current), kChangingBundleId);
        co_await changing;
    }
}

QCoro::Task<bool> LayoutSettingsViewModel::saveLayout(Layout layout) {
    auto self = shared_from_this();
    if (!state_.state().value) co_return false;
    // The replaced record is read here, at the time of saving, so a caller should build its layout
    // from the current state without awaiting in between, as the assets page does.
    const Layout current = state_.state().value->layout;
    auto saving = transact(std::move(layout), current);
    co_return co_await saving;
}

QCoro::Task<std::optional<std::string>> LayoutSettingsViewModel::createAsset() {
    auto self = shared_from_this();
    auto picking = picker_->pick(platform::FilePickRequest{
        .kind = platform::FilePickRequest::Kind::custom, .extensions = {QStringLiteral("png")}, .multiple = false, .title = {}});
    const std::vector<QString> files = co_await picking;
    // A cancelled pick ends before any flag or toast is set, so the page shows no sign of it.
    if (files.empty()) co_return std::nullopt;

    // Only the loading flag changes around the upload; the error flag keeps its value, and a
    // failure is reported by a toast and an empty result.
    setFlags(true, state_.state().isError);
    const auto loading =
        services_.toasts->addMessage(kUploadingIcon, keystone::ToastType::loading, keystone::Toasts::kLoadingLifetime);
    auto uploading =
        services_.projectData->remote->createAsset(ids_.projectId, ids_.layoutId, files.front(), keystone::AssetType::image);
    auto uploaded = co_await uploading;
    services_.toasts->removeMessage(loading.id);
    std::optional<std::string> result;
    if (uploaded) {
        services_.toasts->addMessage(kIconUploaded, keystone::ToastType::success, kResultToast);
        result = *uploaded;
    } else {
        services_.toasts->addMessage(kIconUploadFailed, keystone::ToastType::error, kResultToast);
    }
    setFlags(false, state_.state().isError);
    co_return result;
}

// The project and layout ids together are the key, so the frame and the page inside it, which use
// the same ids, work on the same state.
const Family<LayoutSettingsViewModel, LayoutSettingsIds> layoutSettingsViewModelProvider{
    "layoutSettingsViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const LayoutSettingsIds& ids) { return LayoutSettingsViewModel::create(c, ids); }};

}  // namespace atrium
