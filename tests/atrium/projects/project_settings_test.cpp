// A project's settings end to end: the General tab (rename, delete) and the
// Team tab (invite, change a role, cancel an invitation) with real clicks and
// keys against the stateful test server; results show from the server's
// answers even with the realtime connection down.

#include "atrium/projects/feedbacks_page.hpp"
#include "atrium/projects/project_settings_page.hpp"
#include "atrium/projects/team_settings_page.hpp"

#include "atrium/projects/project_window_fixture.hpp"

#include "lumen/components/display.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"

#include "keystone/preview/fake_image_loader.hpp"

namespace atriumtest {
namespace {

// Drives the settings pages, and the feedback table, through a booted window and checks the
// outcome in up to three places: what the widgets show, which requests the server received and
// what the local store holds. A window test first calls boot(), goes to a route, then fetches the
// page through general() or team(), which wait until the page shows its state. Tests that cut
// realtime do so after the page has loaded, so what changes afterwards has to come from the
// answers to their own requests. Member ordering, filtering and hint texts are also checked as
// plain functions, without a window.
class ProjectSettingsTest : public ProjectWindowTest {
protected:
    template <typename T>
    T* settings() {
        // The settings page is a frame around the tab now open, so the result is null both when
        // another page is shown and when the open tab is not a T. Callers poll until it is
        // neither.
        auto* frame = content<ProjectSettingsPage>();
        return frame ? dynamic_cast<T*>(frame->content()) : nullptr;
    }
    ProjectGeneralSettingsPage* general() {
        ProjectGeneralSettingsPage* g = nullptr;
        // The pointer is assigned inside the condition, so it comes from the latest poll and not
        // from a page that was replaced meanwhile. A timeout records a failure but still returns,
        // possibly with null, which is why tests follow up with ASSERT_NE.
        EXPECT_TRUE(waitUntil([&] { return (g = settings<ProjectGeneralSettingsPage>()) && g->showsState(); }));
        return g;
    }
    ProjectTeamSettingsPage* team() {
        ProjectTeamSettingsPage* t = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (t = settings<ProjectTeamSettingsPage>()) && t->showsState(); }));
        return t;
    }
    std::optional<keystone::Project> stored(const std::string& id) {
        // An empty optional means the store holds no such project; the deletion test relies on
        // that.
        return await(projects->local->getProject(id)).value();
    }
    // Tests know members by email, while rows, actions and request paths use ids. The email has to
    // match exactly, and an unknown project or email gives an empty string.
    std::string memberIdOf(const std::string& projectId, const std::string& email) {
        if (auto p = stored(projectId))
            for (const auto& m : p->members)
                if (m.email == email) return m.id;
        return {};
    }
    // Opens a row's actions menu and picks `entry`.
    void rowAction(ProjectTeamSettingsPage* page, const std::string& memberId, const QString& entry) {
        // The cast also gives null when the row has no actions at all, so one check covers both
        // cases.
        auto* menu = dynamic_cast<lumen::LumenPopupMenu*>(page->actions(memberId));
        ASSERT_NE(menu, nullptr);
        click(menu->trigger());
        // The menu object is there only once the trigger has opened it, so its entries can't be
        // searched straight after the click.
        ASSERT_TRUE(waitUntil([&] { return menu->menu() != nullptr; }));
        for (auto* e : menu->menu()->findChildren<lumen::LumenMenuEntry*>())
            if (e->item().title() == entry) {
                // The entry is clicked and the loop left at once, because the click may close the
                // menu that owns the remaining entries.
                click(e);
                return;
            }
        FAIL() << "no entry " << entry.toStdString();
    }
};

TEST_F(ProjectSettingsTest, TheOwnerRenamesFromTheAnswerAloneAndARefusalPutsTheNameBack) {
    // A failed ASSERT inside a helper returns from that helper only. The wrapper ends the test as
    // well, so it doesn't go on with a window that never came up.
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(ProjectGeneralSettingsRoute{shop.id}.location()));
    auto* g = general();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nameField()->controller()->text(), "Shop");
    // The field still holds the stored name, so there is nothing to save.
    EXPECT_FALSE(g->saveButton()->isEnabled());
    EXPECT_TRUE(g->createdText().startsWith("Created on "));
    EXPECT_NE(g->action("Upload Image"), nullptr);
    // The project has no picture yet, so uploading is offered and removing is not; action() gives
    // null for an entry that isn't there.
    EXPECT_EQ(g->action("Remove Image"), nullptr);

    // Blanks alone count as no name: the field reports an error and Save stays off.
    retype(g->nameField(), "   ");
    EXPECT_EQ(g->nameField()->errorText(), std::optional<QString>("Enter a project name"));
    EXPECT_FALSE(g->saveButton()->isEnabled());
    retype(g->nameField(), " Shop ");  // the same name once trimmed
    EXPECT_FALSE(g->saveButton()->isEnabled());

    ASSERT_NO_FATAL_FAILURE(cutRealtime());
    retype(g->nameField(), "  Shop Two  ");
    EXPECT_TRUE(g->saveButton()->isEnabled());
    // Enter submits the field just as the Save button does further down.
    enter(g->nameField());
    EXPECT_TRUE(showsToast("loading: Renaming project"));
    ASSERT_TRUE(showsToast("success: Project renamed successfully"));
    // The size is asserted before element 0 is read. One request went out, and "  Shop Two  " was
    // trimmed to "Shop Two" before sending.
    ASSERT_EQ(bodies("PATCH", "/projects/" + shop.id).size(), 1u);
    EXPECT_EQ(bodies("PATCH", "/projects/" + shop.id)[0]["name"], "Shop Two");
    ASSERT_TRUE(waitUntil([&] { return g->shownName() == "Shop Two"; }));
    EXPECT_EQ(stored(shop.id)->name, "Shop Two");

    // The signed-in user does own this project, so the refusal has to be staged. The error toast
    // words the code owner_access_required for the user.
    refuse("PATCH", "/projects/" + shop.id, 403, "owner_access_required");
    retype(g->nameField(), "Shop Three");
    click(g->saveButton());
    ASSERT_TRUE(showsToast("error: You must be the owner of the project to perform this action"));
    // The field returns to the last accepted name, "Shop Two", not to the "Shop" it held when the
    // page opened.
    ASSERT_TRUE(waitUntil([&] { return g->nameField()->controller()->text() == "Shop Two"; }));
}

TEST_F(ProjectSettingsTest, TheProjectsPictureShowsFromItsAddressOnTheSettingsPageAndTheSwitcher) {
    auto loader = std::make_shared<fwtest::preview::FakeImageLoader>();
    // Handed over before boot(), while the test keeps its own typed pointer to add pictures and
    // read the list of requested addresses.
    imageLoader = loader;
    ASSERT_NO_FATAL_FAILURE(boot());
    const QString address = QStringLiteral("https://images.example.com/shop.png");
    // The bytes are registered before the project carries the address, so the first fetch already
    // finds them.
    loader->immediate[address] = fwtest::preview::pngBytes(8, 8, qRgb(255, 0, 0));
    auto project = stored(shop.id);
    ASSERT_TRUE(project.has_value());
    // stored() returned a copy, so the new address counts only once saveProjects() writes it back.
    // This goes to the local store without a server request.
    project->image = address.toStdString();
    ASSERT_TRUE(await(projects->local->saveProjects({*project})).has_value());

    ASSERT_NO_FATAL_FAILURE(go(ProjectGeneralSettingsRoute{shop.id}.location()));
    auto* g = general();
    ASSERT_NE(g, nullptr);
    // "Change Image" takes the place of "Upload Image" once the page has picked up the stored
    // address.
    ASSERT_TRUE(waitUntil([&] { return g->action("Change Image") != nullptr; }));
    auto shownPictures = [&](QWidget* in) {
        int n = 0;
        for (auto* w : in->findChildren<QWidget*>())  // ProfileImage has no meta-object of its own
            if (auto* picture = dynamic_cast<lumen::ProfileImage*>(w);
                picture && picture->isVisible() && picture->shown() == lumen::ProfileImage::Shown::picture)
                ++n;
        return n;
    };
    // The settings column and the switcher's button; one fetch serves both.
    ASSERT_TRUE(waitUntil([&] { return shownPictures(window.get()) >= 2; }));
    // Two widgets show the picture but the address was asked for once; a fetch for each widget
    // would make this 2.
    EXPECT_EQ(std::ranges::count(loader->asked, address), 1);
}

TEST_F(ProjectSettingsTest, DeletingNeedsTheExactNameThenLandsOnTheOtherProjectWithoutTheEcho) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(ProjectGeneralSettingsRoute{shop.id}.location()));
    auto* g = general();
    ASSERT_NE(g, nullptr);
    ASSERT_NO_FATAL_FAILURE(cutRealtime());
    click(g->action("Delete project"));
    ProjectDeleteDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = openDialogContent<ProjectDeleteDialog>()); }));
    // Case and outer blanks matter here, unlike in the rename field, where " Shop " counts as
    // "Shop".
    for (const char* typed : {"shop", "Shop ", " Shop"}) {
        retype(dialog->confirmField(), typed);
        EXPECT_FALSE(dialog->deleteButton()->isEnabled()) << typed;
    }
    retype(dialog->confirmField(), "Shop");
    ASSERT_TRUE(dialog->deleteButton()->isEnabled());
    click(dialog->deleteButton());
    EXPECT_TRUE(showsToast("loading: Deleting project"));
    // With the shop project gone, the window moves to the layouts of the blog project, and the
    // dialog closes on the way.
    ASSERT_TRUE(at(LayoutsRoute{blog.id}.location()));
    EXPECT_EQ(openDialogContent<ProjectDeleteDialog>(), nullptr);
    EXPECT_EQ(requestsTo(server, "DELETE", "/projects/" + shop.id).size(), 1u);
    EXPECT_FALSE(stored(shop.id).has_value());
    // Landing on the other project is the only confirmation; no success toast is expected.
    for (const auto& t : toastTexts()) EXPECT_FALSE(t.starts_with("success:")) << t;
}

TEST_F(ProjectSettingsTest, AnEditorSeesEverythingButChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(boot());
    // A second user creates the project, so the signed-in user can join it as an editor and not as
    // its owner.
    auto bea = peer("bea@example.com");
    auto shared = await(bea->api->createProject({"Team"})).value();
    // Both addresses are invited but only Ada accepts below, so Cy's invitation remains as the
    // third row on the Team tab.
    ASSERT_TRUE(await(bea->api->inviteNewMembers(shared.id, {{"ada@example.com", "cy@example.com"}, keystone::MemberRole::editor})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(shared.id)));
    // The invitation was accepted through the API and not in the window, so the test waits until
    // the local store lists the user as a member before it opens the project. Realtime stays
    // connected here.
    ASSERT_TRUE(waitUntil([&] {
        auto p = stored(shared.id);
        return p && std::ranges::any_of(p->members, [&](const keystone::Member& m) { return m.userId == me.id; });
    }));
    ASSERT_NO_FATAL_FAILURE(go(ProjectGeneralSettingsRoute{shared.id}.location()));
    auto* g = general();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->nameField()->isEnabled());
    EXPECT_FALSE(g->saveButton()->isEnabled());
    // Both the upload and the change label are listed, so the check holds whether or not the
    // project has a picture.
    for (const char* a : {"Upload Image", "Change Image", "Remove Image", "Delete project"})
        EXPECT_EQ(g->action(a), nullptr) << a;

    // The second tab is Team; clicking it changes the route too, which the next line checks.
    click(content<ProjectSettingsPage>()->tabs()->tab(1));
    ASSERT_TRUE(at(ProjectTeamSettingsRoute{shared.id}.location()));
    auto* t = team();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->inviteButton()->isEnabled());
    ASSERT_EQ(t->rows().size(), 3u);  // Bea, Ada, then the invitation
    for (const auto& id : t->rows()) EXPECT_EQ(t->actions(id), nullptr);
}

TEST_F(ProjectSettingsTest, AnOwnerInvitesTwoAsViewersChangesARoleAndCancelsAnInvitation) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(ProjectTeamSettingsRoute{shop.id}.location()));
    auto* t = team();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows().size(), 1u);
    EXPECT_EQ(t->actions(t->rows().front()), nullptr);  // never on the own row
    ASSERT_NO_FATAL_FAILURE(cutRealtime());
    // Invitations are posted to this path; role changes and removals add "/" and the member's id.
    const std::string members = "/projects/" + shop.id + "/members";

    click(t->inviteButton());
    InviteMemberDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = openDialogContent<InviteMemberDialog>()); }));
    // An invalid address stays open with its chip marked; nothing is sent.
    type(dialog->emailField(), "a@x.com,");
    // A comma or a blank ends an address and turns it into a chip, even when the address is
    // invalid.
    type(dialog->emailField(), "bad ");
    type(dialog->emailField(), "A@X.com,");  // the same teammate
    // Three entries give two chips because addresses are compared without regard to case. The
    // extra parentheses keep the commas in the template's braces from splitting the macro's
    // arguments.
    EXPECT_EQ(dialog->emails(), (std::vector<QString>{"a@x.com", "bad"}));
    EXPECT_TRUE(dialog->chipMarkedInvalid("bad"));
    EXPECT_FALSE(dialog->chipMarkedInvalid("a@x.com"));
    click(dialog->inviteButton());
    EXPECT_EQ(dialog->emailField()->errorText(), std::optional<QString>("Enter valid email addresses of your teammates"));
    // The same dialog object must still be open, not a new one that took its place.
    ASSERT_EQ(openDialogContent<InviteMemberDialog>(), dialog);
    EXPECT_TRUE(requestsTo(server, "POST", members).empty());

    click(dialog->chip("bad")->findChild<QWidget*>(QStringLiteral("chipRemove")));
    type(dialog->emailField(), "b@x.com");  // still in the field when Invite is pressed
    ASSERT_NO_FATAL_FAILURE(choose(dialog->roleSelect(), "Viewer"));
    click(dialog->inviteButton());
    ASSERT_TRUE(showsToast("success: Member invited successfully"));
    EXPECT_EQ(openDialogContent<InviteMemberDialog>(), nullptr);
    const Json sent = bodies("POST", members);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["emails"], (Json{"a@x.com", "b@x.com"}));
    EXPECT_EQ(sent[0]["role"], "viewer");

    // The rows come from the answer: the owner first, then the invitations.
    ASSERT_TRUE(waitUntil([&] { return t->rows().size() == 3; }));
    const std::string a = memberIdOf(shop.id, "a@x.com");
    const std::string b = memberIdOf(shop.id, "b@x.com");
    // The order is the accepted owner first, then the two invitations as they were entered.
    EXPECT_EQ(t->rows(), (std::vector<std::string>{memberIdOf(shop.id, "ada@example.com"), a, b}));
    auto* invitedBy = t->row(a)->findChild<QLabel*>(QStringLiteral("invitedBy"));
    ASSERT_NE(invitedBy, nullptr);
    EXPECT_EQ(invitedBy->text(), "Ada Lovelace");
    EXPECT_NE(t->row(a)->findChild<QWidget*>(QStringLiteral("invitedBadge")), nullptr);

    // A role change: the hint names the address and the project.
    ASSERT_NO_FATAL_FAILURE(rowAction(t, a, "Edit"));
    EditMemberDialog* edit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (edit = openDialogContent<EditMemberDialog>()); }));
    // Update stays off until a role other than the current one, Viewer, is picked.
    EXPECT_FALSE(edit->updateButton()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(choose(edit->roleSelect(), "Editor"));
    EXPECT_EQ(edit->hintText(), "a@x.com will be able to collaborate on and edit layouts in the Shop project.");
    click(edit->updateButton());
    ASSERT_TRUE(showsToast("success: Member role updated successfully"));
    ASSERT_TRUE(waitUntil([&] { return openDialogContent<EditMemberDialog>() == nullptr; }));
    EXPECT_EQ(bodies("PATCH", members + "/" + a)[0]["role"], "editor");
    ASSERT_TRUE(waitUntil([&] { return stored(shop.id)->members.size() == 3 && memberIdOf(shop.id, "a@x.com") == a; }));
    // The rows show the new role once the stored change reaches the page.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* row = t->row(a);
        // The row may be missing for a moment while the table is rebuilt; returning false makes
        // the wait try again.
        if (!row) return false;
        for (auto* l : row->findChildren<QLabel*>())
            if (l->text() == "Editor") return true;
        return false;
    }));

    // Cancelling an invitation.
    ASSERT_NO_FATAL_FAILURE(rowAction(t, b, "Remove"));
    RemoveMemberDialog* remove = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (remove = openDialogContent<RemoveMemberDialog>()); }));
    EXPECT_EQ(remove->title(), "Cancel Invite");
    EXPECT_EQ(remove->bodyText(), "This will cancel the invite sent to b@x.com.");
    click(remove->confirmButton());
    ASSERT_TRUE(showsToast("success: Member removed successfully"));
    // Realtime is still cut, so the drop from three rows to two has to follow from the answer to
    // the DELETE.
    ASSERT_TRUE(waitUntil([&] { return t->rows().size() == 2; }));
    EXPECT_EQ(requestsTo(server, "DELETE", members + "/" + b).size(), 1u);
}

// Each of the Team tab's selects shows the entry picked, the one whose value
// it sends or filters by.
TEST_F(ProjectSettingsTest, EveryTeamSelectShowsTheEntryItActsOn) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(ProjectTeamSettingsRoute{shop.id}.location()));
    auto* t = team();
    ASSERT_NE(t, nullptr);
    ASSERT_NO_FATAL_FAILURE(cutRealtime());
    const std::string members = "/projects/" + shop.id + "/members";

    click(t->inviteButton());
    InviteMemberDialog* invite = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (invite = openDialogContent<InviteMemberDialog>()); }));
    // The label is checked after each pick. Owner comes last, so it is the role the request below
    // must carry.
    for (const char* role : {"Viewer", "Owner"}) {
        ASSERT_NO_FATAL_FAILURE(choose(invite->roleSelect(), role));
        EXPECT_EQ(invite->roleSelect()->label(), role);
    }
    type(invite->emailField(), "a@x.com");
    click(invite->inviteButton());
    ASSERT_TRUE(showsToast("success: Member invited successfully"));
    EXPECT_EQ(bodies("POST", members)[0]["role"], "owner") << "what the box read";
    ASSERT_TRUE(waitUntil([&] { return t->rows().size() == 2; }));
    const std::string a = memberIdOf(shop.id, "a@x.com");

    ASSERT_NO_FATAL_FAILURE(rowAction(t, a, "Edit"));
    EditMemberDialog* edit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (edit = openDialogContent<EditMemberDialog>()); }));
    ASSERT_NO_FATAL_FAILURE(choose(edit->roleSelect(), "Viewer"));
    EXPECT_EQ(edit->roleSelect()->label(), "Viewer");
    click(edit->updateButton());
    ASSERT_TRUE(showsToast("success: Member role updated successfully"));
    EXPECT_EQ(bodies("PATCH", members + "/" + a)[0]["role"], "viewer");
    ASSERT_TRUE(waitUntil([&] { return openDialogContent<EditMemberDialog>() == nullptr; }));

    struct Filter {
        lumen::SelectControl* select;
        QString pick;
        // The number of rows expected after the pick, with the other filter left as the previous
        // step set it.
        std::size_t rows;
    };
    for (const Filter& f : {Filter{t->statusFilter(), "Invited", 1}, Filter{t->statusFilter(), "All", 2},
                            Filter{t->roleFilter(), "Owner", 1}}) {
        ASSERT_NO_FATAL_FAILURE(choose(f.select, f.pick));
        EXPECT_EQ(f.select->label(), f.pick);
        EXPECT_TRUE(waitUntil([&] { return t->rows().size() == f.rows; })) << f.pick.toStdString();
    }
}

TEST(TeamTableTest, OrderThenFiltersOfRoleStatusAndSearch) {
    auto member = [](const char* id, const char* email, keystone::MemberRole role, bool accepted,
                     const char* first = nullptr) {
        keystone::Member m;
        m.id = id;
        m.email = email;
        m.role = role;
        // A user id marks a member as accepted; without one the entry is an open invitation.
        if (accepted) m.userId = std::string("user_") + id;
        // Only members given a first name get a user record, so the others can be named by email
        // alone.
        if (first) {
            m.user = keystone::WardenUser{};
            m.user->firstName = std::string(first);
        }
        return m;
    };
    using R = keystone::MemberRole;
    // Deliberately out of order, so that handing the list back unchanged would fail the check
    // below.
    const std::vector<keystone::Member> list{
        member("v1", "vic@x.com", R::viewer, true, "Vic"), member("i1", "ivy@x.com", R::owner, false),
        member("e1", "eve@x.com", R::editor, true, "Eve"), member("o1", "olga@x.com", R::owner, true, "Olga"),
        member("i2", "ian@x.com", R::viewer, false),
    };
    const auto ordered = orderMembers(list);
    auto ids = [](const std::vector<keystone::Member>& ms) {
        std::vector<std::string> out;
        for (const auto& m : ms) out.push_back(m.id);
        return out;
    };
    // Accepted members come first, by role from owner to editor to viewer. Invitations follow
    // whatever their role: i1 is invited as an owner and still stands behind the viewer v1.
    EXPECT_EQ(ids(ordered), (std::vector<std::string>{"o1", "e1", "v1", "i1", "i2"}));
    struct Case {
        // The fields are role, whether the member is still only invited, and search text; an empty
        // optional leaves that criterion out.
        MemberFilter filter;
        std::vector<std::string> expected;
    };
    // Criteria combine: v1 and i2 are both viewers, but only i2 is still invited. Search ignores
    // case, so "EVE" finds e1, and "i" finds Vic, ivy and ian. A search of blanks alone matches
    // everybody, while "olga " keeps its trailing blank and finds nobody.
    const Case cases[] = {
        {{R::viewer, true, {}}, {"i2"}},
        {{R::owner, std::nullopt, {}}, {"o1", "i1"}},
        {{std::nullopt, false, {}}, {"o1", "e1", "v1"}},
        {{std::nullopt, std::nullopt, "   "}, {"o1", "e1", "v1", "i1", "i2"}},
        {{std::nullopt, std::nullopt, "EVE"}, {"e1"}},
        {{std::nullopt, std::nullopt, "i"}, {"v1", "i1", "i2"}},
        {{std::nullopt, std::nullopt, "olga "}, {}},  // a trailing blank must match too
    };
    // The filters run on the ordered list and must keep its order.
    for (const auto& c : cases) EXPECT_EQ(ids(filterMembers(ordered, c.filter)), c.expected) << c.filter.search.toStdString();

    // With no user record the hint falls back to the email; list[0] has the first name Vic, so the
    // hint uses that.
    keystone::Member pending;
    pending.email = "pia@x.com";
    EXPECT_EQ(roleHint(pending, "Shop", R::owner), "pia@x.com will get Owner level access to the Shop project.");
    EXPECT_EQ(roleHint(list[0], "Shop", R::viewer), "Vic will only be able to view layouts in the Shop project.");
}

TEST_F(ProjectSettingsTest, FeedbackHeadersSortByTheirColumnAndFlipTheOrder) {
    ASSERT_NO_FATAL_FAILURE(boot());
    ASSERT_NO_FATAL_FAILURE(go(FeedbacksRoute{shop.id}.location()));
    auto* f = content<FeedbacksPage>();
    ASSERT_NE(f, nullptr);
    // An empty result means the header has no direction glyph, which is how a column that isn't
    // sorted by looks.
    auto glyphOf = [&](FeedbackColumn c) -> std::optional<char32_t> {
        auto* g = f->directionGlyph(c);
        return g ? std::optional(g->codePoint()) : std::nullopt;
    };
    // The page opens sorted by likes in descending order.
    EXPECT_EQ(glyphOf(FeedbackColumn::likes), lumen::icons::sortDescending);
    EXPECT_EQ(glyphOf(FeedbackColumn::feature), std::nullopt);
    // Clicking the column already sorted by flips its direction.
    click(f->header(FeedbackColumn::likes));
    EXPECT_EQ(glyphOf(FeedbackColumn::likes), lumen::icons::sortAscending);
    // Clicking another column moves the sorting there: its glyph appears and the one on likes goes
    // away.
    click(f->header(FeedbackColumn::feature));
    EXPECT_EQ(glyphOf(FeedbackColumn::feature), lumen::icons::sortAscending);
    EXPECT_EQ(glyphOf(FeedbackColumn::likes), std::nullopt);
    click(f->header(FeedbackColumn::feature));
    EXPECT_EQ(glyphOf(FeedbackColumn::feature), lumen::icons::sortDescending);
}

}  // namespace
}  // namespace atriumtest
