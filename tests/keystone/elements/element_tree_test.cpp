/*
 * Builds small element trees from flat lists of elements and pins down which elements get in, in
 * what order, and which scope of variables a node sees. Records made by el() or listViewEl() are
 * linked only by parent id; a build call hangs them below the first parentless one, and small
 * helpers reduce nodes or scopes to id lists that can be compared in order. Later tests add a
 * layout, a page tree, repeaters or an animation so that scopes are no longer empty, and swap
 * entries with replaceVariables(). Each test makes its own elements, so ids such as "a" and "p"
 * are reused freely.
 */
#include "keystone/elements/component.hpp"
#include "keystone/elements/kinds/repeater.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

namespace {

// The name is derived from the id ("a" becomes "E a"), so tests that compare names can tell
// elements apart without setting them. A parent of std::nullopt makes the element a root
// candidate. The properties are the defaults for the given type; callers that need a list or
// actions overwrite properties.core afterwards.
Element el(std::string id, std::optional<std::string> parent, ElementType type = ElementType::container,
           std::string owner = "page_1") {
    Element e;
    e.id = std::move(id);
    e.name = "E " + e.id;
    e.type = type;
    e.layoutId = "layout_1";
    e.elementId = std::move(parent);
    e.usageId = std::move(owner);
    e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(100.0, 100.0), type);
    return e;
}

// Keeps the order and any duplicates, so a comparison checks the traversal order as well as the
// membership.
std::vector<std::string> ids(const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(e.id);
    return out;
}

// Looks at direct children only; deeper levels are compared through ids(tree.elements()).
std::vector<std::string> childIds(const ElementTree& node) {
    std::vector<std::string> out;
    for (const auto& c : node.children) out.push_back(c.element->id);
    return out;
}

std::vector<std::string> scopeIds(const Scope& scope) {
    std::vector<std::string> out;
    for (const auto& entry : scope) out.push_back(entry.id());
    return out;
}

// The static layout is shared by the calls and outlives the trees they return. It has no colour
// styles and no page tree is passed, so the root's scope starts empty; tests that need scope
// entries call ElementTree::build() themselves. Without a root the result is an empty optional, so
// it must be checked before use unless the list surely has one.
std::optional<ElementTree> build(const std::vector<Element>& elements) {
    static const Layout layout;
    return ElementTree::build(elements, layout, nullptr, nullptr);
}

}  // namespace

TEST(ElementTree, NoRootNoTree) {
    EXPECT_FALSE(build({}));
    // Both elements name a parent, so neither can be the root, and the build has to end with no
    // tree instead of following the cycle.
    EXPECT_FALSE(build({el("a", "b"), el("b", "a")}));
}

// Of the three chains here only a, c, e starts at the first root. d has a valid parent, but that
// parent is b, the second root, so d is left out with it.
TEST(ElementTree, OnlyTheFirstRootAndWhatHangsBelowIt) {
    // b is a second root; x names a missing parent; p and q name each other.
    const auto tree = build({el("a", std::nullopt), el("b", std::nullopt), el("c", "a"), el("d", "b"),
                             el("x", "missing"), el("p", "q"), el("q", "p"), el("e", "c")});
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->element->id, "a");
    EXPECT_EQ(ids(tree->elements()), (std::vector<std::string>{"a", "c", "e"}));
    // descendants() is elements() without the node it is called on.
    EXPECT_EQ(ids(tree->descendants()), (std::vector<std::string>{"c", "e"}));
}

// The parent's children list decides the order, while the child's own elementId decides whether it
// belongs there. Listed ids come first, in list order, and children that are not listed follow in
// storage order.
TEST(ElementTree, ChildrenFollowTheParentsList) {
    Element root = el("root", std::nullopt);
    root.children = {"c", "a"};  // b claims root but is not listed: it follows in storage order
    const auto tree = build({root, el("a", "root"), el("b", "root"), el("c", "root")});
    ASSERT_TRUE(tree);
    EXPECT_EQ(childIds(*tree), (std::vector<std::string>{"c", "a", "b"}));
    // A listed id that no element claims is skipped.
    root.children = {"ghost", "b"};
    // "ghost" leaves no gap: b is placed first because it is listed, and a follows as the unlisted
    // child.
    EXPECT_EQ(childIds(*build({root, el("a", "root"), el("b", "root")})), (std::vector<std::string>{"b", "a"}));
    // Children sharing an id are taken in storage order, one per listing.
    Element first = el("a", "root");
    // Both elements have the id "a", so only the names can show which of them took which place.
    first.name = "first";
    Element second = el("a", "root");
    second.name = "second";
    auto names = [](const ElementTree& node) {
        std::vector<std::string> out;
        for (const auto& c : node.children) out.push_back(c.element->name);
        return out;
    };
    // The first "a" in the list takes the element stored first and the second "a" takes the next
    // one, with c between them.
    root.children = {"a", "c", "a"};
    EXPECT_EQ(names(*build({root, first, el("c", "root"), second})), (std::vector<std::string>{"first", "E c", "second"}));
    // One listing for two elements: "second" is stored first here and takes it, and "first" is
    // then placed as an unlisted child. Neither is dropped.
    root.children = {"a"};
    EXPECT_EQ(names(*build({root, second, first})), (std::vector<std::string>{"second", "first"}));
    // The same with few children and with many: listed in reverse, the
    // repeated id listed twice, one child left unlisted.
    for (int count : {4, 40}) {
        SCOPED_TRACE(count);
        // For a count of 4 the list becomes k3, k2, k1, k1 and the storage order is k0, k1, k2,
        // k3, second k1. The expected names are therefore E k3, E k2, E k1, second k1, E k0.
        std::vector<Element> elements{root};
        std::vector<std::string> expected;
        // root still carries the list {"a"} from the case above, so it is cleared before the new
        // ids go in.
        elements[0].children = {};
        for (int i = count - 1; i >= 0; --i) {
            const std::string id = "k" + std::to_string(i);
            if (i > 0) elements[0].children.push_back(id);
            if (i > 0) expected.push_back("E " + id);
        }
        // The loop has already listed k1 once; this second listing is the one that the duplicate
        // stored below must take.
        elements[0].children.push_back("k1");
        for (int i = 0; i < count; ++i) elements.push_back(el("k" + std::to_string(i), "root"));
        elements.push_back(el("k1", "root"));
        elements.back().name = "second k1";
        expected.push_back("second k1");
        // k0 is the first child stored but the only one not listed, so it comes after all the
        // listed ones.
        expected.push_back("E k0");
        EXPECT_EQ(names(*build(elements)), expected);
    }
}

// Passing borrowed(&elements) makes the nodes refer to the caller's elements instead of holding
// copies. The vector must then stay alive and must not reallocate while the tree or a copy of it
// is in use, which is why it is const here.
TEST(ElementTree, ABorrowedTreePointsAtTheElementsItWasBuiltFrom) {
    Element root = el("r", std::nullopt);
    root.children = {"a"};
    const std::vector<Element> elements{root, el("a", "r")};
    std::vector<const Element*> pointers{&elements[0], &elements[1]};
    static const Layout layout;
    const auto borrowedTree = ElementTree::build(pointers, layout, nullptr, nullptr, borrowed(&elements));
    const auto copied = ElementTree::build(pointers, layout, nullptr, nullptr);
    ASSERT_TRUE(borrowedTree && copied);
    // Addresses are compared, not contents, because a copied element would be equal as well.
    EXPECT_EQ(&*borrowedTree->element, &elements[0]);
    EXPECT_EQ(&*borrowedTree->children.at(0).element, &elements[1]);
    EXPECT_NE(&*copied->element, &elements[0]);
    // Tree equality goes by content: the two trees hold elements at different addresses and are
    // still equal.
    EXPECT_EQ(*borrowedTree, *copied);
    // A copy of the tree still points there.
    const ElementTree again = *borrowedTree;
    EXPECT_EQ(&*again.children.at(0).element, &elements[1]);
}

// A node's children grow past the room first asked for, copy whole subtrees
// and leave an emptied list behind when moved.
TEST(ElementTree, ChildListsGrowCopyAndMove) {
    const auto leaf = build({el("leaf", std::nullopt)});
    const auto pair = build({el("p", std::nullopt), el("q", "p")});
    ASSERT_TRUE(leaf && pair);
    ElementChildren list;
    // Room for one entry only, so the nine insertions below have to grow the list while it already
    // holds subtrees.
    list.reserve(1);
    // Even positions get the single leaf and odd ones the pair with a child, so position 7 is a
    // pair and the last one, 8, is a leaf. Entries that were mixed up or lost their children while
    // growing would show.
    for (int i = 0; i < 9; ++i) list.push_back(ElementTree(i % 2 ? *pair : *leaf));
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list.back(), *leaf);
    EXPECT_EQ(list.at(7), *pair);
    EXPECT_THROW((void)list.at(9), std::out_of_range);

    ElementChildren copy = list;
    // Changes the original after the copy was made. If the two lists shared nodes, copy[1] would
    // lose its child q as well.
    list[1].children.clear();
    ASSERT_EQ(copy.size(), 9u);
    EXPECT_EQ(copy[1], *pair);
    EXPECT_EQ(childIds(copy[1]), (std::vector<std::string>{"q"}));

    ElementChildren moved = std::move(copy);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved list is left empty
    EXPECT_EQ(moved.size(), 9u);
    std::vector<std::string> reversed;
    // Walks from position 8 down, so the first id is that of a leaf and the second that of a pair.
    for (auto node = moved.rbegin(); node != moved.rend(); ++node) reversed.push_back(node->element->id);
    EXPECT_EQ(reversed.front(), "leaf");
    EXPECT_EQ(reversed.at(1), "p");
}

// A node reaches its ancestors through parent, which carries their elements and their own parent
// links in turn; at the root the link is empty. From g, one step gives c and two steps give r.
TEST(ElementTree, ParentLinksCarryTheAncestorsElements) {
    const auto tree = build({el("r", std::nullopt), el("c", "r"), el("g", "c")});
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->parent);
    const ElementTree& child = tree->children.at(0);
    ASSERT_TRUE(child.parent);
    EXPECT_EQ(child.parent->element->id, "r");
    EXPECT_FALSE(child.parent->parent);
    const ElementTree& grandchild = child.children.at(0);
    EXPECT_EQ(grandchild.parent->element->id, "c");
    EXPECT_EQ(grandchild.parent->parent->element->id, "r");
}

// A form is not a repeater: its child sees exactly the scope the form itself sees.
TEST(ElementTree, FormWithChildrenBuildsAndAddsNothing) {
    const auto tree = build({el("f", std::nullopt, ElementType::form), el("t", "f", ElementType::text)});
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0].variables(), tree->variables());
}

// The two "dup" elements sit at different depths: level order visits r, b, shallow, deep. They are
// stored the other way round, deep before shallow, so a lookup that kept the last one in storage
// order would return shallow and fail here.
TEST(ElementTree, FindByIdKeepsTheLastInLevelOrder) {
    Element deep = el("dup", "b");
    deep.name = "deep";
    Element shallow = el("dup", "r");
    shallow.name = "shallow";
    const auto tree = build({el("r", std::nullopt), el("b", "r"), deep, shallow});
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->findById("dup"));
    EXPECT_EQ(tree->findById("dup")->element->name, "deep");
    EXPECT_FALSE(tree->findById("nothing"));
    // The result points into the tree itself, not at a copy, so it is valid only as long as the
    // tree is.
    EXPECT_EQ(tree->findById("r"), &*tree);
}

// toElementTree() asks the callback for a key once per node, three times for these three nodes.
// The keys take part in equality, so the complex tree differs from the basic one until
// toBasicElementTree() drops them again.
TEST(ElementTree, ComplexCopyGivesEveryNodeItsOwnKey) {
    const auto tree = build({el("r", std::nullopt), el("a", "r"), el("b", "r")});
    ASSERT_TRUE(tree);
    int calls = 0;
    const ElementTree complex = tree->toElementTree([&] {
        ++calls;
        return newElementKey();
    });
    EXPECT_EQ(calls, 3);
    ASSERT_TRUE(complex.isComplex());
    // findById() works on the complex tree too, and the nodes it finds must carry keys of their
    // own, not just the root.
    const ElementTree* a = complex.findById("a");
    const ElementTree* b = complex.findById("b");
    ASSERT_TRUE(a && b && a->isComplex() && b->isComplex());
    EXPECT_NE(a->key, b->key);
    EXPECT_NE(complex.key, a->key);
    EXPECT_NE(complex, *tree);
    EXPECT_EQ(complex.toBasicElementTree(), *tree);
}

TEST(ElementTree, BuildingIsOrderIndependentOfStorageForDeepChains) {
    // Children stored before their parents still land under them.
    const auto tree = build({el("g", "c"), el("c", "r"), el("r", std::nullopt)});
    ASSERT_TRUE(tree);
    EXPECT_EQ(ids(tree->elements()), (std::vector<std::string>{"r", "c", "g"}));
}

TEST(ElementTree, LargePagesMixingStrayAndUnparentedElementsKeepTheirShape) {
    // A ternary tree of 60 stored children first, with elements naming missing
    // parents between them and more roots after the first: enough elements
    // that lookups run ahead of the element being placed.
    constexpr int kCount = 60;
    auto name = [](int i) { return "n" + std::to_string(i); };
    std::vector<Element> elements;
    // Stores from n59 down to n0, so each child comes before its parent. The parent of i is (i -
    // 1) / 3, which makes n13, n14 and n15 the children of n4.
    for (int i = kCount - 1; i >= 0; --i) {
        Element e = el(name(i), i == 0 ? std::nullopt : std::optional(name((i - 1) / 3)));
        // Lists the children from the highest number down, n15, n14, n13 for n4, against the
        // numbering; numbers past the end are left out, so n19 lists only n59 and n58.
        for (int c = 3 * i + 3; c > 3 * i; --c)
            if (c < kCount) e.children.push_back(name(c));
        elements.push_back(std::move(e));
        if (i % 5 == 0) elements.push_back(el("stray" + std::to_string(i), "missing" + std::to_string(i)));
        // These copies repeat the id of a real node but name a parent that does not exist. They
        // must neither enter the tree nor take the place of the node stored just before them. n0
        // gets no copy.
        if (i % 7 == 0 && i > 0) elements.push_back(el(name(i), "missing"));  // a later copy of an id
    }
    for (int k = 0; k < 20; ++k) elements.push_back(el("extra" + std::to_string(k), std::nullopt));
    // The root is stored last of the tree, so it is the first parentless element.
    std::vector<std::string> expected;
    // Works out the expected order with a stack, independently of the tree code: elements() lists
    // a node, then the whole subtree of each child in turn. It starts n0, n3, n12, n39, since each
    // node's last pushed child is popped first.
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        expected.push_back(name(i));
        for (int c = 3 * i + 1; c <= 3 * i + 3; ++c)
            if (c < kCount) pending.push_back(c);  // listed in descending order: the last pushed comes first
    }
    const auto tree = build(elements);
    ASSERT_TRUE(tree);
    EXPECT_EQ(ids(tree->elements()), expected);
    // The id list cannot tell a node from its later copy, as both have the same id. The parent id
    // can: only the copies name "missing".
    for (const Element& e : tree->elements()) EXPECT_NE(e.elementId, std::optional<std::string>("missing"));
}

// Replacement matches by id and works on the scope of each node. It never adds entries, keeps the
// position of those it swaps and returns a new tree, leaving the one it was called on as it was.
TEST(ElementTree, ReplaceVariablesSwapsEntriesByIdEverywhere) {
    Layout layout;
    layout.properties.colors = {ColorStyle{"col_a", "A", std::nullopt, Color::fromArgb32(0xFF000000), Color::fromArgb32(0xFFFFFFFF)},
                                ColorStyle{"col_b", "B", std::nullopt, Color::fromArgb32(0xFF111111), Color::fromArgb32(0xFF222222)}};
    const auto tree = ElementTree::build({el("r", std::nullopt), el("c", "r"), el("g", "c")}, layout, nullptr, nullptr);
    ASSERT_TRUE(tree);
    EXPECT_EQ(scopeIds(tree->variables()), (std::vector<std::string>{"col_a", "col_b"}));

    // No scope holds col_z, so the result equals the tree it came from.
    EXPECT_EQ(tree->replaceVariables({VarData::color(ColorStyle{"col_z", "Z", std::nullopt, {}, {}})}), *tree);

    const ColorStyle replacement{"col_b", "B2", std::nullopt, Color::fromArgb32(0xFF333333), Color::fromArgb32(0xFF444444)};
    // Shares its id with the entry before it in the list. The first entry for an id wins, so B3
    // must not appear in any scope.
    const ColorStyle ignored{"col_b", "B3", std::nullopt, {}, {}};
    const ElementTree replaced = tree->replaceVariables({VarData::color(replacement), VarData::color(ignored)});
    for (const auto& [element, scope] : replaced.elementsWithVariables()) {
        SCOPED_TRACE(element.id);
        ASSERT_EQ(scope.size(), 2u);
        EXPECT_EQ(scope[0], VarData::color(layout.properties.colors[0]));
        EXPECT_EQ(scope[1], VarData::color(replacement));
    }
    // The parent links must also work in the new tree, not only the nodes themselves.
    EXPECT_EQ(replaced.findById("g")->parent->element->id, "c");
    EXPECT_EQ(ids(replaced.elements()), ids(tree->elements()));
}

namespace {

// The name matters beyond identification: it ends up in the descriptions of the item entries, as
// in "the list of Items". The list can be a literal or a variable binding, since it is passed on
// as a Unit.
Element listViewEl(std::string id, std::optional<std::string> parent, Unit list, std::string name = "Items") {
    Element e = el(std::move(id), std::move(parent), ElementType::listView);
    e.name = std::move(name);
    ListViewProperties props = ListViewProperties::empty();
    props.list = std::move(list);
    e.properties.core = ListViewElementProperties{props};
    return e;
}

// Returns a reference into the given scope, so that scope must outlive the result. A missing id
// throws and fails the test with the id in the message; an entry of another kind, such as a
// colour, makes std::get throw.
const ElementVariableData& entry(const Scope& scope, const std::string& id) {
    for (const auto& e : scope)
        if (e.id() == id) return std::get<ElementVariableData>(e.variant());
    throw std::out_of_range("no scope entry " + id);
}

// Three distinct texts, so a test can tell which item a value came from: "a" is item 0 and "c" is
// item 2.
Unit letters() { return toUnit(std::vector<Unit>{toUnit("a"), toUnit("b"), toUnit("c")}); }

}  // namespace

// A repeater adds an index and a value entry, with ids made from its own id, behind the entries
// its children inherit. Until a particular item is put in, they describe the first one: index 0
// and value "a".
TEST(ElementTree, RepeaterChildrenSeeTheItemEntriesAfterTheirParentsScope) {
    Layout layout;
    layout.properties.colors = {ColorStyle{"col_a", "A", std::nullopt, Color::fromArgb32(0xFF000000), Color::fromArgb32(0xFFFFFFFF)}};
    const auto tree = ElementTree::build({el("r", std::nullopt), listViewEl("lv", "r", letters()), el("item", "lv"),
                                          el("deep", "item")},
                                         layout, nullptr, nullptr);
    ASSERT_TRUE(tree);
    const ElementTree* list = tree->findById("lv");
    ASSERT_TRUE(list);
    // The list view's own entries are for its children, not for itself.
    EXPECT_EQ(scopeIds(list->variables()), (std::vector<std::string>{"col_a"}));
    // item is a direct child and deep a grandchild; both must see the same entries, as the scope
    // is handed down.
    for (const char* id : {"item", "deep"}) {
        SCOPED_TRACE(id);
        const Scope& scope = tree->findById(id)->variables();
        EXPECT_EQ(scopeIds(scope), (std::vector<std::string>{"col_a", "index_lv", "value_lv"}));
        const Variable& index = entry(scope, "index_lv").variable;
        EXPECT_EQ(index.name, "Value Index");
        EXPECT_EQ(index.description, "The index of the item in the list of Items");
        EXPECT_EQ(index.type, TypeDetails::empty(ValueType::integer));
        EXPECT_EQ(index.value, std::optional<Value>(IntegerValue{0}));
        const Variable& value = entry(scope, "value_lv").variable;
        EXPECT_EQ(value.name, "Value");
        EXPECT_EQ(value.description, "The value of the item in the list of Items");
        EXPECT_EQ(value.type, TypeDetails::empty(ValueType::string));
        EXPECT_EQ(value.value, std::optional<Value>(StringValue{"a"}));
    }

    // Rendering item 2 puts its entries in every node below the repeater.
    const Scope item2 = itemVariables(list->element, "Value", TypeDetails::empty(ValueType::string), 2,
                                      letters().getList(layout, {})->at(2).getValue(layout, {}));
    // Called on the list view's node, so only that subtree is rebuilt. The index goes from 0 to 2
    // and the value from "a" to "c", while col_a, which is not in item2, stays.
    const ElementTree replaced = list->replaceVariables(item2);
    const Scope& deep = replaced.findById("deep")->variables();
    EXPECT_EQ(scopeIds(deep), (std::vector<std::string>{"col_a", "index_lv", "value_lv"}));
    EXPECT_EQ(entry(deep, "index_lv").variable.value, std::optional<Value>(IntegerValue{2}));
    EXPECT_EQ(entry(deep, "value_lv").variable.value, std::optional<Value>(StringValue{"c"}));
    EXPECT_EQ(deep[0], tree->variables()[0]);
}

// Nested repeaters give every level a scope of its own; replacing entries in
// such a tree keeps each level's own entries and shares each replaced scope
// between the nodes that shared it, however many scopes and entries there are.
TEST(ElementTree, ReplaceVariablesOverManyScopesAndEntries) {
    // One small and one larger case: with 3 levels there are 7 replacement entries and with 12
    // there are 25, counting the one that matches nothing.
    for (const int levels : {3, 12}) {
        SCOPED_TRACE(levels);
        // lv0 is the root and sees no item entries. Each level below sees two more than its
        // parent, so with 3 levels a and b see six.
        std::vector<Element> elements{listViewEl("lv0", std::nullopt, letters())};
        for (int i = 1; i < levels; ++i)
            elements.push_back(listViewEl("lv" + std::to_string(i), "lv" + std::to_string(i - 1), letters()));
        const std::string last = "lv" + std::to_string(levels - 1);
        elements.push_back(el("a", last));
        // a and b are siblings under the innermost list and see the same scope, which the address
        // comparison at the end relies on.
        elements.push_back(el("b", last));
        const Layout layout;
        const auto tree = ElementTree::build(elements, layout, nullptr, nullptr);
        ASSERT_TRUE(tree);

        // Every level's item 2, and one entry no node has.
        Scope entries{VarData::color(ColorStyle{"col_none", "None", std::nullopt, {}, {}})};
        for (int i = 0; i < levels; ++i) {
            const Element& list = elements[std::size_t(i)];
            for (VarData& e : itemVariables(list, "Value", TypeDetails::empty(ValueType::string), 2,
                                            letters().getList(layout, {})->at(2).getValue(layout, {})))
                entries.push_back(std::move(e));
        }
        const ElementTree replaced = tree->replaceVariables(entries);

        for (const auto& [element, scope] : replaced.elementsWithVariables()) {
            SCOPED_TRACE(element.id);
            const Scope& before = tree->findById(element.id)->variables();
            // Same ids in the same order: nothing was added, lost or moved, and col_none did not
            // slip in.
            EXPECT_EQ(scopeIds(scope), scopeIds(before));
            for (const VarData& e : scope)
                EXPECT_EQ(std::get<ElementVariableData>(e.variant()).variable.value,
                          std::optional<Value>(e.id().starts_with("index_") ? Value{IntegerValue{2}}
                                                                             : Value{StringValue{"c"}}));
        }
        // Compares addresses: the two siblings must still share one scope object after the
        // replacement, not hold equal copies.
        EXPECT_EQ(&replaced.findById("a")->variables(), &replaced.findById("b")->variables());
        EXPECT_EQ(replaced.findById("b")->parent->element->id, last);
    }
}

TEST(ElementTree, RepeatersGiveEntriesOnlyForAList) {
    const Layout layout;
    Page page;
    page.id = "page_1";
    page.route = "/";
    // One variable that really is a list and one that is plain text, so that bindings to both can
    // be tried below.
    page.properties.variables = {StateVariable{"var_list", "list", std::nullopt, TypeDetails::listOf(TypeDetails::empty(ValueType::string)),
                                               toUnit(std::vector<Unit>{toUnit("x")})},
                                 StateVariable{"var_text", "text", std::nullopt, TypeDetails::empty(ValueType::string), toUnit("t")}};
    PageTree pageTree;
    pageTree.page = page;
    // Gives the ids that the parent adds for its child. The child's scope starts with everything
    // the parent sees, here the page's variables, so cutting off as many entries as the parent has
    // leaves only the additions.
    const auto childScope = [&](Element parent) {
        const auto tree = ElementTree::build({parent, el("c", parent.id)}, layout, &pageTree, nullptr);
        EXPECT_TRUE(tree && tree->children.size() == 1u);
        std::vector<std::string> ids = scopeIds(tree->children.at(0).variables());
        ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(tree->variables().size()));
        return ids;
    };
    const std::vector<std::string> none;
    // The ids come from the repeater's id, which is "p" in all the cases below; the index entry
    // precedes the value entry.
    const std::vector<std::string> both{"index_p", "value_p"};

    // A list view always has an item type: a list bound through the scope,
    // also an empty one, gives both entries; no list gives none.
    EXPECT_EQ(childScope(listViewEl("p", std::nullopt, Unit::ofVariable("var_list", {}, ValueKind::unitList))), both);
    const Element empty = listViewEl("p", std::nullopt, toUnit(std::vector<Unit>{}));
    EXPECT_EQ(childScope(empty), both);
    // With no item to take a value from, the value entry is still there, typed as string but
    // without a value.
    EXPECT_EQ(ElementTree::build({empty, el("c", "p")}, layout, nullptr, nullptr)->children[0].variables().back(),
              VarData::element(Variable{"value_p", "Value", "The value of the item in the list of Items",
                                        TypeDetails::empty(ValueType::string), std::nullopt}));
    // The variable is in no scope, so the binding leads to no list and the children get nothing.
    EXPECT_EQ(childScope(listViewEl("p", std::nullopt, Unit::ofVariable("var_missing", {}, ValueKind::unitList))), none);
    // A binding that gives text is no list: the tree still builds.
    EXPECT_EQ(childScope(listViewEl("p", std::nullopt, Unit::ofVariable("var_text", {}, ValueKind::unitList))), none);

    // Grid and page view also need an item type.
    const auto repeater = [&](ElementType type, bool typed) {
        Element e = el("p", std::nullopt, type);
        // Stays absent unless typed is set; the list is filled in both cases, so the item type
        // alone makes the difference.
        std::optional<TypeDetails> itemType;
        if (typed) itemType = TypeDetails::empty(ValueType::string);
        if (type == ElementType::grid) {
            GridProperties g = GridProperties::empty();
            g.type = itemType;
            g.list = letters();
            e.properties.core = GridElementProperties{g};
        } else {
            PageViewProperties p = PageViewProperties::empty();
            p.type = itemType;
            p.list = letters();
            e.properties.core = PageViewElementProperties{p};
        }
        return e;
    };
    for (const ElementType type : {ElementType::grid, ElementType::pageView}) {
        SCOPED_TRACE(std::string(toName(type)));
        EXPECT_EQ(childScope(repeater(type, true)), both);
        EXPECT_EQ(childScope(repeater(type, false)), none);
        EXPECT_EQ(childScope(el("p", std::nullopt, type)), none);  // new: no type, no list
    }
    // These kinds can hold children but repeat nothing, so a child sees only what its parent sees.
    for (const ElementType type : {ElementType::container, ElementType::condition, ElementType::breakpoint, ElementType::form})
        EXPECT_EQ(childScope(el("p", std::nullopt, type)), none) << toName(type);
}

// Children name their parent by id, so x and y could go under either "p". They all go to the one
// that a depth-first walk from the root meets first, and the other stays empty.
TEST(ElementTree, OfParentsSharingAnIdTheFirstReachedTakesTheChildrenInItsOwnOrder) {
    // Two elements named "p": the first stored is a container under q that
    // lists y first, the second a list view under r that lists x first.
    Element first = el("p", "q");
    first.name = "first p";
    first.children = {"y", "x"};
    Element second = listViewEl("p", "r", letters());
    second.name = "second p";
    second.children = {"x", "y"};
    Element root = el("r", std::nullopt);
    // Changes only the order in which the root lists p and q, which decides which of the two "p"
    // elements is met first.
    auto shape = [&](std::vector<std::string> rootList) {
        root.children = std::move(rootList);
        const auto tree = ElementTree::build({root, el("q", "r"), first, second, el("x", "p"), el("y", "p")}, Layout{},
                                             nullptr, nullptr);
        std::vector<std::string> out;
        // The output is in level order, which is not the order in which children are claimed: in
        // the second case "second p" is printed before "first p", yet "first p" under q was
        // reached first. The number in brackets is the scope size, 2 below the list view and 0
        // below the container.
        tree->forEachLevelOrder([&](const ElementTree& n) {
            out.push_back(n.element->name + "(" + std::to_string(n.variables().size()) + ")");
        });
        return out;
    };
    // The list view comes first and orders x, y; its items are in their scope.
    EXPECT_EQ(shape({"p", "q"}),
              (std::vector<std::string>{"E r(0)", "second p(0)", "E q(0)", "E x(2)", "E y(2)", "first p(0)"}));
    // The container comes first and orders y, x; it adds no entries.
    EXPECT_EQ(shape({"q", "p"}),
              (std::vector<std::string>{"E r(0)", "E q(0)", "second p(0)", "first p(0)", "E y(0)", "E x(0)"}));
}

TEST(ElementTree, AnimationChildrenSeeOneEntryPerAction) {
    const Layout layout;
    Element animation = el("anim", "r", ElementType::animation);
    AnimationProperties props = AnimationProperties::empty();
    // The two entries expected below rely on AnimationProperties::empty() already holding one
    // action; the colour action pushed here is the second.
    props.actions.push_back(Action::empty(AnimationValueType::color));
    props.actions[0].name = "fade";
    animation.properties.core = AnimationElementProperties{props};
    const auto tree = ElementTree::build({el("r", std::nullopt), animation, el("c", "anim"), el("g", "c")}, layout,
                                         nullptr, nullptr);
    ASSERT_TRUE(tree);
    // As with repeaters, the entries are meant for the children; the animation itself does not see
    // them.
    EXPECT_TRUE(tree->findById("anim")->variables().empty());
    // Both the direct child and the grandchild see the entries, in the order of the actions and
    // tied to the animation's id.
    for (const char* id : {"c", "g"}) {
        const Scope& scope = tree->findById(id)->variables();
        ASSERT_EQ(scope.size(), 2u) << id;
        EXPECT_EQ(scope[0], VarData::animation(props.actions[0], "anim"));
        EXPECT_EQ(scope[1], VarData::animation(props.actions[1], "anim"));
        EXPECT_EQ(scope[0].name(), "fade");
        EXPECT_EQ(scope[1].typeDetails(), TypeDetails::empty(ValueType::color));
    }
}
