/*
 * Builds the sign-in screens out of widgets that keep little state of their own. Taps and
 * submitted fields leave a step through its Actions callbacks, which AuthPage wires to the view
 * model by weak pointer. The answer comes back as a new state: follow() stores it, pushes it into
 * the steps that exist and moves the pager to the step that stepFor() picks. A step's place in the
 * pager equals its AuthStep value, so the steps must be added in that order. VerificationPage
 * stands apart and just runs one callback after it is shown.
 */
#include "atrium/auth/auth_page.hpp"

#include "keystone/core/toasts.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "platform/clock.hpp"
#include "sprig/clock.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>
#include <QTimer>
#include <QVBoxLayout>

namespace atrium {

using lumen::LumenButton;
using lumen::LumenText;
using lumen::LumenTextField;
using lumen::TextController;
using lumen::TextStyle;

namespace {

constexpr int kStepWidth = 460;
constexpr int kFootnoteWidth = 420;
constexpr sprig::Millis kLimitToast{std::chrono::seconds{8}};

// A one-pixel rule in the base border colour.
class Rule : public QWidget {
public:
    // Only the thickness is fixed; the length is left to the layout the rule is put in.
    explicit Rule(Qt::Orientation o) {
        if (o == Qt::Horizontal) setFixedHeight(1);
        else setFixedWidth(1);
    }

protected:
    // The colour is looked up at each paint, so the rule keeps none that could go stale.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).border.base); }
};

// Works on a copy of the theme's title style, so the weight set here stays out of the theme.
TextStyle titleStyle(const QWidget* w, int weight) {
    TextStyle s = lumen::Lumen::text(w).title;
    s.font.setWeight(QFont::Weight(weight));
    return s;
}

LumenText* title(const QString& text, int weight) {
    // The label gets a function rather than a finished style. The weight is captured by value
    // because the function outlives this call.
    auto* t = new LumenText(text, [weight](const QWidget* w) { return titleStyle(w, weight); });
    t->setAlignment(Qt::AlignCenter);
    return t;
}

LumenText* grey(const QString& text) {
    auto* t = new LumenText(text, [](const QWidget* w) {
        return lumen::Lumen::text(w).textMedium.withColor(lumen::Lumen::colors(w).text.secondary);
    });
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    return t;
}

// A column centred in its step, at most `kStepWidth` wide.
QVBoxLayout* centredColumn(QWidget* step, QWidget*& column) {
    // The side margins come off first, then the width cap applies, and what is left over is split
    // between both sides. A step 700 wide leaves 652 inside the margins; the column takes 460 and
    // starts 24 + 96 = 120 from the left edge.
    auto* outer = new QHBoxLayout(step);
    outer->setContentsMargins(24, 0, 24, 0);
    column = new QWidget(step);
    column->setMaximumWidth(kStepWidth);
    // Only a vertical alignment is given: a horizontal one would shrink the column to its size
    // hint instead of letting it grow to the cap.
    outer->addWidget(column, 1, Qt::AlignVCenter);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(lumen::LumenSpacing::yL());
    return col;
}

}  // namespace

// ---- AuthEmailComponent ---------------------------------------------------------

AuthEmailComponent::AuthEmailComponent(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    QWidget* column = nullptr;
    auto* col = centredColumn(this, column);
    col->addWidget(title("Get started", 600));
    col->addWidget(grey("Get started by entering your email address."));
    col->addSpacing(64);
    // The controller has to exist before the field, since both the field and its validator take
    // the pointer here. It is a child of this step and lives as long as it does.
    text_ = new TextController(this);
    field_ = new LumenTextField(
        text_, {.validator =
                    [t = text_]() -> std::optional<QString> {
                        // The text is parsed anew on each validation, with the same value type
                        // that submit() hands on, so the message under the field and the view
                        // model's isValid() check judge the same input.
                        auto failure = warden::EmailAddress(t->text().toStdString()).failure();
                        if (!failure) return std::nullopt;
                        return QString::fromStdString(*failure);
                    },
                .onFieldSubmitted = [this] { submit(); },
                .decoration = {.size = lumen::WidgetSize::medium,
                               .hint = "you@example.com",
                               .keyboardType = lumen::KeyboardType::emailAddress}});
    col->addWidget(new lumen::LumenLabel("Email", field_));
    start_ = new LumenButton("Get started", {.onTap = [this] { submit(); }, .expand = true});
    col->addWidget(start_);

    auto* orRow = new QHBoxLayout;
    orRow->addWidget(new Rule(Qt::Horizontal), 1);
    orRow->addWidget(grey("OR"));
    orRow->addWidget(new Rule(Qt::Horizontal), 1);
    col->addLayout(orRow);

    // Each action may be left empty by whoever builds the step, so it is tested before the call;
    // calling an empty std::function throws.
    google_ = LumenButton::outline("Continue with Google",
                                   {.onTap = [this] { if (actions_.onGoogle) actions_.onGoogle(); },
                                    .suffixPrefix = {.prefix = lumen::icons::google}});
    github_ = LumenButton::outline("Continue with GitHub",
                                   {.onTap = [this] { if (actions_.onGithub) actions_.onGithub(); },
                                    .suffixPrefix = {.prefix = lumen::icons::github}});
    col->addWidget(google_);
    col->addWidget(github_);
}

void AuthEmailComponent::submit() {
    // The Return key in the field comes here too and does not pass through the button, so the
    // button's state is checked by hand. Without this a second Return during a request would send
    // another one.
    if (!start_->isEnabled() || start_->loading()) return;
    // The address is handed on even when it is not valid. The view model answers that with an
    // error state, and setState() then brings up the message.
    if (actions_.onContinue) actions_.onContinue(warden::EmailAddress(text_->text().toStdString()));
}

void AuthEmailComponent::setState(bool isError, bool isLoading) {
    // Messages only after a failed attempt, then on every change.
    field_->setAutovalidate(isError);
    // Validating at once shows the message for the text already in the field, without waiting for
    // the next keystroke. In the other case a message left from an earlier attempt is cleared.
    if (isError) field_->validate();
    else field_->resetValidation();
    isError_ = isError;
    field_->setEnabled(!isLoading);
    // The loading mark is also what submit() looks at, so this line blocks repeated requests as
    // well as showing progress.
    start_->setLoading(isLoading);
    google_->setEnabled(!isLoading);
    github_->setEnabled(!isLoading);
}

// ---- AuthVerifyComponent --------------------------------------------------------

AuthVerifyComponent::AuthVerifyComponent(Actions actions, sprig::Clock& clock, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), clock_(clock) {
    QWidget* column = nullptr;
    auto* col = centredColumn(this, column);
    col->addWidget(title("Verify your email", 500));
    // Starts with no text; the setEmail() call at the end of the constructor fills it.
    message_ = new EmphasisText({}, {.pixelSize = 14, .centred = true});
    col->addWidget(message_);
    resend_ = new LumenButton("Resend verification email", {.onTap = [this] { tapped(); }, .expand = true});
    col->addWidget(resend_);
    notYou_ = LumenButton::text("Not you?", [this] { if (actions_.onNotYou) actions_.onNotYou(); },
                                {.underline = true});
    col->addWidget(notYou_, 0, Qt::AlignHCenter);
    setEmail(std::nullopt);
}

// Defined here because the header only forward-declares sprig::TimerHandle, and the unique_ptr to
// it needs the complete type to be destroyed.
AuthVerifyComponent::~AuthVerifyComponent() = default;

void AuthVerifyComponent::setEmail(const std::optional<warden::EmailAddress>& email) {
    // getOrCrash() is reached only after isValid(). A missing or invalid address becomes an empty
    // emphasised run, and the sentences around it stay the same.
    const QString address = email && email->isValid() ? QString::fromStdString(email->getOrCrash()) : QString();
    message_->setRuns({{QStringLiteral("We've sent an email to ")},
                       {address, true},
                       {QStringLiteral(" with a link that you will need to click to login. You might need to check "
                                       "your spam folder if you don't see it. This link will expire in 10 minutes.")}});
}

void AuthVerifyComponent::tapped() {
    // The button is disabled during a cool-down but not while a resend is still in flight, so
    // resending_ is what stops a double tap from sending two mails.
    if (coolingDown_ || resending_) return;
    // resendCount_ counts finished cool-downs. Five taps can each send a mail, at counts 0 to 4;
    // once the fifth cool-down is over the count is 5 and a further tap reports the limit. This
    // test also keeps the index into kCoolDowns in range.
    if (resendCount_ >= int(kCoolDowns.size())) {
        if (actions_.onLimitReached) actions_.onLimitReached();
        return;
    }
    // The task is not awaited. It runs on by itself and looks after its own lifetime.
    resend();
}

QCoro::Task<void> AuthVerifyComponent::resend() {
    // The step may be deleted while the request is awaited. This guard lives in the coroutine's
    // frame, so it can still be read afterwards, when members may be gone.
    QPointer<AuthVerifyComponent> self(this);
    resending_ = true;
    if (actions_.onResend) {
        auto resending = actions_.onResend();
        co_await resending;
    }
    // Nothing of the object may be touched between the wait and this test.
    if (!self) co_return;
    resending_ = false;
    // Whatever the outcome: the view model has already told the user.
    setCoolingDown(true);
}

void AuthVerifyComponent::setCoolingDown(bool on) {
    // The old handle is dropped in both directions, so at most one timer is held at a time.
    timer_.reset();
    coolingDown_ = on;
    if (on) {
        // Needs resendCount_ below the number of cool-downs, which tapped() has checked before the
        // resend began. The count does not move until this cool-down ends.
        remaining_ = kCoolDowns[std::size_t(resendCount_)];
        // Covers a single second; tick() schedules the next one itself.
        timer_ = clock_.schedule(sprig::Millis(1000), [this] { tick(); });
    }
    relabel();
}

void AuthVerifyComponent::tick() {
    // The first cool-down starts at 60. Each tick takes one second off, the label runs down to 0,
    // and the tick after that finds less than a second left and ends it. remaining_ is set for as
    // long as ticks are scheduled, so reading it here is valid.
    if (*remaining_ < std::chrono::seconds{1}) {
        remaining_.reset();
        // Counted when the cool-down ends, not when the mail goes out, so the index used to start
        // it stays the same throughout. The next resend then takes the next, possibly longer,
        // entry: 60, then 120, then 300 seconds.
        ++resendCount_;
        setCoolingDown(false);
        return;
    }
    *remaining_ -= std::chrono::seconds{1};
    timer_ = clock_.schedule(sprig::Millis(1000), [this] { tick(); });
    relabel();
}

void AuthVerifyComponent::relabel() {
    if (coolingDown_ && remaining_) {
        // remaining_ is kept in milliseconds, so it is converted for the label; it moves in whole
        // seconds and nothing is lost by the cast.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*remaining_).count();
        resend_->setLabel(QStringLiteral("Resend in %1 seconds").arg(seconds));
    } else {
        resend_->setLabel("Resend verification email");
    }
    // Run on every change of the cool-down, which keeps label and enabled state in step with each
    // other.
    resend_->setEnabled(!coolingDown_);
}

// ---- AuthNameComponent ----------------------------------------------------------

AuthNameComponent::AuthNameComponent(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    QWidget* column = nullptr;
    auto* col = centredColumn(this, column);
    col->addWidget(title("Update Details", 500));
    col->addWidget(grey("Get started by entering your first and last name."));
    col->addSpacing(64);
    emailText_ = new TextController(this);
    firstText_ = new TextController(this);
    lastText_ = new TextController(this);
    // Shows which account the name belongs to and cannot be edited; setEmail() fills it through
    // the controller.
    email_ = new LumenTextField(emailText_, {.enabled = false});
    col->addWidget(new lumen::LumenLabel("Email", email_));
    // The callback below names last_, which is created after this field. That works because the
    // member is read when Return is pressed, not when the lambda is made.
    first_ = new LumenTextField(firstText_, {.validator =
                                                 [t = firstText_]() -> std::optional<QString> {
                                                     auto f = warden::FirstName(t->text().toStdString()).failure();
                                                     if (!f) return std::nullopt;
                                                     return QString::fromStdString(*f);
                                                 },
                                             .onFieldSubmitted = [this] { last_->focusInput(); },
                                             .decoration = {.hint = "John"}});
    // Has no validator, since the last name may be left out; Return here submits the form.
    last_ = new LumenTextField(lastText_,
                               {.onFieldSubmitted = [this] { submit(); }, .decoration = {.hint = "Doe (Optional)"}});
    auto* names = new QHBoxLayout;
    names->setSpacing(24);
    // Aligned to the top so both labels stay on one line when one of the two columns grows taller
    // than the other.
    names->addWidget(new lumen::LumenLabel("First name", first_), 1, Qt::AlignTop);
    names->addWidget(new lumen::LumenLabel("Last name", last_), 1, Qt::AlignTop);
    col->addLayout(names);
    create_ = new LumenButton("Create account", {.onTap = [this] { submit(); }, .expand = true});
    col->addWidget(create_);
    notYou_ = LumenButton::text("Not you?", [this] { if (actions_.onNotYou) actions_.onNotYou(); },
                                {.underline = true});
    col->addWidget(notYou_, 0, Qt::AlignHCenter);
}

void AuthNameComponent::setEmail(const std::optional<warden::EmailAddress>& email) {
    // Without a valid address the field is emptied, so an earlier user's address does not stay on
    // show.
    emailText_->setText(email && email->isValid() ? QString::fromStdString(email->getOrCrash()) : QString());
}

void AuthNameComponent::submit() {
    // Return in the last name field arrives here without going through the button, so a request in
    // progress has to be checked for.
    if (create_->loading()) return;
    // The first name goes out unchecked, and the view model turns an invalid one into an error
    // state. The last name is trimmed, so blanks alone count as no last name.
    if (actions_.onSubmit)
        actions_.onSubmit(warden::FirstName(firstText_->text().toStdString()),
                          lastText_->text().trimmed().toStdString());
}

void AuthNameComponent::setState(bool isError, bool isLoading) {
    // Only the first name is validated, as it is the only field here with a validator.
    first_->setAutovalidate(isError);
    if (isError) first_->validate();
    else first_->resetValidation();
    isError_ = isError;
    first_->setEnabled(!isLoading);
    last_->setEnabled(!isLoading);
    create_->setLoading(isLoading);
}

// ---- StepPager ------------------------------------------------------------------

StepPager::StepPager(QWidget* parent) : QWidget(parent), slide_(new QVariantAnimation(this)) {
    slide_->setDuration(kSlideMs);
    slide_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        offset_ = v.toReal();
        place();
    });
    // By now the animation has stopped, so sliding() is false and this last place() leaves just
    // the current step visible, exactly at its position.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        offset_ = index_;
        place();
    });
}

void StepPager::addStep(QWidget* step) {
    // Changing the parent hides a widget, so place() has to follow to give the step its geometry
    // and decide whether it shows.
    step->setParent(this);
    steps_.push_back(step);
    place();
}

bool StepPager::sliding() const { return slide_->state() == QAbstractAnimation::Running; }

void StepPager::setCurrentIndex(int index) {
    // An index outside the steps added so far is ignored, so a step must be added before it can be
    // selected.
    if (index == index_ || index < 0 || index >= int(steps_.size())) return;
    index_ = index;
    // Stopping halfway leaves offset_ where the slide had got to. The next slide starts from
    // there, so a change of direction at 0.7 goes on from 0.7 without a jump.
    slide_->stop();
    if (lumen::animationsEnabled() && isVisible()) {
        slide_->setStartValue(offset_);
        slide_->setEndValue(qreal(index));
        slide_->start();
    } else {
        // A hidden pager jumps too, so the page opens on its step instead of sliding to it.
        offset_ = index;
    }
    // Needed in both cases: it applies the jump, or shows the target before the first frame of the
    // slide.
    place();
}

void StepPager::resizeEvent(QResizeEvent*) { place(); }

void StepPager::place() {
    const bool moving = sliding();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        // With a width of 400 and an offset of 0.5, the steps sit at -200, 200 and 600: half of
        // the first and half of the second are in view.
        const qreal x = (qreal(i) - offset_) * width();
        steps_[i]->setGeometry(qRound(x), 0, width(), height());
        // The target counts as in view from the start, even while it is still outside. Others
        // count only during a slide and less than one width away, so the middle step shows as a
        // slide from the first to the last passes it.
        const bool inView = int(i) == index_ || (moving && std::abs(qreal(i) - offset_) < 1.0);
        steps_[i]->setVisible(inView);
    }
}

// ---- AuthPage -------------------------------------------------------------------

AuthPage::AuthPage(std::shared_ptr<AuthViewModel> viewModel, AuthPageOptions options, QWidget* parent)
    : QWidget(parent), vm_(std::move(viewModel)), options_(std::move(options)) {
    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    left_ = new QWidget(this);
    // The page paints the surface colour behind this half itself, in paintEvent().
    left_->setAutoFillBackground(false);
    split->addWidget(left_, 1);
    split->addWidget(new Rule(Qt::Vertical));
    // An empty half with the same stretch as the left one, which keeps the rule in the middle.
    split->addWidget(new QWidget(this), 1);

    auto* col = new QVBoxLayout(left_);
    col->setContentsMargins(24, 24, 24, 24);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new lumen::LumenIcon(lumen::icons::productMark, 24));
    header->addWidget(new LumenText("Framewright", [](const QWidget* w) {
        TextStyle s = lumen::Lumen::text(w).labelLarge;
        s.font.setFamilies({"Outfit", "Poppins"});
        s.font.setWeight(QFont::Medium);
        s.font.setPixelSize(16);
        return s;
    }));
    header->addStretch(1);
    col->addLayout(header);

    // The callbacks sit in child widgets and must not extend the view model's life; once it is
    // gone a tap does nothing.
    std::weak_ptr<AuthViewModel> weak = vm_;
    pager_ = new StepPager(left_);
    email_ = new AuthEmailComponent({.onContinue = [weak](warden::EmailAddress e) {
                                         if (auto vm = weak.lock()) vm->onContinueWithEmail(std::move(e));
                                     },
                                     .onGoogle = [weak] { if (auto vm = weak.lock()) vm->onContinueWithGoogle(); },
                                     .onGithub = [weak] { if (auto vm = weak.lock()) vm->onContinueWithGithub(); }});
    pager_->addStep(email_);
    col->addWidget(pager_, 1);

    const QString site = options_.webSiteUrl;
    footnote_ = new QLabel(left_);
    footnote_->setWordWrap(true);
    footnote_->setAlignment(Qt::AlignCenter);
    footnote_->setMaximumWidth(kFootnoteWidth);
    footnote_->setTextFormat(Qt::RichText);
    footnote_->setFont(lumen::Lumen::text(this).textSmall.font);
    // All three %1 marks take the same colour. The link targets are plain words, which the handler
    // below appends to the site address.
    footnote_->setText(QStringLiteral("<span style=\"color:%1\">By continuing, you agree to Framewright’s "
                                      "<a href=\"terms\" style=\"color:%1\">Terms of Service</a> and "
                                      "<a href=\"privacy\" style=\"color:%1\">Privacy Policy</a>, and to receive "
                                      "periodic emails with updates.</span>")
                           .arg(lumen::Lumen::colors(this).text.secondary.name()));
    connect(footnote_, &QLabel::linkActivated, this, [this](const QString& which) {
        if (!options_.openUrl) return;
        QUrl base(options_.webSiteUrl);
        // One trailing slash is dropped before the word is added, so the paths \"/app\" and
        // \"/app/\" both give \"/app/terms\", and an empty path gives \"/terms\".
        base.setPath(base.path().chopped(base.path().endsWith('/') ? 1 : 0) + "/" + which);
        options_.openUrl(base);
    });
    // Full width of its row, so the wrapped text gets the height it needs.
    auto* footRow = new QHBoxLayout;
    // The footnote has a maximum width, so in a wide row the space it cannot use goes equally to
    // both sides and keeps it centred.
    footRow->addStretch(1);
    footRow->addWidget(footnote_, 100);
    footRow->addStretch(1);
    col->addLayout(footRow);

    // Comes last because follow() uses email_ and pager_, which have to exist before a state can
    // arrive.
    vm_->initialize();
    sub_ = vm_->changes().subscribe([this](const AuthViewModel::State& s) { follow(s); });
}

AuthPage::~AuthPage() = default;

// The verification and name steps are built when the page first needs them:
// a start without a session shows only the email step.
void AuthPage::buildLaterSteps() {
    // Both later steps are made in one go, so verify_ being set means name_ is set as well.
    // follow() relies on that.
    if (verify_) return;
    std::weak_ptr<AuthViewModel> weak = vm_;
    // The verify step keeps a reference, so a clock passed in the options must outlive the page.
    sprig::Clock& clock = options_.clock ? *options_.clock : platform::clock();
    verify_ = new AuthVerifyComponent(
        {.onResend = [weak]() -> QCoro::Task<void> {
             if (auto vm = weak.lock()) {
                 // The shared pointer is a local of this coroutine, so the view model stays alive
                 // until the resend is done even if the page closes first.
                 auto resending = vm->resendEmail();
                 co_await resending;
             }
         },
         .onLimitReached =
             [toasts = options_.toasts] {
                 if (toasts)
                     toasts->addMessage("Resend exceeded. Check your email and try again.",
                                        keystone::ToastType::warning, kLimitToast);
             },
         .onNotYou = [weak] { if (auto vm = weak.lock()) vm->notYou(); }},
        clock);
    // Here \"Not you?\" signs out, since there is a signed-in user by now; on the verify step it
    // only clears the state.
    name_ = new AuthNameComponent(
        {.onSubmit = [weak](warden::FirstName first,
                            std::string last) { if (auto vm = weak.lock()) vm->updateName(std::move(first), std::move(last)); },
         .onNotYou = [weak] { if (auto vm = weak.lock()) vm->signOut(); }});
    // The order gives verify index 1 and name index 2, the values showStep() passes on as
    // int(step).
    pager_->addStep(verify_);
    pager_->addStep(name_);
    // States that came in before these steps existed were only stored, so the last one is applied
    // now; otherwise the address would stay blank until the next change.
    if (state_) applyState(*state_);
}

AuthStep AuthPage::step() const { return AuthStep(pager_->currentIndex()); }

AuthVerifyComponent* AuthPage::verifyStep() {
    buildLaterSteps();
    return verify_;
}

AuthNameComponent* AuthPage::nameStep() {
    buildLaterSteps();
    return name_;
}

void AuthPage::follow(const AuthViewModel::State& state) {
    // Stored before showStep(), because that may build the later steps, which read their first
    // state from here.
    state_ = state;
    email_->setState(state.isError, state.isLoading);
    if (verify_) applyState(state);
    // When no step fits the state, the pager stays where it is.
    if (auto step = stepFor(state.value)) showStep(*step);
}

void AuthPage::applyState(const AuthViewModel::State& state) {
    verify_->setEmail(state.value.email);
    name_->setEmail(state.value.email);
    name_->setState(state.isError, state.isLoading);
}

void AuthPage::showStep(AuthStep step) {
    // Tested before building, so a state that selects the e-mail step at the start does not create
    // the other two.
    if (pager_->currentIndex() == int(step)) return;
    // A slide to the last step passes the middle one: both are built together.
    buildLaterSteps();
    pager_->setCurrentIndex(int(step));
}

void AuthPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& c = lumen::Lumen::colors(this);
    p.fillRect(rect(), c.background);
    // left_ is a direct child, so its geometry is already in this page's coordinates.
    p.fillRect(left_->geometry(), c.surface);
}

// ---- VerificationPage -----------------------------------------------------------

VerificationPage::VerificationPage(std::function<void()> verify, QWidget* parent)
    : QWidget(parent), verify_(std::move(verify)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new lumen::LoadingIndicator(this), 1);
}

void VerificationPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes each time the page is shown again, and the token must be sent only once.
    // The flag is set before the call is queued, so a second showing in between does not queue
    // another.
    if (started_) return;
    started_ = true;
    QPointer<VerificationPage> self(this);
    // Runs after the show event has returned. The call may close this very page, as
    // AuthViewModel::verifyEmailLink() does first of all, and that should not happen while the
    // page is still being shown.
    QTimer::singleShot(0, this, [self] {
        if (self && self->verify_) self->verify_();
    });
}

}  // namespace atrium
