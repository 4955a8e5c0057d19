// The sign-in view model against the stateful account server.

#include "atrium/auth/auth_view_model.hpp"

#include "atrium/support/state_fixture.hpp"

namespace atriumtest {
namespace {

class AuthViewModelTest : public AtriumStateTest {
protected:
    std::shared_ptr<AuthViewModel> vm;

    void SetUp() override {
        AtriumStateTest::SetUp();
        boot("");
        vm = container->read(authViewModelProvider);
        vm->initialize();
    }
    void TearDown() override {
        vm.reset();
        AtriumStateTest::TearDown();
    }
    Json bodies(const std::string& path) {
        Json out = Json::array();
        for (const auto& r : requestsTo(server, "POST", path)) out.push_back(Json::parse(r["body"].get<std::string>()));
        return out;
    }
};

TEST_F(AuthViewModelTest, SendsTheTrimmedAddressAndRefusesInvalidOnesWithoutARequest) {
    for (const char* bad : {"ada..lovelace@example.com", ".ada@example.com", "ada"}) {
        await(vm->onContinueWithEmail(warden::EmailAddress(bad)));
        EXPECT_TRUE(vm->state().isError) << bad;
        EXPECT_FALSE(vm->state().value.email) << bad;
    }
    EXPECT_TRUE(bodies("/warden/sign-in/magic-link").empty());

    await(vm->onContinueWithEmail(warden::EmailAddress(" ada@example.com ")));
    const Json sent = bodies("/warden/sign-in/magic-link");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["email"], "ada@example.com");
    EXPECT_EQ(sent[0]["device"]["type"], "linux");
    EXPECT_EQ(stepFor(vm->state().value), AuthStep::verify);
    EXPECT_FALSE(vm->state().isError);
    EXPECT_FALSE(vm->state().isLoading);

    await(vm->resendEmail());
    EXPECT_EQ(bodies("/warden/sign-in/magic-link").size(), 2u);
    vm->notYou();
    EXPECT_EQ(vm->state(), AuthViewModel::State{});
    // Nothing to resend: the generic failure, nothing sent.
    await(vm->resendEmail());
    EXPECT_EQ(toastTexts().back(), "error: Server error. Try again later");
    EXPECT_TRUE(vm->state().isError);
    EXPECT_EQ(bodies("/warden/sign-in/magic-link").size(), 2u);
}

TEST_F(AuthViewModelTest, AVerifiedLinkClosesThePageAndLeadsToTheNameStepOnlyOnce) {
    await(vm->onContinueWithEmail(warden::EmailAddress("ada@example.com")));
    const std::string token = mailedToken("ada@example.com", "sign-in");
    EXPECT_TRUE(await(vm->verifyEmailLink(token)));
    EXPECT_EQ(router->pops, 1);
    ASSERT_TRUE(waitUntil([&] { return stepFor(vm->state().value) == AuthStep::name; }));
    EXPECT_EQ(vm->state().value.user->email, "ada@example.com");

    EXPECT_FALSE(await(vm->verifyEmailLink(token)));
    EXPECT_EQ(router->pops, 2);
    EXPECT_EQ(toastTexts().back(), "error: Login expired. Restart login process");
    // The token is nowhere in what the user sees.
    for (const auto& t : toastTexts()) EXPECT_EQ(t.find(token), std::string::npos);
    EXPECT_EQ(vm->state().toString().find(token), std::string::npos);
}

TEST_F(AuthViewModelTest, TheNameIsRecordedOnlyWhenGivenAndSignOutKeepsTheSession) {
    await(vm->onContinueWithEmail(warden::EmailAddress("ada@example.com")));
    ASSERT_TRUE(await(vm->verifyEmailLink(mailedToken("ada@example.com", "sign-in"))));
    ASSERT_TRUE(waitUntil([&] { return stepFor(vm->state().value) == AuthStep::name; }));

    await(vm->updateName(warden::FirstName("   "), ""));
    EXPECT_TRUE(vm->state().isError);
    EXPECT_FALSE(vm->state().isLoading);
    EXPECT_TRUE(bodies("/warden/user/update-details").empty());

    await(vm->updateName(warden::FirstName(" Ada "), ""));
    const Json sent = bodies("/warden/user/update-details");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["firstName"], "Ada");
    EXPECT_EQ(sent[0]["lastName"], "");
    EXPECT_EQ(vm->state().value.user->firstName, "Ada");

    await(vm->signOut());
    EXPECT_FALSE(vm->state().value.user);
    EXPECT_FALSE(vm->state().value.email);
    EXPECT_EQ(stepFor(vm->state().value), AuthStep::email);
}

TEST_F(AuthViewModelTest, SocialSignInNamesItsProviderAndShowsTheRefusal) {
    await(vm->onContinueWithGithub());
    await(vm->onContinueWithGoogle());
    const Json sent = bodies("/warden/social/");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["provider"], "github");
    EXPECT_EQ(sent[1]["provider"], "google");
    EXPECT_EQ(toastTexts().back(), "error: You are not authorized to perform this action");
    EXPECT_TRUE(vm->state().isError);
    EXPECT_FALSE(vm->state().isLoading);
}

}  // namespace
}  // namespace atriumtest
