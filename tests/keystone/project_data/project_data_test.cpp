// Steps of project-data transactions: the envelopes every model builds, the
// union errors, lists, the project download and the page-deletion transaction.
#include "keystone/layout/read_errors.hpp"
#include "keystone/project_data/project_data.hpp"

#include "keystone/layout/layout_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace keystone;
using sprig::Json;

namespace {

// Parsed once, on first use, and then shared by const reference. Tests index into it by position,
// such as pages[1] or elements[21], so reordering the fixture's lists breaks them. A test that
// needs other data builds its own Layout.
const Layout& fixtureLayout() {
    static const Layout layout = Layout::fromJson(fixtures::fullLayout());
    return layout;
}

// Writes the expected envelope out by hand, apart from the models: step(r, "page", "save") gives
// {"data":{"data":{"data":r,"type":"page"},"type":"layout"},"action":"save"}. The order of the
// keys matters, because the result is compared as dumped text.
Json step(const Json& record, const char* kind, const char* action) {
    return Json{{"data", {{"data", {{"data", record}, {"type", kind}}}, {"type", "layout"}}}, {"action", action}};
}

// Which step of a list: "delete page_1".
std::vector<std::string> describe(const std::vector<ProjectDataAction>& actions) {
    std::vector<std::string> out;
    // layoutElement() is followed without a check, so the list may hold only steps that carry a
    // layout element. For a "none" step the pointer is null.
    for (const auto& a : actions) out.push_back(std::string(a.action()) + " " + a.layoutElement()->id());
    return out;
}

// Returns a copy of the caught error, so that a test can look at several of its fields. Error
// cannot be deduced and has to be named by the caller. An exception of another type passes through
// and fails the test.
template <typename Error>
Error errorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const Error& e) {
        return e;
    }
    // Reached when read() returned normally. It stands outside the try block, so the handler above
    // cannot take it for the expected error.
    throw std::runtime_error("no error");
}

}  // namespace

TEST(ProjectDataSteps, EveryModelBuildsItsStepsAroundTheWholeRecord) {
    const Layout& l = fixtureLayout();
    // The action comes from the model under test; the other three members are what step() needs to
    // build the same envelope independently.
    struct Case {
        ProjectDataAction action;
        Json record;
        const char* kind;
        const char* verb;
    };
    // Later checks pick rows by position: cases[4] is the page delete and cases[11] the API group
    // delete. Add new rows at the end, or adjust those indexes.
    const std::vector<Case> cases{
        {l.save(), l.toJson(), "layout", "save"},
        {l.folders[1].save(), l.folders[1].toJson(), "folder", "save"},
        {l.folders[1].delete_(), l.folders[1].toJson(), "folder", "delete"},
        {l.pages[1].save(), l.pages[1].toJson(), "page", "save"},
        {l.pages[1].delete_(), l.pages[1].toJson(), "page", "delete"},
        {l.components[0].save(), l.components[0].toJson(), "component", "save"},
        {l.elements[2].save(), l.elements[2].toJson(), "element", "save"},
        {l.elements[2].delete_(), l.elements[2].toJson(), "element", "delete"},
        {l.structures[0].save(), l.structures[0].toJson(), "structure", "save"},
        {l.structures[2].delete_(), l.structures[2].toJson(), "structure", "delete"},
        {l.apiGroups[0].save(), l.apiGroups[0].toJson(), "apiGroup", "save"},
        {l.apiGroups[0].delete_(), l.apiGroups[0].toJson(), "apiGroup", "delete"},
        {l.apis[1].save(), l.apis[1].toJson(), "api", "save"},
        {l.apis[1].delete_(), l.apis[1].toJson(), "api", "delete"},
    };
    for (const auto& c : cases) {
        const Json j = c.action.toJson();
        // Keys in order at every level: data before action, data before type.
        EXPECT_EQ(j.dump(), step(c.record, c.kind, c.verb).dump()) << c.kind << " " << c.verb;
        // Reads back once from the value in memory and once from its text, so that a difference
        // which appears only after parsing is caught too.
        EXPECT_EQ(ProjectDataAction::fromJson(j), c.action) << c.kind;
        EXPECT_EQ(ProjectDataAction::fromJson(sprig::parse(j.dump())).toJson().dump(), j.dump());
    }
    // A group's step carries its APIs; a page's delete its name, route, type and properties.
    EXPECT_EQ(cases[11].action.toJson()["data"]["data"]["data"]["apis"].size(), 2u);
    // The three "data" keys go down from the action to the project element, then to the layout
    // element, then to the page record itself.
    const Json deleted = cases[4].action.toJson()["data"]["data"]["data"];
    EXPECT_EQ(deleted["route"], "/settings/{tab}");
    EXPECT_EQ(deleted["type"], "shell");
    EXPECT_EQ(deleted["properties"]["parameters"].size(), 1u);
    EXPECT_EQ(cases[4].action.toString(),
              "ProjectDataAction.delete(data: ProjectDataElement.layout(data: LayoutElement.page(id: page_settings), "
              "type: layout), action: delete)");
}

TEST(ProjectDataSteps, UnknownActionsAndKindsFailWithTheUnionError) {
    const Json page = fixtureLayout().pages[0].toJson();
    // The record and key tell at which level reading stopped: "action" in ProjectDataAction, the
    // outer "type" in ProjectDataElement or the inner "type" in LayoutElement.
    struct Bad {
        Json json;
        std::string message;
        std::string record;
        std::string key;
    };
    // A missing key is reported as "null", and matching is case-sensitive, so "Save" is refused.
    // The "project" row has no inner data at all and still gets the union error, which fixes that
    // the type is judged before the data is read.
    const std::vector<Bad> bad{
        {step(page, "page", "update"), R"(Invalid union type "update"!)", "ProjectDataAction", "action"},
        {Json{{"data", step(page, "page", "save")["data"]}}, R"(Invalid union type "null"!)", "ProjectDataAction",
         "action"},
        {Json{{"data", step(page, "page", "save")["data"]}, {"action", "Save"}}, R"(Invalid union type "Save"!)",
         "ProjectDataAction", "action"},
        {Json{{"data", {{"type", "project"}}}, {"action", "save"}}, R"(Invalid union type "project"!)",
         "ProjectDataElement", "type"},
        {step(page, "screen", "delete"), R"(Invalid union type "screen"!)", "LayoutElement", "type"},
    };
    for (const auto& b : bad) {
        const auto e = errorOf<UnionReadError>([&] { ProjectDataAction::fromJson(b.json); });
        EXPECT_EQ(std::string(e.what()), b.message);
        EXPECT_EQ(e.record(), b.record) << b.message;
        EXPECT_EQ(e.key(), b.key) << b.message;
    }
    // A step whose record does not fit its kind fails too.
    EXPECT_THROW(ProjectDataAction::fromJson(step(page, "folder", "save")), sprig::FormatError);
    // The action is a known one here, so the failure comes from the missing "data".
    EXPECT_THROW(ProjectDataAction::fromJson(Json{{"action", "save"}}), sprig::FormatError);

    // The "none" target reads and writes back as exactly itself.
    const Json none = Json{{"data", {{"type", "none"}}}, {"action", "delete"}};
    const ProjectDataAction skipped = ProjectDataAction::fromJson(none);
    // A step without a target has no layout element, so code that walks steps has to allow for
    // null.
    EXPECT_EQ(skipped.layoutElement(), nullptr);
    EXPECT_EQ(skipped.toJson().dump(), R"({"data":{"type":"none"},"action":"delete"})");
    // Data beside a "none" type is ignored, and the result equals a default-constructed element.
    EXPECT_EQ(ProjectDataElement::fromJson(Json{{"type", "none"}, {"data", 1}}), ProjectDataElement{});
}

TEST(ProjectDataSteps, AListFailsWholeAtTheFirstBadStepAndSaysWhich) {
    const Layout& l = fixtureLayout();
    // Mixes kinds and verbs, so the round trip also shows that the list keeps its order.
    const std::vector<ProjectDataAction> three{l.pages[0].save(), l.elements[0].delete_(), l.folders[0].save()};
    const Json json = toJson(three);
    ASSERT_TRUE(json.is_array());
    EXPECT_EQ(projectDataActionsFromJson(json), three);
    EXPECT_EQ(toJson(std::vector<ProjectDataAction>{}).dump(), "[]");
    EXPECT_TRUE(projectDataActionsFromJson(Json::array()).empty());

    Json broken = json;
    // The path runs through the second step, its project element and its layout element, down to
    // the kind. Steps 0 and 2 stay valid, so the error has to name index 1.
    broken[1]["data"]["data"]["type"] = "widget";
    const auto e = errorOf<ListItemError>([&] { projectDataActionsFromJson(broken); });
    EXPECT_EQ(e.index(), 1u);
    // cause() is the inner message alone, while what() puts the zero-based position before it. No
    // key precedes "[1]" because the list is the whole document.
    EXPECT_EQ(e.cause(), R"(Invalid union type "widget"!)");
    EXPECT_EQ(std::string(e.what()), R"([1]: Invalid union type "widget"!)");
    EXPECT_THROW(projectDataActionsFromJson(Json::object()), sprig::FormatError);
}

TEST(ProjectDataDownload, LayoutsAreRequired) {
    EXPECT_TRUE(ProjectData::fromJson(Json{{"layouts", Json::array()}}).layouts.empty());
    // An empty project still writes its list, since a document without "layouts" could not be read
    // back.
    EXPECT_EQ(ProjectData{}.toJson().dump(), R"({"layouts":[]})");
    EXPECT_THROW(ProjectData::fromJson(Json::object()), sprig::FormatError);
    EXPECT_THROW(ProjectData::fromJson(Json{{"layouts", nullptr}}), sprig::FormatError);
    EXPECT_THROW(ProjectData::fromJson(Json{{"layouts", Json::object()}}), sprig::FormatError);
    // The first layout is complete and the second is an empty object, so the error must point at
    // index 1 under the key "layouts".
    const auto e = errorOf<ListItemError>(
        [] { ProjectData::fromJson(Json{{"layouts", Json::array({fixtures::fullLayout(), Json::object()})}}); });
    EXPECT_EQ(e.key(), "layouts");
    EXPECT_EQ(e.index(), 1u);
}

TEST(DeletePage, TakesItsSubPagesAndAllTheirElementsAndUndoesThemAll) {
    const Layout& l = fixtureLayout();
    const ProjectDataTransaction t = deletePage(l, "page_settings");
    // Children before parents; nothing of the home page or the component.
    EXPECT_EQ(describe(t.actions),
              (std::vector<std::string>{"delete ele_s_text", "delete ele_p_root", "delete ele_s_root",
                                        "delete page_profile", "delete page_settings"}));
    // The exact reverse of the deletes: pages come back before their elements, and a parent before
    // its children.
    EXPECT_EQ(describe(t.undo), (std::vector<std::string>{"save page_settings", "save page_profile", "save ele_s_root",
                                                          "save ele_p_root", "save ele_s_text"}));
    // The undo saves the records as they were.
    EXPECT_EQ(std::get<Element>(t.undo[4].layoutElement()->variant()), l.elements[21]);
    // std::get throws if the step carries another kind of record, so this checks the kind as well
    // as the content.
    EXPECT_EQ(std::get<Page>(t.actions[4].layoutElement()->variant()), l.pages[1]);

    // An unknown id is no error: both lists stay empty.
    EXPECT_EQ(deletePage(l, "page_none"), ProjectDataTransaction{});
    // Deleting a sub-page leaves its parent, page_settings, alone.
    EXPECT_EQ(describe(deletePage(l, "page_profile").actions),
              (std::vector<std::string>{"delete ele_p_root", "delete page_profile"}));
}

TEST(DeletePage, ParentsComeFirstWhateverTheStoredOrderAndLoopsEnd) {
    // Sets only the id and the link to the parent page; the rest keeps its defaults.
    auto page = [](std::string id, std::optional<std::string> parent) {
        Page p;
        p.id = std::move(id);
        p.pageId = std::move(parent);
        return p;
    };
    // The owner is the page the element is on, while the parent is another element or nothing.
    auto element = [](std::string id, std::string owner, std::optional<std::string> parent) {
        Element e;
        e.id = std::move(id);
        e.usageId = std::move(owner);
        e.elementId = std::move(parent);
        return e;
    };
    Layout layout;
    // "a" and "b" name each other as parent; "c" sits below "b".
    layout.pages = {page("c", "b"), page("a", "b"), page("b", "a"), page("other", std::nullopt)};
    // "leaf", "mid" and "top" are stored children first, and "x" and "y" name each other, so
    // neither is a root.
    layout.elements = {element("leaf", "c", "mid"), element("mid", "c", "top"), element("top", "c", std::nullopt),
                       element("x", "a", "y"),      element("y", "a", "x"),     element("o", "other", std::nullopt)};
    const ProjectDataTransaction t = deletePage(layout, "a");
    // From "a" the walk takes its child "b", then "c" below it; "b" also leads back to "a", which
    // is not taken twice. On "c" the order becomes top, mid, leaf. The rootless pair "x" and "y"
    // still appears, once each, and "other" with its element "o" stays out.
    EXPECT_EQ(describe(t.undo), (std::vector<std::string>{"save a", "save b", "save c", "save top", "save mid",
                                                          "save leaf", "save x", "save y"}));
    std::vector<std::string> reversed = describe(t.undo);
    std::ranges::reverse(reversed);
    // "save" has four characters, so "save leaf" becomes "delete leaf".
    for (auto& s : reversed) s.replace(0, 4, "delete");
    EXPECT_EQ(describe(t.actions), reversed);
}
