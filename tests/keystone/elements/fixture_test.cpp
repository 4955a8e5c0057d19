// A layout's content with every element kind, pages with a sub-page and a
// component: every record reads and writes back to the same JSON, key order
// included, and the page and component trees come out as stored.
#include "element_checks.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace keystone;
using sprig::Json;

namespace {

using fwtest::loadFixture;

template <typename T>
std::vector<T> readAll(const Json& fixture, const char* key) {
    std::vector<T> out;
    for (const Json& item : fixture.at(key)) {
        const T record = T::fromJson(item);
        EXPECT_EQ(record.toJson().dump(), item.dump()) << item.dump().substr(0, 80);
        EXPECT_EQ(T::fromJson(record.toJson()), record);
        out.push_back(record);
    }
    return out;
}

}  // namespace

TEST(ContentFixture, EveryRecordWritesBackAsStored) {
    const Json fixture = loadFixture();
    ASSERT_TRUE(fixture.is_object());
    Layout layout;
    layout.pages = readAll<Page>(fixture, "pages");
    layout.components = readAll<Component>(fixture, "components");
    layout.elements = readAll<Element>(fixture, "elements");

    std::vector<ElementType> kinds;
    for (const Element& e : layout.elements)
        if (std::ranges::find(kinds, e.type) == kinds.end()) kinds.push_back(e.type);
    EXPECT_EQ(kinds.size(), kElementTypeNames.names.size());

    const auto trees = PageTree::build(layout.pages, layout);
    ASSERT_EQ(trees.size(), 2u);
    ASSERT_TRUE(trees[0].child);
    EXPECT_EQ(trees[0].child->children.size(), 19u);  // text, card and the seventeen other kinds, in list order
    EXPECT_EQ(trees[0].child->elements().size(), layout.elements.size() - 5);  // all but the other pages' and the component's
    EXPECT_EQ(trees[0].child->children[0].element->id, "ele_text");
    EXPECT_EQ(trees[0].child->children[1].element->id, "ele_card");
    ASSERT_EQ(trees[1].pages.size(), 1u);
    EXPECT_EQ(trees[1].pages[0].page.id, "page_profile");
    ASSERT_TRUE(trees[1].pages[0].child);

    const auto card = layout.components[0].child(layout);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->elements().size(), 2u);

    // The children of the repeaters and of the animation see their entries
    // after the page's scope: the page's state variables, then the colour styles.
    const ElementTree& home = *trees[0].child;
    const auto scopeOf = [&](const char* id) {
        const ElementTree* node = home.findById(id);
        EXPECT_TRUE(node) << id;
        return node ? node->variables() : Scope{};
    };
    const Scope& pageScope = home.variables();
    ASSERT_EQ(pageScope.size(), 2u);  // var_count, var_names; the fixture's layout has no colour styles
    const auto added = [&](const char* id) {
        Scope scope = scopeOf(id);
        EXPECT_TRUE(std::equal(pageScope.begin(), pageScope.end(), scope.begin())) << id;
        scope.erase(scope.begin(), scope.begin() + static_cast<std::ptrdiff_t>(pageScope.size()));
        return scope;
    };
    const auto valueOf = [](const VarData& entry) { return std::get<ElementVariableData>(entry.variant()).variable.value; };
    for (const char* id : {"ele_lv_item", "ele_lv_sep"}) {
        const Scope items = added(id);
        ASSERT_EQ(items.size(), 2u) << id;
        EXPECT_EQ(items[0].id(), "index_ele_listView");
        EXPECT_EQ(items[0].name(), "Letter Index");
        EXPECT_EQ(items[1].id(), "value_ele_listView");
        EXPECT_EQ(valueOf(items[1]), std::optional<Value>(StringValue{"a"}));
    }
    // The grid's list is the page's state variable.
    const Scope cells = added("ele_grid_cell");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(valueOf(cells[1]), std::optional<Value>(StringValue{"Ada"}));
    // A page view without an item type gives nothing.
    EXPECT_TRUE(added("ele_pv_first").empty());
    const Scope tracks = added("ele_anim_text");
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].id(), "act_fade");
    EXPECT_EQ(tracks[1].id(), "act_tint");
    EXPECT_EQ(std::get<AnimationData>(tracks[1].variant()).elementId, "ele_animation");
    EXPECT_TRUE(added("ele_bp_mobile").empty());
    EXPECT_TRUE(added("ele_cond_yes").empty());

    // The bound card reports what it refers to.
    std::vector<std::string> ids;
    for (const Usage& u : layout.elements[2].usages(layout))
        for (const auto& id : u.idsList) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"var_gap", "col_brand", "var_border"}));
}
