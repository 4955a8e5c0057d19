// 10,000 element rows of the application store written in one batch through
// AtriumDatabase, against the same rows through one plain prepared upsert in
// one transaction. Both encode the same properties JSON; the ratio of the
// median times is printed last (the store should stay within 1.5 times the
// plain one).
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

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

constexpr int kRows = 10000;

// Builds the input both benchmarks share, so they write identical rows. The element kinds of the
// fixture are reused in turn: row i takes its name, type and properties from kind i modulo their
// number, so the fixture must hold at least one element.
std::vector<atrium::DElement> makeRows() {
    std::ifstream in(std::string(FW_SOURCE_DIR) + "/tests/keystone/elements/fixtures/content.json");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<keystone::Element> kinds;
    const sprig::Json fixture = sprig::Json::parse(text.str());
    for (const auto& j : fixture.at("elements")) kinds.push_back(keystone::Element::fromJson(j));
    std::vector<atrium::DElement> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const keystone::Element& kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
        // The ids form a binary heap: element_5 has parent element_2 and children element_11 and
        // element_12. A parent therefore comes before its children in the vector. Rows from
        // element_4999 on also list children past the last row, element_9999.
        rows.push_back(atrium::DElement{
            .id = "element_" + std::to_string(i),
            .name = kind.name,
            .type = kind.type,
            .layout = "layout_1",
            .parent = i == 0 ? std::nullopt : std::optional<std::string>("element_" + std::to_string((i - 1) / 2)),
            .usageId = "page_1",
            .component = std::nullopt,
            .children = {"element_" + std::to_string(2 * i + 1), "element_" + std::to_string(2 * i + 2)},
            .properties = kind.properties,
        });
    }
    return rows;
}

// Created on the first call and shared by both benchmarks. The directory and the databases in it
// last until the static is destroyed at exit, so repeated calls of a benchmark find the earlier
// files.
QTemporaryDir& dataDir() {
    static QTemporaryDir dir;
    return dir;
}

// Google Benchmark calls each function more than once: the parents may already be there.
// Untimed clean-up between runs. Without an index on "parent" every cascade
// check scans the table, which would take minutes for 10,000 rows.
const char* kClear = "PRAGMA foreign_keys = OFF; DELETE FROM elements; PRAGMA foreign_keys = ON;";

// The project goes in before the layout that names it, and layout_1 is the layout that each row of
// makeRows() refers to.
const char* kParents =
    R"(INSERT OR IGNORE INTO projects VALUES ('project_1', 'P', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', NULL, NULL);)"
    R"(INSERT OR IGNORE INTO layouts VALUES ('layout_1', 'L', 'project_1', NULL, '{}', '2024-01-01T00:00:00.000Z', )"
    R"('2024-01-01T00:00:00.000Z');)";

void BM_PlainPreparedStatements(benchmark::State& state) {
    const auto rows = makeRows();
    SQLite::Database db(dataDir().path().toStdString() + "/plain.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // SQLite keeps this setting per connection, so it has to be made on each newly opened one.
    db.exec("PRAGMA foreign_keys = ON;");
    for (const auto* table : atrium::allSchemaEntities()) db.exec(table->createSql());
    db.exec(kParents);
    const std::string sql =
        R"(INSERT INTO "elements" ("id", "name", "type", "layout", "parent", "usageId", "component", "children", )"
        R"("properties") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name", )"
        R"("type" = excluded."type", "layout" = excluded."layout", "parent" = excluded."parent", "usageId" = )"
        R"(excluded."usageId", "component" = excluded."component", "children" = excluded."children", "properties" = )"
        R"(excluded."properties";)";
    for (auto _ : state) {
        SQLite::Transaction transaction(db);
        SQLite::Statement upsert(db, sql);
        for (const auto& row : rows) {
            upsert.bind(1, row.id);
            upsert.bind(2, row.name);
            upsert.bind(3, std::string(keystone::toName(row.type)));
            upsert.bind(4, row.layout);
            // SQLite keeps bindings across reset(), so an absent parent is bound to NULL
            // explicitly; otherwise the previous row's value would stay in place.
            if (row.parent) upsert.bind(5, *row.parent);
            else upsert.bind(5);
            upsert.bind(6, row.usageId);
            if (row.component) upsert.bind(7, *row.component);
            else upsert.bind(7);
            upsert.bind(8, sprig::Json(row.children).dump());
            upsert.bind(9, sprig::Json(row.properties.toJson()).dump());
            upsert.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            upsert.reset();
        }
        // Without the commit the transaction's destructor would roll the rows back. It must also
        // precede kClear, because SQLite ignores a change of foreign_keys inside an open
        // transaction.
        transaction.commit();
        state.PauseTiming();
        db.exec(kClear);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainPreparedStatements)->Unit(benchmark::kMillisecond);

void BM_AtriumDatabaseBatch(benchmark::State& state) {
    const auto rows = makeRows();
    qputenv("FRAMEWRIGHT_DATA_DIR", dataDir().path().toUtf8());
    const atrium::AtriumDatabase db = atrium::AtriumDatabase::open();
    const auto& elements = db.elements();
    // waitFor() runs an event loop until the coroutine finishes, which is why main() creates the
    // application object first.
    QCoro::waitFor(db.database().run([](store::Connection& c) { c.sqlite().exec(kParents); }));
    for (auto _ : state) {
        store::Batch batch;
        // Converting the rows is timed here, as binding them is in the plain benchmark. The batch
        // is moved away below, so each iteration fills a new one.
        for (const auto& row : rows) batch.upsert(elements, elements.toInsert(row));
        auto result = QCoro::waitFor(db.batch(std::move(batch)));
        if (!result) state.SkipWithError(result.error().message.c_str());
        state.PauseTiming();
        QCoro::waitFor(db.database().run([](store::Connection& c) { c.sqlite().exec(kClear); }));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AtriumDatabaseBatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The names must match the registered benchmarks, numerator first: 150 ms against 100 ms gives
    // exactly the bound of 1.5.
    return fwbench::runBenchmarks(argc, argv,
                                  {{"store / plain", "BM_AtriumDatabaseBatch", "BM_PlainPreparedStatements", 1.5}});
}
