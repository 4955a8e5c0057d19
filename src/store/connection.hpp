#pragma once
// The worker side of a database: the one SQLite connection, its cached
// prepared statements, and the record of which tables a job changed. Only the
// database's worker thread touches a Connection.

#include "store/table.hpp"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace store {

enum class Change { Insert, Update, Delete };

struct TableChange {
    std::string table;
    Change kind;
    auto operator<=>(const TableChange&) const = default;
};

// A record refused before any SQL ran.
class IntegrityError : public std::runtime_error {
public:
    explicit IntegrityError(const std::string& message) : std::runtime_error(message) {}
};

struct Schema {
    std::string name;  // the file is <data dir>/<name>.sqlite
    int version = 1;
    std::vector<const TableBase*> tables;  // created in this order
    // Secondary indexes, each a "CREATE INDEX IF NOT EXISTS" statement: made
    // after the tables and again at every opening, so that files made before
    // an index was added get it too.
    std::vector<std::string> indexes = {};

    // What a delete reaches through foreign keys with ON DELETE CASCADE / SET NULL,
    // followed to the end; inserts and updates reach nothing further.
    std::set<TableChange> expand(std::set<TableChange> changes) const;
    std::set<std::string> tableNames(const std::set<TableChange>& changes) const;
};

class Connection {
public:
    // Opens (or creates) the file and brings it to the schema: foreign keys on
    // first; a new file gets every table; every file gets the indexes it lacks;
    // a file of another schema version is recreated, as the store only caches
    // server data; a file that is not a database is moved aside with a warning
    // and a new one made.
    Connection(std::filesystem::path file, const Schema& schema);

    struct ReadOnly {};
    // Opens an existing file for reading alone, as it is: nothing is created,
    // changed or brought to the schema. Throws when it cannot be opened.
    Connection(std::filesystem::path file, const Schema& schema, ReadOnly);

    SQLite::Database& sqlite() { return *db_; }
    const Schema& schema() const { return schema_; }

    // A cached prepared statement, reset, with `binds` bound in order.
    SQLite::Statement& prepare(const std::string& sql, const std::vector<SqlValue>& binds = {});
    std::vector<std::vector<SqlValue>> rows(const std::string& sql, const std::vector<SqlValue>& binds = {});
    int execute(const std::string& sql, const std::vector<SqlValue>& binds = {});
    std::int64_t lastInsertRowid() const;

    // Records that this job changed `table`; what cascades from it is added later.
    void touched(const std::string& table, Change kind) { changes_.insert({table, kind}); }
    std::set<TableChange> takeChanges() {
        lastTouched_ = nullptr;
        return std::exchange(changes_, {});
    }

    template <typename Row>
    std::vector<Row> select(const Query<Row>& query) {
        std::vector<Row> out;
        for (const auto& values : rows(query.sql(), query.binds())) out.push_back(query.table->decode(values));
        return out;
    }
    // Every column of an insert record is checked before any SQL runs.
    template <typename Row>
    void upsert(const Table<Row>& table, const Insert<Row>& record) {
        upsertValues(table, record.values(), record.rowid());
    }
    // Inserts `record`, or gives an existing row of its key only the present columns of `update`.
    template <typename Row>
    void upsert(const Table<Row>& table, const Insert<Row>& record, const Insert<Row>& update) {
        upsertWithUpdate(table, record.values(), record.rowid(), update.values());
    }
    template <typename Row>
    std::int64_t insert(const Table<Row>& table, const Insert<Row>& record) {
        return insertValues(table, record.values(), record.rowid());
    }
    // Sets the present columns of every row that `where` matches; returns how many.
    template <typename Row>
    int update(const Table<Row>& table, const Insert<Row>& changes, const std::optional<Expr>& where) {
        return updateValues(table, changes.values(), where);
    }
    int remove(const TableBase& table, const std::optional<Expr>& where = std::nullopt);

    // `checked`: the record already passed the integrity check (a batch checks while assembling).
    void upsertValues(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                      const std::optional<std::int64_t>& rowid, bool checked = false);
    void upsertWithUpdate(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                          const std::optional<std::int64_t>& rowid,
                          std::span<const std::optional<SqlValue>> update, bool checked = false);
    std::int64_t insertValues(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                              const std::optional<std::int64_t>& rowid, bool checked = false);
    int updateValues(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                     const std::optional<Expr>& where);

private:
    // The INSERT of one table and set of present columns, and its statement.
    // The statement is this shape's own and always reset after use, so a row
    // only binds and runs it.
    struct InsertShape {
        std::string sql;
        std::unique_ptr<SQLite::Statement> statement;
    };
    using ShapeKey = std::tuple<const TableBase*, std::vector<bool>, bool, bool>;

    void openFile();
    void bringToSchema();
    void forgetStatements();
    void validate(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                  const std::optional<std::int64_t>& rowid, bool forInsert) const;
    // Cached per table and set of present columns; batches repeat one shape,
    // so the last one is checked first, without building a key.
    InsertShape& insertShape(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                             bool withRowid, bool upsert);
    const std::string& insertSql(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                                 bool withRowid, bool upsert) {
        return insertShape(table, values, withRowid, upsert).sql;
    }
    SQLite::Statement& bindRecord(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                                  const std::optional<std::int64_t>& rowid, bool upsert);
    // touched() for the store's own writes: a row of a batch like the one
    // before it adds nothing, so it costs no lookup.
    void touchedTable(const TableBase& table, Change kind) {
        if (lastTouched_ == &table && lastTouchedKind_ == kind) return;
        touched(table.name(), kind);
        lastTouched_ = &table;
        lastTouchedKind_ = kind;
    }

    std::filesystem::path file_;
    const Schema& schema_;
    std::unique_ptr<SQLite::Database> db_;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
    std::set<TableChange> changes_;
    const TableBase* lastTouched_ = nullptr;  // already in changes_ with lastTouchedKind_
    Change lastTouchedKind_ = Change::Insert;
    std::map<ShapeKey, InsertShape> insertShapes_;
    const ShapeKey* lastShapeKey_ = nullptr;
    InsertShape* lastShape_ = nullptr;
};

std::vector<SqlValue> readRow(SQLite::Statement& statement);

}  // namespace store
