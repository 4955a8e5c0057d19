#include "atrium/account/account_dialog.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/projects/qt_text.hpp"

#include "keystone/preview/image_cache.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"
#include "platform/image_loader.hpp"
#include "sprig/text/unicode.hpp"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace atrium {

namespace {

constexpr int kPictureSide = 80;
constexpr int kRemoveSide = 20;
constexpr int kFadeMs = 150;


class AccountRule : public QWidget {
public:
    explicit AccountRule(bool vertical) {
        if (vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).border.base); }
};

lumen::LumenText* accountText(const QString& text, std::function<lumen::TextStyle(const QWidget*)> style) {
    auto* label = new lumen::LumenText(text, std::move(style));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The black mark with the upload glyph, over a picture-less avatar under the pointer.
class UploadOverlay : public QWidget {
public:
    explicit UploadOverlay(QWidget* parent) : QWidget(parent), fade_(this, kFadeMs) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fade_.jumpTo(0.0);
    }
    void setShown(bool shown) {
        shown_ = shown;
        update();
    }
    qreal opacity() const { return fade_.value(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(fade_.follow(shown_ ? 1.0 : 0.0));
        if (t <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(t);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.7 * 255)));
        p.drawEllipse(QRectF(rect()));
        const QRectF glyph(QPointF(width() / 2.0 - 16, height() / 2.0 - 16), QSizeF(32, 32));
        lumen::paintIcon(p, glyph, lumen::icons::upload, Qt::white);
    }

private:
    lumen::NumberTransition fade_;
    bool shown_ = false;
};

// The small round button that removes the picture.
class RemoveMark : public plinth::NoFocusButton {
public:
    explicit RemoveMark(QWidget* parent) : NoFocusButton(parent), fill_(this, kFadeMs) {
        setFixedSize(kRemoveSide, kRemoveSide);
        setCursorShape(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const lumen::LumenColors& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_.follow(hovered() ? c.widget.hover : c.widget.base));
        p.drawEllipse(QRectF(rect()));
        const QRectF glyph(QPointF(width() / 2.0 - 6, height() / 2.0 - 6), QSizeF(12, 12));
        lumen::paintIcon(p, glyph, lumen::icons::close, c.text.primary);
    }

private:
    lumen::ColorTransition fill_;
};

}  // namespace

char32_t deviceIcon(warden::DeviceType type, const std::string& deviceName) {
    using warden::DeviceType;
    namespace i = lumen::icons;
    switch (type) {
    case DeviceType::android: return i::android;
    case DeviceType::ios: return i::ios;
    case DeviceType::macos: return i::macos;
    case DeviceType::windows: return i::windows;
    case DeviceType::linux: return i::linuxOs;
    case DeviceType::web: break;
    }
    if (deviceName == "Firefox") return i::firefox;
    if (deviceName == "Safari") return i::safari;
    if (deviceName == "Edge" || deviceName == "Internet Explorer") return i::edge;
    if (deviceName == "Opera") return i::opera;
    return i::chrome;
}

// ---- AccountPicture ----

AccountPicture::AccountPicture(std::function<void()> onUpload, std::function<void()> onRemove,
                               keystone::preview::ImageCache* pictures, QWidget* parent)
    : NoFocusButton(parent), pictures_(pictures) {
    setFixedSize(kPictureSide, kPictureSide);
    setCursorShape(Qt::PointingHandCursor);
    setOnTap(std::move(onUpload));
    auto* overlay = new UploadOverlay(this);
    overlay->setGeometry(rect());
    overlay_ = overlay;
    auto* remove = new RemoveMark(this);
    remove->setOnTap(std::move(onRemove));
    remove->move(kPictureSide - kRemoveSide, 0);
    remove->hide();
    remove_ = remove;
    connect(this, &HoverDetector::stateChanged, overlay, [this, overlay] { overlay->setShown(hovered() && !url_); });
}

void AccountPicture::present(const QString& name, const std::optional<QString>& image) {
    if (image_ && name == name_ && image == url_) return;
    name_ = name;
    url_ = image;
    delete image_;
    auto* picture = new lumen::ProfileImage(name_, url_, true, pictures_, this);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setGeometry(rect());
    picture->show();
    image_ = picture;
    overlay_->raise();
    remove_->raise();
    remove_->setVisible(url_.has_value());
    static_cast<UploadOverlay*>(overlay_)->setShown(hovered() && !url_);
}

qreal AccountPicture::overlayOpacity() const { return static_cast<UploadOverlay*>(overlay_)->opacity(); }

// ---- UserSettings ----

UserSettings::UserSettings(std::shared_ptr<UserSettingsViewModel> viewModel, QWidget* parent)
    : QWidget(parent),
      viewModel_(std::move(viewModel)),
      loader_(std::make_unique<platform::NetworkImageLoader>()),
      pictures_(std::make_unique<keystone::preview::ImageCache>(*loader_)) {
    setFixedHeight(kAccountDialogHeight);
    stack_ = new QStackedLayout(this);
    stack_->addWidget(new lumen::LoadingIndicator());

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 8, 8, 8);
    header->addWidget(accountText(QStringLiteral("Account"),
                                  [](const QWidget* w) { return lumen::Lumen::text(w).labelMedium; }));
    header->addStretch(1);
    close_ = lumen::LumenButton::icon(lumen::icons::close, [this] { close(); }, {.background = false});
    header->addWidget(close_);
    column->addLayout(header);
    column->addWidget(new AccountRule(false));

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* nav = new QWidget();
    nav->setFixedWidth(200);
    auto* navColumn = new QVBoxLayout(nav);
    navColumn->setContentsMargins(12, 12, 12, 12);
    navColumn->setSpacing(4);
    profileTab_ = lumen::LumenButton::navigation(
        lumen::icons::profile, true, [this] { selectTab(AccountSettingsTab::profile); },
        {.label = QStringLiteral("Profile"), .size = lumen::WidgetSize::small});
    sessionsTab_ = lumen::LumenButton::navigation(
        lumen::icons::sessions, false, [this] { selectTab(AccountSettingsTab::sessions); },
        {.label = QStringLiteral("Sessions"), .size = lumen::WidgetSize::small});
    navColumn->addWidget(profileTab_);
    navColumn->addWidget(sessionsTab_);
    navColumn->addStretch(1);
    body->addWidget(nav);
    body->addWidget(new AccountRule(true));
    auto* tabsHost = new QWidget();
    tabs_ = new QStackedLayout(tabsHost);
    tabs_->addWidget(buildProfile());
    tabs_->addWidget(buildSessions());
    body->addWidget(tabsHost, 1);
    column->addLayout(body, 1);
    stack_->addWidget(content);

    QPointer<UserSettings> self = this;
    sub_ = viewModel_->changes().subscribe([self](const UserSettingsViewModel::State& state) {
        if (self) self->present(state.value, state.isLoading);
    });
}

UserSettings::~UserSettings() = default;

QWidget* UserSettings::buildProfile() {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    std::weak_ptr<UserSettingsViewModel> weak = viewModel_;
    picture_ = new AccountPicture(
        [weak] {
            if (auto vm = weak.lock()) vm->uploadImage();
        },
        [weak] {
            if (auto vm = weak.lock()) vm->removeImage();
        },
        pictures_.get());
    column->addWidget(picture_, 0, Qt::AlignLeft);

    auto field = [this](lumen::TextController*& text, const QString& hint, lumen::Validator validator,
                        void (UserSettings::*leave)()) {
        text = new lumen::TextController(this);
        return new lumen::LumenTextField(
            text, {.validator = std::move(validator),
                   .onFocusChange =
                       [this, leave](bool focused) {
                           if (!focused) (this->*leave)();
                       },
                   .decoration = {.size = lumen::WidgetSize::small, .hint = hint},
                   .autovalidate = true});
    };
    firstName_ = field(firstNameText_, QStringLiteral("John"),
                       [this]() -> std::optional<QString> {
                           auto failure = warden::FirstName(firstNameText_->text().toStdString()).failure();
                           return failure ? std::optional(fromStd(*failure)) : std::nullopt;
                       },
                       &UserSettings::leaveFirstName);
    lastName_ = field(lastNameText_, QStringLiteral("Doe (Optional)"), {}, &UserSettings::leaveLastName);
    email_ = field(emailText_, QStringLiteral("john.doe@example.com"),
                   [this]() -> std::optional<QString> {
                       auto failure = warden::EmailAddress(emailText_->text().toStdString()).failure();
                       return failure ? std::optional(fromStd(*failure)) : std::nullopt;
                   },
                   &UserSettings::leaveEmail);
    auto* names = new QHBoxLayout();
    names->setSpacing(12);
    names->addWidget(new lumen::LumenLabel(QStringLiteral("First name"), firstName_), 1, Qt::AlignTop);
    names->addWidget(new lumen::LumenLabel(QStringLiteral("Last name"), lastName_), 1, Qt::AlignTop);
    column->addLayout(names);
    column->addWidget(new lumen::LumenLabel(QStringLiteral("Email"), email_));

    auto* note = accountText(
        QStringLiteral("To update your email address associated with your Framewright account, go to the emails section."),
        [](const QWidget* w) { return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).text.secondary); });
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    signOut_ = new lumen::LumenButton(
        QStringLiteral("Sign Out"),
        {.onTap =
             [this, weak] {
                 close();
                 if (auto vm = weak.lock()) vm->signOut();
             },
         .size = lumen::WidgetSize::small,
         .expand = true,
         .type = lumen::ButtonType::bland});
    delete_ = new lumen::LumenButton(
        QStringLiteral("Delete Account"),
        {.onTap =
             [this, weak] {
                 // Confirmed by the link the server mails, not here.
                 close();
                 if (auto vm = weak.lock()) vm->deleteUser();
             },
         .size = lumen::WidgetSize::small,
         .expand = true,
         .type = lumen::ButtonType::danger});
    buttons->addWidget(signOut_, 1);
    buttons->addWidget(delete_, 1);
    column->addLayout(buttons);
    return page;
}

QWidget* UserSettings::buildSessions() {
    auto* scroll = lumen::transparentScrollArea();
    sessionsList_ = new QWidget(scroll);
    sessionsList_->setObjectName(QStringLiteral("sessions"));
    sessionRows_ = new QVBoxLayout(sessionsList_);
    sessionRows_->setContentsMargins(16, 16, 16, 16);
    sessionRows_->setSpacing(16);
    sessionRows_->addStretch(1);
    scroll->setWidget(sessionsList_);
    return scroll;
}

lumen::LumenButton* UserSettings::tabButton(AccountSettingsTab tab) const {
    return tab == AccountSettingsTab::profile ? profileTab_ : sessionsTab_;
}

void UserSettings::selectTab(AccountSettingsTab tab) {
    tab_ = tab;
    tabs_->setCurrentIndex(tab == AccountSettingsTab::profile ? 0 : 1);
    profileTab_->setSelected(tab == AccountSettingsTab::profile);
    sessionsTab_->setSelected(tab == AccountSettingsTab::sessions);
}

bool UserSettings::loading() const { return stack_->currentIndex() == 0; }

void UserSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // After the first build, and not waited for.
    std::weak_ptr<UserSettingsViewModel> weak = viewModel_;
    QTimer::singleShot(0, this, [weak] {
        if (auto vm = weak.lock()) vm->initializeDialog();
    });
}

void UserSettings::present(const UserSettingsViewState& value, bool loading) {
    const bool ready = value.sessions && value.user && value.session;
    stack_->setCurrentIndex(ready ? 1 : 0);
    if (!ready) return;
    presentProfile(value, loading);
    presentSessions(value);
}

void UserSettings::presentProfile(const UserSettingsViewState& value, bool loading) {
    const warden::WardenUser& user = *value.user;
    if (!profileFilled_) {
        // Once: later changes of the user leave what is being typed alone.
        profileFilled_ = true;
        firstNameText_->setText(fromStd(user.firstName.value_or("")));
        lastNameText_->setText(fromStd(user.lastName.value_or("")));
        emailText_->setText(fromStd(user.email));
    }
    picture_->present(fromStd(user.name()), user.image ? std::optional(fromStd(*user.image)) : std::nullopt);
    for (auto* f : {firstName_, lastName_, email_}) f->setEnabled(!loading);
}

void UserSettings::presentSessions(const UserSettingsViewState& value) {
    const std::optional<std::string> current = value.session ? std::optional(value.session->id) : std::nullopt;
    if (shownSessions_ == value.sessions && shownCurrent_ == current) return;
    shownSessions_ = value.sessions;
    shownCurrent_ = current;
    while (sessionRows_->count() > 1) {
        QLayoutItem* item = sessionRows_->takeAt(0);
        delete item->widget();
        delete item;
    }
    std::weak_ptr<UserSettingsViewModel> weak = viewModel_;
    int at = 0;
    for (const UserSessionEntry& entry : *value.sessions) {
        const bool isCurrent = entry.session.id == current;
        auto colorRole = [isCurrent](const lumen::LumenColors& c) {
            return isCurrent ? c.text.primary : c.text.secondary;
        };
        auto* row = new QWidget();
        row->setObjectName(fromStd(entry.session.id));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* icon = new lumen::LumenIcon(deviceIcon(entry.session.deviceType, entry.session.deviceName), 36);
        icon->setColorRole(colorRole);
        line->addWidget(icon);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(accountText(fromStd(entry.session.deviceName),
                                     [](const QWidget* w) { return lumen::Lumen::text(w).textMedium; }));
        const QString where = isCurrent ? QStringLiteral("Current session") : fromStd(locationText(entry.ipData));
        texts->addWidget(accountText(where, [colorRole](const QWidget* w) {
            return lumen::Lumen::text(w).textSmall.withColor(colorRole(lumen::Lumen::colors(w)));
        }));
        line->addLayout(texts, 1);
        if (!isCurrent) {
            line->addWidget(new lumen::LumenButton(QStringLiteral("Sign out"),
                                                   {.onTap =
                                                        [weak, session = entry.session] {
                                                            if (auto vm = weak.lock()) vm->signOutSession(session);
                                                        },
                                                    .size = lumen::WidgetSize::small,
                                                    .type = lumen::ButtonType::bland}));
        }
        sessionRows_->insertWidget(at++, row);
    }
}

void UserSettings::leaveFirstName() {
    const auto& user = viewModel_->state().value.user;
    if (!user) return;
    const warden::FirstName name(firstNameText_->text().toStdString());
    if (!name.isValid() || name.getOrCrash() == user->firstName.value_or("")) return;
    viewModel_->updateName(name, user->lastName);
}

void UserSettings::leaveLastName() {
    const auto& user = viewModel_->state().value.user;
    if (!user) return;
    std::optional<std::string> last = sprig::trim(lastNameText_->text().toStdString());
    if (last->empty()) last.reset();
    if (last == user->lastName) return;
    viewModel_->updateName(warden::FirstName(user->firstName.value_or("")), last);
}

void UserSettings::leaveEmail() {
    const auto& user = viewModel_->state().value.user;
    if (!user) return;
    const QString typed = fromStd(sprig::trim(emailText_->text().toStdString()));
    // The same address in other letters' case is no change.
    if (typed.toLower() == fromStd(user->email).toLower()) return;
    const warden::EmailAddress email(typed.toStdString());
    if (!email.isValid()) return;
    viewModel_->changeEmail(email);
}

void UserSettings::close() { closeDialog(this); }

Dialog* showAccountDialog(QWidget* anyWidgetInWindow, Atrium& atrium) {
    auto vm = atrium.container->read(userSettingsViewModelProvider);
    return showNormalDialog(anyWidgetInWindow, new UserSettings(std::move(vm)), kAccountDialogWidth);
}

}  // namespace atrium
