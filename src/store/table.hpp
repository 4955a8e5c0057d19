#pragma once
// Table descriptions and what is built on them: typed columns, row decoding,
// insert records with absent / present / present-NULL fields, conditions,
// orderings and queries. A table is described once, as a class whose members
// are its columns in declared order:
//
//   struct Users final : store::Table<DUser> {
//       Users() : Table("users") {}
//       store::Col<DUser, std::string> id{this, "id", &DUser::id, store::primaryKey()};
//       store::Col<DUser, std::optional<std::string>> name{this, "name", &DUser::name};
//   };
//
// Table objects are built once (a function-local static) and never copied.

#include "store/value.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace store {

enum class OnDelete { NoAction, Cascade, SetNull };

struct References {
    std::string table;
    std::string column = "id";
    OnDelete onDelete = OnDelete::NoAction;
};

struct ColumnOptions {
    bool primaryKey = false;     // part of the table's PRIMARY KEY clause
    bool autoIncrement = false;  // INTEGER PRIMARY KEY AUTOINCREMENT, filled in by SQLite
    std::optional<References> references;
};

inline ColumnOptions primaryKey() { return ColumnOptions{true, false, std::nullopt}; }
inline ColumnOptions autoIncrementKey() { return ColumnOptions{true, true, std::nullopt}; }
inline ColumnOptions references(std::string table, OnDelete onDelete = OnDelete::NoAction, std::string column = "id") {
    return ColumnOptions{false, false, References{std::move(table), std::move(column), onDelete}};
}

struct ColumnInfo {
    std::string name;
    SqlType type = SqlType::Text;
    bool nullable = false;
    bool primaryKey = false;
    bool autoIncrement = false;
    bool checked = true;  // looked at by the integrity check
    std::string codecConstraint;
    std::optional<References> references;

    std::string definition() const;  // "name" TYPE NOT NULL constraints...
};

// A boolean SQL condition with its bound values, in placeholder order.
struct Expr {
    std::string sql;
    std::vector<SqlValue> binds;

    // Constant SQL written in code (never built from outside input) with bound values.
    static Expr raw(std::string sql, std::vector<SqlValue> binds = {});
    static Expr constant(bool value);
};
Expr operator&&(Expr a, Expr b);
Expr operator||(Expr a, Expr b);
Expr operator!(Expr a);

struct Order {
    std::string sql;
};

// One failed column of an integrity check: the column and why it fails.
struct IntegrityIssue {
    std::string column;
    std::string reason;
    bool operator==(const IntegrityIssue&) const = default;
};

inline constexpr std::string_view kRequiredReason = "This value was required, but isn't present";
inline constexpr std::string_view kNotNullableReason =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";

class TableBase {
public:
    explicit TableBase(std::string name, std::string insertName = {});
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;
    virtual ~TableBase() = default;

    const std::string& name() const { return name_; }
    std::string quotedName() const { return quoteIdentifier(name_); }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    std::optional<std::size_t> columnIndex(std::string_view name) const;
    // The columns of the PRIMARY KEY clause, or the auto-increment key.
    std::vector<std::size_t> primaryKey() const;
    bool hasRowid() const;  // false when an INTEGER PRIMARY KEY is the row id itself
    std::string qualified(std::size_t column) const;  // "table"."column"
    std::string createSql() const;

    // What an insert record, given as column values, lacks: in column order.
    std::vector<IntegrityIssue> check(std::span<const std::optional<SqlValue>> values, bool forInsert) const;
    // "Sorry, <record> cannot be used for that because: \n• column: reason\n..."
    std::string integrityMessage(std::span<const std::optional<SqlValue>> values,
                                 const std::optional<std::int64_t>& rowid,
                                 const std::vector<IntegrityIssue>& issues) const;
    // The insert record's text form: every column, absent ones included, then rowid.
    std::string recordText(std::span<const std::optional<SqlValue>> values,
                           const std::optional<std::int64_t>& rowid) const;

protected:
    std::size_t addColumn(ColumnInfo info);

private:
    std::string name_;
    std::string insertName_;
    std::vector<ColumnInfo> columns_;
};

template <typename Row>
class Table;
class Batch;

template <typename Row, typename T, typename C = Codec<T>>
class Col {
public:
    using Value = T;
    using RowType = Row;

    Col(Table<Row>* table, std::string name, T Row::*member, ColumnOptions options = {});

    std::size_t index() const { return index_; }
    const std::string& name() const { return table_->columns()[index_].name; }
    const Table<Row>& table() const { return *table_; }
    std::string sql() const { return table_->qualified(index_); }
    SqlValue encode(const T& value) const { return C::toSql(value); }

    // column = value; for a nullable column an absent value tests IS NULL.
    Expr equals(const T& value) const {
        SqlValue v = C::toSql(value);
        if (std::holds_alternative<std::nullptr_t>(v)) return isNull();
        return Expr{sql() + " = ?", {std::move(v)}};
    }
    Expr notEquals(const T& value) const { return !equals(value); }
    // column IN (values...); an empty list matches nothing.
    Expr in(const std::vector<T>& values) const {
        if (values.empty()) return Expr::constant(false);
        Expr e{sql() + " IN (", {}};
        for (std::size_t i = 0; i < values.size(); ++i) {
            e.sql += i ? ", ?" : "?";
            e.binds.push_back(C::toSql(values[i]));
        }
        e.sql += ")";
        return e;
    }
    Expr isNull() const { return Expr{sql() + " IS NULL", {}}; }
    Expr isNotNull() const { return Expr{sql() + " IS NOT NULL", {}}; }
    Order asc() const { return Order{sql() + " ASC"}; }
    Order desc() const { return Order{sql() + " DESC"}; }

private:
    Table<Row>* table_;
    std::size_t index_;
};

// The record of one write: per column absent, or present with a value (NULL allowed).
template <typename Row>
class Insert {
public:
    template <typename T, typename C>
    Insert& set(const Col<Row, T, C>& column, const std::type_identity_t<T>& value) {
        slot(column.index()) = C::toSql(value);
        return *this;
    }
    // Present with NULL: clears a nullable column; refused for the others.
    template <typename T, typename C>
    Insert& setNull(const Col<Row, T, C>& column) {
        slot(column.index()) = SqlValue{nullptr};
        return *this;
    }
    template <typename T, typename C>
    Insert& unset(const Col<Row, T, C>& column) {
        if (column.index() < values_.size()) values_[column.index()].reset();
        return *this;
    }
    Insert& setRowid(std::optional<std::int64_t> rowid) {
        rowid_ = rowid;
        return *this;
    }
    template <typename T, typename C>
    bool isPresent(const Col<Row, T, C>& column) const {
        return column.index() < values_.size() && values_[column.index()].has_value();
    }
    template <typename T, typename C>
    std::optional<SqlValue> valueOf(const Col<Row, T, C>& column) const {
        return column.index() < values_.size() ? values_[column.index()] : std::nullopt;
    }

    const std::vector<std::optional<SqlValue>>& values() const { return values_; }
    const std::optional<std::int64_t>& rowid() const { return rowid_; }
    void setRaw(std::size_t index, SqlValue value) { slot(index) = std::move(value); }

    // Columns beyond the last one set count as absent.
    bool operator==(const Insert& other) const {
        const std::size_t n = std::max(values_.size(), other.values_.size());
        for (std::size_t i = 0; i < n; ++i) {
            const bool a = i < values_.size() && values_[i];
            const bool b = i < other.values_.size() && other.values_[i];
            if (a != b || (a && *values_[i] != *other.values_[i])) return false;
        }
        return rowid_ == other.rowid_;
    }

private:
    friend class Table<Row>;
    friend class Batch;
    std::optional<SqlValue>& slot(std::size_t index) {
        if (values_.size() <= index) values_.resize(index + 1);
        return values_[index];
    }
    std::vector<std::optional<SqlValue>> values_;
    std::optional<std::int64_t> rowid_;
};

template <typename Row>
struct Query;

template <typename Row>
class Table : public TableBase {
public:
    using RowType = Row;
    using TableBase::TableBase;

    // Every column present, NULLs included: an upsert of it replaces the whole row.
    Insert<Row> toInsert(const Row& row) const {
        Insert<Row> ins;
        ins.values_.reserve(access_.size());
        for (const Access& access : access_) ins.values_.emplace_back(access.get(row));
        return ins;
    }
    // Decodes one result row holding every column in declared order.
    Row decode(const std::vector<SqlValue>& values, std::size_t offset = 0) const {
        Row row{};
        for (std::size_t i = 0; i < access_.size(); ++i) {
            try {
                access_[i].set(row, values.at(offset + i));
            } catch (const DecodeError& e) {
                throw DecodeError("Cannot read " + name() + "." + columns()[i].name + ": " + e.what());
            }
        }
        return row;
    }
    SqlValue encodeColumn(const Row& row, std::size_t index) const { return access_[index].get(row); }

    Query<Row> select() const;

private:
    template <typename, typename, typename>
    friend class Col;
    struct Access {
        std::function<SqlValue(const Row&)> get;
        std::function<void(Row&, const SqlValue&)> set;
    };
    std::vector<Access> access_;
};

template <typename Row, typename T, typename C>
Col<Row, T, C>::Col(Table<Row>* table, std::string name, T Row::*member, ColumnOptions options)
    : table_(table) {
    ColumnInfo info;
    info.name = std::move(name);
    info.type = C::type;
    info.nullable = C::nullable;
    info.primaryKey = options.primaryKey || options.autoIncrement;
    info.autoIncrement = options.autoIncrement;
    info.checked = codecChecked<C>();
    if constexpr (requires { C::constraint(std::string_view{}); }) info.codecConstraint = C::constraint(info.name);
    info.references = std::move(options.references);
    index_ = table->addColumn(std::move(info));
    table->access_.push_back(typename Table<Row>::Access{
        [member](const Row& row) { return C::toSql(row.*member); },
        [member](Row& row, const SqlValue& v) { row.*member = C::fromSql(v); },
    });
}

// A read of one table: which rows, in which order, how many.
template <typename Row>
struct Query {
    const Table<Row>* table = nullptr;
    std::optional<Expr> where;
    std::vector<Order> order;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
    bool distinct = false;
    // Further tables a raw condition reads, so watches also follow them.
    std::vector<std::string> alsoReads;

    // Conditions given one after another must all hold.
    Query filter(Expr condition) const {
        Query q = *this;
        q.where = q.where ? std::move(*q.where) && std::move(condition) : std::move(condition);
        return q;
    }
    Query orderBy(Order o) const {
        Query q = *this;
        q.order.push_back(std::move(o));
        return q;
    }
    Query take(std::int64_t count, std::optional<std::int64_t> skip = std::nullopt) const {
        Query q = *this;
        q.limit = count;
        q.offset = skip;
        return q;
    }
    Query unique() const {
        Query q = *this;
        q.distinct = true;
        return q;
    }
    Query reading(std::string tableName) const {
        Query q = *this;
        q.alsoReads.push_back(std::move(tableName));
        return q;
    }

    std::string sql() const;
    std::vector<SqlValue> binds() const;
    std::vector<std::string> tables() const {
        std::vector<std::string> t{table->name()};
        t.insert(t.end(), alsoReads.begin(), alsoReads.end());
        return t;
    }
};

std::string selectSql(const TableBase& table, const std::optional<Expr>& where, const std::vector<Order>& order,
                      std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, bool distinct);

template <typename Row>
std::string Query<Row>::sql() const {
    return selectSql(*table, where, order, limit, offset, distinct);
}

template <typename Row>
std::vector<SqlValue> Query<Row>::binds() const {
    std::vector<SqlValue> b = where ? where->binds : std::vector<SqlValue>{};
    if (limit) b.emplace_back(*limit);
    if (offset) b.emplace_back(*offset);
    return b;
}

template <typename Row>
Query<Row> Table<Row>::select() const {
    Query<Row> q;
    q.table = this;
    return q;
}

}  // namespace store
