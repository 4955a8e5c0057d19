// The account's view model against the stateful server: profile changes, the
// two mailed-link flows, pictures, and the sessions of the user's devices.

#include "atrium/account/user_settings_view_model.hpp"

#include "atrium/support/state_fixture.hpp"

#include "platform/file_picker.hpp"

#include <QFile>
#include <QImage>
#include <QTest>

namespace atriumtest {
namespace {

using warden::EmailAddress;
using warden::FirstName;

class UserSettingsTest : public AtriumStateTest {
protected:
    std::shared_ptr<UserSettingsViewModel> vm;
    std::shared_ptr<platform::FakeFilePicker> picker = std::make_shared<platform::FakeFilePicker>();
    TestServer geo;

    void SetUp() override {
        AtriumStateTest::SetUp();
        ipLookupUrl = geo.baseUrl() + "/ip";
        filePicker = picker;
        boot();
        vm = container->read(userSettingsViewModelProvider);
        ASSERT_TRUE(waitUntil([&] { return vm->state().value.user && vm->state().value.session; }));
    }
    void TearDown() override {
        vm.reset();
        AtriumStateTest::TearDown();
    }
    const UserSettingsViewState& value() const { return vm->state().value; }
    // Where the look-up service is asked about `ip`.
    static QString geoPath(const std::string& ip) {
        return "/ip/" + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(ip))) + "/json/";
    }
    static Json body(const Json& request) { return Json::parse(request["body"].get<std::string>()); }
    bool noLoadingToast() const {
        for (const auto& t : toastTexts())
            if (t.starts_with("loading: ")) return false;
        return true;
    }
};

TEST_F(UserSettingsTest, MirrorsTheAccountOnceAndChangesTheName) {
    // A second start adds no subscription: one change of the stored user is one new state.
    vm->initialize();
    int states = 0;
    auto sub = vm->changes().subscribe([&](const UserSettingsViewModel::State&) { ++states; });
    states = 0;
    ASSERT_TRUE(await(warden->user().updateName("Ada", std::string("Lovelace"))).has_value());
    ASSERT_TRUE(waitUntil([&] { return value().user->lastName == "Lovelace"; }));
    QTest::qWait(100);
    EXPECT_EQ(states, 1);
    EXPECT_EQ(value().session, warden->cachedSession());

    await(vm->updateName(FirstName("  Grace "), std::string("  Hopper ")));
    auto sent = requestsTo(server, "POST", "/warden/user/update-details");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(body(sent.back()), (Json{{"firstName", "Grace"}, {"lastName", "Hopper"}}));
    EXPECT_EQ(value().user->name(), "Grace Hopper");
    EXPECT_EQ(toastTexts().back(), "success: Name updated successfully");
    EXPECT_TRUE(noLoadingToast());
    EXPECT_FALSE(vm->state().isLoading);

    await(vm->updateName(FirstName("Grace"), std::nullopt));
    EXPECT_TRUE(body(requestsTo(server, "POST", "/warden/user/update-details").back())["lastName"].is_null());
    EXPECT_EQ(value().user->lastName, std::nullopt);

    // An invalid first name sends nothing and shows no toast.
    const auto toastCount = toastTexts().size();
    await(vm->updateName(FirstName("   "), std::nullopt));
    EXPECT_EQ(requestsTo(server, "POST", "/warden/user/update-details").size(), 3u);
    EXPECT_TRUE(vm->state().isError);
    EXPECT_EQ(toastTexts().size(), toastCount);
}

TEST_F(UserSettingsTest, ChangesTheAddressByTheMailedLink) {
    await(vm->changeEmail(EmailAddress(" ada.l@example.com ")));
    auto sent = requestsTo(server, "POST", "/warden/user/change-email");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), (Json{{"email", "ada.l@example.com"},
                                      {"callbackUrl", "framewright-atrium://app.example.com/verify-change-email"}}));
    EXPECT_EQ(toastTexts().back(), "success: Verification email sent to ada.l@example.com");
    EXPECT_TRUE(noLoadingToast());

    router->pops = 0;
    auto verifying = vm->verifyChangeEmail(mailedToken("ada.l@example.com", "change-email"));
    EXPECT_EQ(router->pops, 1);  // the page goes before the server answers
    await(std::move(verifying));
    EXPECT_EQ(value().user->email, "ada.l@example.com");
    EXPECT_EQ(toastTexts().back(), "success: Email changed successfully");

    // Refused (the address belongs to someone else): only the error toast stays.
    auto bob = peer("bob@example.com");
    await(vm->changeEmail(EmailAddress("bob@example.com")));
    EXPECT_EQ(toastTexts().back(), "error: Invalid data provided");
    EXPECT_TRUE(noLoadingToast());
    EXPECT_TRUE(vm->state().isError);
    EXPECT_EQ(value().user->email, "ada.l@example.com");

    // A refused link still closes its page first.
    router->pops = 0;
    await(vm->verifyChangeEmail("not-a-token"));
    EXPECT_EQ(router->pops, 1);
    EXPECT_TRUE(toastTexts().back().starts_with("error: "));

    await(vm->changeEmail(EmailAddress("not an address")));
    EXPECT_EQ(requestsTo(server, "POST", "/warden/user/change-email").size(), 2u);
}

TEST_F(UserSettingsTest, DeletesTheAccountByTheMailedLinkAndForgetsIt) {
    await(vm->initializeDialog());
    ASSERT_TRUE(value().sessions);
    await(vm->deleteUser());
    auto sent = requestsTo(server, "DELETE", "/warden/user/delete-user");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]), (Json{{"callbackUrl", "framewright-atrium://app.example.com/verify-delete-user"}}));
    EXPECT_EQ(toastTexts().back(), "success: Verification email sent successfully");

    router->pops = 0;
    await(vm->verifyDeleteUser(mailedToken("ada@example.com", "delete-user")));
    EXPECT_EQ(router->pops, 1);
    EXPECT_EQ(toastTexts().back(), "success: Account deleted successfully");
    EXPECT_EQ(value(), UserSettingsViewState{});
    ASSERT_TRUE(waitUntil([&] { return !warden->cachedUser(); }));
    EXPECT_EQ(savedToken(), std::nullopt);
    EXPECT_EQ(value(), UserSettingsViewState{});
}

TEST_F(UserSettingsTest, ListsSessionsWithTheirPlaceAndEndsAnotherOne) {
    const warden::WardenSession laptop = signInElsewhere();
    ASSERT_TRUE(laptop.ipAddress);
    geo.script("GET", geoPath(*laptop.ipAddress), 200, Json{{"city", "Springfield"}, {"country_code", "XX"}});

    await(vm->initializeDialog());
    ASSERT_TRUE(value().sessions);
    const auto& listed = *value().sessions;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].session.id, value().session->id);  // the server's order
    EXPECT_EQ(listed[1].session.id, laptop.id);
    EXPECT_EQ(locationText(listed[1].ipData), "Springfield, XX");
    EXPECT_EQ(toastTexts().size(), 0u);
    // Nothing of another session's token shows in the state's text.
    EXPECT_EQ(vm->state().toString().find(laptop.token), std::string::npos);

    await(vm->signOutSession(laptop));
    EXPECT_EQ(toastTexts().back(), "success: Signed out successfully");
    EXPECT_TRUE(noLoadingToast());
    ASSERT_EQ(value().sessions->size(), 1u);
    EXPECT_EQ((*value().sessions)[0].session.id, warden->cachedSession()->id);
    EXPECT_TRUE(savedToken().has_value());  // this device stays signed in
    EXPECT_TRUE(warden->cachedUser().has_value());

    // Revoking it again is refused: the error is shown and the list stays.
    await(vm->signOutSession(laptop));
    EXPECT_EQ(toastTexts().back(), "error: Invalid data provided");
    EXPECT_EQ(value().sessions->size(), 1u);
}

TEST_F(UserSettingsTest, SessionsLoadedBeforeTheAccountIsMirroredAreKept) {
    // On a busy machine the dialog's load can end before the stored account
    // reaches a new view model: the list is the account's all the same.
    auto services = container->read(atriumProvider);
    auto fresh = std::make_shared<UserSettingsViewModel>(
        UserSettingsViewModel::Deps{.warden = warden,
                                    .toasts = services->toasts,
                                    .router = services->router,
                                    .preferences = nullptr,
                                    .filePicker = nullptr});
    await(fresh->initializeDialog());
    fresh->initialize();
    ASSERT_TRUE(waitUntil([&] { return fresh->state().value.user && fresh->state().value.session; }));
    ASSERT_TRUE(fresh->state().value.sessions);
    EXPECT_EQ(fresh->state().value.sessions->size(), 1u);
}

TEST_F(UserSettingsTest, TheLocationShowsOnlyThePartsItHas) {
    // The look-up's reply as JSON, as the service sends it.
    const auto place = [](const Json& reply) { return std::optional(warden::IPAddressData::fromJson(reply)); };
    const struct {
        std::optional<warden::IPAddressData> data;
        std::string text;
    } cases[] = {
        {std::nullopt, "Unknown"},
        {place(Json::object()), "Unknown"},
        {place({{"city", "Springfield"}, {"region", "IL"}, {"country_code", "US"}}), "Springfield, IL, US"},
        {place({{"city", "Springfield"}, {"country_code", "US"}}), "Springfield, US"},
        {place({{"city", nullptr}, {"region", ""}, {"country_code", "US"}}), "US"},
        {place({{"ip", "1.2.3.4"}, {"country_name", "Nowhere"}}), "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(locationText(c.data), c.text);
}

TEST_F(UserSettingsTest, SignOutAndAnotherAccountDropTheSessionsList) {
    signInElsewhere();
    await(vm->initializeDialog());
    ASSERT_EQ(value().sessions->size(), 2u);

    await(vm->signOut());
    EXPECT_EQ(value().sessions, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !warden->cachedUser() && value() == UserSettingsViewState{}; }));

    signIn(*warden, "bob@example.com");
    ASSERT_TRUE(waitUntil([&] { return value().user && value().user->email == "bob@example.com" && value().session; }));
    EXPECT_EQ(value().sessions, std::nullopt);
    await(vm->initializeDialog());
    ASSERT_EQ(value().sessions->size(), 1u);
    EXPECT_EQ((*value().sessions)[0].session.id, value().session->id);
}

TEST_F(UserSettingsTest, UploadsAndRemovesThePicture) {
    // Cancelled: nothing changes, no toast.
    const auto before = vm->state();
    await(vm->uploadImage());
    ASSERT_EQ(picker->requests.size(), 1u);
    EXPECT_EQ(picker->requests[0].kind, platform::FilePickRequest::Kind::image);
    EXPECT_FALSE(picker->requests[0].multiple);
    EXPECT_EQ(vm->state(), before);
    EXPECT_TRUE(toastTexts().empty());

    const QString png = dir.filePath("me.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    picker->answers = {{png}};
    await(vm->uploadImage());
    EXPECT_EQ(toastTexts().back(), "success: Image uploaded successfully");
    EXPECT_TRUE(noLoadingToast());
    // The picture shows once the server's announcement reaches the stored user.
    ASSERT_TRUE(waitUntil([&] { return value().user->image.has_value(); }));

    await(vm->removeImage());
    EXPECT_EQ(toastTexts().back(), "success: Image removed successfully");
    ASSERT_TRUE(waitUntil([&] { return !value().user->image.has_value(); }));

    // A file the server will not take as an image.
    const QString text = dir.filePath("notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    picker->answers = {{text}};
    await(vm->uploadImage());
    EXPECT_TRUE(toastTexts().back().starts_with("error: "));
    EXPECT_TRUE(noLoadingToast());
    EXPECT_TRUE(vm->state().isError);
}

TEST_F(UserSettingsTest, StoresTheTheme) {
    std::vector<keystone::ThemeMode> seen;
    auto sub = atrium->preferences->getThemeChanges().subscribe([&](keystone::ThemeMode m) { seen.push_back(m); });
    await(vm->changeTheme(keystone::ThemeMode::dark));
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back() == keystone::ThemeMode::dark; }));
    EXPECT_FALSE(vm->state().isLoading);
    EXPECT_TRUE(toastTexts().empty());
}

}  // namespace
}  // namespace atriumtest
