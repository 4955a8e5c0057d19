/*
 * Runs the search filter over one fixed list of five entries with a table of queries and compares
 * the names that come back. The filter answers with indexes into the list it was given, so names()
 * turns them back into readable names, and the expected values therefore check both which entries
 * match and their order.
 */
#include "atrium/search/search.hpp"

#include <gtest/gtest.h>

using namespace atrium;

namespace {

std::vector<SearchElement> entries() {
    keystone::Layout shop;
    shop.name = "Shop App";
    keystone::Layout admin;
    admin.name = "Ädmin";
    keystone::Project blog;
    blog.name = "Blog";
    // Given out of group order: the filter puts tabs, layouts, projects.
    return {projectSearchElement(blog), layoutSearchElement(shop),
            tabSearchElement(Tab{"tab_1", TabType::code, "Shop App", "/p", false}), layoutSearchElement(admin),
            tabSearchElement(Tab{"tab_2", TabType::structures, "Types", "/q", true})};
}

// The indexes are looked up in the same list that was searched; with any other list they would
// name the wrong entries.
std::vector<std::string> names(const std::vector<SearchElement>& all, const std::vector<std::size_t>& shown) {
    std::vector<std::string> out;
    for (auto i : shown) out.push_back(nameOf(all[i]));
    return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(SearchFilter, MatchesLowerCaseTagsAndOrdersTabsLayoutsProjects) {
    const auto all = entries();
    // Indexes 2 and 3 are places in the list as given, before any grouping: the code tab and the
    // second layout.
    EXPECT_EQ(tagsOf(all[2]), (V{"tabs", "shop app", "code"}));
    EXPECT_EQ(tagsOf(all[3]), (V{"layouts", "ädmin"}));
    const struct {
        const char* query;
        V expected;
    } cases[] = {
        {"", {"Shop App", "Types", "Shop App", "Ädmin", "Blog"}},
        {"   ", {"Shop App", "Types", "Shop App", "Ädmin", "Blog"}},  // blanks only count as empty
        {"SHOP", {"Shop App", "Shop App"}},                             // capitals match lower-case tags
        {"layouts", {"Shop App", "Ädmin"}},
        {"tabs", {"Shop App", "Types"}},
        {"structures", {"Types"}},  // a tab's type
        {"ÄD", {"Ädmin"}},          // beyond ASCII
        {"shop ", {"Shop App", "Shop App"}},
        {"app ", {}},  // a trailing blank only matches tags holding it
        {"zzz", {}},
    };
    // The query is streamed in quotes so that a failing case made of blanks can still be told
    // apart.
    for (const auto& c : cases) EXPECT_EQ(names(all, filterSearch(all, c.query)), c.expected) << '"' << c.query << '"';
}
