// The API tab end to end: the page in a shown window, driven with real clicks,
// keys and drags, over the project state of the stateful test server.

#include "atrium/api/api_details.hpp"
#include "atrium/api/api_forms.hpp"
#include "atrium/api/api_page.hpp"
#include "atrium/api/api_side_panel.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"

#include "atrium/api/api_fixture.hpp"

#include "keystone/core/error_handler.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/text_field.hpp"
#include "plinth/drag.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace atriumtest {
namespace {

using keystone::Api;
using keystone::ApiGroup;

// Drives APIs through creating, renaming, moving and duplicating, then covers a read-only member,
// stale routes and the details view. Apart from the route test, each test seeds a layout with its
// groups and APIs and then calls showPage, which builds the window that the click, drag and lookup
// helpers need. Mouse input goes to the native window at mapped positions, so it reaches whatever
// widget really lies there. Results are read from the widgets, from the layout held by the server
// and from the number of transactions sent. Menus, dialogs and saves finish later, so waitUntil
// polls for them before the checks that depend on them.
class ApiPageTest : public ApiTest {
protected:
    std::unique_ptr<QWidget> window;
    // Owned by `window` as its Qt child, so this pointer is valid only while `window` is.
    ApiPage* page = nullptr;

    void TearDown() override {
        // The page was built on the fixture's container, so it is destroyed before the base class
        // takes its turn.
        window.reset();
        ApiTest::TearDown();
    }

    // Without an id the tab opens with nothing selected by the route; with one, that group or API
    // is the route's target. A failed ASSERT here only returns from this helper, which is why
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void showPage(std::optional<std::string> id = std::nullopt) {
        // A widget still moving would make the positions read by centre() out of date by the time
        // the click lands.
        lumen::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        page = new ApiPage(*container, ApiIds{project.id, layout.id, std::move(id)}, window.get());
        page->setGeometry(window->rect());
        window->show();
        window->activateWindow();
        // Qt gives keyboard focus only within the active window, and the text fields are typed
        // into after a click has focused them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitUntil([&] { return !page->loading(); }));
        // One more round lets layout work posted by the end of loading run before a test measures
        // positions.
        QCoreApplication::processEvents();
    }
    // Null until the native window exists; show() in showPage creates it.
    QWindow* handle() const { return window->windowHandle(); }
    // In window coordinates, because the mouse events are sent to handle() and not to the widget
    // itself.
    QPoint centre(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
        // Pending layout changes may still move the widget, so they run before its centre is
        // measured. The second round, after the click, runs what the handlers posted.
        QCoreApplication::processEvents();
        QTest::mouseClick(handle(), b, {}, centre(w));
        QCoreApplication::processEvents();
    }
    // Replaces the content: Ctrl+A selects the old text and the first key typed overwrites it. An
    // empty `text` sends no keys, so the old content would stay, merely selected.
    void typeInto(lumen::LumenTextField* field, const QString& text) {
        click(field->lineEdit());
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->lineEdit(), text);
        QCoreApplication::processEvents();
    }
    // The visible menu entry titled `title`, in any open menu of the window.
    lumen::LumenMenuEntry* entry(const QString& title) {
        // Entries that exist but aren't shown are found too, so visibility is checked along with
        // the title. The first match wins.
        for (auto* e : window->findChildren<lumen::LumenMenuEntry*>())
            if (e->isVisible() && e->item().title() == title) return e;
        // Null means no such entry is showing, which choose() polls on and the viewer test
        // expects.
        return nullptr;
    }
    // Waits for the entry because a menu may open some time after the click on its trigger. The
    // lambda stores what it found in `e`, so the click goes to the same entry that ended the wait.
    void choose(const QString& title) {
        lumen::LumenMenuEntry* e = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (e = entry(title)) != nullptr; })) << title.toStdString();
        click(e);
    }
    // Finds the open dialog whose content is a T and waits until it is visible. It returns a
    // value, so it can use only EXPECT and not ASSERT; callers must check for null, which is the
    // result when no dialog holds a T.
    template <typename T>
    T* openForm() {
        T* form = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (auto* d : openDialogs(window.get()))
                if (auto* f = qobject_cast<T*>(d->content())) form = f;
            return form != nullptr && form->isVisible();
        }));
        return form;
    }
    std::vector<QString> tileNames(const std::vector<ApiVariableComponent*>& tiles) {
        std::vector<QString> out;
        for (auto* t : tiles) out.push_back(QString::fromStdString(t->variable().name));
        return out;
    }
    // Both centres are measured before the press, so rows that shift during the drag don't change
    // the path. The pointer goes from `a` to 12 pixels below it, then halfway, then to `b`, like a
    // hand would move it.
    void drag(QWidget* from, QWidget* to) {
        const QPoint a = centre(from);
        const QPoint b = centre(to);
        QTest::mouseMove(handle(), a);
        QTest::mousePress(handle(), Qt::LeftButton, {}, a);
        // A press alone is not yet a drag. This short move has to carry the pointer past the start
        // distance, and the next check confirms that it did.
        QTest::mouseMove(handle(), a + QPoint(0, 12));
        ASSERT_TRUE(plinth::Drag::active());
        QTest::mouseMove(handle(), (a + b) / 2);
        QTest::mouseMove(handle(), b);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, b);
        EXPECT_FALSE(plinth::Drag::active());
    }
};

// Follows one path variable from the typed URL to the saved API, and checks that a bad name is
// stopped in the form before anything is sent.
TEST_F(ApiPageTest, TheRequestFormFollowsTheUrlAndRefusesANameOutsideCamelCase) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ASSERT_NO_FATAL_FAILURE(openApis());
    ASSERT_NO_FATAL_FAILURE(showPage());
    click(page->sidePanel()->addMenu()->trigger());
    ASSERT_NO_FATAL_FAILURE(choose("New API"));
    auto* form = openForm<ApiForm>();
    ASSERT_NE(form, nullptr);

    typeInto(form->urlField(), "/users/{user_id}/posts/{post-id}");
    // The tiles come in URL order with their names turned into camelCase: "{user_id}" gives userId
    // and "{post-id}" gives postId.
    EXPECT_EQ(tileNames(form->pathTiles()), (std::vector<QString>{"userId", "postId"}));
    // The id tells a variable that was kept from one made afresh under the same name.
    const std::string userId = form->pathTiles()[0]->variable().id;
    // Deleting "/posts/{post-id}" from the end: userId is never dropped on the way.
    QTest::keyClick(form->urlField()->lineEdit(), Qt::Key_End);
    // Sixteen keys are 7 for "/posts/" and 9 for "{post-id}", which leaves "/users/{user_id}". The
    // URL is incomplete after most of them, and the form handles each of those states.
    for (int i = 0; i < 16; ++i) QTest::keyClick(form->urlField()->lineEdit(), Qt::Key_Backspace);
    ASSERT_EQ(tileNames(form->pathTiles()), std::vector<QString>{"userId"});
    EXPECT_EQ(form->pathTiles()[0]->variable().id, userId);

    typeInto(form->nameField(), "GetUser");
    click(form->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return form->nameField()->errorText() == QString("API name must be in camelCase"); }));
    // The refusal is local: the message sits at the field, with no transaction and no toast.
    EXPECT_TRUE(sentSince().empty());
    EXPECT_TRUE(toastTexts().empty());

    typeInto(form->nameField(), "getUser");
    click(form->form()->submitButton());
    // A count of exactly one also shows that the refused attempt added nothing, and the form
    // closes only with the accepted one.
    ASSERT_TRUE(waitUntil([&] { return sentSince().size() == 1 && openDialogs(window.get()).empty(); }));
    const Api saved = serverLayout().apis.at(0);
    EXPECT_EQ(saved.name, "getUser");
    EXPECT_EQ(saved.url, "/users/{user_id}");
    ASSERT_EQ(saved.properties.pathVariables.size(), 1u);
    // The variable saved on the server is the one first typed, not a replacement made while the
    // URL was edited.
    EXPECT_EQ(saved.properties.pathVariables[0].id, userId);
}

// The refusal comes from the server this time, after the rename was sent, so the row has to return
// to the name the server still holds.
TEST_F(ApiPageTest, ARefusedRenameShowsTheServersMessageAndTheOldNameComesBack) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ASSERT_NO_FATAL_FAILURE(openApis({}, {makeApi(layout.id, "getUser")}));
    ASSERT_NO_FATAL_FAILURE(showPage());
    auto* row = page->sidePanel()->apiRows().at(0)->row();
    // Two separate clicks on the row open its rename field; the viewer test repeats them to show
    // that nothing opens there.
    click(row);
    click(row);
    ASSERT_TRUE(waitUntil([&] { return row->isRenaming(); }));
    // Set after the APIs are seeded and before Return is pressed, so the next transaction to
    // arrive is the rename.
    refuseNextTransaction(300);
    auto* field = row->renameField()->lineEdit();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "fetchUser");
    QTest::keyClick(field, Qt::Key_Return);

    // toastTexts() puts the kind of toast before its text, hence the "error: " prefix.
    const std::string message = "error: " + std::string(keystone::ErrorHandler::kServerError);
    ASSERT_TRUE(waitUntil([&] { return !toastTexts().empty(); }));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{message});
    ASSERT_TRUE(waitUntil([&] { return !row->isRenaming() && row->name() == "getUser"; }));
    EXPECT_EQ(serverLayout().apis.at(0).name, "getUser");
    EXPECT_EQ(sentSince().size(), 1u);
    // The toast's life runs on the fixture's clock: it still shows at 4900 ms and is gone after
    // 5100 ms, so the test needn't wait five real seconds.
    clock.advance(sprig::Millis(4900));
    EXPECT_EQ(toastTexts().size(), 1u);
    clock.advance(sprig::Millis(200));
    EXPECT_TRUE(waitUntil([&] { return toastTexts().empty(); }));
}

TEST_F(ApiPageTest, DraggingAnApiOntoAGroupSendsOneTransactionAndOutAgainAnother) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ASSERT_NO_FATAL_FAILURE(openApis({makeGroup(layout.id, "Users")}, {makeApi(layout.id, "getUser")}));
    ASSERT_NO_FATAL_FAILURE(showPage());
    const std::string groupId = vm->state().value->apiGroups[0].id;
    drag(page->sidePanel()->apiRows().at(0)->row(), page->sidePanel()->groupRows().at(0)->row());
    // Waiting for the load to end as well keeps the second drag from starting on a state that is
    // still changing.
    ASSERT_TRUE(waitUntil([&] { return sentSince().size() == 1 && !vm->state().isLoading; }));
    keystone::Layout onServer = serverLayout();
    ASSERT_EQ(onServer.apiGroups.at(0).apis.size(), 1u);
    EXPECT_TRUE(onServer.apis.empty());

    // Shown inside its group now: open the group and drag the API below the rows.
    ASSERT_TRUE(waitUntil([&] { return page->sidePanel()->apiRows().empty(); }));
    auto* group = page->sidePanel()->groupRows().at(0);
    // The API's row inside the group can be dragged only once the group is open, so the wait below
    // asks for a visible row and not just an existing one.
    click(group->row()->chevronButton());
    lumen::TreeRow* inGroup = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (inGroup = page->sidePanel()->rowOf(onServer.apiGroups[0].apis[0].id)) && inGroup->isVisible(); }));
    QWidget* below = page->sidePanel()->findChild<QWidget*>("apiList");
    const QPoint a = centre(inGroup);
    // The drop point is 20 pixels above the lower edge of the list, under the rows and so on no
    // group. drag() aims at a widget's centre, which could be a row, so the steps are written out
    // here.
    const QPoint b = below->mapTo(window.get(), QPoint(below->width() / 2, below->height() - 20));
    QTest::mouseMove(handle(), a);
    QTest::mousePress(handle(), Qt::LeftButton, {}, a);
    QTest::mouseMove(handle(), a + QPoint(0, 12));
    QTest::mouseMove(handle(), b);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, b);
    ASSERT_TRUE(waitUntil([&] { return sentSince().size() == 2 && !vm->state().isLoading; }));
    onServer = serverLayout();
    EXPECT_TRUE(onServer.apiGroups.at(0).apis.empty());
    EXPECT_EQ(namesOf(onServer.apis), std::vector<std::string>{"getUser"});
    (void)groupId;
}

TEST_F(ApiPageTest, DuplicatingFromTheRowMenuSavesTheNextFreeName) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ASSERT_NO_FATAL_FAILURE(openApis({}, {makeApi(layout.id, "getUser"), makeApi(layout.id, "getUser2")}));
    ASSERT_NO_FATAL_FAILURE(showPage());
    // The copy is made from "getUser" while "getUser2" is taken, so the next free name is
    // "getUser3", and it lands last in the list.
    click(page->sidePanel()->apiRows().at(0)->row(), Qt::RightButton);
    ASSERT_NO_FATAL_FAILURE(choose("Duplicate"));
    ASSERT_TRUE(waitUntil([&] { return sentSince().size() == 1 && serverLayout().apis.size() == 3; }));
    EXPECT_EQ(namesOf(serverLayout().apis), (std::vector<std::string>{"getUser", "getUser2", "getUser3"}));
}

// Bob owns the project and invites this account as a viewer, so the setup is built by hand through
// Bob's API instead of openLayout and openApis.
TEST_F(ApiPageTest, AViewerSeesNoAddButtonMenusOrRename) {
    boot();
    bob = peer("bob@example.com");
    project = await(bob->api->createProject({"Bob's"})).value();
    auto made = newLayoutSteps(project.id);
    // The first step must carry the layout, as std::get throws for any other element. The group
    // and the API below are made with this layout's id, so their steps follow it in the same
    // transaction.
    layout = std::get<keystone::Layout>(made.front().layoutElement()->variant());
    ApiGroup users = makeGroup(layout.id, "Users");
    const Api getUser = makeApi(layout.id, "getUser");
    made.push_back(users.save());
    made.push_back(getUser.save());
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, made)));
    ASSERT_TRUE(await(bob->api->inviteNewMembers(project.id, {{me.email}, MemberRole::viewer})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(project.id)));
    // Read only once the invitation is accepted, when this account is a member of the project.
    projectVm = container->read(projectViewModelProvider, std::optional(project.id));
    ASSERT_NO_FATAL_FAILURE(showPage(getUser.id));
    // Confirms that the viewer's role has reached the page; otherwise the missing menus below
    // would prove nothing about it.
    ASSERT_FALSE(page->viewModel()->state().value->canEdit());

    EXPECT_FALSE(page->sidePanel()->addMenu()->isVisible());
    auto* row = page->sidePanel()->apiRows().at(0)->row();
    click(row);
    click(row);
    click(page->sidePanel()->groupRows().at(0)->row(), Qt::RightButton);
    click(row, Qt::RightButton);
    // Something that must not appear can't be polled for, so a menu or rename field gets 100 ms of
    // real time to show up before the checks.
    QTest::qWait(100);
    EXPECT_FALSE(row->isRenaming());
    EXPECT_EQ(entry("Rename"), nullptr);
    EXPECT_EQ(entry("Delete"), nullptr);
    ASSERT_NE(page->details(), nullptr);
    EXPECT_EQ(page->details()->findChild<QWidget*>("detailsMenu"), nullptr);
    EXPECT_EQ(page->details()->findChild<QWidget*>("rowMenu"), nullptr);
    EXPECT_TRUE(page->details()->findChildren<lumen::LumenButton*>().empty());  // no add buttons in empty states
    EXPECT_EQ(router->locations.back(), (ApiRoute{project.id, layout.id, getUser.id}.location()));  // taps still select
}

TEST_F(ApiPageTest, AStaleRouteFallsBackToTheApiTab) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ApiGroup users = makeGroup(layout.id, "Users");
    Api inGroup = makeApi(layout.id, "getUser", users.id);
    users.apis = {inGroup};
    ASSERT_NO_FATAL_FAILURE(openApis({users}, {}));
    const std::string base = BaseApiRoute{project.id, layout.id}.location();
    // An API inside a group is found; an id of no group or API is sent back,
    // and a group-like id is never looked up among the APIs.
    for (const std::string& id : {std::string("api_gone"), std::string("api-grp_gone"), users.id, inGroup.id}) {
        // Cleared for each id, so that a redirect found below belongs to this id alone.
        router->locations.clear();
        auto view = container->read(apiViewModelProvider, ApiIds{project.id, layout.id, id});
        const bool known = id == users.id || id == inGroup.id;
        if (known) {
            ASSERT_TRUE(waitUntil([&] { return view->state().value.has_value(); })) << id;
            EXPECT_TRUE(view->state().value->selected) << id;
        } else {
            ASSERT_TRUE(waitUntil([&] { return !router->locations.empty(); })) << id;
            // One entry in the list means one redirect, with no second jump after it.
            EXPECT_EQ(router->locations, std::vector<std::string>{base}) << id;
            EXPECT_FALSE(view->state().value) << id;
        }
    }
}

TEST_F(ApiPageTest, TheDetailsOfAnApiShowItsSummaryAndSections) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    Api upload = makeApi(layout.id, "uploadFile");
    upload.method = keystone::ApiMethod::post;
    upload.url = "/files/{id}";
    // Assigning `url` is not enough to run the URL handling; this call does that and returns the
    // changed API, which has to be assigned back.
    upload = onApiURLChanged(upload, upload.url);
    upload.properties.body = keystone::MultipartApiBody{};
    upload.properties.isStreamingApi = true;
    upload.description = "Sends one file";
    ASSERT_NO_FATAL_FAILURE(openApis({}, {upload}));
    ASSERT_NO_FATAL_FAILURE(showPage(upload.id));
    ASSERT_NE(page->details(), nullptr);
    std::vector<QString> values;
    // findChildren follows the order of the widget tree, so comparing whole vectors checks the
    // order of the values as well as their text.
    for (auto* l : page->details()->findChildren<QLabel*>("summaryValue")) values.push_back(l->text());
    EXPECT_EQ(values, (std::vector<QString>{"/files/{id}", "Multipart", "String"}));
    std::vector<QString> titles;
    for (auto* l : page->details()->findChildren<QLabel*>("sectionTitle")) titles.push_back(l->text());
    EXPECT_EQ(titles, (std::vector<QString>{"PATH PARAMETERS", "VARIABLES", "MULTIPART PARAMETERS", "HEADERS",
                                            "QUERY PARAMETERS"}));

    // The header: the description beside the name, on its line.
    auto* name = page->details()->findChild<QLabel*>("detailsName");
    auto* description = page->details()->findChild<QLabel*>("detailsDescription");
    ASSERT_TRUE(name && description);
    EXPECT_EQ(description->text(), "Sends one file");
    ASSERT_TRUE(description->isVisible());
    // Both rectangles are mapped into the details widget, since the labels may have different
    // parents and their own coordinates couldn't be compared.
    const QRect n(name->mapTo(page->details(), QPoint()), name->size());
    const QRect d(description->mapTo(page->details(), QPoint()), description->size());
    EXPECT_GT(d.left(), n.right());
    // The label must be at least as wide as its text, or the description would be cut off.
    EXPECT_GE(d.width(), description->fontMetrics().horizontalAdvance(description->text()));
    // Centres are compared, not top edges, because labels of different height can share a line; 2
    // pixels allow for rounding.
    EXPECT_LE(std::abs(d.center().y() - n.center().y()), 2);
}

}  // namespace
}  // namespace atriumtest
