#include "keystone/elements/component.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using sprig::Json;

namespace {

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

std::vector<std::string> ids(const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(e.id);
    return out;
}

std::vector<std::string> childIds(const ElementTree& node) {
    std::vector<std::string> out;
    for (const auto& c : node.children) out.push_back(c.element.id);
    return out;
}

std::vector<std::string> scopeIds(const Scope& scope) {
    std::vector<std::string> out;
    for (const auto& entry : scope) out.push_back(entry.id());
    return out;
}

std::optional<ElementTree> build(const std::vector<Element>& elements) {
    static const Layout layout;
    return ElementTree::build(elements, layout, nullptr, nullptr);
}

}  // namespace

TEST(ElementTree, NoRootNoTree) {
    EXPECT_FALSE(build({}));
    EXPECT_FALSE(build({el("a", "b"), el("b", "a")}));
}

TEST(ElementTree, OnlyTheFirstRootAndWhatHangsBelowIt) {
    // b is a second root; x names a missing parent; p and q name each other.
    const auto tree = build({el("a", std::nullopt), el("b", std::nullopt), el("c", "a"), el("d", "b"),
                             el("x", "missing"), el("p", "q"), el("q", "p"), el("e", "c")});
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->element.id, "a");
    EXPECT_EQ(ids(tree->elements()), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_EQ(ids(tree->descendants()), (std::vector<std::string>{"c", "e"}));
}

TEST(ElementTree, ChildrenFollowTheParentsList) {
    Element root = el("root", std::nullopt);
    root.children = {"c", "a"};  // b claims root but is not listed: it follows in storage order
    const auto tree = build({root, el("a", "root"), el("b", "root"), el("c", "root")});
    ASSERT_TRUE(tree);
    EXPECT_EQ(childIds(*tree), (std::vector<std::string>{"c", "a", "b"}));
    // A listed id that no element claims is skipped.
    root.children = {"ghost", "b"};
    EXPECT_EQ(childIds(*build({root, el("a", "root"), el("b", "root")})), (std::vector<std::string>{"b", "a"}));
}

TEST(ElementTree, ParentLinksCarryTheAncestorsElements) {
    const auto tree = build({el("r", std::nullopt), el("c", "r"), el("g", "c")});
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->parent);
    const ElementTree& child = tree->children.at(0);
    ASSERT_TRUE(child.parent);
    EXPECT_EQ(child.parent->element.id, "r");
    EXPECT_FALSE(child.parent->parent);
    const ElementTree& grandchild = child.children.at(0);
    EXPECT_EQ(grandchild.parent->element.id, "c");
    EXPECT_EQ(grandchild.parent->parent->element.id, "r");
}

TEST(ElementTree, FormWithChildrenBuildsAndAddsNothing) {
    const auto tree = build({el("f", std::nullopt, ElementType::form), el("t", "f", ElementType::text)});
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->children.size(), 1u);
    EXPECT_EQ(tree->children[0].variables(), tree->variables());
}

TEST(ElementTree, FindByIdKeepsTheLastInLevelOrder) {
    Element deep = el("dup", "b");
    deep.name = "deep";
    Element shallow = el("dup", "r");
    shallow.name = "shallow";
    const auto tree = build({el("r", std::nullopt), el("b", "r"), deep, shallow});
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->findById("dup"));
    EXPECT_EQ(tree->findById("dup")->element.name, "deep");
    EXPECT_FALSE(tree->findById("nothing"));
    EXPECT_EQ(tree->findById("r"), &*tree);
}

TEST(ElementTree, ComplexCopyGivesEveryNodeItsOwnKey) {
    const auto tree = build({el("r", std::nullopt), el("a", "r"), el("b", "r")});
    ASSERT_TRUE(tree);
    int calls = 0;
    const ElementTree complex = tree->toElementTree([&] {
        ++calls;
        return ElementKey(std::make_shared<int>(calls));
    });
    EXPECT_EQ(calls, 3);
    ASSERT_TRUE(complex.isComplex());
    const ElementTree* a = complex.findById("a");
    const ElementTree* b = complex.findById("b");
    ASSERT_TRUE(a && b && a->isComplex() && b->isComplex());
    EXPECT_NE(*a->key, *b->key);
    EXPECT_NE(*complex.key, *a->key);
    EXPECT_NE(complex, *tree);
    EXPECT_EQ(complex.toBasicElementTree(), *tree);
}

TEST(ElementTree, BuildingIsOrderIndependentOfStorageForDeepChains) {
    // Children stored before their parents still land under them.
    const auto tree = build({el("g", "c"), el("c", "r"), el("r", std::nullopt)});
    ASSERT_TRUE(tree);
    EXPECT_EQ(ids(tree->elements()), (std::vector<std::string>{"r", "c", "g"}));
}

TEST(ElementTree, ReplaceVariablesSwapsEntriesByIdEverywhere) {
    Layout layout;
    layout.properties.colors = {ColorStyle{"col_a", "A", std::nullopt, Color::fromArgb32(0xFF000000), Color::fromArgb32(0xFFFFFFFF)},
                                ColorStyle{"col_b", "B", std::nullopt, Color::fromArgb32(0xFF111111), Color::fromArgb32(0xFF222222)}};
    const auto tree = ElementTree::build({el("r", std::nullopt), el("c", "r"), el("g", "c")}, layout, nullptr, nullptr);
    ASSERT_TRUE(tree);
    EXPECT_EQ(scopeIds(tree->variables()), (std::vector<std::string>{"col_a", "col_b"}));

    EXPECT_EQ(tree->replaceVariables({VarData::color(ColorStyle{"col_z", "Z", std::nullopt, {}, {}})}), *tree);

    const ColorStyle replacement{"col_b", "B2", std::nullopt, Color::fromArgb32(0xFF333333), Color::fromArgb32(0xFF444444)};
    const ColorStyle ignored{"col_b", "B3", std::nullopt, {}, {}};
    const ElementTree replaced = tree->replaceVariables({VarData::color(replacement), VarData::color(ignored)});
    for (const auto& [element, scope] : replaced.elementsWithVariables()) {
        SCOPED_TRACE(element.id);
        ASSERT_EQ(scope.size(), 2u);
        EXPECT_EQ(scope[0], VarData::color(layout.properties.colors[0]));
        EXPECT_EQ(scope[1], VarData::color(replacement));
    }
    EXPECT_EQ(replaced.findById("g")->parent->element.id, "c");
    EXPECT_EQ(ids(replaced.elements()), ids(tree->elements()));
}
