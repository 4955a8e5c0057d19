#pragma once
// A table manager: an immutable description of a read of one table (filter,
// order, joins) bound to the store. Refining it returns a new manager; running
// it reads, watches or deletes the matching rows. Managers are cheap values
// made for each request.

#include "atrium/store/composers.hpp"

#include "sprig/result.hpp"
#include "sprig/stream.hpp"
#include "store/store.hpp"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace atrium {

template <typename TableT, typename Filter, typename Ordering>
class TableManager {
public:
    using Row = typename TableT::RowType;

    TableManager(std::shared_ptr<store::Database> db, const TableT& table) : db_(std::move(db)), table_(&table) {}

    // Rows that meet this condition and every earlier one.
    template <typename F>
    TableManager filter(F&& fn) const {
        const Filter root(*table_);
        store::Expr condition = std::forward<F>(fn)(root);
        TableManager m = *this;
        m.where_ = where_ ? std::optional(*where_ && std::move(condition)) : std::optional(std::move(condition));
        for (const Join& join : root.joins()) m.addJoin(join);
        return m;
    }
    // Ordered by these terms after the earlier ones.
    template <typename F>
    TableManager orderBy(F&& fn) const {
        const Ordering root(*table_);
        TableManager m = *this;
        m.order_.push_back(std::forward<F>(fn)(root));
        return m;
    }

    // The matching rows, in the requested order (SQLite's when none).
    QCoro::Task<sprig::Result<std::vector<Row>>> get() const {
        return db_->run([job = readJob(false)](store::Connection& c) { return job(c); });
    }
    // The rows now, and again after each write that reaches a table the read
    // depends on; every run is delivered, also one equal to the last.
    sprig::Stream<std::vector<Row>> watch() const {
        return db_->watchJob<std::vector<Row>>(readTables(), readJob(false), store::Database::Repeats::deliver);
    }
    // None for no row; more than one row fails.
    QCoro::Task<sprig::Result<std::optional<Row>>> getSingleOrNull() const {
        return db_->run([job = readJob(true)](store::Connection& c) { return single(job(c)); });
    }
    sprig::Stream<std::optional<Row>> watchSingleOrNull() const {
        return db_->watchJob<std::optional<Row>>(
            readTables(), [job = readJob(true)](store::Connection& c) { return single(job(c)); },
            store::Database::Repeats::deliver);
    }
    // Deletes the matching rows (every row without a filter); returns how many.
    QCoro::Task<sprig::Result<int>> remove() const {
        if (joins_.empty()) return db_->remove(*table_, where_);
        const std::string quoted = table_->quotedName();
        std::string sql = "DELETE FROM " + quoted + " WHERE " + quoted + ".\"rowid\" IN (" +
                          fromClause("SELECT " + quoted + ".\"rowid\"", false) + ");";
        return db_->run([sql = std::move(sql), binds = binds(), table = table_](store::Connection& c) {
            const int removed = c.execute(sql, binds);
            if (removed > 0) c.touched(table->store::TableBase::name(), store::Change::Delete);
            return removed;
        });
    }
    // Inserts the record; returns its row id.
    QCoro::Task<sprig::Result<std::int64_t>> insert(store::Insert<Row> record) const {
        return db_->insert(*table_, std::move(record));
    }
    // Inserts the record or, when its key exists, gives that row the present
    // columns of `onConflict` (of the record itself when none is given).
    QCoro::Task<sprig::Result<void>> upsert(store::Insert<Row> record,
                                            std::optional<store::Insert<Row>> onConflict = std::nullopt) const {
        if (onConflict) return db_->upsert(*table_, std::move(record), std::move(*onConflict));
        return db_->upsert(*table_, std::move(record));
    }

    // The statement a read runs, with its bound values in order.
    std::string selectSql(bool distinct = false) const {
        std::string columns;
        for (std::size_t i = 0; i < table_->columns().size(); ++i) columns += (i ? ", " : "") + table_->qualified(i);
        std::string sql = fromClause((distinct ? "SELECT DISTINCT " : "SELECT ") + columns, true);
        if (distinct) sql += " LIMIT 2";  // a single read needs to see whether a second row exists
        return sql + ";";
    }
    std::vector<store::SqlValue> binds() const { return where_ ? where_->binds : std::vector<store::SqlValue>{}; }
    // Its own table and each joined one: the tables whose writes re-run a watch.
    std::vector<std::string> readTables() const {
        std::vector<std::string> tables{base().name()};
        for (const Join& join : joins_)
            if (std::ranges::find(tables, join.referencedTable) == tables.end()) tables.push_back(join.referencedTable);
        return tables;
    }
    const std::vector<Join>& joins() const { return joins_; }

private:
    // The description itself: a table's `name` column hides its name.
    const store::TableBase& base() const { return *table_; }
    void addJoin(const Join& join) {
        if (std::ranges::find(joins_, join) == joins_.end()) joins_.push_back(join);
    }
    std::string fromClause(std::string select, bool ordered) const {
        std::string sql = std::move(select) + " FROM " + table_->quotedName();
        for (const Join& join : joins_) sql += join.sql();
        if (where_) sql += " WHERE " + where_->sql;
        if (ordered && !order_.empty()) {
            sql += " ORDER BY ";
            for (std::size_t i = 0; i < order_.size(); ++i) sql += (i ? ", " : "") + order_[i].sql;
        }
        return sql;
    }
    std::function<std::vector<Row>(store::Connection&)> readJob(bool distinct) const {
        return [sql = selectSql(distinct), binds = binds(), table = table_](store::Connection& c) {
            std::vector<Row> rows;
            for (const auto& values : c.rows(sql, binds)) rows.push_back(table->decode(values));
            return rows;
        };
    }
    static std::optional<Row> single(std::vector<Row> rows) {
        if (rows.size() > 1) throw std::runtime_error("Expected at most one row, got more");
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }

    std::shared_ptr<store::Database> db_;
    const TableT* table_;
    std::optional<store::Expr> where_;
    std::vector<store::Order> order_;
    std::vector<Join> joins_;
};

using TPreferencesTableTableManager =
    TableManager<TPreferencesTable, TPreferencesTableFilterComposer, TPreferencesTableOrderingComposer>;
using TTabTableTableManager = TableManager<TTabTable, TTabTableFilterComposer, TTabTableOrderingComposer>;
using UsersTableTableManager = TableManager<UsersTable, UsersTableFilterComposer, UsersTableOrderingComposer>;
using ProjectsTableTableManager =
    TableManager<ProjectsTable, ProjectsTableFilterComposer, ProjectsTableOrderingComposer>;
using MembersTableTableManager = TableManager<MembersTable, MembersTableFilterComposer, MembersTableOrderingComposer>;
using LayoutsTableTableManager = TableManager<LayoutsTable, LayoutsTableFilterComposer, LayoutsTableOrderingComposer>;
using FoldersTableTableManager = TableManager<FoldersTable, FoldersTableFilterComposer, FoldersTableOrderingComposer>;
using PagesTableTableManager = TableManager<PagesTable, PagesTableFilterComposer, PagesTableOrderingComposer>;
using ComponentsTableTableManager =
    TableManager<ComponentsTable, ComponentsTableFilterComposer, ComponentsTableOrderingComposer>;
using ElementsTableTableManager =
    TableManager<ElementsTable, ElementsTableFilterComposer, ElementsTableOrderingComposer>;
using StructuresTableTableManager =
    TableManager<StructuresTable, StructuresTableFilterComposer, StructuresTableOrderingComposer>;
using ApiGroupsTableTableManager =
    TableManager<ApiGroupsTable, ApiGroupsTableFilterComposer, ApiGroupsTableOrderingComposer>;
using ApisTableTableManager = TableManager<ApisTable, ApisTableFilterComposer, ApisTableOrderingComposer>;
using AssetsTableTableManager = TableManager<AssetsTable, AssetsTableFilterComposer, AssetsTableOrderingComposer>;

// One new manager per table on each call.
class AtriumDatabaseManager {
public:
    explicit AtriumDatabaseManager(std::shared_ptr<store::Database> db) : db_(std::move(db)) {}

    TPreferencesTableTableManager tPreferences() const { return {db_, atriumTables().tPreferences}; }
    TTabTableTableManager tTab() const { return {db_, atriumTables().tTab}; }
    UsersTableTableManager users() const { return {db_, atriumTables().users}; }
    ProjectsTableTableManager projects() const { return {db_, atriumTables().projects}; }
    MembersTableTableManager members() const { return {db_, atriumTables().members}; }
    LayoutsTableTableManager layouts() const { return {db_, atriumTables().layouts}; }
    FoldersTableTableManager folders() const { return {db_, atriumTables().folders}; }
    PagesTableTableManager pages() const { return {db_, atriumTables().pages}; }
    ComponentsTableTableManager components() const { return {db_, atriumTables().components}; }
    ElementsTableTableManager elements() const { return {db_, atriumTables().elements}; }
    StructuresTableTableManager structures() const { return {db_, atriumTables().structures}; }
    ApiGroupsTableTableManager apiGroups() const { return {db_, atriumTables().apiGroups}; }
    ApisTableTableManager apis() const { return {db_, atriumTables().apis}; }
    AssetsTableTableManager assets() const { return {db_, atriumTables().assets}; }

private:
    std::shared_ptr<store::Database> db_;
};

}  // namespace atrium
