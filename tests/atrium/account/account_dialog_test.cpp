// The account dialog in the program's window, driven with real clicks and
// keys against the stateful server; mailed links arrive as app links.

#include "atrium/account/account_dialog.hpp"

#include "atrium/app/main_window.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"

#include "atrium/support/state_fixture.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/fonts.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"
#include "platform/app_links.hpp"
#include "platform/file_picker.hpp"
#include "plinth/overlay_host.hpp"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace atriumtest {
namespace {

class AccountDialogTest : public AtriumStateTest {
protected:
    std::shared_ptr<platform::FakeFilePicker> picker = std::make_shared<platform::FakeFilePicker>();
    TestServer geo;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ShellController> shell;
    QPointer<Dialog> dialog;
    UserSettings* settings = nullptr;

    void SetUp() override {
        AtriumStateTest::SetUp();
        static const bool fonts = lumen::loadFonts();
        ASSERT_TRUE(fonts);
        ipLookupUrl = geo.baseUrl() + "/ip";
        filePicker = picker;
        router = nullptr;  // the program's own router and tabs
        tabs = nullptr;
        boot("ada@example.com");
        ASSERT_TRUE(await(warden->user().updateName("Ada", std::nullopt)).has_value());
        ASSERT_TRUE(waitUntil([&] { return atrium->currentUser->value().hasFirstName(); }));
        ownProject("Shop");
        window = std::make_unique<MainWindow>(*atrium);
        shell = std::make_unique<ShellController>(atrium->router, atrium->tabs, atrium->currentUser,
                                                  atrium->appLinks, atrium->settings().webDomain);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        atrium->router->start();
        ASSERT_TRUE(waitUntil([&] { return projectOfLocation(atrium->router->location()).has_value(); }));
    }
    void TearDown() override {
        if (atrium && atrium->tabs) {
            EXPECT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
        }
        shell.reset();
        window.reset();
        AtriumStateTest::TearDown();
    }

    void openDialog() {
        dialog = showAccountDialog(window.get(), *atrium);
        settings = dynamic_cast<UserSettings*>(dialog->content());
        ASSERT_TRUE(settings);
        ASSERT_TRUE(waitUntil([&] { return !settings->loading(); }));
    }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    void click(QWidget* w) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(w)); }
    void hover(QWidget* w) { QTest::mouseMove(window->windowHandle(), centreOf(w)); }
    // Replaces the field's text as a user would, leaving the focus in it.
    void retype(lumen::LumenTextField* field, const QString& text) {
        click(field->lineEdit());
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->lineEdit(), text);
    }
    std::size_t sent(const std::string& method, const std::string& path) { return requestsTo(server, method, path).size(); }
    Json lastBody(const std::string& method, const std::string& path) {
        auto all = requestsTo(server, method, path);
        return all.empty() ? Json() : Json::parse(all.back()["body"].get<std::string>());
    }
    bool showsToast(const std::string& text) {
        return waitUntil([&] { return std::ranges::count(toastTexts(), text) > 0; });
    }
    void openMailedLink(const std::string& to, const std::string& purpose) {
        const Json mails = server.control("GET", "/__control/mails");
        for (auto it = mails.rbegin(); it != mails.rend(); ++it)
            if ((*it)["to"] == to && (*it)["purpose"] == purpose) {
                static_cast<platform::AppLinkInbox&>(*atrium->appLinks)
                    .deliver(QString::fromStdString((*it)["text"].get<std::string>()));
                return;
            }
        ADD_FAILURE() << "no " << purpose << " mail to " << to;
    }
    // The sessions tab's rows, in order.
    std::vector<QWidget*> rows() const {
        const auto found = settings->sessionsList()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return {found.begin(), found.end()};
    }
    static QStringList textsOf(QWidget* row) {
        QStringList out;
        for (auto* l : row->findChildren<QLabel*>()) out << l->text();
        return out;
    }
    static lumen::LumenButton* buttonOf(QWidget* row) { return row->findChild<lumen::LumenButton*>(); }
};

TEST_F(AccountDialogTest, NameFieldsActWhenTheyLoseTheFocus) {
    openDialog();
    EXPECT_EQ(settings->tab(), AccountSettingsTab::profile);
    EXPECT_EQ(settings->firstNameField()->controller()->text(), "Ada");
    EXPECT_EQ(settings->lastNameField()->controller()->text(), "");
    EXPECT_EQ(settings->emailField()->controller()->text(), "ada@example.com");

    // Typing sends nothing; leaving the field does, and the fields wait for the answer.
    retype(settings->firstNameField(), "Grace");
    EXPECT_EQ(sent("POST", "/warden/user/update-details"), 1u);  // the fixture's own
    click(settings->lastNameField()->lineEdit());
    EXPECT_FALSE(settings->firstNameField()->isEnabled());
    ASSERT_TRUE(showsToast("success: Name updated successfully"));
    EXPECT_EQ(lastBody("POST", "/warden/user/update-details"), (Json{{"firstName", "Grace"}, {"lastName", nullptr}}));
    ASSERT_TRUE(waitUntil([&] { return settings->firstNameField()->isEnabled(); }));

    // Blanks only: the failure shows and nothing is sent; the last name keeps the stored first name.
    retype(settings->firstNameField(), "   ");
    EXPECT_EQ(settings->firstNameField()->errorText(), "Enter your first name");
    retype(settings->lastNameField(), " Hopper ");
    EXPECT_EQ(sent("POST", "/warden/user/update-details"), 2u);
    click(settings->emailField()->lineEdit());
    ASSERT_TRUE(waitUntil([&] { return sent("POST", "/warden/user/update-details") == 3u; }));
    EXPECT_EQ(lastBody("POST", "/warden/user/update-details"), (Json{{"firstName", "Grace"}, {"lastName", "Hopper"}}));
    ASSERT_TRUE(waitUntil([&] { return settings->lastNameField()->isEnabled(); }));

    // Unchanged: nothing; emptied: sent without a last name.
    click(settings->lastNameField()->lineEdit());
    click(settings->emailField()->lineEdit());
    EXPECT_EQ(sent("POST", "/warden/user/update-details"), 3u);
    retype(settings->lastNameField(), "");
    click(settings->emailField()->lineEdit());
    ASSERT_TRUE(waitUntil([&] { return sent("POST", "/warden/user/update-details") == 4u; }));
    EXPECT_TRUE(lastBody("POST", "/warden/user/update-details")["lastName"].is_null());
}

TEST_F(AccountDialogTest, TheMailedLinkOfAnEmailChangeChangesTheAddress) {
    openDialog();
    // The same address in other letters' case is no change.
    retype(settings->emailField(), " ADA@Example.com ");
    click(settings->firstNameField()->lineEdit());
    retype(settings->emailField(), "not-an-address");
    EXPECT_EQ(settings->emailField()->errorText(), "Enter a valid email address");
    click(settings->firstNameField()->lineEdit());
    EXPECT_EQ(sent("POST", "/warden/user/change-email"), 0u);

    retype(settings->emailField(), "ada.l@example.com");
    click(settings->firstNameField()->lineEdit());
    ASSERT_TRUE(showsToast("success: Verification email sent to ada.l@example.com"));
    EXPECT_EQ(lastBody("POST", "/warden/user/change-email"),
              (Json{{"email", "ada.l@example.com"},
                    {"callbackUrl", "framewright-atrium://app.example.com/verify-change-email"}}));

    // The link's page opens over the page the user is on, which comes back.
    const std::string before = atrium->router->location();
    openMailedLink("ada.l@example.com", "change-email");
    ASSERT_TRUE(showsToast("success: Email changed successfully"));
    auto vm = container->read(userSettingsViewModelProvider);
    EXPECT_EQ(vm->state().value.user->email, "ada.l@example.com");
    EXPECT_EQ(atrium->router->location(), before);
    EXPECT_FALSE(atrium->router->canPop());
}

TEST_F(AccountDialogTest, DeletingTheAccountByItsLinkSignsOutAndKeepsNoToken) {
    openDialog();
    click(settings->deleteButton());
    EXPECT_TRUE(!dialog || dialog->closing());  // closed before the request goes
    ASSERT_TRUE(showsToast("success: Verification email sent successfully"));
    EXPECT_EQ(lastBody("DELETE", "/warden/user/delete-user"),
              (Json{{"callbackUrl", "framewright-atrium://app.example.com/verify-delete-user"}}));

    openMailedLink("ada@example.com", "delete-user");
    ASSERT_TRUE(showsToast("success: Account deleted successfully"));
    ASSERT_TRUE(waitUntil([&] { return atrium->router->location() == "/auth"; }));
    EXPECT_EQ(savedToken(), std::nullopt);
    EXPECT_EQ(storedRows(), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(container->read(userSettingsViewModelProvider)->state().value, UserSettingsViewState{});
}

TEST_F(AccountDialogTest, AnotherDeviceShowsWhereItIsAndIsSignedOut) {
    const warden::WardenSession laptop = signInElsewhere();
    ASSERT_TRUE(laptop.ipAddress);
    geo.script("GET",
               "/ip/" + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(*laptop.ipAddress))) + "/json/",
               200, Json{{"city", "Springfield"}, {"country_code", "XX"}});
    openDialog();
    click(settings->tabButton(AccountSettingsTab::sessions));
    EXPECT_EQ(settings->tab(), AccountSettingsTab::sessions);
    EXPECT_TRUE(settings->tabButton(AccountSettingsTab::sessions)->selected());

    auto shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(textsOf(shown[0]), (QStringList{"test-desk", "Current session"}));
    EXPECT_EQ(buttonOf(shown[0]), nullptr);
    EXPECT_EQ(shown[0]->findChild<lumen::LumenIcon*>()->codePoint(), lumen::icons::linuxOs);
    EXPECT_EQ(textsOf(shown[1]), (QStringList{"laptop", "Springfield, XX"}));
    EXPECT_EQ(shown[1]->findChild<lumen::LumenIcon*>()->codePoint(), lumen::icons::macos);
    ASSERT_NE(buttonOf(shown[1]), nullptr);

    click(buttonOf(shown[1]));
    ASSERT_TRUE(showsToast("success: Signed out successfully"));
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 1u; }));
    EXPECT_EQ(textsOf(rows()[0]), (QStringList{"test-desk", "Current session"}));
    auto listed = await(warden->session().all());
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), 1u);
    EXPECT_TRUE(savedToken().has_value());
    EXPECT_TRUE(atrium->currentUser->value().user.has_value());

    // Reopened, it starts on the profile tab and shows the last list at once.
    dialog->close();
    ASSERT_TRUE(waitUntil([&] { return openDialogs(window.get()).empty(); }));
    dialog = showAccountDialog(window.get(), *atrium);
    settings = dynamic_cast<UserSettings*>(dialog->content());
    EXPECT_FALSE(settings->loading());
    EXPECT_EQ(settings->tab(), AccountSettingsTab::profile);
}

TEST_F(AccountDialogTest, TheSessionsListShowsTheDialogsSurfaceInTheDarkTheme) {
    openDialog();
    click(settings->tabButton(AccountSettingsTab::sessions));
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 1u && settings->sessionsList()->isVisible(); }));
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    QCoreApplication::processEvents();
    QWidget* list = settings->sessionsList();
    ASSERT_GT(list->height(), rows()[0]->geometry().bottom() + 40);  // room below the one row
    const QImage shot = window->grab().toImage();
    lumen::Theme::instance().setMode(lumen::ThemeMode::light);
    EXPECT_EQ(shot.pixelColor(list->mapTo(window.get(), QPoint(list->width() / 2, list->height() - 8))),
              lumen::Lumen::darkTheme().surface);
}

TEST_F(AccountDialogTest, ThePictureOffersUploadOrRemoval) {
    openDialog();
    AccountPicture* picture = settings->picture();
    hover(picture);
    ASSERT_TRUE(waitUntil([&] { return picture->overlayOpacity() == 1.0; }));
    EXPECT_FALSE(picture->removeButton()->isVisible());
    click(picture);
    ASSERT_TRUE(waitUntil([&] { return picker->requests.size() == 1u; }));
    EXPECT_EQ(picker->requests[0].kind, platform::FilePickRequest::Kind::image);

    const QString png = dir.filePath("me.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    picker->answers = {{png}};
    click(picture);
    ASSERT_TRUE(showsToast("success: Image uploaded successfully"));
    ASSERT_TRUE(waitUntil([&] { return picture->removeButton()->isVisible(); }));
    hover(settings->emailField());
    hover(picture);
    QTest::qWait(50);
    EXPECT_EQ(picture->overlayOpacity(), 0.0);  // with a picture: no upload mark

    click(picture->removeButton());
    ASSERT_TRUE(showsToast("success: Image removed successfully"));
    ASSERT_TRUE(waitUntil([&] { return !picture->removeButton()->isVisible(); }));
    EXPECT_EQ(picker->requests.size(), 2u);  // the remove button opened no picker
}

TEST_F(AccountDialogTest, SignOutClosesTheDialogAndLeadsToSignIn) {
    openDialog();
    click(settings->signOutButton());
    ASSERT_TRUE(waitUntil([&] { return openDialogs(window.get()).empty(); }));
    ASSERT_TRUE(waitUntil([&] { return atrium->router->location() == "/auth"; }));
    EXPECT_EQ(savedToken(), std::nullopt);
}

TEST(AccountDeviceIcon, FollowsTheDeviceAndTheBrowser) {
    using warden::DeviceType;
    namespace i = lumen::icons;
    const struct {
        DeviceType type;
        std::string name;
        char32_t icon;
    } cases[] = {
        {DeviceType::android, "Pixel", i::android},    {DeviceType::ios, "iPhone", i::ios},
        {DeviceType::web, "Chrome", i::chrome},        {DeviceType::web, "Firefox", i::firefox},
        {DeviceType::web, "Safari", i::safari},        {DeviceType::web, "Edge", i::edge},
        {DeviceType::web, "Internet Explorer", i::edge}, {DeviceType::web, "Opera", i::opera},
        {DeviceType::web, "firefox", i::chrome},       {DeviceType::web, "Brave", i::chrome},
        {DeviceType::macos, "Mac", i::macos},          {DeviceType::windows, "PC", i::windows},
        {DeviceType::linux, "Firefox", i::linuxOs},
    };
    for (const auto& c : cases) EXPECT_EQ(deviceIcon(c.type, c.name), c.icon) << c.name;
}

}  // namespace
}  // namespace atriumtest
