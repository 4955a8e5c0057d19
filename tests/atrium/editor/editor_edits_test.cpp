/*
 * Exercises the functions that turn one editor change into a transaction: `actions` carries the
 * change out and `undo` puts back what stood before it. The inputs are plain values built here, so
 * neither a store nor a server takes part. Element edits receive the affected element or subtree
 * with its parent, since a parent lists its children's ids and has to be saved along with them.
 * Variable edits save the whole page or component that holds the lists. The order of the actions
 * is checked as closely as their content.
 */
#include "atrium/editor/editor_edits.hpp"

#include "keystone/layout/layout.hpp"
#include "keystone/layout/layout_element.hpp"

#include <gtest/gtest.h>

using namespace atrium;
using keystone::Element;
using keystone::ElementType;
using keystone::ProjectDataAction;

namespace {

// Flattens a list to text such as "save ele_new, save ele_p", so that one comparison covers the
// kinds, the ids and the order. Each action has to carry a layout element.
std::string actionsAndIds(const std::vector<ProjectDataAction>& actions) {
    std::string out;
    for (const auto& a : actions) {
        if (!out.empty()) out += ", ";
        out += std::string(a.action()) + " " + a.layoutElement()->id();
    }
    return out;
}

// For actions that carry an element; std::get throws on a page, layout or component.
Element saved(const ProjectDataAction& a) { return std::get<Element>(a.layoutElement()->variant()); }

// The parent id and the child ids are set independently, so a test that builds a tree has to keep
// both directions in step itself.
Element make(ElementType type, const std::string& id, std::optional<std::string> parent = std::nullopt,
             std::vector<std::string> children = {}) {
    Element e = newElement(id, type, "layout_1", "page_1", std::move(parent));
    e.children = std::move(children);
    return e;
}

}  // namespace

TEST(EditorEdits, ANewElementTakesItsKindsNameAndSizeAndJoinsItsParentAtTheEnd) {
    for (const auto& [type, name] :
         {std::pair{ElementType::listView, "List View"}, std::pair{ElementType::textField, "Text Field"},
          std::pair{ElementType::text, "Text"}}) {
        const Element e = newElement("ele_new", type, "layout_1", "page_1", std::nullopt);
        EXPECT_EQ(e.name, name);
        EXPECT_EQ(e.properties.general->size.width, keystone::ElementLength::empty(keystone::defaultWidth(type)));
        EXPECT_EQ(e.usageId, "page_1");
        EXPECT_FALSE(e.elementId);
    }

    const Element parent = make(ElementType::container, "ele_p", std::nullopt, {"ele_a"});
    const Element child = make(ElementType::container, "ele_new", "ele_p");
    // The new element is saved first, then a copy of its parent with the id appended. The undo
    // deletes the element and saves the parent as it was passed in, so it needs no knowledge of
    // the position used.
    const auto t = insertElement(child, &parent, {});
    EXPECT_EQ(actionsAndIds(t.actions), "save ele_new, save ele_p");
    EXPECT_EQ(saved(t.actions[1]).children, (std::vector<std::string>{"ele_a", "ele_new"}));
    EXPECT_EQ(actionsAndIds(t.undo), "delete ele_new, save ele_p");
    EXPECT_EQ(saved(t.undo[1]), parent);
    // Without a parent the element is a root, and no list has to change.
    EXPECT_EQ(actionsAndIds(insertElement(child, nullptr, {}).actions), "save ele_new");

    // The preview state chooses the slot: a breakpoint showing the tablet fills that one.
    const Element breakpoint = make(ElementType::breakpoint, "ele_b");
    const auto slotted =
        insertElement(make(ElementType::text, "ele_t", "ele_b"), &breakpoint, {{"breakpoint", "tablet"}});
    // The second action saves the breakpoint, which keeps its child in a slot of its own
    // properties.
    const Element filled = saved(slotted.actions[1]);
    const auto& slotIds = std::get<keystone::BreakpointElementProperties>(filled.properties.core).record();
    EXPECT_EQ(slotIds.tablet, "ele_t");
    // One insert fills one slot; the mobile one stays empty.
    EXPECT_FALSE(slotIds.mobile);
}

TEST(EditorEdits, ADeleteNamesEveryDescendantChildrenFirstAndItsUndoSavesThemParentsFirst) {
    keystone::Layout layout;
    layout.id = "layout_1";
    keystone::Page page;
    page.id = "page_1";
    page.layoutId = "layout_1";
    layout.pages = {page};
    // The tree is ele_root with ele_a and ele_b, and ele_a1 inside ele_a. Pre-order gives root, a,
    // a1, b.
    layout.elements = {make(ElementType::container, "ele_root", std::nullopt, {"ele_a", "ele_b"}),
                       make(ElementType::container, "ele_a", "ele_root", {"ele_a1"}),
                       make(ElementType::text, "ele_a1", "ele_a"), make(ElementType::text, "ele_b", "ele_root")};
    const auto trees = layout.pageTree();
    ASSERT_TRUE(trees.at(0).child);
    const keystone::ElementTree& root = *trees[0].child;

    // The pre-order of this subtree is ele_a, ele_a1. The deletes run through it backwards, so no
    // element goes before its descendants, and the undo runs through it forwards.
    const auto inner = removeElement(*root.findById("ele_a"), findElement(layout, "ele_root"));
    EXPECT_EQ(actionsAndIds(inner.actions), "delete ele_a1, delete ele_a, save ele_root");
    EXPECT_EQ(saved(inner.actions.back()).children, std::vector<std::string>{"ele_b"});
    EXPECT_EQ(actionsAndIds(inner.undo), "save ele_a, save ele_a1, save ele_root");
    // The saved parent comes last and is the complete original, with ele_a back in its first
    // place.
    EXPECT_EQ(saved(inner.undo.back()), layout.elements[0]);

    // The root has no parent to save, so the deletes are just the pre-order reversed: b, a1, a,
    // root.
    const auto whole = removeElement(root, nullptr);
    EXPECT_EQ(actionsAndIds(whole.actions), "delete ele_b, delete ele_a1, delete ele_a, delete ele_root");
    EXPECT_EQ(actionsAndIds(whole.undo), "save ele_root, save ele_a, save ele_a1, save ele_b");
}

TEST(EditorEdits, AMoveSwapsWithOneNeighbourAndStopsAtEitherEnd) {
    // From a, b, c, moving b earlier gives b, a, c and moving it later gives a, c, b. The first
    // child cannot go earlier nor the last one later, and "x" is not a child at all: in these
    // cases there is no transaction.
    const Element parent = make(ElementType::container, "ele_p", std::nullopt, {"a", "b", "c"});
    struct Case {
        const char* id;
        bool later;
        std::optional<std::vector<std::string>> children;
    };
    const Case cases[] = {
        {"b", false, std::vector<std::string>{"b", "a", "c"}},
        {"b", true, std::vector<std::string>{"a", "c", "b"}},
        {"a", false, std::nullopt},
        {"c", true, std::nullopt},
        {"x", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.later ? " later" : " earlier"));
        auto t = moveElement(parent, c.id, c.later);
        ASSERT_EQ(t.has_value(), c.children.has_value());
        // With no transaction there is nothing further to compare.
        if (!t) continue;
        EXPECT_EQ(saved(t->actions.at(0)).children, *c.children);
        EXPECT_EQ(saved(t->undo.at(0)), parent);
    }
}

TEST(EditorEdits, VariablesAreReplacedInPlaceOrAppendedAndDeletedByIdFromBothLists) {
    keystone::Component component;
    component.id = "comp_card";
    component.layoutId = "layout_1";
    component.properties.parameters = {keystone::Variable{"var_shared", "title", std::nullopt, {}, std::nullopt}};
    component.properties.variables = {keystone::StateVariable{"var_a", "a", std::nullopt, {}, {}},
                                      keystone::StateVariable{"var_b", "b", std::nullopt, {}, {}}};
    const keystone::PageOrComponent item = component;
    // Reads the component as the edit would save it; the first action holds the entire component.
    auto after = [](const keystone::ProjectDataTransaction& t) {
        return std::get<keystone::Component>(t.actions.at(0).layoutElement()->variant());
    };
    auto names = [](const auto& list) {
        std::vector<std::string> out;
        for (const auto& v : list) out.push_back(v.name);
        return out;
    };

    // The id decides: var_a is already listed, so its entry changes where it stands and keeps its
    // place before b.
    const auto replaced = putVariable(item, {"var_a", "renamed", std::nullopt, {}, {}});
    EXPECT_EQ(names(after(replaced).properties.variables), (std::vector<std::string>{"renamed", "b"}));
    EXPECT_EQ(std::get<keystone::Component>(replaced.undo.at(0).layoutElement()->variant()), component);
    // var_c is not listed yet and goes to the end, while the parameters stay untouched.
    const auto appended = putVariable(item, {"var_c", "c", std::nullopt, {}, {}});
    EXPECT_EQ(names(after(appended).properties.variables), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(after(appended).properties.parameters, component.properties.parameters);
    EXPECT_EQ(names(after(putParameter(item, {"var_p", "page", std::nullopt, {}, std::nullopt})).properties.parameters),
              (std::vector<std::string>{"title", "page"}));

    // The id belongs to a parameter here and to a state variable in the next call; the list
    // without it comes through unchanged.
    const auto dropped = after(dropVariable(item, "var_shared"));
    EXPECT_TRUE(dropped.properties.parameters.empty());
    EXPECT_EQ(dropped.properties.variables, component.properties.variables);
    EXPECT_EQ(after(dropVariable(item, "var_b")).properties.parameters, component.properties.parameters);
    // An unknown id still yields a transaction, one that saves the component unchanged.
    EXPECT_EQ(after(dropVariable(item, "var_none")), component);
}
