#pragma once
// A page of the app under design: a route, a type, an optional parent page,
// and its fill, parameters, state variables and (for a shell) child pages.

#include "keystone/values/enum_table.hpp"
#include "keystone/core/usage.hpp"
#include "keystone/elements/units.hpp"

#include <optional>
#include <string>
#include <vector>

#include "keystone/values/var_data.hpp"

namespace keystone {

struct ProjectDataSaveAction;
struct ProjectDataDeleteAction;


enum class PageType { normal, shell };
inline constexpr EnumTable<PageType, 2> kPageTypeNames{"PageType", {"normal", "shell"}};

struct PageProperties {
    Unit fill;
    std::vector<Variable> parameters;  // the route's path parameters first, in route order
    std::vector<StateVariable> variables;
    std::optional<std::vector<std::string>> pages;  // a shell's child pages

    static PageProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    bool operator==(const PageProperties&) const = default;
};

struct Page {
    std::string id;
    std::string name;
    std::string route;
    std::optional<std::string> description;
    PageType type = PageType::normal;
    std::string layoutId;
    std::optional<std::string> pageId;  // the parent page
    PageProperties properties;

    static Page fromJson(const sprig::Json& j);
    sprig::Json toJson() const;

    // The project-data steps that save and delete this record; both carry all of it.
    ProjectDataSaveAction save() const;
    ProjectDataDeleteAction delete_() const;

    // The names of the route's {name} segments, in order.
    std::vector<std::string> pathParameterNames() const;
    // For each path parameter name, the first parameter of that name; a name
    // without a stored parameter is skipped.
    std::vector<Variable> pathParameters() const;
    // One scope entry per state variable.
    std::vector<VarData> variables() const;
    // A copy whose parameters are the route's path parameters (kept when they
    // exist, new otherwise), followed by the other parameters.
    Page updateParameters() const;
    // The fill, then each parameter and state variable; empty ones dropped.
    std::vector<Usage> usages(const Layout& layout) const;

    bool operator==(const Page&) const = default;
};

}  // namespace keystone
