#pragma once
// The frame of one layout's workspace reads the project, the signed-in user's
// membership of it and the layout from here. While the projects list or the
// project's data loads the state has no value and says so. A layout that
// leaves the project's data while shown closes the workspace tabs inside it
// (once; not the selected tab, which may belong to another layout by then); one never seen there leaves the state empty and has the data fetched
// once more, since stored data can miss a layout (its first fetch can race the
// projects list at start) and closing a tab for that would lose it. A project
// missing from the list leaves the state empty. A user who is no member of the
// project fails the state.
//
// `LayoutProvider` gives one layout to forms and fields that need its content.
// It follows the project data, and holds none while the data loads or when the
// layout is missing, instead of failing or keeping a stale copy.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_feeds.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/project/project.hpp"

#include <memory>
#include <optional>
#include <string>

namespace atrium {

class Tabs;

struct LayoutIds {
    std::string projectId;
    std::string layoutId;

    auto operator<=>(const LayoutIds&) const = default;
    bool operator==(const LayoutIds&) const = default;
};

struct LayoutViewState {
    keystone::Project project;
    keystone::Member member;
    keystone::Layout layout;

    bool operator==(const LayoutViewState&) const = default;
};

class LayoutViewModel : public std::enable_shared_from_this<LayoutViewModel> {
public:
    using State = keystone::FramewrightModelState<std::optional<LayoutViewState>>;

    static std::shared_ptr<LayoutViewModel> create(ProviderContainer& container, LayoutIds ids);
    LayoutViewModel(ProviderContainer& container, LayoutIds ids);
    LayoutViewModel(const LayoutViewModel&) = delete;
    LayoutViewModel& operator=(const LayoutViewModel&) = delete;

    const LayoutIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

private:
    void start();
    void build();
    void set(State next);

    ProviderContainer& container_;
    LayoutIds ids_;
    AtriumServices services_;
    StateHolder<State> state_{State{std::nullopt, true, false}};
    ProjectFeeds feeds_;
    bool seen_ = false;       // the layout was in the data once
    bool refreshed_ = false;  // the data was fetched again for a layout never seen
    bool closedTab_ = false;
};

extern const Family<LayoutViewModel, LayoutIds> layoutViewModelProvider;

class LayoutProvider : public std::enable_shared_from_this<LayoutProvider> {
public:
    using Value = std::optional<keystone::Layout>;  // none while loading or when missing

    static std::shared_ptr<LayoutProvider> create(ProviderContainer& container, LayoutIds ids);
    LayoutProvider(const LayoutProvider&) = delete;
    LayoutProvider& operator=(const LayoutProvider&) = delete;

    const Value& state() const { return state_.state(); }
    sprig::Stream<Value> changes() const { return state_.changes(); }

    explicit LayoutProvider(LayoutIds ids) : ids_(std::move(ids)) {}

private:
    LayoutIds ids_;
    std::shared_ptr<ProjectDataProvider> data_;
    StateHolder<Value> state_;
    sprig::Subscription sub_;
};

extern const Family<LayoutProvider, LayoutIds> layoutProvider;

}  // namespace atrium
