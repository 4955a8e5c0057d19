#pragma once
// The state behind a layout's settings screens: the signed-in user's
// membership of the project and the layout record, both followed from the
// project state. It renames the layout, changes its bundle id and saves the
// record with new app icons, each on the project's edit road (local store,
// server, broadcast; put back with the error toast when refused), and uploads
// icon images picked through the platform's file picker.
//
// A refused change also fetches the project's data again, so an edit another
// member made while this one was with the server ends in the store as the
// server holds it, instead of being covered by the record as it was here.
// The loading and error flags belong to the operation in flight: a change of
// the record (the operation's own local write included) leaves them alone.

#include "atrium/layout/layout_bundle_id.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/layout/layout_name.hpp"
#include "keystone/project/project.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace platform {
class FilePicker;
}

namespace atrium {

class EditRoad;

inline constexpr char kRenamingLayout[] = "Renaming layout";
inline constexpr char kChangingBundleId[] = "Changing layout bundle ID";
inline constexpr char kUploadingIcon[] = "Uploading Icon...";
inline constexpr char kIconUploadFailed[] = "Some files failed to upload";
inline constexpr char kIconUploaded[] = "Files uploaded successfully";

struct LayoutSettingsIds {
    std::string projectId;
    std::string layoutId;
    auto operator<=>(const LayoutSettingsIds&) const = default;
};

struct LayoutSettingsViewState {
    keystone::Member authMember;
    keystone::Layout layout;
    bool operator==(const LayoutSettingsViewState&) const = default;
};

class LayoutSettingsViewModel : public std::enable_shared_from_this<LayoutSettingsViewModel> {
public:
    // No value: the member or the layout is not found (yet).
    using State = keystone::FramewrightModelState<std::optional<LayoutSettingsViewState>>;

    static std::shared_ptr<LayoutSettingsViewModel> create(ProviderContainer& container, LayoutSettingsIds ids);
    LayoutSettingsViewModel(ProviderContainer& container, LayoutSettingsIds ids);
    LayoutSettingsViewModel(const LayoutSettingsViewModel&) = delete;
    LayoutSettingsViewModel& operator=(const LayoutSettingsViewModel&) = delete;

    const LayoutSettingsIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }
    bool canEdit() const;

    QCoro::Task<void> renameLayout(keystone::LayoutName name);
    QCoro::Task<void> changeBundleId(LayoutBundleId bundleId);
    // The general page's save: a changed name, then a changed bundle id, each
    // its own transaction; the second is made from the record the first
    // wrote, not from a state that may not show it yet.
    QCoro::Task<void> saveGeneral(keystone::LayoutName name, LayoutBundleId bundleId);
    // Saves the whole record (the icon assets); true when the server accepted.
    QCoro::Task<bool> saveLayout(keystone::Layout layout);
    // Lets the user pick a PNG and uploads it as an image of the layout; the
    // new asset's id, or none when cancelled or failed.
    QCoro::Task<std::optional<std::string>> createAsset();

private:
    void start();
    void build();
    void setFlags(bool loading, bool error);
    QCoro::Task<bool> transact(keystone::Layout next, keystone::Layout current);
    QCoro::Task<bool> change(keystone::Layout next, keystone::Layout current, const char* toast);

    ProviderContainer& container_;
    LayoutSettingsIds ids_;
    AtriumServices services_;
    StateHolder<State> state_;
    std::shared_ptr<ProjectsProvider> projects_;
    std::shared_ptr<ProjectDataProvider> data_;
    std::shared_ptr<EditRoad> road_;
    std::shared_ptr<platform::FilePicker> picker_;
    sprig::Subscription userSub_;
    sprig::Subscription projectsSub_;
    sprig::Subscription dataSub_;
};

extern const Family<LayoutSettingsViewModel, LayoutSettingsIds> layoutSettingsViewModelProvider;

}  // namespace atrium
