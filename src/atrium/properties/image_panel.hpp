#pragma once
// An image from the layout's own assets: a button naming the chosen asset
// ("Unknown" when none, or when it was deleted) that opens the picker. The
// picker searches the layout's image assets by name (case counts), lists
// them 100 wide with an upload tile after them, and follows the layout, so a
// file uploaded from the tile appears while it is open. A pick reports an
// asset source and closes the picker.

#include "atrium/properties/panel_kit.hpp"

#include "keystone/elements/image_data.hpp"

#include "plinth/button.hpp"

#include <QPointer>

#include <memory>

namespace keystone::preview {
class ImageCache;
}
namespace platform {
class NetworkImageLoader;
}
namespace lumen {
class LumenTextField;
class TextController;
}  // namespace lumen

class QGridLayout;

namespace atrium {

class ImagePanel : public plinth::NoFocusButton {
    Q_OBJECT
public:
    ImagePanel(PanelEnv env, keystone::ImageDataProperties value,
               std::function<void(const keystone::ImageDataProperties&)> onChanged, bool enabled,
               QWidget* parent = nullptr);
    ~ImagePanel() override;

    void setValue(const keystone::ImageDataProperties& value);
    void setEnabledFlag(bool enabled);
    // The asset's name, or "Unknown".
    QString text() const;
    QWidget* pickerContent() const { return picker_; }
    QSize sizeHint() const override { return {120, 30}; }
    QSize minimumSizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();
    bool editable() const;

    PanelEnv env_;
    keystone::ImageDataProperties value_;
    std::function<void(const keystone::ImageDataProperties&)> onChanged_;
    bool enabled_;
    QPointer<QWidget> picker_;
    sprig::Subscription viewSub_;
};

// The picker's content: the search, and the grid of assets and the upload tile.
class ImagePicker : public QWidget {
    Q_OBJECT
public:
    ImagePicker(PanelEnv env, std::function<void(const std::string& assetId)> onPick, QWidget* parent = nullptr);
    ~ImagePicker() override;

    lumen::LumenTextField* search() const { return search_; }
    // The names of the asset tiles shown now, in order.
    std::vector<QString> shown() const;
    QWidget* tile(const QString& name) const;
    QWidget* uploadTile() const { return upload_; }
    int columns() const { return columns_; }
    QSize sizeHint() const override { return {760, 480}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    PanelEnv env_;
    std::function<void(const std::string&)> onPick_;
    lumen::TextController* text_;
    lumen::LumenTextField* search_;
    QWidget* grid_;
    QGridLayout* cells_;
    std::vector<std::pair<QString, QWidget*>> tiles_;
    QWidget* upload_ = nullptr;
    int columns_ = 1;
    std::vector<keystone::Asset> listed_;
    std::unique_ptr<platform::NetworkImageLoader> loader_;
    std::unique_ptr<keystone::preview::ImageCache> images_;
    sprig::Subscription viewSub_, imagesSub_;
};

}  // namespace atrium
