// A batch of 10,000 element-like rows written through the store, against the
// same rows through one plain prepared statement in one transaction. Both
// write the same upsert into the same table layout; the ratio of the median
// times is printed last.
#include "store/store.hpp"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <array>
#include <iostream>
#include <map>

namespace {

constexpr int kRows = 10000;

enum class Kind { Container, Text, Image };
// Indexed by the enum's value, so the order must match Kind: Kind::Text is 1 and gives "text". The
// store's codec and the plain statement both take their names from here.
constexpr std::array<std::string_view, 3> kKindNames{"container", "text", "image"};

// One row in memory. Both benchmarks start from the same vector of these, and the optional members
// are written as NULL by the plain statement when empty.
struct DElement {
    std::string id;
    std::string name;
    Kind type = Kind::Container;
    std::string layout;
    std::optional<std::string> parent;
    std::string usageId;
    std::optional<std::string> component;
    std::vector<std::string> children;
    std::string properties;
    bool operator==(const DElement&) const = default;
};

// Describes the table to the store and also supplies the plain benchmark's CREATE statement. A
// column added, renamed or moved here needs the same change in the handwritten SQL and its
// numbered binds.
struct Elements final : store::Table<DElement> {
    Elements() : Table("elements") {}
    store::Col<DElement, std::string> id{this, "id", &DElement::id, store::primaryKey()};
    store::Col<DElement, std::string> name{this, "name", &DElement::name};
    store::Col<DElement, Kind, store::EnumCodec<Kind, kKindNames>> type{this, "type", &DElement::type};
    store::Col<DElement, std::string> layout{this, "layout", &DElement::layout};
    store::Col<DElement, std::optional<std::string>> parent{this, "parent", &DElement::parent};
    store::Col<DElement, std::string> usageId{this, "usageId", &DElement::usageId};
    store::Col<DElement, std::optional<std::string>> component{this, "component", &DElement::component};
    store::Col<DElement, std::vector<std::string>> children{this, "children", &DElement::children};
    store::Col<DElement, std::string> properties{this, "properties", &DElement::properties};
};

const Elements& elements() {
    // A single instance that lives until the program exits, so the pointer handed to the schema
    // stays valid while the database is open.
    static const Elements t;
    return t;
}

// The rows depend on the index alone, so both benchmarks write identical data. Row 7 is Text (7 %
// 3 = 1), has parent element_3 (7 / 2) and lists children element_14 and element_15. Row 0 has no
// parent, which exercises the NULL case.
std::vector<DElement> makeRows() {
    std::vector<DElement> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(DElement{
            .id = "element_" + std::to_string(i),
            .name = "Element " + std::to_string(i),
            .type = static_cast<Kind>(i % 3),
            .layout = "layout_1",
            .parent = i == 0 ? std::nullopt : std::optional<std::string>("element_" + std::to_string(i / 2)),
            .usageId = "page_1",
            .component = std::nullopt,
            .children = {"element_" + std::to_string(2 * i), "element_" + std::to_string(2 * i + 1)},
            .properties = R"({"runtimeType":"text","value":{"runtimeType":"string","value":"Hello"},"size":14.0})",
        });
    }
    return rows;
}

QTemporaryDir& dataDir() {
    // Static, so the folder outlasts every repetition and is removed at exit. The plain database
    // file is created in it, and the store's data folder variable points to it.
    static QTemporaryDir dir;
    return dir;
}

void BM_PlainPreparedStatements(benchmark::State& state) {
    const auto rows = makeRows();
    SQLite::Database db(dataDir().path().toStdString() + "/plain.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // SQLite keeps this setting per connection, so it has to be issued after each open.
    db.exec("PRAGMA foreign_keys = ON;");
    db.exec(elements().createSql());
    // The question marks are bound by position, 1 to 9, in the order of the column list. On a
    // repeated id every column but the id is overwritten.
    const std::string sql =
        R"(INSERT INTO "elements" ("id", "name", "type", "layout", "parent", "usageId", "component", "children", )"
        R"("properties") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name", )"
        R"("type" = excluded."type", "layout" = excluded."layout", "parent" = excluded."parent", "usageId" = )"
        R"(excluded."usageId", "component" = excluded."component", "children" = excluded."children", "properties" = )"
        R"(excluded."properties";)";
    for (auto _ : state) {
        // One transaction around all rows means one commit instead of one per row. If an exception
        // leaves the scope before commit, the destructor rolls back.
        SQLite::Transaction transaction(db);
        // Prepared once per iteration inside the timed part, then reused for all 10,000 rows.
        SQLite::Statement insert(db, sql);
        for (const auto& row : rows) {
            insert.bind(1, row.id);
            insert.bind(2, row.name);
            insert.bind(3, std::string(kKindNames[static_cast<std::size_t>(row.type)]));
            insert.bind(4, row.layout);
            // The empty case binds NULL explicitly, because a reset statement keeps its old
            // bindings and would otherwise repeat the previous row's parent.
            if (row.parent) insert.bind(5, *row.parent);
            else insert.bind(5);
            insert.bind(6, row.usageId);
            if (row.component) insert.bind(7, *row.component);
            else insert.bind(7);
            // The list is stored as JSON text in a single column, for row 7 as
            // ["element_14","element_15"].
            insert.bind(8, sprig::Json(row.children).dump());
            insert.bind(9, row.properties);
            insert.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // this must come before the next row.
            insert.reset();
        }
        transaction.commit();
        // Emptying the table is not timed. It makes the next iteration insert new rows again
        // instead of taking the conflict branch.
        state.PauseTiming();
        db.exec("DELETE FROM elements;");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainPreparedStatements)->Unit(benchmark::kMillisecond);

void BM_StoreBatch(benchmark::State& state) {
    const auto rows = makeRows();
    // Set before open, so that the variable already names the temporary folder when the store
    // starts.
    qputenv("FRAMEWRIGHT_DATA_DIR", dataDir().path().toUtf8());
    auto db = store::Database::open(store::Schema{"store_batch", 1, {&elements()}});
    for (auto _ : state) {
        store::Batch batch;
        // Building the batch is timed as well, as the binding of values is on the plain side.
        for (const auto& row : rows) batch.upsert(elements(), elements().toInsert(row));
        // Blocks until the batch has finished, so the measured time covers the write and not just
        // its launch.
        auto result = QCoro::waitFor(db->batch(std::move(batch)));
        if (!result) state.SkipWithError(result.error().message.c_str());
        state.PauseTiming();
        // Untimed, and without a condition, as the counterpart of the plain benchmark's DELETE.
        QCoro::waitFor(db->remove(elements()));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreBatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The first benchmark named is the numerator, so a ratio above 1 means the store is slower.
    return fwbench::runBenchmarks(argc, argv, {{"store / plain", "BM_StoreBatch", "BM_PlainPreparedStatements"}});
}
