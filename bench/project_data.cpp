// A downloaded project of 10,000 elements (the element kinds of the content
// fixture, in trees over 20 pages and 5 components, with folders) through the
// project-data repository, each against plain SQLiteCpp doing the least the
// same work needs, measured in the same run:
//   save:  ProjectDataLocalRepository::saveProjectData vs one transaction of
//          plain prepared upserts of the element rows;
//   read:  getProjectData vs one plain SELECT of the element rows with their
//          children and properties JSON parsed;
//   clear: AtriumDatabase::deleteData (users and projects, the rest by
//          cascade) vs DELETE FROM elements with foreign keys off, at 1,000,
//          3,000 and 10,000 elements to show how it grows.
// The ratios are printed last.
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

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

constexpr int kElements = 10000;
constexpr int kPages = 20;
constexpr int kComponents = 5;
constexpr int kFolders = 3;
// Each clear needs the store filled again, untimed, so the number of runs is fixed.
constexpr int kClearRuns = 3;

sprig::Json fixture() {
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

    keystone::Layout layout =
        keystone::Layout::create("Bench", "project_1", sprig::TimePoint{std::chrono::seconds{1'700'000'000}}).layout;
    layout.id = "layout_1";
    layout.lastEditedById = "member_1";
    layout.properties.homePageId = "page_0";
    for (int i = 0; i < kFolders; ++i)
        layout.folders.push_back(keystone::Folder{.id = "folder_" + std::to_string(i),
                                                  .name = "Folder " + std::to_string(i),
                                                  .folderId = i == 1 ? std::optional<std::string>("folder_0") : std::nullopt,
                                                  .layoutId = layout.id,
                                                  .type = keystone::FolderType::components});
    std::vector<std::string> usages;
    for (int i = 0; i < kPages; ++i) {
        keystone::Page page = pageKind;
        page.id = "page_" + std::to_string(i);
        page.name = "Page " + std::to_string(i);
        page.route = "/p" + std::to_string(i);
        page.layoutId = layout.id;
        page.type = i == 0 ? keystone::PageType::shell : keystone::PageType::normal;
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
        const int first = u * elements / share;
        const int end = (u + 1) * elements / share;
        auto id = [&](int local) { return "element_" + std::to_string(first + local); };
        for (int i = first; i < end; ++i) {
            const int local = i - first;
            keystone::Element element = kinds[static_cast<std::size_t>(i) % kinds.size()];
            element.id = id(local);
            element.layoutId = layout.id;
            element.elementId = local == 0 ? std::nullopt : std::optional<std::string>(id((local - 1) / 2));
            element.usageId = usages[static_cast<std::size_t>(u)];
            if (element.componentId) element.componentId = "cmp_0";
            element.children.clear();
            for (int c : {2 * local + 1, 2 * local + 2})
                if (first + c < end) element.children.push_back(id(c));
            layout.elements.push_back(std::move(element));
        }
    }
    return keystone::ProjectData{{std::move(layout)}};
}

QTemporaryDir& dataDir() {
    static QTemporaryDir dir;
    return dir;
}

const char* kTime = "'2024-01-01T00:00:00.000Z'";

// The rows above the layout, for the store: a user, the project and its owner.
std::string ownersSql() {
    return std::string("INSERT OR IGNORE INTO users VALUES ('user_1', NULL, NULL, 'a@example.com', 1, NULL, ") + kTime +
           ", " + kTime + ", 0, 'user', 0, NULL, NULL);" +
           "INSERT OR IGNORE INTO projects VALUES ('project_1', 'P', " + kTime + ", " + kTime + ", NULL, NULL);" +
           "INSERT OR IGNORE INTO members VALUES ('member_1', 'a@example.com', NULL, 'user_1', 'project_1', 'owner', " +
           kTime + ", " + kTime + ");";
}

// Untimed clean-up of the store's content, without cascades.
const char* kClearContent =
    "PRAGMA foreign_keys = OFF; DELETE FROM elements; DELETE FROM components; DELETE FROM pages; "
    "DELETE FROM folders; DELETE FROM layouts; PRAGMA foreign_keys = ON;";

// The plain side: the same tables, a layout row to refer to, and the element
// rows written with one prepared upsert in one transaction.
class Plain {
public:
    Plain() : db_(dataDir().path().toStdString() + "/plain.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
        db_.exec("PRAGMA foreign_keys = ON;");
        for (const auto* table : atrium::allSchemaEntities()) db_.exec(table->createSql());
        db_.exec(std::string("INSERT OR IGNORE INTO projects VALUES ('project_1', 'P', ") + kTime + ", " + kTime +
                 ", NULL, NULL);" + "INSERT OR IGNORE INTO layouts VALUES ('layout_1', 'L', 'project_1', NULL, '{}', " +
                 kTime + ", " + kTime + ");");
    }
    SQLite::Database& db() { return db_; }

    void write(const std::vector<keystone::Element>& rows) {
        SQLite::Transaction transaction(db_);
        SQLite::Statement upsert(db_, kUpsert);
        for (const auto& row : rows) {
            upsert.bind(1, row.id);
            upsert.bind(2, row.name);
            upsert.bind(3, std::string(keystone::toName(row.type)));
            upsert.bind(4, row.layoutId);
            if (row.elementId) upsert.bind(5, *row.elementId);
            else upsert.bind(5);
            upsert.bind(6, row.usageId);
            upsert.bind(7);  // the plain file has no components
            upsert.bind(8, sprig::Json(row.children).dump());
            upsert.bind(9, row.properties.toJson().dump());
            upsert.exec();
            upsert.reset();
        }
        transaction.commit();
    }
    void clear() { db_.exec("PRAGMA foreign_keys = OFF; DELETE FROM elements; PRAGMA foreign_keys = ON;"); }

private:
    static constexpr const char* kUpsert =
        R"(INSERT INTO "elements" ("id", "name", "type", "layout", "parent", "usageId", "component", "children", )"
        R"("properties") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name", )"
        R"("type" = excluded."type", "layout" = excluded."layout", "parent" = excluded."parent", "usageId" = )"
        R"(excluded."usageId", "component" = excluded."component", "children" = excluded."children", "properties" = )"
        R"(excluded."properties";)";
    SQLite::Database db_;
};

Plain& plain() {
    static Plain p;
    return p;
}

atrium::AtriumDatabase& store() {
    static atrium::AtriumDatabase db = [] {
        qputenv("FRAMEWRIGHT_DATA_DIR", dataDir().path().toUtf8());
        return atrium::AtriumDatabase::open();
    }();
    return db;
}

void exec(const std::string& sql) {
    auto done = QCoro::waitFor(store().database().run([sql](store::Connection& c) { c.sqlite().exec(sql); }));
    if (!done) throw std::runtime_error(done.error().message);
}

// The store holding the user, the project and its member, and the download.
void fillStore(atrium::ProjectDataLocalRepository& repository, const keystone::ProjectData& data) {
    exec(ownersSql());
    auto saved = QCoro::waitFor(repository.saveProjectData(data));
    if (!saved) throw std::runtime_error(saved.error().message);
}

void BM_PlainSave(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    const auto& rows = data.layouts.front().elements;
    for (auto _ : state) {
        plain().write(rows);
        state.PauseTiming();
        plain().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainSave)->Unit(benchmark::kMillisecond);

void BM_StoreSave(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    atrium::ProjectDataLocalRepository repository(store());
    exec(ownersSql());
    for (auto _ : state) {
        auto saved = QCoro::waitFor(repository.saveProjectData(data));
        if (!saved) state.SkipWithError(saved.error().message.c_str());
        state.PauseTiming();
        exec(kClearContent);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);

struct PlainElement {
    std::string id, name, type, layout;
    std::optional<std::string> parent;
    std::string usageId;
    std::optional<std::string> component;
    sprig::Json children, properties;
};

std::optional<std::string> optionalText(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

void BM_PlainRead(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    plain().write(data.layouts.front().elements);
    for (auto _ : state) {
        std::vector<PlainElement> out;
        SQLite::Statement select(plain().db(), R"(SELECT "id", "name", "type", "layout", "parent", "usageId", )"
                                               R"("component", "children", "properties" FROM "elements" WHERE )"
                                               R"("layout" = ?;)");
        select.bind(1, "layout_1");
        while (select.executeStep())
            out.push_back(PlainElement{select.getColumn(0).getString(), select.getColumn(1).getString(),
                                       select.getColumn(2).getString(), select.getColumn(3).getString(),
                                       optionalText(select.getColumn(4)), select.getColumn(5).getString(),
                                       optionalText(select.getColumn(6)), sprig::Json::parse(select.getColumn(7).getString()),
                                       sprig::Json::parse(select.getColumn(8).getString())});
        if (out.size() != static_cast<std::size_t>(kElements)) state.SkipWithError("plain read lost rows");
        benchmark::DoNotOptimize(out);
    }
    plain().clear();
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_StoreRead(benchmark::State& state) {
    const auto data = makeDownload(kElements);
    atrium::ProjectDataLocalRepository repository(store());
    fillStore(repository, data);
    for (auto _ : state) {
        auto read = QCoro::waitFor(repository.getProjectData("project_1"));
        if (!read || !*read || (*read)->layouts.front().elements.size() != static_cast<std::size_t>(kElements))
            state.SkipWithError("store read failed or lost rows");
        benchmark::DoNotOptimize(read);
    }
    exec(kClearContent);
}
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMillisecond);

void BM_PlainClear(benchmark::State& state) {
    const auto data = makeDownload(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        plain().write(data.layouts.front().elements);
        state.ResumeTiming();
        plain().clear();
    }
}
BENCHMARK(BM_PlainClear)->Arg(1000)->Arg(3000)->Arg(kElements)->Iterations(kClearRuns)->Unit(benchmark::kMillisecond);

void BM_StoreClear(benchmark::State& state) {
    const auto data = makeDownload(static_cast<int>(state.range(0)));
    atrium::ProjectDataLocalRepository repository(store());
    for (auto _ : state) {
        state.PauseTiming();
        fillStore(repository, data);
        state.ResumeTiming();
        auto cleared = QCoro::waitFor(store().deleteData());
        if (!cleared) state.SkipWithError(cleared.error().message.c_str());
    }
    auto left = QCoro::waitFor(store().database().run(
        [](store::Connection& c) { return c.sqlite().execAndGet("SELECT count(*) FROM elements;").getInt(); }));
    if (!left || *left != 0) state.SkipWithError("elements left after deleteData");
}
BENCHMARK(BM_StoreClear)->Arg(1000)->Arg(3000)->Arg(kElements)->Iterations(kClearRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<fwbench::Ratio> ratios{{"save: store / plain", "BM_StoreSave", "BM_PlainSave"},
                                       {"read: store / plain", "BM_StoreRead", "BM_PlainRead"}};
    for (const std::string n : {"1000", "3000", "10000"})
        ratios.push_back({"clear " + n + ": store / plain", "BM_StoreClear/" + n, "BM_PlainClear/" + n});
    ratios.push_back({"clear growth 1,000 -> 10,000 elements (store; 10 is linear)", "BM_StoreClear/10000",
                      "BM_StoreClear/1000"});
    fwbench::RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
