#include "atrium/repositories/preferences_repository.hpp"

#include <algorithm>
#include <stdexcept>

namespace atrium {

namespace {

constexpr std::int64_t kRowId = 1;

const TPreferencesTable& prefs() { return atriumTables().tPreferences; }
const TTabTable& tabs() { return atriumTables().tTab; }

// The only row, when there is one.
store::Query<DPreferences> preferencesRow() { return prefs().select().take(1); }

std::optional<std::vector<std::string>> readOrder(store::Connection& c) {
    auto rows = c.select(preferencesRow());
    if (rows.empty()) return std::nullopt;
    return rows.front().tabs;
}

// Writes the order alone: a new row takes the defaults for the rest.
void writeOrder(store::Connection& c, std::vector<std::string> order) {
    TPreferencesCompanion update;
    update.set(prefs().tabs, order);
    c.upsert(prefs(), toRow(Preferences{kRowId, keystone::ThemeMode::system, std::nullopt, std::move(order)}), update);
}

std::vector<Tab> inOrder(const std::vector<std::string>& order, const std::vector<DTab>& rows) {
    std::vector<Tab> out;
    for (const auto& id : order) {
        auto it = std::ranges::find_if(rows, [&](const DTab& r) { return r.id == id; });
        if (it != rows.end()) out.push_back(toObject(*it));
    }
    return out;
}

}  // namespace

TPreferencesCompanion toRow(const Preferences& p) {
    return prefs().toInsert(DPreferences{p.id, p.theme, p.projectId, p.tabs});
}
Preferences toObject(const DPreferences& row) { return Preferences{row.id, row.theme, row.projectId, row.tabs}; }
TTabCompanion toRow(const Tab& tab) {
    return tabs().toInsert(DTab{tab.id, tab.tabType, tab.tabName, tab.path, tab.selected});
}
Tab toObject(const DTab& row) { return Tab{row.id, row.tabType, row.tabName, row.path, row.selected}; }

std::optional<std::vector<std::string>> moveInOrder(std::vector<std::string> order, const std::string& id,
                                                    int index) {
    if (index < 0 || static_cast<std::size_t>(index) > order.size()) return std::nullopt;
    auto old = std::ranges::find(order, id);
    const auto oldIndex = old == order.end() ? std::nullopt : std::optional(old - order.begin());
    order.insert(order.begin() + index, id);
    if (oldIndex) order.erase(order.begin() + (*oldIndex >= index ? *oldIndex + 1 : *oldIndex));
    return order;
}

QCoro::Task<sprig::Result<void>> PreferencesLocalRepository::saveTheme(keystone::ThemeMode theme) {
    TPreferencesCompanion update;
    update.set(prefs().theme, theme);
    return database_.database().upsert(prefs(), toRow(Preferences{kRowId, theme, std::nullopt, {}}), std::move(update));
}

keystone::ThemeMode PreferencesLocalRepository::storedTheme() {
    const store::Schema schema = atriumSchema();
    try {
        if (auto connection = store::openForReading(schema)) {
            const auto rows = connection->select(preferencesRow());
            if (!rows.empty()) return rows.front().theme;
        }
    } catch (const std::exception&) {
        // Unreadable: the store's own opening deals with the file.
    }
    return keystone::ThemeMode::system;
}

sprig::Stream<keystone::ThemeMode> PreferencesLocalRepository::getThemeChanges() {
    return database_.database().watchSingle(preferencesRow()).map([](const std::optional<DPreferences>& row) {
        return row ? row->theme : keystone::ThemeMode::system;
    });
}

QCoro::Task<sprig::Result<void>> PreferencesLocalRepository::saveProjectId(std::string projectId) {
    TPreferencesCompanion update;
    update.set(prefs().projectId, std::optional(projectId));
    return database_.database().upsert(prefs(), toRow(Preferences{kRowId, keystone::ThemeMode::system, std::move(projectId), {}}),
                                       std::move(update));
}

QCoro::Task<sprig::Result<std::optional<std::string>>> PreferencesLocalRepository::getProjectId() {
    auto reading = database_.database().selectSingle(preferencesRow());
    auto row = co_await reading;
    if (!row) co_return std::unexpected(row.error());
    co_return *row ? (*row)->projectId : std::nullopt;
}

QCoro::Task<sprig::Result<void>> TabsRepository::saveTab(Tab tab, std::optional<int> index) {
    store::Batch batch;
    batch.custom([tab = std::move(tab), index](store::Connection& c) {
        std::vector<std::string> order = readOrder(c).value_or(std::vector<std::string>{});
        if (index) {
            auto moved = moveInOrder(std::move(order), tab.id, *index);
            if (!moved) throw std::out_of_range("Tab index " + std::to_string(*index) + " is outside the strip");
            order = std::move(*moved);
        } else if (std::ranges::find(order, tab.id) == order.end()) {
            order.push_back(tab.id);
        }
        c.upsert(tabs(), toRow(tab));
        writeOrder(c, std::move(order));
    });
    return database_.batch(std::move(batch));
}

QCoro::Task<sprig::Result<std::optional<Tab>>> TabsRepository::getTab(std::string id) {
    auto reading = database_.database().selectSingle(tabs().select().filter(tabs().id.equals(id)));
    auto row = co_await reading;
    if (!row) co_return std::unexpected(row.error());
    co_return *row ? std::optional(toObject(**row)) : std::nullopt;
}

QCoro::Task<sprig::Result<std::optional<Tab>>> TabsRepository::getTabByPath(std::string path) {
    // Paths are meant to be unique; should two tabs share one, the first is taken.
    auto reading = database_.database().selectSingle(tabs().select().filter(tabs().path.equals(path)).take(1));
    auto row = co_await reading;
    if (!row) co_return std::unexpected(row.error());
    co_return *row ? std::optional(toObject(**row)) : std::nullopt;
}

QCoro::Task<sprig::Result<std::vector<Tab>>> TabsRepository::getTabs() {
    return database_.database().run([](store::Connection& c) {
        const auto order = readOrder(c);
        if (!order) return std::vector<Tab>{};
        return inOrder(*order, c.select(tabs().select()));
    });
}

sprig::Stream<std::vector<Tab>> TabsRepository::getTabChanges() {
    store::Database& db = database_.database();
    auto order = db.watchSingle(preferencesRow()).map([](const std::optional<DPreferences>& row) {
        return row ? row->tabs : std::vector<std::string>{};
    });
    return sprig::combineLatest(order, db.watch(tabs().select())).map([](const auto& both) {
        return inOrder(std::get<0>(both), std::get<1>(both));
    });
}

QCoro::Task<sprig::Result<void>> TabsRepository::deleteTab(std::string path) {
    store::Batch batch;
    batch.custom([path = std::move(path)](store::Connection& c) {
        auto found = c.select(tabs().select().filter(tabs().path.equals(path)));
        if (found.empty()) return;
        for (const auto& tab : found) {
            c.remove(tabs(), tabs().id.equals(tab.id));
            auto order = readOrder(c).value_or(std::vector<std::string>{});
            std::erase(order, tab.id);
            writeOrder(c, std::move(order));
        }
    });
    return database_.batch(std::move(batch));
}

QCoro::Task<sprig::Result<void>> TabsRepository::clearTabs() {
    store::Batch batch;
    batch.custom([](store::Connection& c) {
        c.remove(tabs());
        writeOrder(c, {});
    });
    return database_.batch(std::move(batch));
}

}  // namespace atrium
