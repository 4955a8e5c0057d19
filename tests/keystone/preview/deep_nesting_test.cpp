// Layouts nested far deeper than anyone designs, as a hostile member may
// share them: a chain of 10,000 elements and a chain of 10,000 pages are
// built, walked, copied, compared, rendered and freed without running out of
// stack.
#include "element_test_support.hpp"

#include "keystone/elements/page_tree.hpp"
#include "keystone/preview/expansion.hpp"

namespace {

using namespace fwtest::preview;
using keystone::preview::BoxConstraints;

constexpr int kDepth = 10'000;

std::string elementId(int level) { return "ele_" + std::to_string(level); }
std::string pageId(int level) { return "page_" + std::to_string(level); }

// Containers that fit their content, each the only child of the one before.
void addElementChain(Design& d, int depth) {
    d.layout.elements.reserve(std::size_t(depth) + 256);
    for (int level = 0; level < depth; ++level) {
        Element e;
        e.id = elementId(level);
        e.name = e.id;
        e.layoutId = "layout_1";
        if (level) e.elementId = elementId(level - 1);
        if (level + 1 < depth) e.children = {elementId(level + 1)};
        e.usageId = d.owner;
        e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(std::nullopt, std::nullopt),
                                                ElementType::container);
        container(e).stack.type = StackType::none;
        size(e).width = fit();
        size(e).height = fit();
        d.layout.elements.push_back(std::move(e));
    }
}

int linkCount(const ElementTree& node) {
    int count = 0;
    for (const ParentElementTree* link = node.parent.get(); link; link = link->parent.get()) ++count;
    return count;
}

TEST(DeepNestingTest, AChainOfElementsIsBuiltWalkedAndRendered) {
    Design d;
    addElementChain(d, kDepth);
    // The root scrolls sideways, so nothing below it may fill the width; a
    // level near the top fills it.
    container(d.at(elementId(0))).stack.scrollable = true;
    container(d.at(elementId(0))).stack.vertical = false;
    size(d.at(elementId(40))).width = fill();
    ColorStyle brand{"col_brand", "Brand", std::nullopt, Color::fromArgb32(0xFF0000FF), Color::fromArgb32(0xFF000080)};
    d.layout.properties.colors.push_back(brand);

    const auto tree = ElementTree::build(d.layout.elements, d.layout, nullptr, nullptr);
    ASSERT_TRUE(tree);
    const ElementTree* deepest = tree->findById(elementId(kDepth - 1));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(linkCount(*deepest), kDepth - 1);
    EXPECT_EQ(deepest->parent->element->id, elementId(kDepth - 2));
    EXPECT_EQ(deepest->variables(), (Scope{VarData::color(brand)}));
    EXPECT_EQ(tree->descendantsWithVariables().size(), std::size_t(kDepth - 1));
    int visited = 0;
    tree->forEachLevelOrder([&](const ElementTree&) { ++visited; });
    EXPECT_EQ(visited, kDepth);

    // Copies and comparisons, also of trees whose links are not shared.
    ElementTree copy = *tree;
    EXPECT_EQ(copy, *tree);
    EXPECT_EQ(*ElementTree::build(d.layout.elements, d.layout, nullptr, nullptr), *tree);
    copy = copy.children.front();
    EXPECT_EQ(copy.element->id, elementId(1));
    EXPECT_FALSE(copy == *tree);

    int keys = 0;
    const ElementTree keyed = tree->toElementTree([&] {
        ++keys;
        return newElementKey();
    });
    EXPECT_EQ(keys, kDepth);
    EXPECT_TRUE(keyed.findById(elementId(kDepth - 1))->isComplex());

    // The replaced colour reaches the deepest scope.
    brand.light = Color::fromArgb32(0xFFFF0000);
    const ElementTree replaced = tree->replaceVariables({VarData::color(brand)});
    EXPECT_EQ(replaced.findById(elementId(kDepth - 1))->variables(), (Scope{VarData::color(brand)}));

    // Fill eligibility walks every ancestor up to the root; the expansion
    // rule walks down.
    EXPECT_FALSE(keystone::preview::canWidthExpand(*deepest, d.layout));
    EXPECT_TRUE(keystone::preview::isWidthExpanded(tree->children.front(), d.layout));

    // The preview draws the first levels and a placeholder below the limit.
    ElementRenderer renderer(d.layout, {});
    NodePtr view = renderer.render(*tree);
    ASSERT_TRUE(view);
    view->layout(BoxConstraints::loose({400, 400}));
    ASSERT_EQ(renderer.failures().size(), 1u);
    EXPECT_EQ(renderer.failures()[0].elementId, elementId(ElementRenderer::kMaxDepth));
    EXPECT_TRUE(findElement(*view, elementId(ElementRenderer::kMaxDepth - 1)));
}

std::vector<std::string> scopeNames(const std::vector<VarData>& scope) {
    std::vector<std::string> out;
    for (const VarData& entry : scope) out.push_back(entry.name());
    return out;
}

TEST(DeepNestingTest, AChainOfPagesIsBuiltWalkedAndRendered) {
    Design d;
    d.layout.pages.reserve(kDepth);
    for (int level = 0; level < kDepth; ++level) {
        Page page;
        page.id = pageId(level);
        page.name = page.id;
        page.layoutId = "layout_1";
        // The outermost and the innermost page take a path parameter.
        page.route = level == 0 ? "/item/{id}" : level == kDepth - 1 ? "/tab/{tab}" : "/p" + std::to_string(level);
        if (level) page.pageId = pageId(level - 1);
        d.layout.pages.push_back(page.updateParameters());
    }
    // The outermost and the innermost page show an element.
    for (const int level : {0, kDepth - 1}) {
        d.owner = pageId(level);
        d.add("root_" + d.owner, std::nullopt, ElementType::container);
    }

    auto trees = PageTree::build(d.layout.pages, d.layout);
    ASSERT_EQ(trees.size(), 1u);
    const PageTree* deepest = findById(trees, pageId(kDepth - 1));
    ASSERT_TRUE(deepest);
    const std::vector<Page> parents = deepest->parents();
    ASSERT_EQ(parents.size(), std::size_t(kDepth - 1));
    EXPECT_EQ(parents.front().id, pageId(kDepth - 2));
    EXPECT_EQ(parents.back().id, pageId(0));
    EXPECT_EQ(scopeNames(deepest->parameters()), (std::vector<std::string>{"id", "tab"}));
    ASSERT_TRUE(deepest->child);
    EXPECT_EQ(scopeNames(deepest->child->variables()), (std::vector<std::string>{"id", "tab"}));
    EXPECT_EQ(trees[0].allSubPages().size(), std::size_t(kDepth - 1));
    int visited = 0;
    trees[0].forEachLevelOrder([&](const PageTree&) { ++visited; });
    EXPECT_EQ(visited, kDepth);
    EXPECT_EQ(d.layout.pageTreeParameters(pageId(kDepth - 1))->size(), 2u);

    std::vector<PageTree> copy = trees;
    EXPECT_EQ(copy, trees);
    copy[0] = copy[0].pages.front();
    EXPECT_FALSE(copy == trees);

    ElementRenderer renderer(d.layout, {});
    EXPECT_TRUE(renderer.renderPage(pageId(kDepth - 1)));
    EXPECT_TRUE(renderer.failures().empty());
}

}  // namespace
