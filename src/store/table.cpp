/*
 * Turns table descriptions into SQL text and checks or prints the records written to them. Columns
 * register in declared order through addColumn, and that position is the shared key: value lists,
 * checks, messages and the SELECT column list all index by it. Conditions carry their bound values
 * alongside their SQL, and every step that combines them keeps values in the order of the
 * placeholders.
 */
#include "store/table.hpp"

#include <fmt/format.h>

namespace store {

std::string_view sqlTypeName(SqlType type) {
    switch (type) {
        case SqlType::Integer: return "INTEGER";
        case SqlType::Real: return "REAL";
        case SqlType::Text: return "TEXT";
    }
    return "TEXT";
}

// Quotes inside a text are not doubled, so the result suits messages but not SQL.
std::string sqlValueText(const SqlValue& value) {
    struct Visitor {
        std::string operator()(std::nullptr_t) const { return "NULL"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return fmt::format("{}", v); }
        std::string operator()(const std::string& v) const { return "'" + v + "'"; }
    };
    return std::visit(Visitor{}, value);
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // An inner quote is written twice, so a"b becomes "a""b" and cannot end the identifier
        // early.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

SqlValue Codec<std::vector<std::string>>::toSql(const std::vector<std::string>& v) {
    // Texts that need no escaping (ids, names) are written as they are; the
    // JSON writer takes the rest, with its escapes and its UTF-8 check, so the
    // text is the same either way.
    std::size_t size = 2;
    // One character that needs the JSON writer sends the whole list there. Otherwise the loop sums
    // the space needed: 2 for the brackets, then each text plus 3 for its quotes and comma. For
    // "a" and "bc" that is 11, one more than the 10 characters written, since the last text has no
    // comma.
    for (const std::string& item : v) {
        for (const char c : item) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') return sprig::Json(v).dump();
        }
        size += item.size() + 3;
    }
    std::string out;
    out.reserve(size);
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        out += '"';
        out += v[i];
        out += '"';
    }
    out += ']';
    return out;
}

// One item that is not a string refuses the whole list; an empty array is valid and gives an empty
// list.
std::vector<std::string> Codec<std::vector<std::string>>::fromSql(const SqlValue& v) {
    const auto* text = std::get_if<std::string>(&v);
    if (!text) throw DecodeError("expected a JSON array of texts, found " + sqlValueText(v));
    const std::optional<sprig::Json> parsed = sprig::tryParse(*text);
    if (!parsed || !parsed->is_array()) throw DecodeError("expected a JSON array of texts");
    const sprig::Json& json = *parsed;
    std::vector<std::string> out;
    out.reserve(json.size());
    for (const auto& item : json) {
        if (!item.is_string()) throw DecodeError("expected a JSON array of texts");
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::string ColumnInfo::definition() const {
    std::string d = quoteIdentifier(name) + " " + std::string(sqlTypeName(type)) + (nullable ? " NULL" : " NOT NULL");
    // SQLite accepts AUTOINCREMENT only directly after a column's own PRIMARY KEY, so this key is
    // declared here and createSql leaves it out of the table-level clause.
    if (autoIncrement) d += " PRIMARY KEY AUTOINCREMENT";
    if (!codecConstraint.empty()) d += " " + codecConstraint;
    if (references) {
        d += " REFERENCES " + references->table + " (" + references->column + ")";
        // NoAction adds no text because it is SQLite's default.
        if (references->onDelete == OnDelete::Cascade) d += " ON DELETE CASCADE";
        if (references->onDelete == OnDelete::SetNull) d += " ON DELETE SET NULL";
    }
    return d;
}

Expr Expr::raw(std::string sql, std::vector<SqlValue> binds) { return Expr{std::move(sql), std::move(binds)}; }
Expr Expr::constant(bool value) { return Expr{value ? "1" : "0", {}}; }

// Each side gets its own parentheses so that an OR inside one keeps its meaning: "a OR b" joined
// with "c" by AND gives "(a OR b) AND (c)". The left side's values come first, matching the order
// of the "?" marks.
static Expr join(Expr a, std::string_view op, Expr b) {
    Expr e{"(" + a.sql + ") " + std::string(op) + " (" + b.sql + ")", std::move(a.binds)};
    e.binds.insert(e.binds.end(), std::make_move_iterator(b.binds.begin()), std::make_move_iterator(b.binds.end()));
    return e;
}
Expr operator&&(Expr a, Expr b) { return join(std::move(a), "AND", std::move(b)); }
Expr operator||(Expr a, Expr b) { return join(std::move(a), "OR", std::move(b)); }
// By SQL's three-valued logic, a row for which the condition is NULL satisfies neither the
// condition nor its negation.
Expr operator!(Expr a) { return Expr{"NOT (" + a.sql + ")", std::move(a.binds)}; }

TableBase::TableBase(std::string name, std::string insertName)
    : name_(std::move(name)), insertName_(std::move(insertName)) {}

// Col stores the returned index and appends its accessor right after this call, which keeps the
// column list and the accessors in step; decoding relies on that.
std::size_t TableBase::addColumn(ColumnInfo info) {
    columns_.push_back(std::move(info));
    return columns_.size() - 1;
}

std::optional<std::size_t> TableBase::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name) return i;
    return std::nullopt;
}

std::vector<std::size_t> TableBase::primaryKey() const {
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].primaryKey) keys.push_back(i);
    return keys;
}

// An auto-increment column is itself SQLite's row id, so such a table has no separate one to
// report.
bool TableBase::hasRowid() const {
    for (const auto& c : columns_)
        if (c.autoIncrement) return false;
    return true;
}

std::string TableBase::qualified(std::size_t column) const {
    return quotedName() + "." + quoteIdentifier(columns_[column].name);
}

// An existing table is left as it is, even when its columns differ from this description.
std::string TableBase::createSql() const {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quotedName() + " (";
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i) sql += ", ";
        sql += columns_[i].definition();
        // Keys are gathered into one clause so that several can form a composite key, such as
        // PRIMARY KEY ("a", "b"). An auto-increment key already has its own, and SQLite refuses a
        // second.
        if (columns_[i].primaryKey && !columns_[i].autoIncrement) keys.push_back(quoteIdentifier(columns_[i].name));
    }
    if (!keys.empty()) sql += ", PRIMARY KEY (" + fmt::format("{}", fmt::join(keys, ", ")) + ")";
    sql += ");";
    return sql;
}

std::vector<IntegrityIssue> TableBase::check(std::span<const std::optional<SqlValue>> values,
                                             bool forInsert) const {
    std::vector<IntegrityIssue> issues;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const ColumnInfo& c = columns_[i];
        if (!c.checked) continue;
        // An Insert's list reaches only as far as the highest column set, so a position past its
        // end counts as absent.
        const bool present = i < values.size() && values[i].has_value();
        if (present) {
            // Present NULL is refused for inserts and updates alike, whereas an absent value
            // matters only on insert: an update simply doesn't touch that column. SQLite fills in
            // an absent auto-increment key.
            if (!c.nullable && std::holds_alternative<std::nullptr_t>(*values[i]))
                issues.push_back({c.name, std::string(kNotNullableReason)});
        } else if (forInsert && !c.nullable && !c.autoIncrement) {
            issues.push_back({c.name, std::string(kRequiredReason)});
        }
    }
    return issues;
}

std::string TableBase::recordText(std::span<const std::optional<SqlValue>> values,
                                  const std::optional<std::int64_t>& rowid) const {
    // The table's own name stands in when no insert name was given.
    std::string text = (insertName_.empty() ? name_ : insertName_) + "(";
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i) text += ", ";
        const bool present = i < values.size() && values[i].has_value();
        text += columns_[i].name + ": " + (present ? sqlValueText(*values[i]) : "absent");
    }
    if (hasRowid()) text += ", rowid: " + (rowid ? std::to_string(*rowid) : std::string("absent"));
    return text + ")";
}

std::string TableBase::integrityMessage(std::span<const std::optional<SqlValue>> values,
                                        const std::optional<std::int64_t>& rowid,
                                        const std::vector<IntegrityIssue>& issues) const {
    std::string message = "Sorry, " + recordText(values, rowid) + " cannot be used for that because: \n";
    for (const auto& issue : issues) message += "\u2022 " + issue.column + ": " + issue.reason + "\n";
    return message;
}

// Columns are listed by name in declared order, which is the order Table::decode expects its
// values in.
std::string selectSql(const TableBase& table, const std::optional<Expr>& where, const std::vector<Order>& order,
                      std::optional<std::int64_t> limit, std::optional<std::int64_t> offset, bool distinct) {
    std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t i = 0; i < table.columns().size(); ++i) {
        if (i) sql += ", ";
        sql += table.qualified(i);
    }
    sql += " FROM " + table.quotedName();
    if (where) sql += " WHERE " + where->sql;
    if (!order.empty()) {
        sql += " ORDER BY ";
        for (std::size_t i = 0; i < order.size(); ++i) sql += (i ? ", " : "") + order[i].sql;
    }
    // The marks must follow the order of Query::binds: condition values, then limit, then offset.
    // A limit of 10 with an offset of 20 gives "LIMIT ? OFFSET ?" bound to 10 and 20.
    if (limit) sql += " LIMIT ?";
    // SQLite's grammar has no OFFSET without LIMIT; a limit of -1 means no upper bound and takes
    // no bound value.
    if (offset) sql += (limit ? " OFFSET ?" : " LIMIT -1 OFFSET ?");
    return sql + ";";
}

}  // namespace store
