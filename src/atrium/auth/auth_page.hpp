#pragma once
// The sign-in screens: AuthPage with its three steps (e-mail, verify, name)
// following the sign-in view model, and VerificationPage, which only shows
// the loading mark while it hands its token to one call.

#include "atrium/auth/auth_view_model.hpp"
#include "atrium/forms/emphasis_text.hpp"

#include "warden/account/models.hpp"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVariantAnimation;

namespace keystone {
class Toasts;
}
namespace sprig {
class Clock;
class TimerHandle;
}  // namespace sprig
namespace lumen {
class LumenButton;
class LumenTextButton;
class LumenTextField;
class TextController;
}  // namespace lumen

namespace atrium {

class AuthEmailComponent : public QWidget {
public:
    struct Actions {
        std::function<void(warden::EmailAddress)> onContinue = {};
        std::function<void()> onGoogle = {};
        std::function<void()> onGithub = {};
    };
    explicit AuthEmailComponent(Actions actions, QWidget* parent = nullptr);
    void setState(bool isError, bool isLoading);

    lumen::LumenTextField* emailField() const { return field_; }
    lumen::LumenButton* startButton() const { return start_; }
    lumen::LumenButton* googleButton() const { return google_; }
    lumen::LumenButton* githubButton() const { return github_; }

private:
    void submit();

    Actions actions_;
    lumen::TextController* text_;
    lumen::LumenTextField* field_;
    lumen::LumenButton* start_;
    lumen::LumenButton* google_;
    lumen::LumenButton* github_;
    bool isError_ = false;
};

class AuthVerifyComponent : public QWidget {
public:
    // The cool-downs after each resend; a tap after the last shows the limit.
    static constexpr std::array<std::chrono::seconds, 5> kCoolDowns{
        std::chrono::seconds{60}, std::chrono::seconds{120}, std::chrono::seconds{300}, std::chrono::seconds{300},
        std::chrono::seconds{300}};

    struct Actions {
        std::function<QCoro::Task<void>()> onResend = {};
        std::function<void()> onLimitReached = {};
        std::function<void()> onNotYou = {};
    };
    AuthVerifyComponent(Actions actions, sprig::Clock& clock, QWidget* parent = nullptr);
    ~AuthVerifyComponent() override;
    void setEmail(const std::optional<warden::EmailAddress>& email);

    lumen::LumenButton* resendButton() const { return resend_; }
    lumen::LumenTextButton* notYouButton() const { return notYou_; }
    EmphasisText* message() const { return message_; }
    int resendCount() const { return resendCount_; }
    bool coolingDown() const { return coolingDown_; }

private:
    void tapped();
    QCoro::Task<void> resend();
    void setCoolingDown(bool on);
    void tick();
    void relabel();

    Actions actions_;
    sprig::Clock& clock_;
    EmphasisText* message_;
    lumen::LumenButton* resend_;
    lumen::LumenTextButton* notYou_;
    bool coolingDown_ = false;
    bool resending_ = false;
    int resendCount_ = 0;
    std::optional<std::chrono::milliseconds> remaining_;
    std::unique_ptr<sprig::TimerHandle> timer_;
};

class AuthNameComponent : public QWidget {
public:
    struct Actions {
        std::function<void(warden::FirstName, std::string lastName)> onSubmit = {};
        std::function<void()> onNotYou = {};
    };
    explicit AuthNameComponent(Actions actions, QWidget* parent = nullptr);
    void setEmail(const std::optional<warden::EmailAddress>& email);
    void setState(bool isError, bool isLoading);

    lumen::LumenTextField* emailField() const { return email_; }
    lumen::LumenTextField* firstNameField() const { return first_; }
    lumen::LumenTextField* lastNameField() const { return last_; }
    lumen::LumenButton* createButton() const { return create_; }
    lumen::LumenTextButton* notYouButton() const { return notYou_; }

private:
    void submit();

    Actions actions_;
    lumen::TextController* emailText_;
    lumen::TextController* firstText_;
    lumen::TextController* lastText_;
    lumen::LumenTextField* email_;
    lumen::LumenTextField* first_;
    lumen::LumenTextField* last_;
    lumen::LumenButton* create_;
    lumen::LumenTextButton* notYou_;
    bool isError_ = false;
};

// The steps side by side, one in view at a time; moving to another slides
// the row over 300 ms (ease-in-out cubic) while animations are on. Only the
// step in view is shown once the slide is over, so focus never lands on another.
class StepPager : public QWidget {
public:
    explicit StepPager(QWidget* parent = nullptr);
    void addStep(QWidget* step);
    int currentIndex() const { return index_; }
    void setCurrentIndex(int index);
    // Whether a slide is running (false when animations are off).
    bool sliding() const;

    static constexpr int kSlideMs = 300;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<QWidget*> steps_;
    int index_ = 0;
    qreal offset_ = 0;  // in steps: 1.5 is halfway between the second and the third
    QVariantAnimation* slide_;
};

struct AuthPageOptions {
    std::shared_ptr<keystone::Toasts> toasts = {};
    sprig::Clock* clock = nullptr;
    QString webSiteUrl = {};  // the terms ("/terms") and privacy ("/privacy") pages are under it
    std::function<void(const QUrl&)> openUrl = {};
};

class AuthPage : public QWidget {
public:
    // Initialises the view model and follows its state; the step shown is the
    // one the state selects from the start, so a signed-in user without a
    // first name lands on the name step.
    AuthPage(std::shared_ptr<AuthViewModel> viewModel, AuthPageOptions options, QWidget* parent = nullptr);
    ~AuthPage() override;

    AuthStep step() const;
    AuthEmailComponent* emailStep() const { return email_; }
    // The later steps, built on first use.
    AuthVerifyComponent* verifyStep();
    AuthNameComponent* nameStep();
    QLabel* footnote() const { return footnote_; }
    StepPager* pager() const { return pager_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(const AuthViewModel::State& state);
    void applyState(const AuthViewModel::State& state);
    void showStep(AuthStep step);
    void buildLaterSteps();

    std::shared_ptr<AuthViewModel> vm_;
    AuthPageOptions options_;
    StepPager* pager_;
    QWidget* left_;
    AuthEmailComponent* email_;
    AuthVerifyComponent* verify_ = nullptr;
    AuthNameComponent* name_ = nullptr;
    std::optional<AuthViewModel::State> state_;  // the last one, for the later steps when they are built
    QLabel* footnote_;
    sprig::Subscription sub_;
};

// The loading mark over the whole page; right after it is first shown it runs
// `verify` once (a rebuild or a second showing never runs it again).
class VerificationPage : public QWidget {
public:
    explicit VerificationPage(std::function<void()> verify, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> verify_;
    bool started_ = false;
};

}  // namespace atrium
