#pragma once
// The workspace's open tabs: the tab rows of the local store in strip order,
// and the selected tab. Every operation writes to the store and the state
// follows only the store's change stream, so it always shows what the store
// holds. Operations run one at a time, in the order they were called, each
// reading the store afresh, so one never acts on a state another is changing;
// an operation ends only once the state shows what it wrote.
//
// A location carrying a one-time token is never stored in a tab. The tabs are
// cleared whenever the signed-in user goes away or has no first name.

#include "atrium/account/current_user.hpp"
#include "atrium/providers/async_value.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/serial_queue.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/shell/shell.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

struct TabsState {
    std::vector<Tab> tabs;          // in strip order
    std::optional<Tab> selectedTab;  // the first tab whose flag is set

    static TabsState of(std::vector<Tab> tabs);
    std::string toString() const;
    bool operator==(const TabsState&) const = default;
};

class Tabs final : public WorkspaceTabs, public std::enable_shared_from_this<Tabs> {
public:
    using State = AsyncValue<TabsState>;  // loading until the first read

    static std::shared_ptr<Tabs> create(std::shared_ptr<TabsRepository> repository,
                                        sprig::Stream<UserValue> users);
    Tabs(std::shared_ptr<TabsRepository> repository);
    Tabs(const Tabs&) = delete;
    Tabs& operator=(const Tabs&) = delete;

    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    // Selects the tab with `id`; with none, or an id no tab has, no tab stays
    // selected. Selecting the selected tab changes nothing.
    QCoro::Task<void> selectTab(std::optional<std::string> id = std::nullopt);
    // Opens `path` in a tab and selects it: the tab that shows it already
    // (renamed and retyped, in its place) or a new one at the end.
    QCoro::Task<void> addTab(std::string path, std::string name, TabType type);
    // Points the selected tab at `path`, or selects the other tab that shows it.
    QCoro::Task<void> updateTab(std::string path, std::optional<std::string> tabName = std::nullopt,
                                std::optional<TabType> tabType = std::nullopt);
    // Moves the tab at `oldIndex` to `newIndex`, counted before the move.
    QCoro::Task<void> reorderTabs(int oldIndex, int newIndex);
    // Closes the tab showing `path`, or the selected tab without one.
    QCoro::Task<void> deleteTab(std::optional<std::string> path = std::nullopt);
    // Closes every tab inside that layout, whichever tab is selected.
    QCoro::Task<void> closeLayoutTabs(std::string projectId, std::string layoutId);
    QCoro::Task<void> clearTabs() override;

    // Whether an operation is running or waiting.
    bool busy() const { return queue_.busy(); }

private:
    void start(sprig::Stream<UserValue> users);
    QCoro::Task<void> enqueue(SerialQueue::Operation operation);
    static QCoro::Task<void> settled(std::shared_ptr<Tabs> self, SerialQueue::Operation operation);

    static QCoro::Task<void> doFirstRead(std::shared_ptr<Tabs> self);
    static QCoro::Task<void> doSelect(std::shared_ptr<Tabs> self, std::optional<std::string> id);
    static QCoro::Task<void> doAdd(std::shared_ptr<Tabs> self, std::string path, std::string name, TabType type);
    static QCoro::Task<void> doUpdate(std::shared_ptr<Tabs> self, std::string path, std::optional<std::string> name,
                                      std::optional<TabType> type);
    static QCoro::Task<void> doReorder(std::shared_ptr<Tabs> self, int oldIndex, int newIndex);
    static QCoro::Task<void> doDelete(std::shared_ptr<Tabs> self, std::optional<std::string> path);
    static QCoro::Task<void> doCloseLayout(std::shared_ptr<Tabs> self, std::string prefix);
    static QCoro::Task<void> doClear(std::shared_ptr<Tabs> self);

    std::shared_ptr<TabsRepository> repository_;
    StateHolder<State> state_;
    SerialQueue queue_;
    std::optional<bool> named_;  // whether the user has a first name; none while loading
    sprig::Subscription tabsSub_;
    sprig::Subscription userSub_;
};

// The workspace tabs, kept for the run; provided by the composition root.
extern const Provider<Tabs> tabsProvider;

}  // namespace atrium
