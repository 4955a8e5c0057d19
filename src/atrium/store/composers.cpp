/*
 * Builds the SQL text for joins, column references and conditions. A step through a foreign key
 * records its join in the set shared by the call, and the nested composer then names its columns
 * under the join's alias. Building a condition can still drop a join, so joins() is to be read
 * after the conditions are built.
 */
#include "atrium/store/composers.hpp"

namespace atrium {

using store::quoteIdentifier;

std::string Join::sql() const {
    return " LEFT OUTER JOIN " + quoteIdentifier(referencedTable) + " AS " + quoteIdentifier(alias) + " ON " +
           quoteIdentifier(currentTable) + "." + quoteIdentifier(currentColumn) + " = " + quoteIdentifier(alias) +
           "." + quoteIdentifier("id");
}

void JoinSet::add(const Join& join) {
    for (auto& [j, n] : uses_)
        if (j == join) return void(++n);
    uses_.emplace_back(join, 1);
}

// A join at zero keeps its place, so a later add revives it ahead of the joins that read its
// alias.
void JoinSet::release(const Join& join) {
    for (auto& [j, n] : uses_)
        if (j == join && n > 0) return void(--n);
}

std::vector<Join> JoinSet::active() const {
    std::vector<Join> out;
    for (const auto& [j, n] : uses_)
        if (n > 0) out.push_back(j);
    return out;
}

store::Expr TextColumn::equals(const std::optional<std::string>& value) const {
    if (!value) return isNull();
    return wrap(store::Expr{sql_ + " = ?", {*value}});
}

store::Expr TextColumn::strictEquals(const std::optional<std::string>& value) const {
    store::SqlValue bound = value ? store::SqlValue{*value} : store::SqlValue{nullptr};
    // Comparing with NULL gives NULL, and so does its NOT: the negated test matches no row either.
    return wrap(store::Expr{sql_ + " = ?", {std::move(bound)}});
}

store::Expr TextColumn::in(const std::vector<std::string>& values) const {
    // SQL built from an empty list would be "IN ()"; a constant also negates properly, to a test
    // that holds for every row.
    if (values.empty()) return wrap(store::Expr::constant(false));
    store::Expr e{sql_ + " IN (", {}};
    e.binds.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        e.sql += i ? ", ?" : "?";
        e.binds.emplace_back(values[i]);
    }
    e.sql += ")";
    return wrap(std::move(e));
}

store::Expr TextColumn::isNull() const { return wrap(store::Expr{sql_ + " IS NULL", {}}); }

ComposerBase::ComposerBase(const store::TableBase& table, std::optional<Join> join, JoinList joins)
    : table_(&table), join_(std::move(join)), joins_(joins ? std::move(joins) : std::make_shared<JoinSet>()) {}

std::string ComposerBase::columnSql(std::string_view column) const {
    if (join_ && column == "id") {
        // The referenced id is the foreign-key column itself: no join needed.
        joins_->release(*join_);
        return quoteIdentifier(join_->currentTable) + "." + quoteIdentifier(join_->currentColumn);
    }
    return quoteIdentifier(effectiveName()) + "." + quoteIdentifier(column);
}

Join ComposerBase::addJoin(const std::string& column, const store::TableBase& referenced) const {
    const std::string current = effectiveName();
    // Column b of table a, referring to c, gives "a__b__c__id". The same path gives the same
    // alias, so its join is counted, not repeated.
    Join join{current, column, referenced.name(), current + "__" + column + "__" + referenced.name() + "__id"};
    joins_->add(join);
    return join;
}

}  // namespace atrium
