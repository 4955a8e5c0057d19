// A downloaded project of 10,000 elements (the element kinds of the content
// fixture, in trees over 20 pages and 5 components, with folders) through the
// project-data repository, each against plain SQLiteCpp doing the least the
// same work needs, measured in the same run:
//   save:  ProjectDataLocalRepository::saveProjectData vs one transaction of
//          plain prepared upserts of the same rows (layout, folders, pages,
//          components, elements);
//   read:  getProjectData vs plain SELECTs of the same rows decoded into the
//          same records (properties JSON read into their models);
//   clear: AtriumDatabase::deleteData (users and projects, the rest by
//          cascade) vs plain deletes of the same rows, table by table with
//          foreign keys off, at 1,000, 3,000 and 10,000 elements to show how
//          it grows.
// The ratios of the median repetitions are printed last.
#include "atrium/repositories/project_data_local_repository.hpp"
#include "atrium/store/atrium_database.hpp"
#include "atrium/store/layout_rows.hpp"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds one synthetic project in memory and times saving, reading and clearing it through the
// application's store and through a hand-written SQLite counterpart. makeDownload supplies the
// records for both sides, and the two databases are separate files in one temporary directory. The
// owner rows have to be in place before a save, since the layout names the project and the member
// they create. Benchmarks share the two open databases, so those for saving and reading empty
// theirs again before they return. The reads are compared with the download before they are timed,
// and the clears are checked for leftover rows afterwards.
constexpr int kElements = 10000;
constexpr int kPages = 20;
constexpr int kComponents = 5;
constexpr int kFolders = 3;
// Each clear needs the store filled again, untimed, so the number of runs is fixed.
constexpr int kClearRuns = 3;

sprig::Json fixture() {
    // The path hangs on the source directory fixed at build time. If the file can't be opened the
    // text stays empty, and the parse throws instead of giving an empty fixture.
    std::ifstream in(std::string(FW_SOURCE_DIR) + "/tests/keystone/elements/fixtures/content.json");
    std::stringstream text;
    text << in.rdbuf();
    return sprig::Json::parse(text.str());
}

// One layout of project_1 with `elements` elements, each page and component
// holding a binary tree of an equal share of them.
keystone::ProjectData makeDownload(int elements) {
    const sprig::Json content = fixture();
    std::vector<keystone::Element> kinds;
    for (const auto& j : content.at("elements")) kinds.push_back(keystone::Element::fromJson(j));
    const keystone::Page pageKind = keystone::Page::fromJson(content.at("pages").at(0));
    const keystone::Component componentKind = keystone::Component::fromJson(content.at("components").at(0));

    // The fixed time and the fixed ids set below keep the layout's own values the same from run to
    // run. project_1 and member_1 have to match the rows inserted by ownersSql(), and page_0 is
    // the first page made below.
    keystone::Layout layout =
        keystone::Layout::create("Bench", "project_1", sprig::TimePoint{std::chrono::seconds{1'700'000'000}}).layout;
    layout.id = "layout_1";
    layout.lastEditedById = "member_1";
    layout.properties.homePageId = "page_0";
    // folder_1 lies inside folder_0 and the others at the top. The parent comes first in the list,
    // so its row is written before the one that refers to it.
    for (int i = 0; i < kFolders; ++i)
        layout.folders.push_back(keystone::Folder{.id = "folder_" + std::to_string(i),
                                                  .name = "Folder " + std::to_string(i),
                                                  .folderId = i == 1 ? std::optional<std::string>("folder_0") : std::nullopt,
                                                  .layoutId = layout.id,
                                                  .type = keystone::FolderType::components});
    // Ids of the pages and then the components, 25 in total. One element tree is made for each of
    // them.
    std::vector<std::string> usages;
    for (int i = 0; i < kPages; ++i) {
        keystone::Page page = pageKind;
        page.id = "page_" + std::to_string(i);
        page.name = "Page " + std::to_string(i);
        page.route = "/p" + std::to_string(i);
        page.layoutId = layout.id;
        page.type = i == 0 ? keystone::PageType::shell : keystone::PageType::normal;
        // The second half, page_10 to page_19, have the shell page_0 as their parent page.
        page.pageId = i >= kPages / 2 ? std::optional<std::string>("page_0") : std::nullopt;
        layout.pages.push_back(page);
        usages.push_back(page.id);
    }
    for (int i = 0; i < kComponents; ++i) {
        keystone::Component component = componentKind;
        component.id = "cmp_" + std::to_string(i);
        component.name = "Component " + std::to_string(i);
        component.layoutId = layout.id;
        component.folderId = "folder_" + std::to_string(i % kFolders);
        layout.components.push_back(component);
        usages.push_back(component.id);
    }
    const auto share = static_cast<int>(usages.size());
    for (int u = 0; u < share; ++u) {
        // Multiplying before dividing makes one share end exactly where the next begins, so no
        // element is dropped when the count doesn't divide evenly. With 1,000 elements and 25
        // usages the second share runs from 40 up to, but not including, 80.
        const int first = u * elements / share;
        const int end = (u + 1) * elements / share;
        // Turns a position within the current tree into a global id: position 3 of the share that
        // starts at 40 is element_43.
        auto id = [&](int local) { return "element_" + std::to_string(first + local); };
        for (int i = first; i < end; ++i) {
            const int local = i - first;
            // The fixture's kinds are taken in turn by global index, so the mix carries on from
            // one tree into the next.
            keystone::Element element = kinds[static_cast<std::size_t>(i) % kinds.size()];
            element.id = id(local);
            element.layoutId = layout.id;
            // The tree is numbered like a binary heap: position 0 is the root, and positions 3 and
            // 4 both have 1 as parent. A parent's position is always lower than its child's, so
            // parents come first in the list and are written first.
            element.elementId = local == 0 ? std::nullopt : std::optional<std::string>(id((local - 1) / 2));
            element.usageId = usages[static_cast<std::size_t>(u)];
            // The components were given new ids above, so an element that refers to one is pointed
            // at cmp_0, which exists in this layout.
            if (element.componentId) element.componentId = "cmp_0";
            element.children.clear();
            // The mirror of the parent formula, cut off at the end of the share. In a tree of 40,
            // position 19 has only the child 39, and positions from 20 on have none.
            for (int c : {2 * local + 1, 2 * local + 2})
                if (first + c < end) element.children.push_back(id(c));
            layout.elements.push_back(std::move(element));
        }
    }
    return keystone::ProjectData{{std::move(layout)}};
}

QTemporaryDir& dataDir() {
    // Created on first use and removed with its contents at exit. Both databases ask for the path
    // while they are being constructed, so this object is finished before them and destroyed after
    // them.
    static QTemporaryDir dir;
    return dir;
}

// The quotes are part of the text, as it is pasted into SQL as a literal.
const char* kTime = "'2024-01-01T00:00:00.000Z'";

// The rows above the layout: a user, the project and its owner.
std::string ownersSql() {
    // OR IGNORE lets the script run again when the rows are already there. The user and the
    // project come before the member that refers to them. With no column lists, the values have to
    // follow the tables' own column order and number.
    return std::string("INSERT OR IGNORE INTO users VALUES ('user_1', NULL, NULL, 'a@example.com', 1, NULL, ") + kTime +
           ", " + kTime + ", 0, 'user', 0, NULL, NULL);" +
           "INSERT OR IGNORE INTO projects VALUES ('project_1', 'P', " + kTime + ", " + kTime + ", NULL, NULL);" +
           "INSERT OR IGNORE INTO members VALUES ('member_1', 'a@example.com', NULL, 'user_1', 'project_1', 'owner', " +
           kTime + ", " + kTime + ");";
}

// Rows of the store that a clear takes: everything but preferences and tabs.
const char* kClearAll =
    "PRAGMA foreign_keys = OFF; BEGIN; DELETE FROM elements; DELETE FROM components; DELETE FROM pages; "
    "DELETE FROM folders; DELETE FROM layouts; DELETE FROM members; DELETE FROM projects; DELETE FROM users; "
    "COMMIT; PRAGMA foreign_keys = ON;";

template <typename T>
std::string jsonText(const T& value) {
    // Takes the member toJson() where the type has one and otherwise a free toJson(), so one
    // helper serves both kinds of properties.
    if constexpr (requires { value.toJson(); }) return sprig::Json(value.toJson()).dump();
    else return sprig::Json(toJson(value)).dump();
}

std::string utcText(const sprig::DateTime& time) {
    // Plain::read marks the times it loads as UTC, which is right only if nothing else was ever
    // written. A local time therefore stops the run here.
    if (!time.isUtc) throw std::runtime_error("the download holds a local time");
    return time.toIso8601();
}

std::optional<std::string> optionalText(const SQLite::Column& column) {
    // Keeps NULL apart from an empty string: the first becomes nullopt, the second stays a string
    // with no characters.
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

void bindOptional(SQLite::Statement& s, int index, const std::optional<std::string>& value) {
    if (value) s.bind(index, *value);
    else s.bind(index);
}

template <typename T>
T fromJsonText(const SQLite::Column& column) {
    return T::fromJson(sprig::Json::parse(column.getString()));
}

template <typename E, typename Names>
E enumOf(const Names& names, const std::string& text) {
    // A name that isn't in the table throws rather than falling back to some default, so a wrong
    // row can't pass as a good one. E has to be given by the caller, as it can't be deduced from
    // the arguments.
    if (auto e = names.parse(text)) return *e;
    throw std::runtime_error("no such value: " + text);
}

// The plain side: the same tables and rows, written with one prepared upsert
// per table in one transaction, read with one SELECT per table.
class Plain {
public:
    Plain() : db_(dataDir().path().toStdString() + "/plain.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
        // SQLite keeps this setting per connection, so it is made here, on the one connection this
        // class uses. The tables come from the application's own schema entities, which gives both
        // sides the same definitions.
        db_.exec("PRAGMA foreign_keys = ON;");
        for (const auto* table : atrium::allSchemaEntities()) db_.exec(table->createSql());
    }

    void owners() { db_.exec(ownersSql()); }

    void write(const keystone::ProjectData& data) {
        // One transaction spans the whole download. If a bind or an insert throws, the destructor
        // rolls back and no part of the download stays.
        SQLite::Transaction transaction(db_);
        SQLite::Statement layouts(db_, upsert("layouts", {"id", "name", "project", "lastEditedBy", "properties",
                                                          "createdAt", "updatedAt"}));
        SQLite::Statement folders(db_, upsert("folders", {"id", "name", "folder", "layout", "type"}));
        SQLite::Statement pages(db_, upsert("pages", {"id", "name", "route", "description", "type", "layout", "page",
                                                      "properties"}));
        SQLite::Statement components(db_,
                                     upsert("components", {"id", "name", "description", "folder", "layout", "properties"}));
        SQLite::Statement elements(db_, upsert("elements", {"id", "name", "type", "layout", "parent", "usageId",
                                                            "component", "children", "properties"}));
        auto run = [](SQLite::Statement& s) {
            s.exec();
            // A statement that has been run must be reset before it can take new bindings for the
            // next row.
            s.reset();
        };
        // Within a layout the rows go in from the referred to the referring: the layout, then
        // folders, pages and components, and the elements last. Bind positions count from 1 and
        // follow the column lists given to upsert() above.
        for (const auto& l : data.layouts) {
            layouts.bind(1, l.id);
            layouts.bind(2, l.name);
            layouts.bind(3, l.projectId);
            bindOptional(layouts, 4, l.lastEditedById);
            layouts.bind(5, jsonText(l.properties));
            layouts.bind(6, utcText(l.createdAt));
            layouts.bind(7, utcText(l.updatedAt));
            run(layouts);
            for (const auto& f : l.folders) {
                folders.bind(1, f.id);
                folders.bind(2, f.name);
                bindOptional(folders, 3, f.folderId);
                folders.bind(4, f.layoutId);
                // Folder type names sit in an array indexed by the enum's value. read() goes the
                // other way and turns the position found back into the enum.
                folders.bind(5, std::string(keystone::kFolderTypeNames[static_cast<std::size_t>(f.type)]));
                run(folders);
            }
            for (const auto& p : l.pages) {
                pages.bind(1, p.id);
                pages.bind(2, p.name);
                pages.bind(3, p.route);
                bindOptional(pages, 4, p.description);
                pages.bind(5, std::string(keystone::kPageTypeNames.name(p.type)));
                pages.bind(6, p.layoutId);
                bindOptional(pages, 7, p.pageId);
                pages.bind(8, jsonText(p.properties));
                run(pages);
            }
            for (const auto& c : l.components) {
                components.bind(1, c.id);
                components.bind(2, c.name);
                bindOptional(components, 3, c.description);
                bindOptional(components, 4, c.folderId);
                components.bind(5, c.layoutId);
                components.bind(6, jsonText(c.properties));
                run(components);
            }
            for (const auto& e : l.elements) {
                elements.bind(1, e.id);
                elements.bind(2, e.name);
                elements.bind(3, std::string(keystone::toName(e.type)));
                elements.bind(4, e.layoutId);
                bindOptional(elements, 5, e.elementId);
                elements.bind(6, e.usageId);
                bindOptional(elements, 7, e.componentId);
                // The child ids are stored in order as one JSON array in a text column, not as
                // rows of their own.
                elements.bind(8, sprig::Json(e.children).dump());
                elements.bind(9, jsonText(e.properties));
                run(elements);
            }
        }
        transaction.commit();
    }

    // The project's one layout with its folders, pages, components and elements.
    keystone::ProjectData read(const std::string& projectId) {
        SQLite::Statement layouts(db_, R"(SELECT "id", "name", "project", "lastEditedBy", "properties", "createdAt", )"
                                       R"("updatedAt" FROM "layouts" WHERE "project" = ?;)");
        layouts.bind(1, projectId);
        // A project without a layout is an error here, not an empty result, since the benchmarks
        // call this only after a write.
        if (!layouts.executeStep()) throw std::runtime_error("no layout");
        keystone::Layout layout;
        layout.id = layouts.getColumn(0).getString();
        layout.name = layouts.getColumn(1).getString();
        layout.projectId = layouts.getColumn(2).getString();
        layout.lastEditedById = optionalText(layouts.getColumn(3));
        layout.properties = fromJsonText<keystone::LayoutProperties>(layouts.getColumn(4));
        layout.createdAt = sprig::DateTime::parseIso8601(layouts.getColumn(5).getString());
        layout.updatedAt = sprig::DateTime::parseIso8601(layouts.getColumn(6).getString());
        // write() lets only UTC times through, so the flag can be set without looking at the text.
        // It belongs to the value that sameAsDownload compares.
        layout.createdAt.isUtc = layout.updatedAt.isUtc = true;

        SQLite::Statement folders(db_, R"(SELECT "id", "name", "folder", "layout", "type" FROM "folders" WHERE )"
                                       R"("layout" = ?;)");
        folders.bind(1, layout.id);
        while (folders.executeStep()) {
            const std::string type = folders.getColumn(4).getString();
            // The position of the name in the array is the enum's value, the reverse of the lookup
            // in write(). An unknown name is refused before the position is used, as it would give
            // a value outside the enum.
            const auto* found = std::find(keystone::kFolderTypeNames.begin(), keystone::kFolderTypeNames.end(), type);
            if (found == keystone::kFolderTypeNames.end()) throw std::runtime_error("no such folder type");
            layout.folders.push_back(keystone::Folder{
                .id = folders.getColumn(0).getString(),
                .name = folders.getColumn(1).getString(),
                .folderId = optionalText(folders.getColumn(2)),
                .layoutId = folders.getColumn(3).getString(),
                .type = static_cast<keystone::FolderType>(found - keystone::kFolderTypeNames.begin())});
        }

        SQLite::Statement pages(db_, R"(SELECT "id", "name", "route", "description", "type", "layout", "page", )"
                                     R"("properties" FROM "pages" WHERE "layout" = ?;)");
        pages.bind(1, layout.id);
        while (pages.executeStep())
            layout.pages.push_back(keystone::Page{
                .id = pages.getColumn(0).getString(),
                .name = pages.getColumn(1).getString(),
                .route = pages.getColumn(2).getString(),
                .description = optionalText(pages.getColumn(3)),
                .type = enumOf<keystone::PageType>(keystone::kPageTypeNames, pages.getColumn(4).getString()),
                .layoutId = pages.getColumn(5).getString(),
                .pageId = optionalText(pages.getColumn(6)),
                .properties = fromJsonText<keystone::PageProperties>(pages.getColumn(7))});

        SQLite::Statement components(db_, R"(SELECT "id", "name", "description", "folder", "layout", "properties" )"
                                          R"(FROM "components" WHERE "layout" = ?;)");
        components.bind(1, layout.id);
        while (components.executeStep())
            layout.components.push_back(keystone::Component{
                .id = components.getColumn(0).getString(),
                .name = components.getColumn(1).getString(),
                .description = optionalText(components.getColumn(2)),
                .layoutId = components.getColumn(4).getString(),
                .folderId = optionalText(components.getColumn(3)),
                .properties = fromJsonText<keystone::ComponentProperties>(components.getColumn(5))});

        SQLite::Statement elements(db_, R"(SELECT "id", "name", "type", "layout", "parent", "usageId", "component", )"
                                        R"("children", "properties" FROM "elements" WHERE "layout" = ?;)");
        elements.bind(1, layout.id);
        // Sized for the full download, the only size that gets read, so the vector doesn't regrow
        // while rows come in.
        layout.elements.reserve(static_cast<std::size_t>(kElements));
        while (elements.executeStep())
            layout.elements.push_back(keystone::Element{
                .id = elements.getColumn(0).getString(),
                .elementId = optionalText(elements.getColumn(4)),
                .usageId = elements.getColumn(5).getString(),
                .children = sprig::Json::parse(elements.getColumn(7).getString()).get<std::vector<std::string>>(),
                .properties = fromJsonText<keystone::ElementProperties>(elements.getColumn(8)),
                .type = enumOf<keystone::ElementType>(keystone::kElementTypeNames, elements.getColumn(2).getString()),
                .name = elements.getColumn(1).getString(),
                .layoutId = elements.getColumn(3).getString(),
                .componentId = optionalText(elements.getColumn(6))});
        return keystone::ProjectData{{std::move(layout)}};
    }

    void clear() { db_.exec(kClearAll); }

    std::int64_t count(const char* table) {
        // A table name can't be a bound parameter, so it is pasted into the SQL. The callers pass
        // literals.
        return db_.execAndGet(std::string("SELECT count(*) FROM ") + table + ";").getInt64();
    }

private:
    static std::string upsert(const std::string& table, const std::vector<std::string>& columns) {
        // For folders with the columns id and name this gives INSERT INTO "folders" ("id", "name")
        // VALUES (?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name"; and so on for
        // longer lists. The id is the conflict key and is left out of the update, so at least one
        // other column is needed for the SET part to be valid.
        std::string names, marks, updates;
        for (const auto& c : columns) {
            names += (names.empty() ? "\"" : ", \"") + c + "\"";
            marks += marks.empty() ? "?" : ", ?";
            if (c != "id") updates += (updates.empty() ? "\"" : ", \"") + c + "\" = excluded.\"" + c + "\"";
        }
        return "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ") ON CONFLICT (\"id\") DO UPDATE SET " +
               updates + ";";
    }
    SQLite::Database db_;
};

Plain& plain() {
    // Opened on first use and kept for the whole run, so opening the file and creating the tables
    // happen once. The first calls come from set-up code or from a paused stretch.
    static Plain p;
    return p;
}

atrium::AtriumDatabase& store() {
    static atrium::AtriumDatabase db = [] {
        // The directory has to be set before open() runs, so that the benchmark works on a store
        // of its own in the temporary directory.
        qputenv("FRAMEWRIGHT_DATA_DIR", dataDir().path().toUtf8());
        return atrium::AtriumDatabase::open();
    }();
    return db;
}

void exec(const std::string& sql) {
    // Runs the SQL through the store's own database object and blocks until it is done. The lambda
    // holds a copy of the text, so it doesn't depend on the caller's string. A failure comes back
    // as a value and is turned into an exception.
    auto done = QCoro::waitFor(store().database().run([sql](store::Connection& c) { c.sqlite().exec(sql); }));
    if (!done) throw std::runtime_error(done.error().message);
}

// The store holding the user, the project and its member, and the download.
void fillStore(atrium::ProjectDataLocalRepository& repository, const keystone::ProjectData& data) {
    // The owners go in first, because the saved layout names project_1 and member_1.
    exec(ownersSql());
    auto saved = QCoro::waitFor(repository.saveProjectData(data));
    if (!saved) throw std::runtime_error(saved.error().message);
}

void BM_PlainSave(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    for (auto _ : state) {
        // Adding the owners and emptying the tables happen with the clock stopped. Clearing after
        // each write means the next one inserts new rows again, instead of taking the update
        // branch of the upsert.
        state.PauseTiming();
        plain().owners();
        state.ResumeTiming();
        plain().write(data);
        state.PauseTiming();
        plain().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainSave)->Unit(benchmark::kMillisecond);

void BM_StoreSave(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    // The repository is made before the loop, so opening the store on first use isn't timed.
    atrium::ProjectDataLocalRepository repository(store());
    for (auto _ : state) {
        state.PauseTiming();
        exec(ownersSql());
        state.ResumeTiming();
        auto saved = QCoro::waitFor(repository.saveProjectData(data));
        // The skip doesn't leave the loop at once: the rest of this pass still runs, so the tables
        // are emptied after a failed save as well.
        if (!saved) state.SkipWithError(saved.error().message.c_str());
        state.PauseTiming();
        // Uses the plain script rather than deleteData(), so both save benchmarks reset their
        // tables in the same way.
        exec(kClearAll);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);

// Both reads give back the download, record for record.
bool sameAsDownload(const keystone::ProjectData& read, const keystone::ProjectData& data) {
    // The size is checked first, since front() on an empty list is undefined. The lists below are
    // compared in order, so the same rows in another sequence count as a difference.
    if (read.layouts.size() != 1) return false;
    const auto& a = read.layouts.front();
    const auto& b = data.layouts.front();
    return a.id == b.id && a.properties == b.properties && a.createdAt == b.createdAt && a.folders == b.folders &&
           a.pages == b.pages && a.components == b.components && a.elements == b.elements;
}

void BM_PlainRead(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    plain().owners();
    plain().write(data);
    // Checked once before the loop, so a read that loses or changes data is reported as an error
    // instead of being timed.
    if (!sameAsDownload(plain().read("project_1"), data)) state.SkipWithError("plain read differs from the download");
    for (auto _ : state) {
        auto read = plain().read("project_1");
        benchmark::DoNotOptimize(read);
    }
    plain().clear();
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_StoreRead(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    atrium::ProjectDataLocalRepository repository(store());
    fillStore(repository, data);
    {
        auto read = QCoro::waitFor(repository.getProjectData("project_1"));
        // The result has two layers: the outer one is empty on an error, the inner one when there
        // is no data for the project. Both are tested before the data is touched. The block around
        // this frees the checked copy before timing starts.
        if (!read || !*read || !sameAsDownload(**read, data)) state.SkipWithError("store read differs from the download");
    }
    for (auto _ : state) {
        auto read = QCoro::waitFor(repository.getProjectData("project_1"));
        if (!read || !*read) state.SkipWithError("store read failed");
        benchmark::DoNotOptimize(read);
    }
    // Leaves the shared store empty for the benchmarks that run after this one.
    exec(kClearAll);
}
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMillisecond);

void BM_PlainClear(benchmark::State& state) {
    const auto data = makeDownload(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Refilling is left out of the time, so only the deletes and their commit are measured.
        state.PauseTiming();
        plain().owners();
        plain().write(data);
        state.ResumeTiming();
        plain().clear();
    }
    // Looks once, after the last pass, since counting in the loop would add work to each one. One
    // remaining row in any of the eight tables marks the run as failed.
    for (const char* table : {"elements", "components", "pages", "folders", "layouts", "members", "projects", "users"})
        if (plain().count(table) != 0) state.SkipWithError("rows left after the plain clear");
}
BENCHMARK(BM_PlainClear)->Arg(1000)->Arg(3000)->Arg(kElements)->Iterations(kClearRuns)->Unit(benchmark::kMillisecond);

void BM_StoreClear(benchmark::State& state) {
    const auto data = makeDownload(static_cast<int>(state.range(0)));
    atrium::ProjectDataLocalRepository repository(store());
    for (auto _ : state) {
        state.PauseTiming();
        fillStore(repository, data);
        state.ResumeTiming();
        // Waits for the task to finish, so the measured time covers the whole deletion and not
        // just its start.
        auto cleared = QCoro::waitFor(store().deleteData());
        if (!cleared) state.SkipWithError(cleared.error().message.c_str());
    }
    for (const char* table : {"elements", "components", "pages", "folders", "layouts", "members", "projects", "users"}) {
        // The table name is captured as a pointer. It points to a string literal, which outlives
        // the query.
        auto left = QCoro::waitFor(store().database().run([table](store::Connection& c) {
            return c.sqlite().execAndGet(std::string("SELECT count(*) FROM ") + table + ";").getInt();
        }));
        // A count that failed is treated like rows left over, and the value is read only when
        // there is one.
        if (!left || *left != 0) state.SkipWithError("rows left after deleteData");
    }
}
BENCHMARK(BM_StoreClear)->Arg(1000)->Arg(3000)->Arg(kElements)->Iterations(kClearRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before the first QCoro::waitFor, which spins a Qt event loop until the task is
    // done.
    QCoreApplication app(argc, argv);
    std::vector<fwbench::Ratio> ratios{{"save: store / plain", "BM_StoreSave", "BM_PlainSave"},
                                       {"read: store / plain", "BM_StoreRead", "BM_PlainRead"}};
    for (const std::string n : {"1000", "3000", "10000"})
        ratios.push_back({"clear " + n + ": store / plain", "BM_StoreClear/" + n, "BM_PlainClear/" + n});
    // These two set a side against itself at ten times the elements, so a result well above 10
    // means that clearing grows faster than the data.
    ratios.push_back({"clear growth 1,000 -> 10,000 elements (store; 10 is linear)", "BM_StoreClear/10000",
                      "BM_StoreClear/1000"});
    ratios.push_back({"clear growth 1,000 -> 10,000 elements (plain)", "BM_PlainClear/10000", "BM_PlainClear/1000"});
    return fwbench::runBenchmarks(argc, argv, std::move(ratios));
}
