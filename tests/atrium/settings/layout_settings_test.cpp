// A layout's settings end to end: the pages in a shown window, driven with
// real keys and clicks, over the project state of the stateful test server.

#include "atrium/settings/layout_settings_page.hpp"
#include "atrium/settings/layout_settings_view_model.hpp"
#include "atrium/state/file_picker_provider.hpp"

#include "atrium/editor/editor_fixture.hpp"

#include "keystone/core/error_handler.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"
#include "platform/file_picker.hpp"

#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace atriumtest {
namespace {

// The message shown for the code that refuseNextTransaction() puts in its 403 body. Looking it up
// through the error handler keeps the toast checks right when the wording changes.
const std::string kEditorRequired = keystone::ErrorHandler::project("editor_access_required");

// Fixture for the settings pages. A test first prepares a project and a layout, then calls
// openSettings(), which fills vm, window and one of the two page pointers. Checks then look at
// three places that change at different moments: the view model's state, the local store and the
// server.
class LayoutSettingsTest : public EditorTest {
protected:
    std::shared_ptr<platform::FakeFilePicker> picker = std::make_shared<platform::FakeFilePicker>();
    std::shared_ptr<LayoutSettingsViewModel> vm;
    std::unique_ptr<QWidget> window;
    // Plain pointers into the widget tree of the window. Only the page of the tab last opened is
    // set anew, and neither may be used after window.reset().
    LayoutGeneralSettingsPage* general = nullptr;
    LayoutAssetsSettingsPage* assets = nullptr;

    void TearDown() override {
        // The widgets go before the view model they show, and both go before the base fixture
        // takes down what they were built on.
        window.reset();
        vm.reset();
        EditorTest::TearDown();
    }

    // The settings of the shared layout, on the tab given, in a shown window.
    void openSettings(SettingsTab tab = SettingsTab::general) {
        // The fake picker is provided before the view model is read and the pages are built, so a
        // click on a tile reaches it and not a real file dialog.
        container->provide(filePickerProvider, std::static_pointer_cast<platform::FilePicker>(picker));
        vm = container->read(layoutSettingsViewModelProvider, LayoutSettingsIds{project.id, layout.id});
        // The view model loads its layout asynchronously. The tests read the fields right after
        // opening, so the pages are built only once there is a value to show.
        ASSERT_TRUE(waitUntil([&] { return vm->state().value.has_value(); }));
        // Taken after loading and before any input, so that sentSince() leaves out the
        // transactions that set the project up.
        opened = transactions().size();
        window = std::make_unique<QWidget>();
        window->resize(1100, 800);
        QWidget* content = nullptr;
        if (tab == SettingsTab::general) content = general = new LayoutGeneralSettingsPage(vm);
        else content = assets = new LayoutAssetsSettingsPage(vm);
        // The frame gets the window as its parent, so window.reset() deletes it too. The content
        // page is built without a parent and handed to the frame.
        auto* frame = new LayoutSettingsPage(vm, tab, {}, content, window.get());
        frame->setGeometry(window->rect());
        window->show();
        window->activateWindow();
        // A widget only has keyboard focus while its window is active, so typing has to wait for
        // this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }

    // Sends the press to the window and not to the widget, so Qt finds the target by position as
    // with a real mouse. A widget that is covered or lies outside the window does not get the
    // click. Events are run first so that the centre is computed from the finished layout, and
    // again afterwards so that the effects of the click are there when this returns.
    void click(QWidget* w) {
        QCoreApplication::processEvents();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), w->rect().center()));
        QCoreApplication::processEvents();
    }
    void retype(lumen::LumenTextField* field, const QString& text) {
        click(field->lineEdit());
        // Selecting everything first makes the typed text replace the old one; otherwise "Shop"
        // typed into a field holding "App" would be mixed with it.
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->lineEdit(), text);
    }
    // Reads the layout from the local store, not from the server. The result is empty while the
    // store has no data for the project or the data lacks this layout.
    std::optional<keystone::Layout> storedLayout() {
        auto data = await(projectData->local->getProjectData(project.id)).value();
        if (data)
            for (const auto& l : data->layouts)
                if (l.id == layout.id) return l;
        return std::nullopt;
    }
    // Asks the server itself and takes the first layout, so it needs a project that has at least
    // one; the tests here work with a single layout.
    keystone::Layout serverLayout() { return await(api->getProjectData(project.id)).value().layouts.front(); }
    // The transactions sent since the settings opened (the layout's creation is one before).
    std::vector<Json> sentSince() {
        // With one transaction before opening and three now, the last two are returned. The
        // smaller of the two counts is used so that the start never lies beyond the end of the
        // list.
        auto all = transactions();
        return {all.begin() + std::ptrdiff_t(std::min(opened, all.size())), all.end()};
    }
    // How many transactions the server had seen when openSettings() finished loading.
    std::size_t opened = 0;
    // toastTexts() puts the kind before the message, as in "error: ..." or "success: ...", so a
    // success toast with the same words does not count.
    bool toastShown(const std::string& text) {
        const auto texts = toastTexts();
        return std::ranges::find(texts, "error: " + text) != texts.end();
    }
    // Scripts a single 403 for the next post to the project's data; being limited to one time, it
    // leaves later transactions to the server's normal handling. It must be called before the
    // input that sends the transaction. A delay keeps the request open, which gives a test time to
    // act while the change is still unanswered.
    void refuseNextTransaction(int delayMs = 0) {
        Json script{{"method", "POST"},
                    {"path", "/projects/" + project.id + "/data"},
                    {"status", 403},
                    {"body", "editor_access_required"},
                    {"times", 1}};
        if (delayMs) script["delayMs"] = delayMs;
        server.scriptJson(script);
    }
};

// Follows one rename through every place it has to reach: the server, the realtime channel, the
// other member, the local store and finally the view model. Each place is waited for separately
// because they are updated at different times.
TEST_F(LayoutSettingsTest, ANameTypedWithSpacesIsSavedTrimmedInOneTransactionAndShared) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    ASSERT_NO_FATAL_FAILURE(openSettings());
    EXPECT_EQ(general->nameField()->lineEdit()->text(), "App");
    EXPECT_FALSE(general->saveButton()->isEnabled());  // nothing changed yet
    retype(general->nameField(), "  Shop App  ");
    EXPECT_TRUE(general->saveButton()->isEnabled());
    // Return in the field saves just as the button does; the next tests use the button.
    QTest::keyClick(general->nameField()->lineEdit(), Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return serverLayout().name == "Shop App"; }));
    // Checked once the server has the new name. A second transaction, for example one for the
    // untouched bundle id, would make this 2.
    ASSERT_EQ(sentSince().size(), 1u);
    EXPECT_NE(sentSince().front().dump().find("\"Shop App\""), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return sent("realtime-change").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return heardEdits() == 1; }));
    EXPECT_EQ(storedLayout()->name, "Shop App");
    // Loading has to be over as well, since the name alone could already be there while the save
    // is still running.
    ASSERT_TRUE(waitUntil([&] { return !vm->state().isLoading && vm->state().value->layout.name == "Shop App"; }));
    EXPECT_FALSE(vm->state().isError);
    EXPECT_FALSE(general->saveButton()->isEnabled());  // what is typed is what is stored
}

// "com.example" has two parts and is refused with a message, while "Com.Example.App" has three and
// is accepted. The second half also shows that the error goes away once the text is valid.
TEST_F(LayoutSettingsTest, ABundleIdOfTwoPartsKeepsSaveDisabled) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    ASSERT_NO_FATAL_FAILURE(openSettings());
    retype(general->bundleField(), "com.example");
    EXPECT_EQ(general->bundleField()->errorText(), "Invalid bundle id");
    EXPECT_FALSE(general->saveButton()->isEnabled());

    // Mixed case is taken as typed; a changed bundle id alone is one transaction.
    retype(general->bundleField(), "Com.Example.App");
    EXPECT_EQ(general->bundleField()->errorText(), std::nullopt);
    ASSERT_TRUE(general->saveButton()->isEnabled());
    click(general->saveButton());
    ASSERT_TRUE(waitUntil([&] { return serverLayout().properties.bundleId == "Com.Example.App"; }));
    EXPECT_EQ(sentSince().size(), 1u);
    // The name field was not touched, so the save must leave the name as it was.
    EXPECT_EQ(serverLayout().name, "App");
}

// Two changed fields give two transactions in a fixed order, each with its own change only.
TEST_F(LayoutSettingsTest, ChangingBothSavesTheNameThenTheBundleId) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    ASSERT_NO_FATAL_FAILURE(openSettings());
    retype(general->nameField(), "Shop");
    retype(general->bundleField(), "com.shop.app");
    click(general->saveButton());
    // The count reaches 2 as soon as the second transaction is sent, so the end of loading is
    // awaited too before the list is read.
    ASSERT_TRUE(waitUntil([&] { return sentSince().size() == 2 && !vm->state().isLoading; }));
    const auto sentSteps = sentSince();
    EXPECT_NE(sentSteps[0].dump().find("\"Shop\""), std::string::npos);
    // The first transaction must not carry the new bundle id already; if it did, the two changes
    // could not be refused separately.
    EXPECT_EQ(sentSteps[0].dump().find("com.shop.app"), std::string::npos);
    EXPECT_NE(sentSteps[1].dump().find("com.shop.app"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return serverLayout().properties.bundleId == "com.shop.app"; }));
    EXPECT_EQ(serverLayout().name, "Shop");
}

// The new name is taken back in both the local store and the view model when the server refuses
// it, and the toast is timed on the test clock.
TEST_F(LayoutSettingsTest, ARefusedRenameRestoresTheNameAndShowsTheServersMessageForFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    ASSERT_NO_FATAL_FAILURE(openSettings());
    // Set up before typing, because Return sends the transaction at once.
    refuseNextTransaction();
    retype(general->nameField(), "Shop App");
    QTest::keyClick(general->nameField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return vm->state().isError; }));
    // The error flag and the restored name need not arrive together, so the name gets a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return storedLayout()->name == "App" && vm->state().value->layout.name == "App"; }));
    EXPECT_TRUE(toastShown(kEditorRequired));
    EXPECT_EQ(serverLayout().name, "App");
    // 4999 ms on the test clock leave the toast up and one more, 5000 in all, removes it. No real
    // time passes between the checks.
    clock.advance(sprig::Millis(4999));
    EXPECT_TRUE(toastShown(kEditorRequired));
    clock.advance(sprig::Millis(1));
    EXPECT_FALSE(toastShown(kEditorRequired));
}

// Undoing a refused rename may only take back the name. Putting back the whole layout as it was
// before the rename would also drop the bundle id that Bob saved in between.
TEST_F(LayoutSettingsTest, ARefusedChangeKeepsWhatAnotherMemberSavedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    ASSERT_NO_FATAL_FAILURE(openSettings());
    // The refusal is held back for 1500 ms so that Bob's change can be saved and arrive here
    // first.
    refuseNextTransaction(1500);
    retype(general->nameField(), "Shop App");
    QTest::keyClick(general->nameField()->lineEdit(), Qt::Key_Return);
    // Ada's rename has to be on its way before Bob posts; otherwise his transaction would use up
    // the scripted refusal.
    ASSERT_TRUE(waitUntil([&] { return sentSince().size() == 1; }));

    // While Ada's rename is with the server, Bob changes the bundle id.
    keystone::Layout bobs = layout;
    // Bob starts from the layout as it was created, so what he saves still has the name "App".
    bobs.properties.bundleId = "com.bob.app";
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, {bobs.save()})));
    // His change must be in Ada's store before the refusal arrives, or the undo would have nothing
    // of his to keep.
    ASSERT_TRUE(waitUntil([&] { return storedLayout()->properties.bundleId == "com.bob.app"; }));

    ASSERT_TRUE(waitUntil([&] { return vm->state().isError; }));
    // The name from before and the bundle id from Bob must be there at the same moment, in one
    // layout.
    ASSERT_TRUE(waitUntil([&] {
        auto l = storedLayout();
        return l && l->name == "App" && l->properties.bundleId == "com.bob.app";
    }));
}

// Here the app runs as Bob and Ada owns the project, so the setup is done by hand: she creates the
// project and its layout, invites him as a viewer and he accepts.
TEST_F(LayoutSettingsTest, AViewerSeesEverythingDisabled) {
    boot("bob@example.com");
    auto ada = peer("ada@example.com");
    auto made = await(ada->api->createProject({"Shop"}));
    ASSERT_TRUE(made.has_value());
    // project and layout are the fixture's own members; openSettings() takes its ids from them, so
    // both must be set before it is called.
    project = *made;
    auto steps = newLayoutSteps(project.id);
    layout = std::get<keystone::Layout>(steps.front().layoutElement()->variant());
    ASSERT_TRUE(await(ada->api->projectDataTransaction(project.id, steps)));
    ASSERT_TRUE(await(ada->api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::viewer})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(project.id)));
    // Fetched after accepting, so that the list includes the shared project, and then written to
    // the local store.
    auto mine = await(api->getProjects()).value();
    ASSERT_TRUE(await(projects->local->saveProjects(mine)));

    ASSERT_NO_FATAL_FAILURE(openSettings());
    EXPECT_FALSE(vm->canEdit());
    EXPECT_FALSE(general->nameField()->isEnabled());
    EXPECT_FALSE(general->bundleField()->isEnabled());
    EXPECT_FALSE(general->saveButton()->isEnabled());

    // The first window goes before the second is opened, which also ends the use of the general
    // page.
    window.reset();
    ASSERT_NO_FATAL_FAILURE(openSettings(SettingsTab::assets));
    // The picker has an answer ready, so an empty request list shows that the click never asked
    // for a file. The path is never opened and need not exist.
    picker->answers = {{QStringLiteral("/nonexistent/icon.png")}};
    click(assets->tile("Android", "Icon")->face());
    EXPECT_TRUE(picker->requests.empty());
}

// Covers the whole way of an icon: pick, upload, the slot's id on the server, the asset in the
// local store and the picture on the tile.
TEST_F(LayoutSettingsTest, AnIconPickedAndUploadedArrivesByItsEventAndFillsItsSlot) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    ASSERT_NO_FATAL_FAILURE(openSettings(SettingsTab::assets));
    QTemporaryDir dir;
    const QString file = dir.filePath("icon.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));

    // A cancelled pick changes nothing.
    picker->answers = {{}, {file}};
    auto* tile = assets->tile("Android", "Foreground");
    ASSERT_NE(tile, nullptr);
    click(tile->face());
    // Shows that the dialog was really asked for, so the unchanged state below comes from the
    // cancelled pick and not from a click that missed.
    ASSERT_EQ(picker->requests.size(), 1u);
    EXPECT_EQ(picker->requests.front().extensions, QStringList{"png"});
    EXPECT_TRUE(toastTexts().empty());
    EXPECT_FALSE(vm->state().isLoading);

    click(tile->face());
    ASSERT_TRUE(waitUntil([&] { return serverLayout().properties.iconAssets.androidForegroundAssetId.has_value(); }));
    // The id is given during the upload, so it is read back here and used to find the same asset
    // in the store and on the tile.
    const std::string id = *serverLayout().properties.iconAssets.androidForegroundAssetId;
    ASSERT_TRUE(waitUntil([&] {
        auto l = storedLayout();
        return l && std::ranges::any_of(l->assets, [&](const auto& a) { return a.id == id; });
    }));
    ASSERT_TRUE(waitUntil([&] { return tile->asset().has_value(); }));
    EXPECT_EQ(tile->asset()->id, id);
    EXPECT_EQ(serverLayout().properties.iconAssets.androidAssetId, std::nullopt);  // the other slots stay
    const auto texts = toastTexts();
    EXPECT_NE(std::ranges::find(texts, "success: Files uploaded successfully"), texts.end());
    // The upload itself went out without the account's token.
    int uploads = 0;
    for (const auto& r : server.requests()) {
        if (r["method"] != "PUT" || !r["path"].get<std::string>().starts_with("/uploads/")) continue;
        // Counting matters because the check inside the loop would also pass if no upload had been
        // found.
        ++uploads;
        EXPECT_FALSE(r["headers"].contains("authorization"));
    }
    EXPECT_EQ(uploads, 1);
}

TEST_F(LayoutSettingsTest, InTheDarkThemeThePageAroundTheCardIsThePageBackground) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    ASSERT_NO_FATAL_FAILURE(openSettings());
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    QCoreApplication::processEvents();
    // Below the card, inside the page's scrolling area.
    const QPoint below = general->mapTo(window.get(), QPoint(general->width() / 2, general->height() - 8));
    const QImage shot = window->grab().toImage();
    // The theme is shared by the whole process, so it is set back before the check and a failure
    // cannot leave the dark theme to later tests.
    lumen::Theme::instance().setMode(lumen::ThemeMode::light);
    EXPECT_EQ(shot.pixelColor(below), lumen::Lumen::darkTheme().background);
}

TEST_F(LayoutSettingsTest, TheLoneIconTilesLineUpUnderTheAndroidIcon) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    ASSERT_NO_FATAL_FAILURE(openSettings(SettingsTab::assets));
    // The left edge of a tile's face in window coordinates, so that tiles under different parents
    // can be compared.
    auto left = [&](const QString& row, const QString& label) {
        QWidget* face = assets->tile(row, label)->face();
        return face->mapTo(window.get(), QPoint()).x();
    };
    const int icon = left("Android", "Icon");
    // Makes sure that the Android row really has its tiles side by side, with Icon first; only
    // then does its left edge mean anything for the rows below.
    EXPECT_LT(icon, left("Android", "Foreground"));
    // Up to 4 pixels of difference are allowed.
    for (const QString row : {"iOS", "macOS", "Windows"}) EXPECT_NEAR(left(row, "Icon"), icon, 4) << row.toStdString();
}

// Index 2 is the first one past the end, and it throws instead of falling back to a tab.
TEST(LayoutSettingsTabs, BranchIndexesOutsideTheTwoTabsAreAnError) {
    EXPECT_EQ(settingsTabOf(0), SettingsTab::general);
    EXPECT_EQ(settingsTabOf(1), SettingsTab::assets);
    EXPECT_THROW(settingsTabOf(2), std::logic_error);
}

}  // namespace
}  // namespace atriumtest
