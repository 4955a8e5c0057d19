// The e-mail change and account deletion links, opened on their verification page.

#include "atrium/account/user_settings_view_model.hpp"
#include "atrium/auth/auth_page.hpp"

#include "atrium/support/state_fixture.hpp"

namespace atriumtest {
namespace {

class AccountVerificationTest : public AtriumStateTest {
protected:
    std::shared_ptr<UserSettingsViewModel> verification;

    void SetUp() override {
        AtriumStateTest::SetUp();
        boot();
        verification = container->read(userSettingsViewModelProvider);
    }
    void TearDown() override {
        verification.reset();
        AtriumStateTest::TearDown();
    }
    // The page of an opened link: shown, it runs its call once, which closes it first.
    void open(std::function<void()> call) {
        router->pops = 0;
        auto page = std::make_unique<VerificationPage>(std::move(call));
        page->show();
        ASSERT_TRUE(waitUntil([&] { return router->pops == 1; }));
        page->hide();
        page->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(router->pops, 1);  // shown again: not run again
    }
};

TEST_F(AccountVerificationTest, TheChangeEmailLinkChangesTheAddressOnce) {
    ASSERT_TRUE(await(warden->user().changeEmail("ada.l@example.com")).has_value());
    const std::string token = mailedToken("ada.l@example.com", "change-email");
    open([=, v = verification] { v->verifyChangeEmail(token); });
    ASSERT_TRUE(waitUntil([&] { return warden->cachedUser() && warden->cachedUser()->email == "ada.l@example.com"; }));
    ASSERT_TRUE(waitUntil([&] { return toastTexts().back() == "success: Email changed successfully"; }));
    for (const auto& t : toastTexts()) EXPECT_NE(t, "loading: Changing email");

    open([=, v = verification] { v->verifyChangeEmail(token); });
    ASSERT_TRUE(waitUntil([&] { return toastTexts().back().starts_with("error: "); }));
    EXPECT_EQ(toastTexts().back().find(token), std::string::npos);
    EXPECT_EQ(warden->cachedUser()->email, "ada.l@example.com");
}

TEST_F(AccountVerificationTest, TheDeleteLinkSignsThisDeviceOut) {
    ASSERT_TRUE(await(warden->user().deleteUser()).has_value());
    const std::string token = mailedToken("ada@example.com", "delete-user");
    open([=, v = verification] { v->verifyDeleteUser(token); });
    ASSERT_TRUE(waitUntil([&] { return toastTexts().back() == "success: Account deleted successfully"; }));
    ASSERT_TRUE(waitUntil([&] { return !warden->cachedUser(); }));
}

}  // namespace
}  // namespace atriumtest
