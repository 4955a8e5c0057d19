#pragma once
// The account dialog: the profile tab (picture, first and last name, e-mail
// address, sign-out, account deletion) and the sessions tab (the user's
// devices, where each is, and signing another one out). It reads and calls
// the one `UserSettingsViewModel`; it keeps only the tab shown and the text
// being typed. The fields act when they lose the focus, never while typing.
//
//     showAccountDialog(anyWidgetInWindow, atrium);

#include "atrium/account/user_settings_view_model.hpp"

#include "plinth/button.hpp"
#include "sprig/stream.hpp"
#include "warden/account/models.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace keystone::preview {
class ImageCache;
}
namespace platform {
class NetworkImageLoader;
}
namespace lumen {
class LumenButton;
class LumenTextField;
class TextController;
}  // namespace lumen

namespace atrium {

class Atrium;
class Dialog;

enum class AccountSettingsTab { profile, sessions };

inline constexpr int kAccountDialogWidth = 660;
inline constexpr int kAccountDialogHeight = 440;

// The picture of the device a session runs on.
char32_t deviceIcon(warden::DeviceType type, const std::string& deviceName);

// The 80 x 80 picture: a tap asks for a new one; with a picture, a small
// button on its corner removes it; without one, an upload mark shows under
// the pointer.
class AccountPicture : public plinth::NoFocusButton {
public:
    AccountPicture(std::function<void()> onUpload, std::function<void()> onRemove,
                   keystone::preview::ImageCache* pictures, QWidget* parent = nullptr);
    void present(const QString& name, const std::optional<QString>& image);
    // Shown only while there is a picture.
    plinth::NoFocusButton* removeButton() const { return remove_; }
    // How much of the upload mark shows now (0 to 1).
    qreal overlayOpacity() const;
    QSize sizeHint() const override { return {80, 80}; }

private:
    keystone::preview::ImageCache* pictures_;
    QWidget* image_ = nullptr;
    QWidget* overlay_ = nullptr;
    plinth::NoFocusButton* remove_ = nullptr;
    QString name_;
    std::optional<QString> url_;
};

class UserSettings : public QWidget {
public:
    UserSettings(std::shared_ptr<UserSettingsViewModel> viewModel, QWidget* parent = nullptr);
    ~UserSettings() override;

    AccountSettingsTab tab() const { return tab_; }
    void selectTab(AccountSettingsTab tab);
    // Shown while the user, this device's session or the sessions list is missing.
    bool loading() const;

    lumen::LumenTextField* firstNameField() const { return firstName_; }
    lumen::LumenTextField* lastNameField() const { return lastName_; }
    lumen::LumenTextField* emailField() const { return email_; }
    AccountPicture* picture() const { return picture_; }
    lumen::LumenButton* tabButton(AccountSettingsTab tab) const;
    lumen::LumenButton* closeButton() const { return close_; }
    lumen::LumenButton* signOutButton() const { return signOut_; }
    lumen::LumenButton* deleteButton() const { return delete_; }
    // The sessions tab's rows, in the list's order.
    QWidget* sessionsList() const { return sessionsList_; }

    QSize sizeHint() const override { return {kAccountDialogWidth, kAccountDialogHeight}; }
    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void present(const UserSettingsViewState& value, bool loading);
    void presentProfile(const UserSettingsViewState& value, bool loading);
    void presentSessions(const UserSettingsViewState& value);
    void leaveFirstName();
    void leaveLastName();
    void leaveEmail();
    QWidget* buildProfile();
    QWidget* buildSessions();
    void close();

    std::shared_ptr<UserSettingsViewModel> viewModel_;
    std::unique_ptr<platform::NetworkImageLoader> loader_;
    std::unique_ptr<keystone::preview::ImageCache> pictures_;
    AccountSettingsTab tab_ = AccountSettingsTab::profile;
    bool started_ = false;
    bool profileFilled_ = false;

    QStackedLayout* stack_ = nullptr;
    QStackedLayout* tabs_ = nullptr;
    lumen::LumenButton* close_ = nullptr;
    lumen::LumenButton* profileTab_ = nullptr;
    lumen::LumenButton* sessionsTab_ = nullptr;
    AccountPicture* picture_ = nullptr;
    lumen::TextController* firstNameText_ = nullptr;
    lumen::TextController* lastNameText_ = nullptr;
    lumen::TextController* emailText_ = nullptr;
    lumen::LumenTextField* firstName_ = nullptr;
    lumen::LumenTextField* lastName_ = nullptr;
    lumen::LumenTextField* email_ = nullptr;
    lumen::LumenButton* signOut_ = nullptr;
    lumen::LumenButton* delete_ = nullptr;
    QWidget* sessionsList_ = nullptr;
    QVBoxLayout* sessionRows_ = nullptr;
    // What the sessions tab shows now: rebuilt only when these change.
    std::optional<std::vector<UserSessionEntry>> shownSessions_;
    std::optional<std::string> shownCurrent_;
    sprig::Subscription sub_;
};

// Opens the account dialog over the window `anyWidgetInWindow` belongs to,
// on the profile tab, and loads the sessions list anew.
Dialog* showAccountDialog(QWidget* anyWidgetInWindow, Atrium& atrium);

}  // namespace atrium
