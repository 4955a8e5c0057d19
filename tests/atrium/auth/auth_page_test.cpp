// The sign-in screens driven with real input events against the stateful
// account server.

#include "atrium/auth/auth_page.hpp"

#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"
#include "platform/clock.hpp"

#include "atrium/support/state_fixture.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace atriumtest {
namespace {

class AuthPageTest : public AtriumStateTest {
protected:
    std::shared_ptr<AuthViewModel> vm;
    std::unique_ptr<QWidget> window;
    AuthPage* page = nullptr;
    std::vector<QUrl> opened;

    void SetUp() override {
        AtriumStateTest::SetUp();
        boot("");
    }
    void TearDown() override {
        window.reset();
        vm.reset();
        AtriumStateTest::TearDown();
    }
    void showPage() {
        vm = container->read(authViewModelProvider);
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new AuthPage(vm, {.toasts = toasts, .clock = &clock, .webSiteUrl = "https://framewright.test",
                                 .openUrl = [this](const QUrl& u) { opened.push_back(u); }});
        layout->addWidget(page);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void click(QWidget* w) {
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), w->rect().center()));
    }
    void type(lumen::LumenTextField* field, const QString& text) {
        click(field->lineEdit());
        QTest::keyClicks(field->lineEdit(), text);
    }
    void enter(lumen::LumenTextField* field) { QTest::keyClick(field->lineEdit(), Qt::Key_Return); }
    Json bodies(const std::string& path) {
        Json out = Json::array();
        for (const auto& r : requestsTo(server, "POST", path)) out.push_back(Json::parse(r["body"].get<std::string>()));
        return out;
    }
    bool idle() { return !vm->state().isLoading; }
    // Shows the verification page the app link opens, over the sign-in page.
    void openLink(const std::string& token) {
        auto* verification = new VerificationPage([v = vm, token] { v->verifyEmailLink(token); });
        verification->setAttribute(Qt::WA_DeleteOnClose);
        router->pops = 0;
        verification->show();
        ASSERT_TRUE(waitUntil([&] { return router->pops == 1; }));
        verification->close();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void signInByMail() {
        type(page->emailStep()->emailField(), "ada@example.com");
        enter(page->emailStep()->emailField());
        ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::verify; }));
        openLink(mailedToken("ada@example.com", "sign-in"));
        ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::name; }));
    }
};

TEST_F(AuthPageTest, TheEmailStepSendsOneTrimmedRequestAndRefusesAnInvalidAddress) {
    showPage();
    EXPECT_EQ(page->step(), AuthStep::email);
    auto* step = page->emailStep();
    // No message before a failed attempt.
    type(step->emailField(), "ada@");
    EXPECT_FALSE(step->emailField()->errorText());
    click(step->startButton());
    ASSERT_TRUE(waitUntil([&] { return step->emailField()->errorText().has_value(); }));
    EXPECT_EQ(*step->emailField()->errorText(), "Enter a valid email address");
    EXPECT_TRUE(bodies("/warden/sign-in/magic-link").empty());

    step->emailField()->controller()->clear();
    type(step->emailField(), " ada@example.com ");
    // Now validated on every change.
    EXPECT_FALSE(step->emailField()->errorText());
    enter(step->emailField());
    ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::verify; }));
    const Json sent = bodies("/warden/sign-in/magic-link");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["email"], "ada@example.com");
    EXPECT_EQ(sent[0]["device"]["type"], "linux");
    EXPECT_EQ(sent[0]["callbackUrl"], warden::callbackUrl(QStringLiteral("https://app.example.com"), warden::kVerifySignInPath));
    EmphasisText* message = page->verifyStep()->message();
    EXPECT_NE(message->plainText().indexOf("We've sent an email to ada@example.com with a link"), -1);
    // The address alone stands out, in the 14-pixel medium style; the rest is the 14-pixel grey text.
    for (const auto& run : message->runs()) {
        EXPECT_EQ(run.emphasised, run.text == "ada@example.com") << run.text.toStdString();
        EXPECT_EQ(message->fontOf(run).pixelSize(), 14);
        EXPECT_EQ(message->fontOf(run).weight(), run.emphasised ? QFont::Medium : QFont::Normal);
    }

    // "Not you?" returns to an empty e-mail step.
    click(page->verifyStep()->notYouButton());
    EXPECT_EQ(page->step(), AuthStep::email);
    EXPECT_EQ(vm->state(), AuthViewModel::State{});
}

TEST_F(AuthPageTest, TheMailedLinkLeadsToTheNameStepWhichRecordsTheNameAndIsUsedOnlyOnce) {
    showPage();
    signInByMail();
    const std::string token = mailedToken("ada@example.com", "sign-in");
    auto* step = page->nameStep();
    EXPECT_EQ(step->emailField()->controller()->text(), "ada@example.com");

    click(step->createButton());
    ASSERT_TRUE(waitUntil([&] { return step->firstNameField()->errorText().has_value(); }));
    EXPECT_EQ(*step->firstNameField()->errorText(), "Enter your first name");
    EXPECT_TRUE(bodies("/warden/user/update-details").empty());

    type(step->firstNameField(), "Ada");
    EXPECT_FALSE(step->firstNameField()->errorText());
    enter(step->firstNameField());
    EXPECT_TRUE(step->lastNameField()->isEditing());
    QTest::keyClicks(step->lastNameField()->lineEdit(), "   ");
    enter(step->lastNameField());
    ASSERT_TRUE(waitUntil([&] { return bodies("/warden/user/update-details").size() == 1; }));
    const Json sent = bodies("/warden/user/update-details")[0];
    EXPECT_EQ(sent["firstName"], "Ada");
    EXPECT_EQ(sent["lastName"], "");
    ASSERT_TRUE(waitUntil([&] { return vm->state().value.user && vm->state().value.user->firstName == "Ada"; }));

    // The same link again: refused, and the token shows nowhere.
    openLink(token);
    ASSERT_TRUE(waitUntil([&] { return !toastTexts().empty(); }));
    EXPECT_EQ(toastTexts().back(), "error: Login expired. Restart login process");
    for (const auto& t : toastTexts()) EXPECT_EQ(t.find(token), std::string::npos);
}

TEST_F(AuthPageTest, StepsSlideOver300MsOnlyWhileAnimationsAreOn) {
    showPage();
    type(page->emailStep()->emailField(), "ada@example.com");
    enter(page->emailStep()->emailField());
    ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::verify; }));
    // Off (as in every test): the step is in place at once, alone.
    EXPECT_FALSE(page->pager()->sliding());
    EXPECT_EQ(page->verifyStep()->geometry(), page->pager()->rect());
    EXPECT_FALSE(page->emailStep()->isVisible());

    lumen::setAnimationsEnabled(true);
    click(page->verifyStep()->notYouButton());
    EXPECT_EQ(page->step(), AuthStep::email);
    EXPECT_TRUE(page->pager()->sliding());
    EXPECT_TRUE(page->emailStep()->isVisible());
    EXPECT_TRUE(page->verifyStep()->isVisible());
    // The e-mail step comes in from the left, through the positions between.
    bool between = false;
    const bool ended = waitUntil([&] {
        const int x = page->emailStep()->x();
        between = between || (x < 0 && x > -page->pager()->width());
        return !page->pager()->sliding();
    });
    lumen::setAnimationsEnabled(false);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(between);
    EXPECT_EQ(page->emailStep()->geometry(), page->pager()->rect());
    EXPECT_FALSE(page->verifyStep()->isVisible());
}

TEST_F(AuthPageTest, ARestartedUserWithoutAFirstNameLandsOnTheNameStepAndNotYouSignsOut) {
    signIn(*warden, "ada@example.com");
    showPage();
    // The stored account reaches the page from the store's worker, not at once.
    ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::name; }));
    click(page->nameStep()->notYouButton());
    ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::email; }));
    EXPECT_FALSE(warden->cachedUser());
}

TEST_F(AuthPageTest, ResendsCoolDownOnTheClockAndTheSixthTapOnlyWarns) {
    showPage();
    type(page->emailStep()->emailField(), "ada@example.com");
    enter(page->emailStep()->emailField());
    ASSERT_TRUE(waitUntil([&] { return page->step() == AuthStep::verify; }));
    auto* step = page->verifyStep();
    auto* button = step->resendButton();
    EXPECT_EQ(button->label(), "Resend verification email");

    const int counts[] = {60, 120, 300, 300, 300};
    for (int i = 0; i < 5; ++i) {
        click(button);
        ASSERT_TRUE(waitUntil([&] { return step->coolingDown(); })) << i;
        EXPECT_EQ(button->label(), QString("Resend in %1 seconds").arg(counts[i])) << i;
        EXPECT_FALSE(button->isEnabled());
        click(button);  // disabled: nothing
        clock.advance(sprig::Millis(1000));
        EXPECT_EQ(button->label(), QString("Resend in %1 seconds").arg(counts[i] - 1)) << i;
        clock.advance(sprig::Millis(1000) * (counts[i] - 1));
        EXPECT_EQ(button->label(), "Resend in 0 seconds") << i;
        clock.advance(sprig::Millis(1000));
        EXPECT_EQ(button->label(), "Resend verification email") << i;
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(step->resendCount(), i + 1);
    }
    const auto sentBefore = server.requests().size();
    click(button);
    click(button);
    EXPECT_FALSE(step->coolingDown());
    EXPECT_EQ(server.requests().size(), sentBefore);
    int warnings = 0;
    for (const auto& t : toastTexts()) warnings += t == "warning: Resend exceeded. Check your email and try again.";
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(bodies("/warden/sign-in/magic-link").size(), 6u);
}

TEST_F(AuthPageTest, AFailedResendStillCoolsDownAndCounts) {
    vm = container->read(authViewModelProvider);  // holds no address: the resend fails
    window = std::make_unique<QWidget>();
    auto* step = new AuthVerifyComponent(
        {.onResend = [v = vm]() -> QCoro::Task<void> {
            auto resending = v->resendEmail();
            co_await resending;
        }},
        clock, window.get());
    window->resize(600, 500);
    step->resize(600, 500);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    click(step->resendButton());
    ASSERT_TRUE(waitUntil([&] { return step->coolingDown(); }));
    EXPECT_EQ(toastTexts().back(), "error: Server error. Try again later");
    clock.advance(sprig::Millis(61'000));
    EXPECT_FALSE(step->coolingDown());
    EXPECT_EQ(step->resendCount(), 1);
}

TEST_F(AuthPageTest, SocialButtonsNameTheirProviderAndTheFootnoteOpensTheTerms) {
    showPage();
    click(page->emailStep()->githubButton());
    ASSERT_TRUE(waitUntil([&] { return bodies("/warden/social/").size() == 1 && idle(); }));
    click(page->emailStep()->googleButton());
    ASSERT_TRUE(waitUntil([&] { return bodies("/warden/social/").size() == 2 && idle(); }));
    const Json sent = bodies("/warden/social/");
    EXPECT_EQ(sent[0]["provider"], "github");
    EXPECT_EQ(sent[1]["provider"], "google");
    EXPECT_EQ(toastTexts().back(), "error: You are not authorized to perform this action");

    EXPECT_NE(page->footnote()->text().indexOf("Framewright’s"), -1);
    emit page->footnote()->linkActivated("terms");
    emit page->footnote()->linkActivated("privacy");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("https://framewright.test/terms"));
    EXPECT_EQ(opened[1], QUrl("https://framewright.test/privacy"));
}

}  // namespace
}  // namespace atriumtest
