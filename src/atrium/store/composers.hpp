#pragma once
// Query composers: what a caller hands a table manager instead of SQL. A
// filter composer names the table's text columns and, for each foreign key,
// leads into the filter composer of the referenced table (joined under an
// alias made from the table and column names). Asking the referenced table
// for its `id` right after such a step tests the foreign-key column itself
// and drops the join. Every identifier comes from the table descriptions;
// every value is bound.

#include "atrium/store/tables.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace atrium {

// LEFT OUTER JOIN <referencedTable> AS <alias> ON <currentTable>.<currentColumn> = <alias>."id"
struct Join {
    std::string currentTable;  // the name it bears in the statement: a table or an alias
    std::string currentColumn;
    std::string referencedTable;
    std::string alias;
    bool operator==(const Join&) const = default;

    std::string sql() const;
};

// The joins that one filter call records; all composers of the call share it.
// A join counts its uses, so a test that drops it for one condition keeps it
// for another condition of the same call that still reads the alias.
class JoinSet {
public:
    void add(const Join& join);
    void release(const Join& join);
    std::vector<Join> active() const;

private:
    std::vector<std::pair<Join, int>> uses_;
};
using JoinList = std::shared_ptr<JoinSet>;

// A condition on one text column.
class TextColumn {
public:
    explicit TextColumn(std::string sql, bool negated = false) : sql_(std::move(sql)), negated_(negated) {}

    // column = value; an absent value tests IS NULL.
    store::Expr equals(const std::optional<std::string>& value) const;
    // column = value with the value bound as it is: NULL matches no row.
    store::Expr strictEquals(const std::optional<std::string>& value) const;
    // column IN (values...); an empty list matches no row.
    store::Expr in(const std::vector<std::string>& values) const;
    store::Expr isNull() const;
    // The same tests, each wrapped in NOT.
    TextColumn negated() const { return TextColumn(sql_, !negated_); }

    const std::string& sql() const { return sql_; }

private:
    store::Expr wrap(store::Expr e) const { return negated_ ? !std::move(e) : std::move(e); }
    std::string sql_;
    bool negated_;
};

// An ordering by one column.
class ColumnOrdering {
public:
    explicit ColumnOrdering(std::string sql) : sql_(std::move(sql)) {}
    store::Order asc() const { return store::Order{sql_ + " ASC"}; }
    store::Order desc() const { return store::Order{sql_ + " DESC"}; }

private:
    std::string sql_;
};

class ComposerBase {
public:
    // A root composer over `table`, or a nested one reached through `join`.
    explicit ComposerBase(const store::TableBase& table, std::optional<Join> join = std::nullopt,
                          JoinList joins = nullptr);

    std::vector<Join> joins() const { return joins_->active(); }
    // The table's name in the statement: its alias when reached through a join.
    std::string effectiveName() const { return join_ ? join_->alias : table_->name(); }

protected:
    std::string columnSql(std::string_view column) const;

    template <typename C>
    TextColumn text(const C& column) const {
        using V = typename C::Value;
        static_assert(std::is_same_v<V, std::string> || std::is_same_v<V, std::optional<std::string>>,
                      "filters test text columns only");
        return TextColumn(columnSql(column.name()));
    }
    template <typename C>
    ColumnOrdering ordering(const C& column) const {
        return ColumnOrdering(columnSql(column.name()));
    }
    // The referenced table's filter composer, joined on `column`.
    template <typename Composer, typename C>
    Composer foreignKey(const C& column, const store::TableBase& referenced) const {
        return Composer(referenced, addJoin(column.name(), referenced), joins_);
    }

    const AtriumTables& t() const { return atriumTables(); }

private:
    Join addJoin(const std::string& column, const store::TableBase& referenced) const;

    const store::TableBase* table_;
    std::optional<Join> join_;
    JoinList joins_;
};

// Filter composers, in creation order so that each can lead to the ones it references.

struct TPreferencesTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
};

struct TTabTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().tTab.id); }
    TextColumn path() const { return text(t().tTab.path); }
};

struct UsersTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().users.id); }
};

struct ProjectsTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().projects.id); }
    TextColumn name() const { return text(t().projects.name); }
};

struct MembersTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().members.id); }
    ProjectsTableFilterComposer project() const {
        return foreignKey<ProjectsTableFilterComposer>(t().members.project, t().projects);
    }
    UsersTableFilterComposer user() const { return foreignKey<UsersTableFilterComposer>(t().members.user, t().users); }
};

struct LayoutsTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().layouts.id); }
    TextColumn name() const { return text(t().layouts.name); }
    ProjectsTableFilterComposer project() const {
        return foreignKey<ProjectsTableFilterComposer>(t().layouts.project, t().projects);
    }
    MembersTableFilterComposer lastEditedBy() const {
        return foreignKey<MembersTableFilterComposer>(t().layouts.lastEditedBy, t().members);
    }
};

struct FoldersTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().folders.id); }
    TextColumn name() const { return text(t().folders.name); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().folders.layout, t().layouts);
    }
};

struct PagesTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn name() const { return text(t().pages.name); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().pages.layout, t().layouts);
    }
};

struct ComponentsTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().components.id); }
    TextColumn name() const { return text(t().components.name); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().components.layout, t().layouts);
    }
    FoldersTableFilterComposer folder() const {
        return foreignKey<FoldersTableFilterComposer>(t().components.folder, t().folders);
    }
};

struct ElementsTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn name() const { return text(t().elements.name); }
    TextColumn usageId() const { return text(t().elements.usageId); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().elements.layout, t().layouts);
    }
    ComponentsTableFilterComposer component() const {
        return foreignKey<ComponentsTableFilterComposer>(t().elements.component, t().components);
    }
};

struct StructuresTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn name() const { return text(t().structures.name); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().structures.layout, t().layouts);
    }
    FoldersTableFilterComposer folder() const {
        return foreignKey<FoldersTableFilterComposer>(t().structures.folder, t().folders);
    }
};

struct ApiGroupsTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().apiGroups.id); }
    TextColumn name() const { return text(t().apiGroups.name); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().apiGroups.layout, t().layouts);
    }
};

struct ApisTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn name() const { return text(t().apis.name); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().apis.layout, t().layouts);
    }
    ApiGroupsTableFilterComposer apiGroup() const {
        return foreignKey<ApiGroupsTableFilterComposer>(t().apis.apiGroup, t().apiGroups);
    }
};

struct AssetsTableFilterComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    TextColumn id() const { return text(t().assets.id); }
    TextColumn name() const { return text(t().assets.name); }
    LayoutsTableFilterComposer layout() const {
        return foreignKey<LayoutsTableFilterComposer>(t().assets.layout, t().layouts);
    }
};

// Ordering composers: the columns a list may be sorted by.

struct TPreferencesTableOrderingComposer : ComposerBase {
    using ComposerBase::ComposerBase;
};
struct TTabTableOrderingComposer : ComposerBase {
    using ComposerBase::ComposerBase;
};
struct UsersTableOrderingComposer : ComposerBase {
    using ComposerBase::ComposerBase;
};
struct ProjectsTableOrderingComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    ColumnOrdering name() const { return ordering(t().projects.name); }
    ColumnOrdering createdAt() const { return ordering(t().projects.createdAt); }
};
struct MembersTableOrderingComposer : ComposerBase {
    using ComposerBase::ComposerBase;
};

// The tables whose only ordering is by name.
template <typename TableT, TableT AtriumTables::*Member>
struct NameOrderingComposer : ComposerBase {
    using ComposerBase::ComposerBase;
    ColumnOrdering name() const { return ordering((t().*Member).name); }
};
using LayoutsTableOrderingComposer = NameOrderingComposer<LayoutsTable, &AtriumTables::layouts>;
using FoldersTableOrderingComposer = NameOrderingComposer<FoldersTable, &AtriumTables::folders>;
using PagesTableOrderingComposer = NameOrderingComposer<PagesTable, &AtriumTables::pages>;
using ComponentsTableOrderingComposer = NameOrderingComposer<ComponentsTable, &AtriumTables::components>;
using ElementsTableOrderingComposer = NameOrderingComposer<ElementsTable, &AtriumTables::elements>;
using StructuresTableOrderingComposer = NameOrderingComposer<StructuresTable, &AtriumTables::structures>;
using ApiGroupsTableOrderingComposer = NameOrderingComposer<ApiGroupsTable, &AtriumTables::apiGroups>;
using ApisTableOrderingComposer = NameOrderingComposer<ApisTable, &AtriumTables::apis>;
using AssetsTableOrderingComposer = NameOrderingComposer<AssetsTable, &AtriumTables::assets>;

}  // namespace atrium
