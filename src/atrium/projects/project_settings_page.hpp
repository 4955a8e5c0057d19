#pragma once
// A project's settings: the frame with the "General" and "Team" tabs, the
// General tab (picture, name, id, creation date; an owner renames, changes
// the picture and deletes) and its delete confirmation, which needs the
// project's exact name.

#include "atrium/projects/project_settings_view_model.hpp"
#include "atrium/projects/settings_parts.hpp"
#include "atrium/shell/router.hpp"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace lumen {
class LumenButton;
class LumenTabs;
class LumenTextField;
class LumenTextButton;
class TextController;
}  // namespace lumen

namespace keystone::preview {
class ImageCache;
}

namespace atrium {

enum class SettingsTabKind { general = 0, team = 1 };

class ProjectSettingsPage : public QWidget {
public:
    // Frames `content` (taken over), the page of tab `tab`.
    ProjectSettingsPage(std::shared_ptr<AppRouter> router, RouteIds ids, SettingsTabKind tab, QWidget* content,
                        QWidget* parent = nullptr);
    lumen::LumenTabs* tabs() const { return tabs_; }
    QWidget* content() const { return content_; }

private:
    void navigateTo(SettingsTabKind tab);

    std::shared_ptr<AppRouter> router_;
    RouteIds ids_;
    SettingsTabKind tab_;
    lumen::LumenTabs* tabs_;
    QWidget* content_;
};

class ProjectGeneralSettingsPage : public SettingsTabPage {
public:
    ProjectGeneralSettingsPage(ProviderContainer& container, std::string projectId, QWidget* parent = nullptr);

    const std::shared_ptr<ProjectGeneralSettingsViewModel>& viewModel() const { return vm_; }
    bool showsState() const { return shownValue_; }
    lumen::LumenTextField* nameField() const { return nameField_; }
    lumen::LumenButton* saveButton() const { return save_; }
    // The owner's text buttons by label ("Upload Image", "Change Image",
    // "Remove Image", "Delete project"); null when not offered.
    QWidget* action(const QString& label) const;
    QString shownName() const;
    QString createdText() const;

private:
    void follow();
    void rebuildColumn();
    void refreshCard();
    QCoro::Task<void> rename();

    std::shared_ptr<ProjectGeneralSettingsViewModel> vm_;
    std::shared_ptr<keystone::preview::ImageCache> pictures_;
    bool shownValue_ = false;
    std::optional<ProjectSettingsViewState> columnFor_;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnHolder_;
    lumen::TextController* name_;
    lumen::LumenTextField* nameField_;
    lumen::LumenButton* save_;
    bool nameSeeded_ = false;
    sprig::Subscription sub_;
};

class ProjectDeleteDialog : public QWidget {
public:
    ProjectDeleteDialog(std::shared_ptr<ProjectGeneralSettingsViewModel> vm, keystone::Project project,
                        QWidget* parent = nullptr);
    lumen::LumenTextField* confirmField() const { return field_; }
    lumen::LumenButton* deleteButton() const { return delete_; }
    lumen::LumenButton* cancelButton() const { return cancel_; }

private:
    void refresh();

    std::shared_ptr<ProjectGeneralSettingsViewModel> vm_;
    keystone::Project project_;
    lumen::TextController* text_;
    lumen::LumenTextField* field_;
    lumen::LumenButton* delete_;
    lumen::LumenButton* cancel_;
    sprig::Subscription sub_;
};

}  // namespace atrium
