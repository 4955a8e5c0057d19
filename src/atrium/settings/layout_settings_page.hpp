#pragma once
// A layout's settings: the frame with its side list of two tabs ("General",
// "App Assets") around the page of the current tab, and the two pages. The
// frame shows the loading indicator while the view model has no value (the
// member or the layout not found yet). Editing controls are enabled only while
// the signed-in member may edit the project and nothing is in flight.

#include "atrium/settings/layout_settings_view_model.hpp"

#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;

namespace keystone::preview {
class ImageCache;
}
namespace platform {
class NetworkImageLoader;
}
namespace lumen {
class LumenButton;
class LumenLabel;
class LumenTextField;
class TextController;
}  // namespace lumen

namespace atrium {

class RouterView;
class Atrium;
class LayoutScreens;

enum class SettingsTab { general, assets };

// The tab of a branch index of the settings shell; throws std::logic_error
// "Unexpected tab index" for any other index.
SettingsTab settingsTabOf(int branch);

class LayoutSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `navigate` goes to a tab (the shell goes back to the tab's first page
    // when it is the current one).
    LayoutSettingsPage(std::shared_ptr<LayoutSettingsViewModel> viewModel, SettingsTab active,
                       std::function<void(SettingsTab)> navigate, QWidget* content, QWidget* parent = nullptr);

    lumen::LumenButton* generalButton() const { return general_; }
    lumen::LumenButton* assetsButton() const { return assets_; }
    QWidget* content() const { return content_; }
    bool showsLoading() const;

private:
    std::shared_ptr<LayoutSettingsViewModel> viewModel_;
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* frame_;
    QWidget* content_;
    lumen::LumenButton* general_;
    lumen::LumenButton* assets_;
    sprig::Subscription sub_;
};

class LayoutGeneralSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit LayoutGeneralSettingsPage(std::shared_ptr<LayoutSettingsViewModel> viewModel, QWidget* parent = nullptr);

    lumen::LumenTextField* nameField() const { return nameField_; }
    lumen::LumenTextField* bundleField() const { return bundleField_; }
    lumen::LumenButton* saveButton() const { return save_; }

private:
    void refresh();
    QCoro::Task<void> save();

    std::shared_ptr<LayoutSettingsViewModel> viewModel_;
    lumen::TextController* name_;
    lumen::TextController* bundle_;
    lumen::LumenTextField* nameField_ = nullptr;
    lumen::LumenTextField* bundleField_ = nullptr;
    lumen::LumenButton* save_ = nullptr;
    bool started_ = false;
    sprig::Subscription sub_;
};

// One icon tile: the asset's image, or a placeholder glyph.
class LayoutAssetButton;

class LayoutAssetsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit LayoutAssetsSettingsPage(std::shared_ptr<LayoutSettingsViewModel> viewModel, QWidget* parent = nullptr);
    ~LayoutAssetsSettingsPage() override;

    // The tile of a label in a row ("Android", "Foreground"), or null.
    LayoutAssetButton* tile(const QString& row, const QString& label) const;

private:
    void refresh();
    QCoro::Task<void> pick(std::function<void(keystone::LayoutIconAssets&, std::string)> slot);

    std::shared_ptr<LayoutSettingsViewModel> viewModel_;
    std::unique_ptr<platform::NetworkImageLoader> loader_;
    std::unique_ptr<keystone::preview::ImageCache> images_;
    std::vector<LayoutAssetButton*> tiles_;
    sprig::Subscription sub_;
    sprig::Subscription imagesSub_;
};

class LayoutAssetButton : public QWidget {
    Q_OBJECT
public:
    LayoutAssetButton(QString row, QString label, std::function<std::optional<std::string>(const keystone::Layout&)> slot,
                      std::function<void()> onTap, keystone::preview::ImageCache* images, QWidget* parent = nullptr);
    const QString& row() const { return row_; }
    const QString& label() const { return label_; }
    // The asset the tile shows, if any.
    const std::optional<keystone::Asset>& asset() const { return asset_; }
    void present(const keystone::Layout& layout, bool enabled);
    QWidget* face() const { return face_; }
    QImage image() const;

private:
    QString row_;
    QString label_;
    std::function<std::optional<std::string>(const keystone::Layout&)> slot_;
    keystone::preview::ImageCache* images_;
    std::optional<keystone::Asset> asset_;
    QWidget* face_;
};

// Puts the settings frame and pages on their routes, inside the layout's
// frame (its side bar and top bar stay around them).
void mountLayoutSettingsScreens(RouterView& view, Atrium& atrium, const LayoutScreens& layout);

}  // namespace atrium
