/*
 * Builds the widgets of a layout's settings: a side list of two tabs, a form for the name and
 * bundle ID, and a grid of icon tiles, and mounts them on their routes. For a route, the frame and
 * its content share one view model, read from the container by project and layout id. State flows
 * one way: the view model emits, the subscribed widget re-reads the state and updates itself.
 * Edits go back as calls on the view model, whose result returns as another emission.
 * Subscriptions and button callbacks guard the widget with a QPointer, as they may fire after Qt
 * has deleted it. Icon images come from a cache owned by the assets page, which the tiles ask
 * while painting.
 */
#include "atrium/settings/layout_settings_page.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/layout/layout_screens.hpp"
#include "atrium/forms/strings.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/routes.hpp"

#include "keystone/preview/image_cache.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"
#include "platform/image_loader.hpp"
#include "plinth/button.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace atrium {

using keystone::Layout;

namespace {

const QColor kNoteGrey(0x99, 0x99, 0x99);
constexpr int kTileSide = 200;
constexpr int kWideGap = 24;  // between the three tiles of a row that has three

// The page's card: surface, a 1-pixel base border, corners 8.
class Card : public QWidget {
public:
    Card() { setAttribute(Qt::WA_NoSystemBackground); }

protected:
    // The box is inset by half a pixel so the 1-pixel pen falls on whole pixels: a card 100 wide
    // gets its outline from 0.5 to 99.5. The fill comes first, as the border is stroked over its
    // edge. The corners outside the path are left unpainted and show the parent.
    void paintEvent(QPaintEvent*) override {
        const lumen::LumenColors& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath box = lumen::LumenRadius::s().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(box, c.surface);
        p.setPen(c.border.base);
        p.drawPath(box);
    }
};

// A plain panel in a theme colour.
class Panel : public QWidget {
public:
    // True paints the theme's surface colour (the side list), false its background colour (the
    // area behind the page). The colour is looked up at each paint, so a repaint is enough to pick
    // up a changed theme.
    explicit Panel(bool surface) : surface_(surface) { setAttribute(Qt::WA_NoSystemBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        const lumen::LumenColors& c = lumen::Lumen::colors(this);
        QPainter(this).fillRect(rect(), surface_ ? c.surface : c.background);
    }

private:
    bool surface_;
};

class VerticalRule : public QWidget {
public:
    VerticalRule() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).border.base); }
};

// The grey is the same in every theme; the rest of the style is looked up from the widget. Word
// wrap lets a long note break over lines instead of widening the form.
lumen::LumenText* note(const QString& text) {
    auto* label = new lumen::LumenText(text, [](const QWidget* w) {
        return lumen::Lumen::text(w).textSmall.withColor(kNoteGrey);
    });
    label->setWordWrap(true);
    return label;
}

lumen::LumenText* heading(const QString& text) {
    return new lumen::LumenText(text, [](const QWidget* w) { return lumen::Lumen::text(w).labelLarge; });
}

// The scrolling page with its card; returns the card's column.
QVBoxLayout* cardPage(QWidget* page) {
    // This installs the page's own layout, and a QWidget can hold only one, so call it once per
    // page.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = lumen::transparentScrollArea(page);
    auto* inner = new QWidget(scroll);
    auto* margin = new QVBoxLayout(inner);
    margin->setContentsMargins(16, 16, 16, 16);
    auto* card = new Card();
    margin->addWidget(card);
    // The stretch takes the spare height, so a short card keeps its own height at the top instead
    // of growing to fill the page.
    margin->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    auto* column = new QVBoxLayout(card);
    // No margins here: dividers added to the column run from edge to edge of the card, and each
    // section brings its own margins of 16.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

// The numbering must agree with the reverse mapping in mountLayoutSettingsScreens, which sends
// general as 0 and assets as 1.
SettingsTab settingsTabOf(int branch) {
    switch (branch) {
    case 0: return SettingsTab::general;
    case 1: return SettingsTab::assets;
    default: throw std::logic_error("Unexpected tab index");
    }
}

// ---- LayoutSettingsPage ----

LayoutSettingsPage::LayoutSettingsPage(std::shared_ptr<LayoutSettingsViewModel> viewModel, SettingsTab active,
                                       std::function<void(SettingsTab)> navigate, QWidget* content, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), content_(content) {
    // QStackedLayout makes the first widget added its current one, so the loading indicator is in
    // front until a state with a value arrives.
    stack_ = new QStackedLayout(this);
    loading_ = new lumen::LoadingIndicator();
    stack_->addWidget(loading_);

    frame_ = new QWidget();
    auto* row = new QHBoxLayout(frame_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* side = new Panel(true);
    side->setFixedWidth(260);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(12, 16, 12, 12);
    sideColumn->setSpacing(0);
    sideColumn->addWidget(
        new lumen::LumenText(QStringLiteral("Settings"), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }));
    sideColumn->addSpacing(16);
    // The highlighted tab is fixed at construction: nothing here changes it later, so a frame has
    // to be built with the tab it will show. An empty `navigate` is allowed and makes both buttons
    // do nothing.
    general_ = lumen::LumenButton::navigation(
        lumen::icons::settings, active == SettingsTab::general,
        [navigate] {
            if (navigate) navigate(SettingsTab::general);
        },
        {.label = QStringLiteral("General"), .size = lumen::WidgetSize::small});
    assets_ = lumen::LumenButton::navigation(
        lumen::icons::image, active == SettingsTab::assets,
        [navigate] {
            if (navigate) navigate(SettingsTab::assets);
        },
        {.label = QStringLiteral("App Assets"), .size = lumen::WidgetSize::small});
    sideColumn->addWidget(general_);
    sideColumn->addSpacing(4);
    sideColumn->addWidget(assets_);
    sideColumn->addStretch(1);
    row->addWidget(side);
    row->addWidget(new VerticalRule());
    auto* page = new Panel(false);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    // The content arrives without a parent from mountLayoutSettingsScreens; adding it to the
    // layout hands it to the panel, which then deletes it with the frame. A null content leaves
    // the panel blank.
    if (content_) pageLayout->addWidget(content_);
    row->addWidget(page, 1);
    stack_->addWidget(frame_);

    QPointer<LayoutSettingsPage> self = this;
    // A value that goes away again, for example when the layout is deleted, brings the indicator
    // back. The frame and its content are only hidden, so typed text survives.
    sub_ = viewModel_->changes().subscribe([self](const LayoutSettingsViewModel::State& s) {
        if (self) self->stack_->setCurrentWidget(s.value ? self->frame_ : self->loading_);
    });
}

bool LayoutSettingsPage::showsLoading() const { return stack_->currentWidget() == loading_; }

// ---- LayoutGeneralSettingsPage ----

LayoutGeneralSettingsPage::LayoutGeneralSettingsPage(std::shared_ptr<LayoutSettingsViewModel> viewModel,
                                                     QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)) {
    name_ = new lumen::TextController(this);
    bundle_ = new lumen::TextController(this);
    QPointer<LayoutGeneralSettingsPage> self = this;
    sub_ = viewModel_->changes().subscribe([self](const LayoutSettingsViewModel::State&) {
        if (self) self->refresh();
    });
}

// Runs on each emission of the view model and on each keystroke in either field. The form is built
// on the first run that finds a value; every later run only recomputes what is enabled. Without a
// value it returns early and leaves the controls as they were, and before the first build the
// field pointers are still null.
void LayoutGeneralSettingsPage::refresh() {
    const auto& state = viewModel_->state();
    if (!state.value) return;
    if (!started_) {
        // The typed texts start from the stored layout once; later changes of
        // the record do not reset what the user typed.
        started_ = true;
        name_->setText(qs(state.value->layout.name));
        bundle_->setText(qs(state.value->layout.properties.bundleId));
        QVBoxLayout* column = cardPage(this);
        auto* head = new QVBoxLayout();
        head->setContentsMargins(16, 16, 16, 16);
        head->addWidget(heading(QStringLiteral("Layout Settings")));
        column->addLayout(head);
        column->addWidget(new FormDivider());

        auto* fields = new QVBoxLayout();
        fields->setContentsMargins(16, 16, 16, 16);
        fields->setSpacing(0);
        QPointer<LayoutGeneralSettingsPage> self = this;
        // Both fields share this recipe: the validator reads the controller's current text, so it
        // needs no argument, and a change of text calls refresh() to bring the Save button up to
        // date. `submit` stores only the one field, while the button goes through save() and
        // stores both.
        auto makeField = [&](lumen::TextController* controller, auto validate, std::function<void()> submit) {
            return new lumen::LumenTextField(
                controller, {.validator = [controller, validate] { return validate(controller->text()); },
                             .onChanged = [self] {
                                 if (self) self->refresh();
                             },
                             .onFieldSubmitted = std::move(submit),
                             .decoration = {.size = lumen::WidgetSize::medium},
                             .autovalidate = true});
        };
        nameField_ = makeField(
            name_,
            [](const QString& t) -> std::optional<QString> {
                // failure() gives the message to show under the field, or nothing when the text is
                // valid.
                auto f = keystone::LayoutName(t.toStdString()).failure();
                return f ? std::optional(qs(*f)) : std::nullopt;
            },
            [self] {
                // The returned task is dropped: a QCoro task starts at once and runs on without
                // its handle. The view model keeps itself alive until the rename ends, even if the
                // page closes first.
                if (self) self->viewModel_->renameLayout(keystone::LayoutName(self->name_->text().toStdString()));
            });
        bundleField_ = makeField(
            bundle_,
            [](const QString& t) -> std::optional<QString> {
                auto f = LayoutBundleId(t.toStdString()).failure();
                return f ? std::optional(qs(*f)) : std::nullopt;
            },
            [self] {
                if (self) self->viewModel_->changeBundleId(LayoutBundleId(self->bundle_->text().toStdString()));
            });
        fields->addWidget(new lumen::LumenLabel(QStringLiteral("Name"), nameField_));
        fields->addSpacing(8);
        fields->addWidget(note(QStringLiteral("This is your layout's visible name when installed on devices.")));
        fields->addSpacing(24);
        fields->addWidget(new lumen::LumenLabel(QStringLiteral("Bundle ID"), bundleField_));
        fields->addSpacing(8);
        fields->addWidget(note(QStringLiteral("It is used to uniquely identify your app on the Play Store and the App "
                                              "Store and must be unique across all apps in the Play Store and the App "
                                              "Store.")));
        column->addLayout(fields);
        column->addWidget(new FormDivider());
        auto* actions = new QHBoxLayout();
        actions->setContentsMargins(16, 16, 16, 16);
        actions->addStretch(1);
        save_ = new lumen::LumenButton(QStringLiteral("Save"), {.onTap = [self] {
                                                                     if (self) self->save();
                                                                 },
                                                                 .size = lumen::WidgetSize::small});
        actions->addWidget(save_);
        column->addLayout(actions);
    }
    const Layout& stored = state.value->layout;
    const bool canEdit = state.value->authMember.canEdit();
    // The fields are locked while an operation is in flight, so the text can't drift away from
    // what is being saved.
    nameField_->setEnabled(canEdit && !state.isLoading);
    bundleField_->setEnabled(canEdit && !state.isLoading);
    const keystone::LayoutName name(name_->text().toStdString());
    const LayoutBundleId bundle(bundle_->text().toStdString());
    // getOrCrash() may be called only on a valid value, hence the isValid() test before each one.
    // With "Home" stored, typing "Home2" makes this true and typing "Home" again makes it false,
    // which disables Save.
    const bool changed = (name.isValid() && name.getOrCrash() != stored.name) ||
                         (bundle.isValid() && bundle.getOrCrash() != stored.properties.bundleId);
    // Loading first: the end of loading gives back the enabled state set last.
    save_->setLoading(state.isLoading);
    save_->setEnabled(canEdit && name.isValid() && bundle.isValid() && changed);
}

QCoro::Task<void> LayoutGeneralSettingsPage::save() {
    // The page may be deleted while the save is awaited, so the coroutine holds its own pointer to
    // the view model and touches no member after the await. Name and bundle ID are read from the
    // controllers before it for the same reason.
    auto vm = viewModel_;
    if (!vm->state().value) co_return;
    const keystone::LayoutName name(name_->text().toStdString());
    const LayoutBundleId bundle(bundle_->text().toStdString());
    // The button is already disabled for invalid text; this check keeps the rule for any other way
    // into save().
    if (!name.isValid() || !bundle.isValid()) co_return;
    auto saving = vm->saveGeneral(name, bundle);
    co_await saving;
}

// ---- assets ----

namespace {

// The tile's face: 200 x 200, corners 8, background fill, the base border
// (medium under the pointer); the image covers it, else a placeholder glyph.
class AssetFace : public plinth::NoFocusButton {
public:
    // The tile is the face's parent through its layout, so the plain pointer stays valid for as
    // long as the face lives.
    explicit AssetFace(LayoutAssetButton* tile) : tile_(tile) {
        setFixedSize(kTileSide, kTileSide);
        setCursorShape(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const lumen::LumenColors& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath box = lumen::LumenRadius::s().path(outer);
        p.fillPath(box, c.background);
        const QImage image = tile_->image();
        // For the 200-pixel face, the outline spans 0.5 to 199.5 and this area 12.5 to 187.5, a
        // square of 175.
        const QRectF inner = outer.adjusted(12, 12, -12, -12);
        if (!image.isNull()) {
            p.save();
            p.setClipRect(inner);
            // The image is scaled to cover the square and the clip cuts the overhang. A 400 x 200
            // image becomes 350 x 175 and, being centred, loses 87.5 on the left and on the right.
            const QSizeF size = QSizeF(image.size()).scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
            // Restoring drops the clip; otherwise the border drawn below, which lies outside the
            // inner square, would be cut away.
            p.restore();
        } else {
            lumen::paintIcon(p, QRectF(inner.center() - QPointF(12, 12), QSizeF(24, 24)), lumen::icons::insert,
                             kNoteGrey);
        }
        // A disabled tile keeps the base border under the pointer, so it doesn't look clickable.
        p.setPen(hovered() && isEnabled() ? c.border.medium : c.border.base);
        p.drawPath(box);
    }

private:
    LayoutAssetButton* tile_;
};

}  // namespace

LayoutAssetButton::LayoutAssetButton(QString row, QString label,
                                     std::function<std::optional<std::string>(const Layout&)> slot,
                                     std::function<void()> onTap, keystone::preview::ImageCache* images,
                                     QWidget* parent)
    : QWidget(parent), row_(std::move(row)), label_(std::move(label)), slot_(std::move(slot)), images_(images) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* face = new AssetFace(this);
    face->setOnTap(std::move(onTap));
    face_ = face;
    column->addWidget(face_, 0, Qt::AlignHCenter);
    auto* text = new lumen::LumenText(label_, [](const QWidget* w) { return lumen::Lumen::text(w).textSmall; });
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
}

// The asset is cleared first, so a slot that holds no id, or an id not found among the layout's
// assets, falls back to the placeholder. The loop doesn't stop at a match: if two assets had the
// same id, the last would be shown. The face is repainted by hand because a new asset alone
// doesn't cause a paint.
void LayoutAssetButton::present(const Layout& layout, bool enabled) {
    asset_.reset();
    if (auto id = slot_(layout))
        for (const auto& a : layout.assets)
            if (a.id == *id) asset_ = a;
    face_->setEnabled(enabled);
    face_->update();
}

// A null image makes the face draw its placeholder. That covers an empty slot, a missing cache and
// a failed load, where whatever the cache returned is ignored. This is the one place on the page
// that gives the cache a URL, so an image is asked for only when its tile paints.
QImage LayoutAssetButton::image() const {
    if (!asset_ || !images_) return {};
    const QString url = qs(asset_->path);
    QImage image = images_->image(url);
    if (images_->state(url) == keystone::preview::ImageState::failed) return {};
    return image;
}

// The cache is built on a reference to the loader, so the loader must be declared before it in the
// class: members are constructed in that order and destroyed in reverse.
LayoutAssetsSettingsPage::LayoutAssetsSettingsPage(std::shared_ptr<LayoutSettingsViewModel> viewModel, QWidget* parent)
    : QWidget(parent),
      viewModel_(std::move(viewModel)),
      loader_(std::make_unique<platform::NetworkImageLoader>()),
      images_(std::make_unique<keystone::preview::ImageCache>(*loader_)) {
    QVBoxLayout* column = cardPage(this);
    auto* head = new QVBoxLayout();
    head->setContentsMargins(16, 16, 16, 16);
    head->addWidget(heading(QStringLiteral("Layout Icons")));
    column->addLayout(head);
    column->addWidget(new FormDivider());

    using Slot = std::optional<std::string> keystone::LayoutIconAssets::*;
    struct TileSpec {
        QString label;
        // A pointer to the member of LayoutIconAssets that holds this icon's id. The same pointer
        // serves to read the id when the tile is presented and to write it after an upload, so a
        // new icon needs just one more entry in the table below.
        Slot slot;
    };
    struct RowSpec {
        QString name;
        std::vector<TileSpec> tiles;
        int gap;
    };
    const std::vector<RowSpec> rows{
        {QStringLiteral("Android"),
         {{QStringLiteral("Icon"), &keystone::LayoutIconAssets::androidAssetId},
          {QStringLiteral("Foreground"), &keystone::LayoutIconAssets::androidForegroundAssetId},
          {QStringLiteral("Monochrome"), &keystone::LayoutIconAssets::androidMonochromeAssetId}},
         kWideGap},
        {QStringLiteral("iOS"), {{QStringLiteral("Icon"), &keystone::LayoutIconAssets::iosAssetId}}, 16},
        {QStringLiteral("macOS"), {{QStringLiteral("Icon"), &keystone::LayoutIconAssets::macosAssetId}}, 16},
        {QStringLiteral("Windows"), {{QStringLiteral("Icon"), &keystone::LayoutIconAssets::windowsAssetId}}, 16},
    };
    QPointer<LayoutAssetsSettingsPage> self = this;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            column->addSpacing(32);
            column->addWidget(new FormDivider());
        }
        column->addSpacing(32);
        auto* line = new QHBoxLayout();
        line->setContentsMargins(16, 0, 16, 0);
        line->setSpacing(0);
        auto* name = new lumen::LumenText(rows[r].name, [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; });
        line->addWidget(name, 2, Qt::AlignTop);
        // Every row's tiles take the same width, so the columns line up from row to row.
        auto* area = new QWidget();
        // The minimum is 3 * 200 + 2 * 24 = 648 pixels, the room a row of three tiles needs. Rows
        // with one tile reserve it too.
        area->setMinimumWidth(3 * kTileSide + 2 * kWideGap);
        auto* tiles = new QHBoxLayout(area);
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(rows[r].gap);
        for (int i = 0; i < 3; ++i) {
            // Rows always get three cells. For iOS, i = 0 makes the tile, and i = 1 and i = 2 make
            // empty widgets with the same stretch.
            if (i >= int(rows[r].tiles.size())) {
                // As wide as a tile, so a lone tile stays in the first column when the room is short.
                auto* empty = new QWidget();
                empty->setMinimumWidth(kTileSide);
                tiles->addWidget(empty, 1);
                continue;
            }
            const Slot slot = rows[r].tiles[std::size_t(i)].slot;
            auto* tile = new LayoutAssetButton(
                rows[r].name, rows[r].tiles[std::size_t(i)].label,
                [slot](const Layout& l) { return l.properties.iconAssets.*slot; },
                [self, slot] {
                    // Rights are checked again at the moment of the click, since they may have
                    // changed since the tile was last presented. The lambda passed on holds only
                    // the member pointer, so it stays usable if the page goes away during the
                    // upload.
                    if (self && self->viewModel_->canEdit())
                        self->pick([slot](keystone::LayoutIconAssets& a, std::string id) { a.*slot = std::move(id); });
                },
                images_.get());
            // The list only refers to the tiles; Qt's parent chain owns them.
            tiles_.push_back(tile);
            tiles->addWidget(tile, 1, Qt::AlignTop);
        }
        line->addWidget(area, 3);
        column->addLayout(line);
    }
    column->addSpacing(32);

    // The settled URL is ignored and all the tiles repaint, as several may show the same image.
    // Each one then asks the cache again through image().
    imagesSub_ = images_->settled().subscribe([self](const QString&) {
        if (self)
            for (auto* t : self->tiles_) t->face()->update();
    });
    sub_ = viewModel_->changes().subscribe([self](const LayoutSettingsViewModel::State&) {
        if (self) self->refresh();
    });
}

LayoutAssetsSettingsPage::~LayoutAssetsSettingsPage() {
    // The QPointer in the callback is still set while this destructor runs, because only the
    // QWidget base clears it. The subscription is therefore cut by hand, before the tiles it would
    // update are deleted.
    imagesSub_.reset();
    // Tiles ask the cache while they paint: they go before it.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void LayoutAssetsSettingsPage::refresh() {
    const auto& state = viewModel_->state();
    if (!state.value) return;
    const bool canEdit = state.value->authMember.canEdit();
    for (auto* tile : tiles_) tile->present(state.value->layout, canEdit);
}

// Both texts are needed to find a tile: "Icon" occurs in all four rows.
LayoutAssetButton* LayoutAssetsSettingsPage::tile(const QString& row, const QString& label) const {
    for (auto* t : tiles_)
        if (t->row() == row && t->label() == label) return t;
    return nullptr;
}

// Uploads a picked file, then stores its id in the layout. No id means that the picking was
// cancelled or the upload failed, and the layout stays as it is. As in save(), only the local view
// model pointer is used after an await, so the page may close in between.
QCoro::Task<void> LayoutAssetsSettingsPage::pick(std::function<void(keystone::LayoutIconAssets&, std::string)> slot) {
    auto vm = viewModel_;
    auto creating = vm->createAsset();
    const std::optional<std::string> id = co_await creating;
    if (!id || !vm->state().value) co_return;
    // The layout is copied after the upload, not before it, so changes that arrived meanwhile are
    // kept and only this slot differs.
    Layout next = vm->state().value->layout;
    slot(next.properties.iconAssets, *id);
    auto saving = vm->saveLayout(std::move(next));
    co_await saving;
}

// ---- routes ----

void mountLayoutSettingsScreens(RouterView& view, Atrium& atrium, const LayoutScreens& layout) {
    // The screen factory keeps a reference to `atrium` and uses it when a route is shown, so
    // `atrium` must outlive the view's screens. `layout` is needed only while mounting.
    auto frame = [&atrium, &layout](SettingsTab tab) {
        return layout.framed([&atrium, tab](const RouteMatch& route, QWidget* parent) -> QWidget* {
            const LayoutSettingsIds ids{route.ids.projectId(), route.ids.layoutId()};
            auto vm = atrium.container->read(layoutSettingsViewModelProvider, ids);
            // The cast gives both arms of the conditional a common type, as neither page class
            // converts to the other.
            QWidget* content = tab == SettingsTab::general ? static_cast<QWidget*>(new LayoutGeneralSettingsPage(vm))
                                                           : new LayoutAssetsSettingsPage(vm);
            // The buttons hold the router weakly and lock it at the click, so a widget that
            // lingers doesn't keep it alive; once it is gone, a click does nothing.
            std::weak_ptr<AppRouter> router = atrium.router;
            const RouteIds routeIds = route.ids;
            auto navigate = [router, routeIds, tab](SettingsTab to) {
                auto r = router.lock();
                if (!r) return;
                auto branch = [](SettingsTab t) { return t == SettingsTab::general ? 0 : 1; };
                // The target and the current branch are both passed, so a click on the current tab
                // arrives as two equal numbers, such as 1 and 1 for the assets.
                openBranch(*r, ShellKind::layoutSettings, branch(to), branch(tab), routeIds);
            };
            return new LayoutSettingsPage(vm, tab, navigate, content, parent);
        });
    };
    view.setScreen(LayoutGeneralSettingsRoute::routeName, frame(SettingsTab::general));
    view.setScreen(LayoutAssetsSettingsRoute::routeName, frame(SettingsTab::assets));
}

}  // namespace atrium
