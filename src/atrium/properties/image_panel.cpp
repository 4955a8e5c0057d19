#include "atrium/properties/image_panel.hpp"

#include "atrium/forms/dialogs.hpp"

#include "keystone/layout/layout.hpp"
#include "keystone/preview/image_cache.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "platform/image_loader.hpp"
#include "plinth/overlay_host.hpp"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

namespace {

std::optional<std::string> chosenAsset(const keystone::ImageDataProperties& value) {
    const auto* v = value.image.valueUnit();
    const auto* s = v && v->value ? v->value->getIf<keystone::StringValue>() : nullptr;
    return s ? std::optional(s->value) : std::nullopt;
}

// One asset: its picture fitted inside, the background lit under the pointer.
class AssetTile : public plinth::NoFocusButton {
public:
    AssetTile(QString name, QString url, keystone::preview::ImageCache* images, QWidget* parent = nullptr)
        : plinth::NoFocusButton(parent), url_(std::move(url)), images_(images) {
        setAccessibleName(name);
        setFixedHeight(100);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (hovered()) p.fillRect(rect(), lumen::Lumen::colors(this).widget.hover);
        const QImage image = images_->image(url_);
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (image.isNull()) {
            lumen::paintIcon(p, QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)), lumen::icons::image,
                             lumen::Lumen::colors(this).text.tertiary);
            return;
        }
        const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
    }

private:
    QString url_;
    keystone::preview::ImageCache* images_;
};

// The upload tile: a bordered box with one icon, its border lit under the pointer.
class UploadTile : public plinth::NoFocusButton {
public:
    explicit UploadTile(QWidget* parent = nullptr) : plinth::NoFocusButton(parent) {
        setAccessibleName(QStringLiteral("Upload"));
        setFixedHeight(100);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), 4, 4);
        p.setPen(QPen(hovered() ? c.border.strong : c.border.base, 1));
        p.drawPath(box);
        lumen::paintIcon(p, QRectF(QPointF(width() / 2.0 - 12, height() / 2.0 - 12), QSizeF(24, 24)),
                         lumen::icons::upload, c.text.secondary);
    }
};

}  // namespace

// ---- ImagePanel ----

ImagePanel::ImagePanel(PanelEnv env, keystone::ImageDataProperties value,
                       std::function<void(const keystone::ImageDataProperties&)> onChanged, bool enabled,
                       QWidget* parent)
    : plinth::NoFocusButton(parent), env_(std::move(env)), value_(std::move(value)), onChanged_(std::move(onChanged)),
      enabled_(enabled) {
    setOnTap([this] { open(); });
    QPointer<ImagePanel> self(this);
    // The name follows the layout's assets (a rename, a delete).
    if (env_.view)
        viewSub_ = env_.view->changes().subscribe([self](const PresentationViewModel::State&) {
            if (self) self->update();
        });
    if (env_.fields)
        connect(env_.fields, &FieldContext::canEditChanged, this, [this] { update(); });
}

ImagePanel::~ImagePanel() = default;

void ImagePanel::setValue(const keystone::ImageDataProperties& value) {
    value_ = value;
    update();
}

void ImagePanel::setEnabledFlag(bool enabled) {
    enabled_ = enabled;
    update();
}

bool ImagePanel::editable() const { return enabled_ && env_.canEdit(); }

QString ImagePanel::text() const {
    const auto id = chosenAsset(value_);
    if (const keystone::Layout* layout = env_.layout(); layout && id)
        for (const auto& a : layout->assets)
            if (a.id == *id) return QString::fromStdString(a.name);
    return QStringLiteral("Unknown");
}

void ImagePanel::open() {
    if (!editable()) return;
    QPointer<ImagePanel> self(this);
    auto* picker = new ImagePicker(env_, [self](const std::string& assetId) {
        if (!self) return;
        if (self->picker_) closeDialog(self->picker_);
        if (self->onChanged_)
            self->onChanged_(keystone::ImageDataProperties{keystone::ImageType::asset, keystone::toUnit(assetId)});
    });
    picker_ = picker;
    Dialog* dialog = showHelperDialog(this, picker);
    // Opened from a popup (the fill's menu), the picker goes above that popup.
    auto* host = plinth::OverlayHost::of(this);
    if (dialog && host && host->isAncestorOf(this)) host->add(dialog->barrier(), plinth::OverlayLayer::Popup, true);
}

void ImagePanel::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    const auto text = lumen::Lumen::text(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(box, hovered() && editable() ? c.widget.hover : c.widget.base);
    p.setFont(text.labelSmall.font);
    p.setPen(editable() ? c.text.primary : c.text.tertiary);
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(text.labelSmall.font).elidedText(this->text(), Qt::ElideRight, width() - 16));
}

// ---- ImagePicker ----

ImagePicker::ImagePicker(PanelEnv env, std::function<void(const std::string&)> onPick, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), onPick_(std::move(onPick)),
      loader_(std::make_unique<platform::NetworkImageLoader>()),
      images_(std::make_unique<keystone::preview::ImageCache>(*loader_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    text_ = new lumen::TextController(this);
    search_ = new lumen::LumenTextField(
        text_, {.decoration = {.size = lumen::WidgetSize::medium, .hint = QStringLiteral("Search"), .filled = false},
                .autofocus = true});
    auto* searchBox = new QWidget(this);
    auto* searchRow = new QVBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(search_);
    column->addWidget(searchBox);
    column->addWidget(makePanelDivider(this));
    auto* scroll = lumen::transparentScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget(scroll);
    grid_->setAutoFillBackground(false);
    cells_ = new QGridLayout(grid_);
    cells_->setContentsMargins(12, 8, 12, 8);
    cells_->setHorizontalSpacing(0);
    cells_->setVerticalSpacing(8);
    cells_->setAlignment(Qt::AlignTop);
    scroll->setWidget(grid_);
    column->addWidget(scroll, 1);

    connect(text_, &lumen::TextController::textChanged, this, [this] { rebuild(); });
    QPointer<ImagePicker> self(this);
    if (env_.view)
        viewSub_ = env_.view->changes().subscribe([self](const PresentationViewModel::State&) {
            if (self) self->rebuild();
        });
    imagesSub_ = images_->settled().subscribe([self](const QString&) {
        if (self)
            for (auto& [name, tile] : self->tiles_) tile->update();
    });
    rebuild();
}

ImagePicker::~ImagePicker() = default;

void ImagePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int columns = std::max(1, (event->size().width() - 24) / 100);
    if (columns != columns_) {
        columns_ = columns;
        listed_.clear();  // lay the same tiles out again
        rebuild();
    }
}

void ImagePicker::rebuild() {
    std::vector<keystone::Asset> listed;
    const std::string search = text_->text().toStdString();
    if (const keystone::Layout* layout = env_.layout())
        for (const auto& a : layout->assets)
            if (a.type == keystone::AssetType::image && a.name.find(search) != std::string::npos) listed.push_back(a);
    if (listed == listed_ && upload_) return;
    listed_ = listed;
    for (auto& [name, tile] : tiles_) discard(tile);
    tiles_.clear();
    if (upload_) discard(upload_);
    int i = 0;
    for (const auto& a : listed_) {
        auto* tile = new AssetTile(QString::fromStdString(a.name), QString::fromStdString(a.path), images_.get(), grid_);
        QPointer<ImagePicker> self(this);
        tile->setOnTap([self, id = a.id] {
            if (self && self->onPick_) self->onPick_(id);
        });
        cells_->addWidget(tile, i / columns_, i % columns_);
        tile->show();
        tiles_.emplace_back(QString::fromStdString(a.name), tile);
        ++i;
    }
    auto* upload = new UploadTile(grid_);
    auto form = env_.form;
    upload->setOnTap([form] {
        // Runs on in the view model if the picker closes meanwhile.
        [](std::shared_ptr<PresentationFormViewModel> f) -> QCoro::Task<void> { co_await f->createAsset(); }(form);
    });
    cells_->addWidget(upload, i / columns_, i % columns_);
    upload->show();
    upload_ = upload;
    for (int c = 0; c < columns_; ++c) cells_->setColumnStretch(c, 1);
}

std::vector<QString> ImagePicker::shown() const {
    std::vector<QString> out;
    for (const auto& [name, tile] : tiles_) out.push_back(name);
    return out;
}

QWidget* ImagePicker::tile(const QString& name) const {
    for (const auto& [n, tile] : tiles_)
        if (n == name) return tile;
    return nullptr;
}

}  // namespace atrium
