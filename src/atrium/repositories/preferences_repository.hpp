#pragma once
// The workspace settings in the local store: the theme choice, the last
// opened project and the open tabs with their order. The preferences table
// holds one row, id 1, created by the first write. Every write is one
// transaction that changes only its own column, so a theme saved while a tab
// is being moved is not lost.

#include "atrium/store/atrium_database.hpp"

#include "keystone/actions/node.hpp"
#include "sprig/result.hpp"
#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace atrium {

struct Preferences {
    std::int64_t id = 1;
    keystone::ThemeMode theme = keystone::ThemeMode::system;
    std::optional<std::string> projectId;  // the last opened project
    std::vector<std::string> tabs;         // ids of the open tabs, in strip order

    bool operator==(const Preferences&) const = default;
};

struct Tab {
    std::string id;
    TabType tabType = TabType::presentation;
    std::string tabName;
    std::string path;  // the route location the tab opens
    bool selected = false;

    bool operator==(const Tab&) const = default;
};

TPreferencesCompanion toRow(const Preferences& preferences);
Preferences toObject(const DPreferences& row);
TTabCompanion toRow(const Tab& tab);
Tab toObject(const DTab& row);

class PreferencesLocalRepository {
public:
    explicit PreferencesLocalRepository(AtriumDatabase database) : database_(std::move(database)) {}

    // The stored choice, read at once from the file as it is, before the store
    // opens: the window's first paint is in it. System when none can be read.
    static keystone::ThemeMode storedTheme();

    QCoro::Task<sprig::Result<void>> saveTheme(keystone::ThemeMode theme);
    // The stored choice (system before any), again after every change.
    sprig::Stream<keystone::ThemeMode> getThemeChanges();
    QCoro::Task<sprig::Result<void>> saveProjectId(std::string projectId);
    QCoro::Task<sprig::Result<std::optional<std::string>>> getProjectId();

private:
    AtriumDatabase database_;
};

struct PreferencesRepository {
    std::shared_ptr<PreferencesLocalRepository> local;
};

class TabsRepository {
public:
    explicit TabsRepository(AtriumDatabase database) : database_(std::move(database)) {}

    // Stores the tab and places it in the order: appended when new and given
    // no index; else moved to `index`, counted with the tab still at its old
    // place (as the strip's drag reports it). An index outside 0…length fails
    // and writes nothing.
    QCoro::Task<sprig::Result<void>> saveTab(Tab tab, std::optional<int> index = std::nullopt);
    QCoro::Task<sprig::Result<std::optional<Tab>>> getTab(std::string id);
    QCoro::Task<sprig::Result<std::optional<Tab>>> getTabByPath(std::string path);
    // The tabs of the stored order, in that order.
    QCoro::Task<sprig::Result<std::vector<Tab>>> getTabs();
    sprig::Stream<std::vector<Tab>> getTabChanges();
    // Nothing happens when no tab has the path.
    QCoro::Task<sprig::Result<void>> deleteTab(std::string path);
    QCoro::Task<sprig::Result<void>> clearTabs();

private:
    AtriumDatabase database_;
};

// The order after moving `id` to `index` (counted before the move), or none
// for an index outside 0…order.size().
std::optional<std::vector<std::string>> moveInOrder(std::vector<std::string> order, const std::string& id, int index);

}  // namespace atrium
