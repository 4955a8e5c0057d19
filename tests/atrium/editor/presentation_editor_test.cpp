/*
 * Runs the editor's view and form models against the test server and follows each edit through the
 * local store, the server and a second member's store. A live edit is written locally and sent
 * over the socket; a commit also goes to the server as one transaction, and a refusal puts the
 * earlier content back everywhere. Most tests count the requests received so far, act, and compare
 * the count, because the number of transactions is part of the behaviour. The canvas tree is
 * tested by itself first, without a server. Timing is handled by polling, by delayed answers and
 * by a clock the test advances.
 */
#include "atrium/editor/editor_edits.hpp"
#include "atrium/editor/editor_fixture.hpp"

#include "keystone/core/error_handler.hpp"
#include "keystone/layout/layout_element.hpp"

#include <QElapsedTimer>

#include <set>

using namespace atriumtest;
using keystone::ElementLength;

namespace {

std::vector<ProjectDataAction> steps(const Json& json) { return keystone::projectDataActionsFromJson(json); }

// The reference points into the action. Copy the element where the action is a temporary that ends
// with the statement.
const Element& elementOf(const ProjectDataAction& a) { return std::get<Element>(a.layoutElement()->variant()); }

// Includes the type, since deleting a page mixes element and page actions in one list.
std::string actionsTypesAndIds(const std::vector<ProjectDataAction>& actions) {
    std::string out;
    for (const auto& a : actions) {
        if (!out.empty()) out += ", ";
        out += std::string(a.action()) + " " + std::string(a.layoutElement()->type()) + " " + a.layoutElement()->id();
    }
    return out;
}

// The text shown to the user for the refusal that refuseNextTransaction() scripts.
const std::string kEditorRequired = keystone::ErrorHandler::project("editor_access_required");

class PresentationEditorTest : public EditorTest {
protected:
    std::string homeLocation() const { return PresentationRoute{project.id, layout.id, home.id}.location(); }
    // Makes the server answer the next data request of this project with 403, once; the one after
    // it is handled as usual. Live edits send no such request, so a refusal set up before a
    // gesture waits for its commit. With a delay the request counts as received while its answer
    // is still held back.
    void refuseNextTransaction(int delayMs = 0) {
        Json script{{"method", "POST"},
                    {"path", "/projects/" + project.id + "/data"},
                    {"status", 403},
                    {"body", "editor_access_required"},
                    {"times", 1}};
        if (delayMs) script["delayMs"] = delayMs;
        server.scriptJson(script);
    }
    bool toastShown(const std::string& text) {
        const auto texts = toastTexts();
        return std::ranges::find(texts, "error: " + text) != texts.end();
    }
};

}  // namespace

// The canvas tree of a page with a sub-page and a component beside it: the
// open item's elements alone, in their parents' order, with the page's scope,
// and every node keyed apart.
TEST(PresentationStateTest, TheCanvasTreeIsTheOpenItemsElementTreeWithAKeyOnEveryNode) {
    keystone::Layout layout;
    layout.id = "layout_s";
    // A page given a parent id lies below that page in the tree; without one it is a top page.
    auto page = [&](std::string id, std::string route, std::optional<std::string> parent) {
        keystone::Page p;
        p.id = std::move(id);
        p.name = p.id;
        p.route = std::move(route);
        p.layoutId = layout.id;
        p.pageId = std::move(parent);
        layout.pages.push_back(p);
    };
    page("page_top", "/top", std::nullopt);
    page("page_sub", "/top/sub", "page_top");
    keystone::Component component;
    component.id = "comp_card";
    component.layoutId = layout.id;
    layout.components.push_back(component);
    layout.properties.colors.push_back({"color_a", "Accent", std::nullopt, keystone::Color::fromArgb32(0xFF0000FF),
                                        keystone::Color::fromArgb32(0xFF000080)});
    // Adds an element owned by a page or component. The parent id and the child list are given
    // separately and must agree for the tree to come out whole.
    auto add = [&](std::string id, std::string owner, std::optional<std::string> parent, std::vector<std::string> children,
                   keystone::ElementType type = keystone::ElementType::container) {
        Element e;
        e.id = std::move(id);
        e.name = e.id;
        e.type = type;
        e.layoutId = layout.id;
        e.usageId = std::move(owner);
        e.elementId = std::move(parent);
        e.children = std::move(children);
        e.properties = keystone::ElementProperties::empty(
            std::nullopt, keystone::ElementSize::fromSides(std::nullopt, std::nullopt), type);
        layout.elements.push_back(std::move(e));
    };
    // Stored out of order: the parents' lists give the order.
    add("ele_b", "page_top", "ele_root", {}, keystone::ElementType::text);
    add("ele_sub", "page_sub", std::nullopt, {});
    add("ele_root", "page_top", std::nullopt, {"ele_a", "ele_b"});
    add("ele_card", "comp_card", std::nullopt, {"ele_inner"});
    add("ele_a", "page_top", "ele_root", {"ele_leaf"});
    add("ele_inner", "comp_card", "ele_card", {}, keystone::ElementType::text);
    add("ele_leaf", "page_top", "ele_a", {}, keystone::ElementType::text);

    keystone::Member owner;
    owner.role = keystone::MemberRole::owner;
    // The state is built over this shared object, which lets the end of the test compare
    // addresses.
    const auto shared = std::make_shared<const keystone::Layout>(layout);
    // One tree for each top page, with sub-pages inside, so page_sub is looked up by id and not by
    // position.
    const auto trees = layout.pageTree();
    // The expected trees come from the layout's own functions: a page's child tree and the
    // component's child tree.
    for (const auto& [id, expected] :
         std::vector<std::pair<std::string, std::optional<keystone::ElementTree>>>{
             {"page_top", keystone::findById(trees, "page_top")->child},
             {"page_sub", keystone::findById(trees, "page_sub")->child},
             {"comp_card", component.child(layout)}}) {
        const auto state = presentationState(owner, shared, PresentationIds{"proj_s", layout.id, id});
        ASSERT_TRUE(state && state->element && expected) << id;
        // The content is compared through the basic form of the tree; the keys are looked at
        // separately in the walk below.
        EXPECT_EQ(state->element->toBasicElementTree(), *expected) << id;
        std::set<keystone::ElementKey> keys;
        std::size_t nodes = 0;
        // Walks the tree with a stack of pointers into the state, which stays unchanged meanwhile.
        std::vector<const keystone::ElementTree*> pending{&*state->element};
        while (!pending.empty()) {
            const auto* node = pending.back();
            pending.pop_back();
            ++nodes;
            ASSERT_TRUE(node->key) << node->element->id;
            keys.insert(node->key);
            for (const auto& child : node->children) pending.push_back(&child);
        }
        // The set drops duplicates, so equal counts mean that no two nodes share a key. For
        // page_top there are four: root, a, leaf and b.
        EXPECT_EQ(keys.size(), nodes) << id;
        EXPECT_EQ(state->pages.size(), 1u) << "the sub-page lies in its parent's tree";
    }
    const auto top = presentationState(owner, shared, PresentationIds{"proj_s", layout.id, "page_top"});
    // ele_b was stored first and ele_a near the end, yet ele_a leads because ele_root lists it
    // first.
    ASSERT_EQ(top->element->children.size(), 2u);
    EXPECT_EQ(top->element->children[0].element->id, "ele_a");
    EXPECT_EQ(top->element->children[0].children.at(0).element->id, "ele_leaf");
    // The nodes hold the layout's own elements, not copies of them.
    const auto stored = std::ranges::find(shared->elements, "ele_leaf", &keystone::Element::id);
    // Compares addresses, not values; an equal copy would fail here.
    EXPECT_EQ(&*top->element->children[0].children.at(0).element, &*stored);
}

TEST_F(PresentationEditorTest, TheReadSideDerivesTheOpenItemAndSendsOtherIdsToAPageThatExists) {
    // No second member is needed for reading, so Bob and his store are left out.
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    const PresentationViewState& state = *view->state().value;
    EXPECT_EQ(state.authMember.userId, me.id);
    EXPECT_TRUE(state.authMember.canEdit());
    EXPECT_EQ(state.layout->id, layout.id);
    ASSERT_EQ(state.pages.size(), 1u);
    EXPECT_EQ(state.pageOrComponent.id(), home.id);
    ASSERT_NE(state.currentPageTree(), nullptr);
    EXPECT_EQ(state.currentPageTree()->page.id, home.id);
    EXPECT_FALSE(state.element);  // a page without elements
    EXPECT_FALSE(view->state().isLoading || view->state().isError);

    // Ids that name nothing of the layout go to its home page, and yield the empty state.
    for (const std::optional<std::string>& id :
         {std::optional<std::string>(), std::optional<std::string>("page_gone"),
          std::optional<std::string>("comp_gone"), std::optional<std::string>("ele_other")}) {
        // Emptied for each id, so the one location found afterwards stems from this read.
        router->locations.clear();
        // Read directly, because openEditor() would replace a missing id by the home page's.
        auto other = container->read(presentationViewModelProvider, PresentationIds{project.id, layout.id, id});
        ASSERT_TRUE(waitUntil([&] { return !router->locations.empty(); })) << id.value_or("no id");
        EXPECT_EQ(router->locations, std::vector{homeLocation()});
        EXPECT_FALSE(other->state().value);
    }

    // A home page id that names no page: the first page. No pages at all: nowhere.
    auto stray = newLayoutSteps(project.id, "Stray");
    auto strayLayout = std::get<keystone::Layout>(stray.front().layoutElement()->variant());
    // The last step saves the layout's one page, which makes it the first page to fall back to.
    const auto firstPage = stray.back().layoutElement()->id();
    strayLayout.properties.homePageId = "page_gone";
    // Only the layout's save is replaced; the page's save stays, so the page exists while
    // homePageId points elsewhere.
    stray.front() = ProjectDataAction::save(strayLayout);
    auto empty = newLayoutSteps(project.id, "Empty");
    // Without its last step the layout is saved with no page.
    empty.pop_back();
    const auto emptyId = empty.front().layoutElement()->id();
    for (auto* s : {&stray, &empty}) {
        // Written to the server and to the local store, so that both agree and the view models can
        // find the layouts at once.
        ASSERT_TRUE(await(api->projectDataTransaction(project.id, *s)));
        ASSERT_TRUE(await(projectData->local->projectDataTransaction(*s)));
    }
    router->locations.clear();
    auto toFirst =
        container->read(presentationViewModelProvider, PresentationIds{project.id, strayLayout.id, "page_gone"});
    auto toNowhere = container->read(presentationViewModelProvider, PresentationIds{project.id, emptyId, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !router->locations.empty(); }));
    // That no further redirect comes can be seen only by giving it time. The 100 ms always pass,
    // and the result of this wait is of no interest.
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 100; });
    const std::string first = PresentationRoute{project.id, strayLayout.id, firstPage}.location();
    // Exactly one location, the first page's: the layout without pages has added none.
    EXPECT_EQ(router->locations, std::vector{first});
    EXPECT_FALSE(toNowhere->state().value);
}

TEST_F(PresentationEditorTest, EachInsertIsOneTransactionThatReachesTheOtherMembersStore) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    // Taken after the setup, whose own transaction is in the list already.
    const std::size_t before = transactions().size();  // the layout's own

    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    ASSERT_EQ(transactions().size(), before + 1);
    auto first = steps(transactions().back());
    // On an empty page the new element has no parent, so its own save is the whole transaction.
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(first[0].isSave());
    const Element container = elementOf(first[0]);
    EXPECT_EQ(container.name, "Container");
    EXPECT_EQ(container.usageId, home.id);
    EXPECT_FALSE(container.elementId);
    EXPECT_EQ(container.properties.general->size.width, ElementLength::empty(100.0));
    EXPECT_EQ(container.properties.general->size.height, ElementLength::empty(100.0));
    // Bob never asks for the element; it enters his store through the realtime event.
    ASSERT_TRUE(waitUntil([&] { return bobStore->element(project.id, container.id).has_value(); }));
    EXPECT_EQ(waitForRoot(), container.id);

    // Into the container: the text and the container with its new child, in one transaction.
    ASSERT_TRUE(run(form->createElement(ElementType::text, container.id)));
    ASSERT_EQ(transactions().size(), before + 2);
    auto second = steps(transactions().back());
    ASSERT_EQ(second.size(), 2u);
    // The child is saved before the parent that names it, so the text is the first action.
    const Element text = elementOf(second[0]);
    EXPECT_EQ(actionsTypesAndIds(second), "save element " + text.id + ", save element " + container.id);
    EXPECT_EQ(text.name, "Text");
    EXPECT_EQ(text.elementId, container.id);
    // A text starts without a fixed width, unlike the container's 100.
    EXPECT_EQ(text.properties.general->size.width, ElementLength::empty(std::nullopt));
    EXPECT_EQ(elementOf(second[1]).children, std::vector{text.id});
    // Bob's copy of the parent has to list the child too, or his tree would not reach it.
    ASSERT_TRUE(waitUntil([&] {
        auto there = bobStore->element(project.id, container.id);
        return there && there->children == std::vector{text.id};
    }));

    // The open item is announced once with no element, then with each new selection only.
    auto selections = [&] {
        std::vector<Json> out;
        for (const auto& m : sent("realtime-selection")) out.push_back(m["data"]["elementId"]);
        return out;
    };
    // The page was empty when it was opened, and neither insert has added an announcement.
    EXPECT_EQ(selections(), std::vector<Json>{Json()});
    EXPECT_EQ(sent("realtime-selection").front()["data"]["pageOrComponentId"], home.id);
    form->selectElement(text.id);
    // Selecting the same element again must not be announced, which the count of two below
    // confirms.
    form->selectElement(text.id);
    ASSERT_TRUE(waitUntil([&] { return selections().size() == 2u; }));
    EXPECT_EQ(selections().back(), text.id);
    EXPECT_EQ(form->state().value.element->element->id, text.id);
    // False because there is no neighbour to swap with, so no transaction comes about.
    EXPECT_FALSE(run(form->updateElementPosition(text.id, true)));  // the only child: nothing to move
    ASSERT_TRUE(run(form->saveElementProperties(text.id, setHeight(20), true)));
    // Waits until the edit is back in the view state, the point at which a repeated announcement
    // would be caused.
    ASSERT_TRUE(waitUntil([&] { return hasHeight(shown(text.id), 20); }));
    EXPECT_EQ(selections().size(), 2u);  // edits re-announce nothing
    EXPECT_EQ(form->state().value.element->element->id, text.id);
}

TEST_F(PresentationEditorTest, AGestureSendsLiveEditsAndOneCommitAndItsRefusalRestoresWhereItBegan) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    const std::string id = waitForRoot();
    // Bob has to hold the element before his events are counted, or the insert's own event could
    // fall into the count.
    ASSERT_TRUE(waitUntil([&] { return bobStore->element(project.id, id).has_value(); }));
    const std::size_t before = transactions().size();
    const std::size_t heard = heardEdits();

    // The last argument tells a live edit from a commit: false while the gesture goes on, true at
    // its end.
    for (double w : {110.0, 120.0}) ASSERT_TRUE(run(form->saveElementProperties(id, setWidth(w), false)));
    EXPECT_EQ(transactions().size(), before);  // live edits stay off the server
    // The last live width arrives at Bob's although the server's project data has not changed.
    ASSERT_TRUE(waitUntil([&] { return hasWidth(bobStore->element(project.id, id), 120); }));
    ASSERT_TRUE(run(form->saveElementProperties(id, setWidth(130), true)));
    ASSERT_EQ(transactions().size(), before + 1);
    // The commit carries the final element, not the steps of the gesture.
    EXPECT_TRUE(hasWidth(elementOf(steps(transactions().back()).front()), 130));
    ASSERT_TRUE(waitUntil([&] { return heardEdits() == heard + 3; }));  // two live edits, then the commit

    // Refused: the store, here and at Bob's, goes back to 130, not to the last live 150.
    ASSERT_TRUE(waitUntil([&] { return hasWidth(shown(id), 130); }));
    // Set up before the gesture: its live edits make no request, so the refusal meets the commit
    // of 160.
    refuseNextTransaction();
    for (double w : {140.0, 150.0}) ASSERT_TRUE(run(form->saveElementProperties(id, setWidth(w), false)));
    ASSERT_TRUE(waitUntil([&] { return hasWidth(bobStore->element(project.id, id), 150); }));
    EXPECT_FALSE(run(form->saveElementProperties(id, setWidth(160), true)));
    // The value from before the gesture, 130. Neither the live widths nor the refused 160 may
    // stay.
    EXPECT_TRUE(hasWidth(stored(id), 130));
    // Bob had already applied 150, and the server's own data never changed, so his store has to be
    // told of the return to 130.
    ASSERT_TRUE(waitUntil([&] { return hasWidth(bobStore->element(project.id, id), 130); }));
    EXPECT_TRUE(hasWidth(onServer(id), 130));
    EXPECT_TRUE(form->state().isError);
    // The request is over even though it failed, so the form must be usable again.
    EXPECT_FALSE(form->state().isLoading);
    EXPECT_TRUE(toastShown(kEditorRequired));
    // The clock moves only when told to: the toast is still there after 4900 ms and gone once 5000
    // are reached.
    clock.advance(sprig::Millis(4900));
    EXPECT_TRUE(toastShown(kEditorRequired));
    clock.advance(sprig::Millis(100));
    EXPECT_FALSE(toastShown(kEditorRequired));
}

TEST_F(PresentationEditorTest, ADeleteNamesEveryDescendantAndARefusedOneRestoresThemAll) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    const auto ids = nestedTree();  // root, child, leaf
    ASSERT_EQ(ids.size(), 3u);
    // The leaf was created last, so Bob having it means the tree has arrived.
    ASSERT_TRUE(waitUntil([&] { return bobStore->element(project.id, ids[2]).has_value(); }));
    // deleteElement() without an id takes the selected element, here the middle container.
    form->selectElement(ids[1]);

    refuseNextTransaction();
    // Kept without awaiting it, to look at the selection before the answer has come in.
    auto deleting = form->deleteElement();
    EXPECT_EQ(form->state().value.element->element->id, ids[0]);  // the parent at once
    EXPECT_FALSE(await(std::move(deleting)));
    // The leaf goes before the container around it, and the root is saved without the container in
    // its list.
    EXPECT_EQ(actionsTypesAndIds(steps(transactions().back())),
              "delete element " + ids[2] + ", delete element " + ids[1] + ", save element " + ids[0]);
    for (const auto& id : ids) EXPECT_TRUE(stored(id)) << id;
    // The lists of children are restored along with the elements; without them the tree would be
    // in pieces.
    EXPECT_EQ(stored(ids[0])->children, std::vector{ids[1]});
    EXPECT_EQ(stored(ids[1])->children, std::vector{ids[2]});
    // The selection returns to the element whose delete was refused, again with its child below
    // it.
    ASSERT_TRUE(waitUntil([&] {
        const auto& e = form->state().value.element;
        return e && e->element->id == ids[1] && e->children.size() == 1u;
    }));
    EXPECT_TRUE(toastShown(kEditorRequired));
    ASSERT_TRUE(bobStore->element(project.id, ids[2]));  // nothing reached Bob

    // Accepted: the server, which deletes nothing by itself, holds none of them.
    ASSERT_TRUE(run(form->deleteElement(ids[0])));
    EXPECT_FALSE(form->state().value.element);
    // Each id has to be gone by name, because an element left out of the transaction would remain
    // on the server.
    for (const auto& id : ids) EXPECT_FALSE(onServer(id)) << id;
    ASSERT_TRUE(
        waitUntil([&] { return !bobStore->element(project.id, ids[2]) && !bobStore->element(project.id, ids[0]); }));
    ASSERT_TRUE(waitUntil([&] { return view->state().value && !view->state().value->element; }));

    // A page goes with the pages below it and their elements, each named.
    keystone::Page sub = home, subSub = home;
    sub.id = "page_sub";
    sub.route = "/sub";
    sub.pageId = home.id;
    subSub.id = "page_sub_sub";
    subSub.route = "/deeper";
    subSub.pageId = sub.id;
    // Belongs to the deepest page, two levels below the open one, so the delete has to look beyond
    // the direct sub-page.
    const Element owned = newElement("ele_owned", ElementType::text, layout.id, subSub.id, std::nullopt);
    const std::vector<ProjectDataAction> seed{ProjectDataAction::save(sub), ProjectDataAction::save(subSub),
                                              ProjectDataAction::save(owned)};
    ASSERT_TRUE(await(api->projectDataTransaction(project.id, seed)));
    ASSERT_TRUE(await(projectData->local->projectDataTransaction(seed)));
    // The element is not on the open page, but shown() searches the whole layout.
    ASSERT_TRUE(waitUntil([&] { return shown(owned.id).has_value(); }));
    // deletePage() hands back a callable, which is checked for being set before it is run.
    auto remove = form->deletePage(sub.id);
    ASSERT_TRUE(remove);
    ASSERT_TRUE(await(remove()));
    // Elements come before their page and the deeper page before the one above it, the same
    // children-first order as within an element tree.
    EXPECT_EQ(actionsTypesAndIds(steps(transactions().back())),
              "delete element " + owned.id + ", delete page page_sub_sub, delete page page_sub");
    const auto left = await(api->getProjectData(project.id)).value().layouts.front();
    EXPECT_EQ(left.pages.size(), 1u);
    EXPECT_TRUE(left.elements.empty());
}

TEST_F(PresentationEditorTest, EditsLandOnTheirOwnElementAndARefusalNeverWipesALaterAcceptedEdit) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    const auto ids = nestedTree();
    // The inner container and the text inside it.
    const std::string a = ids[1], b = ids[2];

    // A field reports late, after the selection moved on to another element.
    const auto bBefore = stored(b);
    form->selectElement(a);
    auto report = setWidth(50);
    form->selectElement(b);
    // The edit names its element, so it lands on a although b is selected now.
    ASSERT_TRUE(run(form->saveElementProperties(a, report, true)));
    EXPECT_TRUE(hasWidth(stored(a), 50));
    EXPECT_EQ(stored(b), bBefore);
    EXPECT_TRUE(hasWidth(onServer(a), 50));
    // An element that does not exist makes the edit fail without harm to the others.
    EXPECT_FALSE(run(form->saveElementProperties("ele_gone", report, true)));

    // The first commit is refused only after the second was made: the second waits its turn. The answer
    // is held long enough that a loaded machine still looks while it is outstanding.
    const std::size_t before = transactions().size();
    refuseNextTransaction(1500);
    // Neither task is awaited until further down, so that the second commit can be made while the
    // first is still unanswered.
    auto refused = form->saveElementProperties(a, setWidth(60), true);
    // The local write comes ahead of the server's answer. The second edit is made once the width
    // of 60 is visible, so it builds on a change that will be refused.
    ASSERT_TRUE(waitUntil([&] { return hasWidth(shown(a), 60); }));
    auto accepted = form->saveElementProperties(a, setHeight(70), true);
    // The request is recorded on arrival, well before its delayed answer.
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == before + 1; }));
    EXPECT_TRUE(form->state().isLoading);
    QElapsedTimer held;
    held.start();
    // Gives the second commit 120 ms to be sent too early; the answer is held for 1500.
    waitUntil([&] { return held.elapsed() > 120; });
    EXPECT_EQ(transactions().size(), before + 1);  // not while the first is unanswered
    EXPECT_FALSE(await(std::move(refused)));
    EXPECT_TRUE(await(std::move(accepted)));
    // Two requests in all: the second commit went out once the first was answered, and the refused
    // one was not repeated.
    EXPECT_EQ(transactions().size(), before + 2);
    // The store ends as the server has it, with the later edit in it.
    ASSERT_TRUE(waitUntil([&] { return hasHeight(stored(a), 70) && stored(a) == onServer(a); }));
    EXPECT_FALSE(form->state().isLoading);

    // A local write that fails sends nothing and says so.
    auto road = container->read(editRoadProvider, project.id);
    auto stray = *stored(a);
    stray.layoutId = "layout_gone";
    // The local write comes before the request, and its failure ends the commit there.
    EXPECT_FALSE(run(road->commit({ProjectDataAction::save(stray)}, {})));
    EXPECT_EQ(transactions().size(), before + 2);
    EXPECT_TRUE(toastShown(kLocalWriteFailedMessage));
}

TEST_F(PresentationEditorTest, ParametersAndStateVariablesAreSavedWithTheirPage) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    // Returns a fresh copy at each call, since the view state is replaced with every change.
    auto page = [&] { return *view->state().value->pageOrComponent.page(); };
    const keystone::Variable parameter{"var_id", "itemId", std::nullopt, {}, std::nullopt};
    keystone::StateVariable count{"var_count", "count", std::nullopt, {}, {}};
    keystone::StateVariable flag{"var_flag", "flag", std::nullopt, {}, {}};

    ASSERT_TRUE(run(form->saveParameter(parameter)));
    // A save writes the whole page, so each one waits for the view to show the previous; otherwise
    // it could start from a page that lacks it.
    ASSERT_TRUE(waitUntil([&] { return page().properties.parameters.size() == 1u; }));
    ASSERT_TRUE(run(form->saveVariable(count, true)));
    ASSERT_TRUE(waitUntil([&] { return page().properties.variables.size() == 1u; }));
    ASSERT_TRUE(run(form->saveVariable(flag, true)));
    ASSERT_TRUE(waitUntil([&] { return page().properties.variables.size() == 2u; }));
    const std::size_t before = transactions().size();

    // Typing the name: live, then one commit of the whole page; the entry keeps its place.
    count.name = "cou";
    ASSERT_TRUE(run(form->saveVariable(count, false)));
    EXPECT_EQ(transactions().size(), before);
    count.name = "counter";
    // The live name has to be in the view before the commit, so that the commit replaces an entry
    // already changed once.
    ASSERT_TRUE(waitUntil([&] { return page().properties.variables.front().name == "cou"; }));
    ASSERT_TRUE(run(form->saveVariable(count, true)));
    ASSERT_EQ(transactions().size(), before + 1);
    auto saved = std::get<keystone::Page>(steps(transactions().back()).front().layoutElement()->variant());
    // Still two: the id var_count matched both times, so typing changed one entry and added none.
    ASSERT_EQ(saved.properties.variables.size(), 2u);
    EXPECT_EQ(saved.properties.variables[0].name, "counter");
    // The saved page carries the parameters along although just a variable was edited.
    EXPECT_EQ(saved.properties.parameters.size(), 1u);

    // Deleting the parameter's id leaves the state variables alone.
    ASSERT_TRUE(waitUntil([&] { return page().properties.variables.front().name == "counter"; }));
    // One delete function serves both lists and goes by id alone.
    ASSERT_TRUE(run(form->deleteVariable(parameter.id)));
    ASSERT_TRUE(waitUntil([&] { return page().properties.parameters.empty(); }));
    EXPECT_EQ(page().properties.variables.size(), 2u);
}

TEST_F(PresentationEditorTest, AMemberWhoMayNotEditChangesNothing) {
    // openShared() makes Ada the owner, so this test builds its own setup with the roles reversed.
    boot();
    bob = peer("bob@example.com");
    // Bob's project, with a container on its home page; Ada views it.
    project = await(bob->api->createProject({"Bob's"})).value();
    auto made = newLayoutSteps(project.id);
    layout = std::get<keystone::Layout>(made.front().layoutElement()->variant());
    home = std::get<keystone::Page>(made.back().layoutElement()->variant());
    // A root element: it has no parent and names the home page as its owner.
    const Element box =
        keystone::Element{.id = "ele_box",
                          .elementId = std::nullopt,
                          .usageId = home.id,
                          .children = {},
                          .properties = keystone::ElementProperties::empty(
                              std::nullopt, keystone::ElementSize::fromSides(100, 100), ElementType::container),
                          .type = ElementType::container,
                          .name = "Container",
                          .layoutId = layout.id,
                          .componentId = std::nullopt};
    // Joined to the layout's steps, so that layout, page and container arrive in one transaction.
    made.push_back(ProjectDataAction::save(box));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, made)));
    ASSERT_TRUE(await(bob->api->inviteNewMembers(project.id, {{me.email}, MemberRole::viewer})));
    // Ada joins after the content exists and so receives it by loading, not through events.
    ASSERT_TRUE(await(api->acceptProjectInvitation(project.id)));
    projectVm = container->read(projectViewModelProvider, std::optional(project.id));
    openEditor();
    // A state may be there before its element, so the wait goes on until the container is in it.
    ASSERT_TRUE(waitUntil([&] { return view->state().value && view->state().value->element; }));
    EXPECT_FALSE(view->state().value->authMember.canEdit());
    const auto storedBefore = stored(box.id);
    // The list does not tell senders apart, so Bob's setup is counted here and must be all there
    // is at the end.
    const std::size_t before = transactions().size();  // Bob's own

    form->selectElement(box.id);  // looking is allowed
    EXPECT_EQ(form->state().value.element->element->id, box.id);
    // Live edits and commits are both turned down, as are inserts, deletes and variables: each
    // kind of edit reports false.
    EXPECT_FALSE(run(form->saveElementProperties(box.id, setWidth(130), false)));
    EXPECT_FALSE(run(form->saveElementProperties(box.id, setWidth(130), true)));
    EXPECT_FALSE(run(form->createElement(ElementType::text, box.id)));
    EXPECT_FALSE(run(form->deleteElement(box.id)));
    EXPECT_FALSE(run(form->saveVariable({"var_x", "x", std::nullopt, {}, {}}, true)));
    // The layer below the form refuses as well, so the check does not depend on going through the
    // form.
    auto road = container->read(editRoadProvider, project.id);
    EXPECT_FALSE(run(road->live({ProjectDataAction::save(box)}, {})));

    EXPECT_EQ(transactions().size(), before);
    // No live edit left Ada's socket, which the count of requests alone would not show.
    EXPECT_TRUE(sent("realtime-change").empty());
    EXPECT_EQ(stored(box.id), storedBefore);
    // Turning a viewer down is neither an error nor pending work, so the form's state stays as it
    // was.
    EXPECT_FALSE(form->state().isError || form->state().isLoading);
}
