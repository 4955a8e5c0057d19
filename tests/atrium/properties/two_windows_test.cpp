// Two members type into one element's size fields at once, each in a window
// of its own program (a second composition root over a data folder of its own).

#include "atrium/fields/numeric_inputs.hpp"
#include "atrium/fields/size_field.hpp"
#include "atrium/state/edit_road.hpp"

#include "atrium/properties/panel_fixture.hpp"

#include <QTemporaryDir>

using namespace atriumtest;

namespace {

// Adds a second program, Bob's, to the fixture that already runs Ada's. A test first opens the
// shared project on Ada's side, then calls startBob(), and from there drives both columns through
// sizeInput(), typeInto() and enter(). Bob's root has its own credentials, preferences and data
// folder, so neither program reads the other's store.
class TwoWindowsTest : public PanelTest {
protected:
    // Declared before bobRoot and therefore destroyed after it: the folder outlives the program
    // whose data lies in it.
    QTemporaryDir bobDir;
    std::shared_ptr<platform::FakeCredentialStore> bobCredentials = std::make_shared<platform::FakeCredentialStore>();
    std::shared_ptr<Atrium> bobRoot;
    std::shared_ptr<ProjectViewModel> bobProject;
    std::shared_ptr<PresentationViewModel> bobView;
    std::shared_ptr<PresentationFormViewModel> bobForm;
    std::unique_ptr<QWidget> bobWindow;
    // Owned by bobWindow through Qt's parent link, as is bobOutside; neither pointer may be used
    // once the window is reset.
    PropertiesColumn* bobColumn = nullptr;
    QLineEdit* bobOutside = nullptr;

    // Takes Bob's side down from the outside in: the window, the view models it shows, the root,
    // and then the base fixture. Members may still be null here, since startBob() can stop at a
    // failed assertion.
    void TearDown() override {
        // Takes the focus out of the size fields while the view models still stand, so that
        // whatever a field does on losing focus happens before they go.
        if (bobWindow && bobWindow->isVisible()) bobOutside->setFocus();
        bobWindow.reset();
        bobForm.reset();
        bobView.reset();
        bobProject.reset();
        if (bobRoot) {
            // The weak pointer is taken before the reset to show when the last owner lets go of
            // the warden; something still running may hold it a little longer, hence the wait.
            std::weak_ptr<warden::Warden> gone = bobRoot->warden;
            bobRoot.reset();
            (void)waitUntil([&] { return gone.expired(); });
        }
        PanelTest::TearDown();
    }

    // Bob's own program, signed in, with the shared project open in the editor.
    void startBob() {
        // Starts from the fixture's options and replaces the credentials, preferences, router and
        // tabs, so that Bob's sign-in does not land in Ada's.
        AtriumOptions o = atriumOptions();
        o.account.credentials = bobCredentials;
        o.account.preferences = std::make_shared<QSettings>(bobDir.filePath("preferences.ini"), QSettings::IniFormat);
        o.router = std::make_shared<FakeRouter>();
        o.tabs = std::make_shared<FakeTabs>();
        // The environment belongs to the whole process, so it names Bob's folder while his root is
        // built and he signs in, and Ada's again right after.
        qputenv("FRAMEWRIGHT_DATA_DIR", bobDir.path().toUtf8());
        bobRoot = Atrium::create(std::move(o));
        auto built = await(bobRoot->initialize());
        ASSERT_TRUE(built.has_value()) << built.error().message;
        (void)signIn(*bobRoot->warden, "bob@example.com");
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
        // The editor role is what lets canEdit() become true in the wait below; a viewer would
        // never get past it.
        ASSERT_TRUE(await(api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::editor})));
        auto accepted = await(bobRoot->projectApi->acceptProjectInvitation(project.id));
        ASSERT_TRUE(accepted.has_value());
        std::vector<keystone::Project> one{*accepted};
        ASSERT_TRUE(await(bobRoot->project->local->saveProjects(one)));
        ProviderContainer& c = *bobRoot->container;
        bobProject = c.read(projectViewModelProvider, std::optional(project.id));
        ASSERT_TRUE(waitUntil([&] { return bobProject->state().value && bobProject->state().value->authMember.canEdit(); }));
        // Built before the local `layout` further down, which hides the fixture's member of the
        // same name.
        const PresentationIds ids{project.id, layout.id, home.id};
        bobView = c.read(presentationViewModelProvider, ids);
        bobForm = c.read(presentationFormViewModelProvider, ids);
        ASSERT_TRUE(waitUntil([&] { return bobView->state().value != nullptr; }));

        bobWindow = std::make_unique<QWidget>();
        bobWindow->resize(300, 900);
        auto* layout = new QVBoxLayout(bobWindow.get());
        bobOutside = new QLineEdit(bobWindow.get());
        layout->addWidget(bobOutside);
        bobColumn = new PropertiesColumn(c, ids, bobWindow.get());
        layout->addWidget(bobColumn, 1);
        bobWindow->move(400, 0);
        bobWindow->show();
    }

    // Finds an input by its label among the size fields visible in the column; null when none
    // matches, which lets a test wait until the panel is built.
    static DoubleInput* sizeInput(PropertiesColumn* in, const QString& label) {
        for (auto* f : in->findChildren<SizeField*>())
            if (f->isVisibleTo(in) && f->label()->text() == label) return f->input();
        return nullptr;
    }
    // Activates `window` and types `text` into `input` in place of what it shows; no Enter.
    static void typeInto(QWidget* window, DoubleInput* input, const QString& text) {
        // A widget has the focus only in the active window, so the window is activated first and
        // the focus waited for before any key is sent.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* editor = input->field()->editor();
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));
        // Selects the shown value so that the first typed character replaces it; without this, 150
        // would be typed into the old 100.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }
    // Commits with Return and does not click: activating the window has to bring the focus back to
    // this editor, so it must be the field last typed into there.
    static void enter(QWidget* window, DoubleInput* input) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(waitUntil([&] { return input->field()->editor()->hasFocus(); }));
        QTest::keyClick(input->field()->editor(), Qt::Key_Return);
    }
    // Reads Bob's store, not his widgets, and looks in the first layout only; empty when the
    // project or the element is missing.
    std::optional<keystone::Element> bobStored(const std::string& id) {
        auto data = await(bobRoot->projectData->local->getProjectData(project.id)).value();
        if (data)
            for (const auto& e : data->layouts.front().elements)
                if (e.id == id) return e;
        return std::nullopt;
    }
};

}  // namespace

TEST_F(TwoWindowsTest, BothMembersTypeIntoOneElementAndNeitherLosesWhatTheyTyped) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::container);
    // Both sides start at 100, so a later value tells who typed it: 150 and 400 are Ada's, 333 is
    // Bob's.
    ASSERT_NO_FATAL_FAILURE(change(id, [](keystone::ElementProperties& p) {
        p.general.mut().size.width = keystone::ElementLength::empty(100);
        p.general.mut().size.height = keystone::ElementLength::empty(100);
    }));
    ASSERT_NO_FATAL_FAILURE(startBob());
    ASSERT_NO_FATAL_FAILURE(select(id));
    bobForm->selectElement(id);
    ASSERT_TRUE(waitUntil([&] {
        auto* p = bobColumn->elementPanel();
        return p && p->elementId() == id && sizeInput(bobColumn, "Width") && sizeInput(column, "Height");
    }));
    DoubleInput* adaHeight = sizeInput(column, "Height");
    DoubleInput* adaWidth = sizeInput(column, "Width");
    DoubleInput* bobWidth = sizeInput(bobColumn, "Width");

    // Ada types a height and Bob a width, neither done yet: each sees the other's value live.
    ASSERT_NO_FATAL_FAILURE(typeInto(window.get(), adaHeight, "150"));
    ASSERT_TRUE(waitUntil([&] { return hasHeight(bobStored(id), 150); }));
    ASSERT_NO_FATAL_FAILURE(typeInto(bobWindow.get(), bobWidth, "333"));
    ASSERT_TRUE(waitUntil([&] { return hasWidth(stored(id), 333) && adaWidth->text() == "333"; }));
    // Ada's height is still uncommitted, so this shows that Bob's incoming width leaves her open
    // typing alone.
    EXPECT_EQ(adaHeight->text(), "150");

    // Ada commits her height alone: Bob's live width is not sent with it.
    ASSERT_NO_FATAL_FAILURE(enter(window.get(), adaHeight));
    ASSERT_TRUE(waitUntil([&] { return hasHeight(onServer(id), 150); }));
    EXPECT_TRUE(hasWidth(onServer(id), 100));

    // Now both type into the width at once; what each typed stays while the other's arrives.
    // Bob's own typing stays on top of Ada's live width in his store and field.
    ASSERT_NO_FATAL_FAILURE(typeInto(window.get(), adaWidth, "400"));
    // Bob's field keeps showing his own 333, so it cannot tell that Ada's 400 has come; the count
    // of live values on his road does.
    auto bobRoad = bobRoot->container->read(editRoadProvider, project.id);
    ASSERT_TRUE(waitUntil([&] { return bobRoad->liveValuesShown() > 0; }));
    EXPECT_TRUE(waitUntil([&] { return hasWidth(bobStored(id), 333); }));
    EXPECT_EQ(bobWidth->text(), "333");
    ASSERT_NO_FATAL_FAILURE(enter(bobWindow.get(), bobWidth));
    ASSERT_TRUE(waitUntil([&] { return hasWidth(onServer(id), 333); }));
    // Bob's commit has reached the server, yet Ada's open 400 stays. Her Return then makes 400 the
    // later write, and that one wins.
    EXPECT_EQ(adaWidth->text(), "400");
    ASSERT_NO_FATAL_FAILURE(enter(window.get(), adaWidth));
    ASSERT_TRUE(waitUntil([&] { return hasWidth(onServer(id), 400); }));

    // Both ends and the server agree: the later commit of the width, and the height.
    ASSERT_TRUE(waitUntil([&] {
        // One reading of the server is compared with both stores, so the whole element has to
        // agree and not just its two sizes.
        auto server = onServer(id);
        return hasWidth(server, 400) && hasHeight(server, 150) && stored(id) == server && bobStored(id) == server;
    }));
}
