#pragma once
// The Team tab: everyone in the project or invited to it, ordered (owners,
// editors, viewers, then invitations), filtered by role, status and a search;
// an owner invites, changes roles, removes members and cancels invitations in
// the dialogs below.

#include "atrium/projects/project_settings_view_model.hpp"
#include "atrium/projects/settings_parts.hpp"

#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lumen {
class LumenButton;
class LumenTextField;
class TextController;
template <typename T>
class LumenSelect;
}  // namespace lumen

namespace keystone::preview {
class ImageCache;
}

namespace atrium {

// Accepted owners, editors and viewers, then every pending invitation, each
// group in list order.
std::vector<keystone::Member> orderMembers(const std::vector<keystone::Member>& members);

struct MemberFilter {
    std::optional<keystone::MemberRole> role;
    std::optional<bool> invited;  // true: invitations only; false: accepted members only
    QString search;
};
// The members that pass the filter, in the given order. The search (ignored
// when blank) matches e-mails and user names without regard to letter case.
std::vector<keystone::Member> filterMembers(const std::vector<keystone::Member>& ordered, const MemberFilter& filter);

// What the role dialog says the new role will mean.
QString roleHint(const keystone::Member& member, const QString& projectName, keystone::MemberRole role);

class ProjectTeamSettingsPage : public SettingsTabPage {
public:
    ProjectTeamSettingsPage(ProviderContainer& container, std::string projectId, QWidget* parent = nullptr);

    const std::shared_ptr<ProjectTeamSettingsViewModel>& viewModel() const { return vm_; }
    bool showsState() const { return shown_.has_value(); }
    lumen::LumenButton* inviteButton() const { return invite_; }
    lumen::LumenTextField* searchField() const { return search_; }
    lumen::LumenSelect<int>* roleFilter() const { return roleFilter_; }
    lumen::LumenSelect<int>* statusFilter() const { return statusFilter_; }
    // The member ids of the rows, in order.
    std::vector<std::string> rows() const { return rowIds_; }
    QWidget* row(const std::string& memberId) const;
    // The actions menu of a row; null when the row offers none.
    QWidget* actions(const std::string& memberId) const;

    void openInvite();
    void openEdit(const keystone::Member& member);
    void openRemove(const keystone::Member& member);

private:
    void follow();
    void refilter();
    void rebuildRows();

    std::shared_ptr<ProjectTeamSettingsViewModel> vm_;
    std::shared_ptr<keystone::preview::ImageCache> pictures_;
    std::optional<ProjectSettingsViewState> shown_;
    std::vector<keystone::Member> ordered_;
    std::vector<keystone::Member> filtered_;
    MemberFilter filter_;
    std::vector<std::string> rowIds_;
    // What the rows were built from: a state that changes none of it leaves
    // them in place, so a menu being opened is not replaced under the pointer.
    struct RowsSource {
        std::vector<keystone::Member> rows;
        std::vector<keystone::Member> members;
        keystone::Member me;
        bool operator==(const RowsSource&) const = default;
    };
    std::optional<RowsSource> rowsSource_;
    lumen::TextController* searchText_;
    lumen::LumenTextField* search_;
    lumen::LumenSelect<int>* roleFilter_;
    lumen::LumenSelect<int>* statusFilter_;
    lumen::LumenButton* invite_;
    QVBoxLayout* rowsHolder_;
    QWidget* rowsBox_ = nullptr;
    sprig::Subscription sub_;
};

class InviteMemberDialog : public QWidget {
public:
    explicit InviteMemberDialog(std::shared_ptr<ProjectTeamSettingsViewModel> vm, QWidget* parent = nullptr);

    lumen::LumenTextField* emailField() const { return field_; }
    lumen::LumenSelect<int>* roleSelect() const { return role_; }
    lumen::LumenButton* inviteButton() const { return invite_; }
    // The collected addresses, in the order typed.
    const std::vector<QString>& emails() const { return emails_; }
    // The chip of an address, and whether it is drawn as invalid.
    QWidget* chip(const QString& email) const;
    bool chipMarkedInvalid(const QString& email) const;

    // Moves the typed text into the collected addresses.
    void addEmail();

private:
    void invite();
    void rebuildChips();
    std::optional<QString> validation() const;

    std::shared_ptr<ProjectTeamSettingsViewModel> vm_;
    std::vector<QString> emails_;
    keystone::MemberRole chosen_ = keystone::MemberRole::editor;
    lumen::TextController* text_;
    lumen::LumenTextField* field_;
    lumen::LumenSelect<int>* role_;
    lumen::LumenButton* invite_;
    QWidget* chipsBox_;
    QWidget* chipsDivider_;
    QWidget* chips_ = nullptr;
};

class EditMemberDialog : public QWidget {
public:
    EditMemberDialog(std::shared_ptr<ProjectTeamSettingsViewModel> vm, keystone::Project project,
                     keystone::Member member, QWidget* parent = nullptr);
    lumen::LumenSelect<int>* roleSelect() const { return role_; }
    lumen::LumenButton* updateButton() const { return update_; }
    QString hintText() const;

private:
    void refresh();
    QCoro::Task<void> update();

    std::shared_ptr<ProjectTeamSettingsViewModel> vm_;
    keystone::Project project_;
    keystone::Member member_;
    keystone::MemberRole chosen_;
    lumen::LumenSelect<int>* role_;
    QLabel* hint_;
    lumen::LumenButton* update_;
    sprig::Subscription sub_;
};

class RemoveMemberDialog : public QWidget {
public:
    RemoveMemberDialog(std::shared_ptr<ProjectTeamSettingsViewModel> vm, keystone::Project project,
                       keystone::Member member, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString bodyText() const { return body_; }
    lumen::LumenButton* confirmButton() const { return confirm_; }

private:
    QCoro::Task<void> confirm();

    std::shared_ptr<ProjectTeamSettingsViewModel> vm_;
    keystone::Member member_;
    QString title_;
    QString body_;
    lumen::LumenButton* confirm_;
};

}  // namespace atrium
