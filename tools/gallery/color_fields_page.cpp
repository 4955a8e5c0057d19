// The colour-bearing property fields: the colour field in its states, the
// picker menu, the new-colour-style form and the decoration fields, for a
// member who may edit and one who may not, light and dark.

#include "gallery.hpp"

#include "atrium/fields/background_field.hpp"
#include "atrium/fields/color_field.hpp"
#include "atrium/fields/text_style_field.hpp"

#include "keystone/values/unit.hpp"

#include <QVBoxLayout>

namespace {

using namespace atrium;
using keystone::Unit;

FieldContext* galleryContext(QWidget* owner, bool canEdit) {
    auto* context = new FieldContext(owner);
    context->setCanEdit(canEdit);
    context->setColorStyles({
        {"color_brand", "Brand", std::nullopt, keystone::Color::fromArgb32(0xFF6C5CE7), keystone::Color::fromArgb32(0xFFA29BFE)},
        {"color_sky", "Light blue", std::nullopt, keystone::Color::fromArgb32(0xFFADD8E6), keystone::Color::fromArgb32(0xFF1E3A5F)},
        {"color_alert", "Alert", std::nullopt, keystone::Color::fromArgb32(0xFFF94144), keystone::Color::fromArgb32(0xFFFF7B7D)},
    });
    return context;
}

QWidget* column(int width) {
    auto* root = new QWidget;
    root->setFixedWidth(width);
    auto* box = new QVBoxLayout(root);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(12);
    return root;
}

QWidget* colorFields(bool canEdit) {
    auto* root = column(260);
    auto* context = galleryContext(root, canEdit);
    const auto ignore = [](const Unit&, bool) {};
    auto* box = root->layout();
    box->addWidget(new ColorField(context, "Color", colorLiteral(0xFF3366CC), ignore));
    box->addWidget(new ColorField(context, "Faded", colorLiteral(0x803366CC), ignore));
    box->addWidget(new ColorField(context, "Empty", colorLiteral(std::nullopt), ignore));
    box->addWidget(new ColorField(context, "Styled", colorStyleRef("color_brand"), ignore));
    box->addWidget(new ColorField(context, "Gone", colorStyleRef("color_deleted"), ignore));
    static_cast<QVBoxLayout*>(box)->addStretch(1);
    root->adjustSize();
    return root;
}

QWidget* pickerMenu() {
    auto* root = column(260);
    auto* context = galleryContext(root, true);
    root->layout()->addWidget(new ColorPickerMenu(context, colorLiteral(0xC03366CC), [](const Unit&, bool) {},
                                                  {.title = QStringLiteral("Color")}));
    root->adjustSize();
    return root;
}

QWidget* newStyleMenu() {
    auto* root = column(260);
    root->layout()->addWidget(new NewColorStyleMenu(HsvColor::fromArgb(0xFF2A9D8F), [](keystone::ColorStyle) {}, [] {}));
    root->adjustSize();
    return root;
}

QWidget* decorationFields(bool canEdit) {
    auto* root = column(260);
    auto* context = galleryContext(root, canEdit);
    keystone::LayoutTextStyle heading = keystone::LayoutTextStyle::empty();
    heading.id = "text-sty_heading";
    heading.name = "Heading";
    context->setTextStyles({heading});
    auto* box = root->layout();
    keystone::ElementBorder border = keystone::ElementBorder::empty();
    border.color = colorStyleRef("color_brand");
    box->addWidget(new BorderField(context, border, [](const BorderField::Value&, bool) {}));
    box->addWidget(new BorderField(context, std::nullopt, [](const BorderField::Value&, bool) {}));
    auto soft = keystone::ContainerShadow::empty();
    box->addWidget(new ShadowField(context, {soft, soft}, [](const ShadowField::Value&, bool) {}));
    using Fill = ContainerBackgroundField::Value;
    const auto ignore = [](const Fill&, bool) {};
    box->addWidget(new ContainerBackgroundField(context, keystone::ContainerColorBackground{colorLiteral(0x80E76F51)}, ignore));
    box->addWidget(new ContainerBackgroundField(context, keystone::ContainerColorBackground{colorStyleRef("color_sky")}, ignore));
    auto gradient = keystone::ContainerGradient::empty(colorLiteral(0xFF264653));
    gradient.type = keystone::GradientType::radial;
    box->addWidget(new ContainerBackgroundField(context, keystone::ContainerGradientBackground{gradient}, ignore));
    box->addWidget(new ContainerBackgroundField(context, keystone::ContainerImageBackground{keystone::ContainerImage::empty()}, ignore));
    box->addWidget(new ContainerBackgroundField(context, std::nullopt, ignore));
    const auto ignoreStyle = [](const keystone::TextElementStyle&, bool) {};
    auto linked = keystone::TextElementStyle::empty();
    linked.textStyleId = heading.id;
    auto missing = linked;
    missing.textStyleId = "text-sty_gone";
    box->addWidget(new TextStyleField(context, linked, ignoreStyle));
    box->addWidget(new TextStyleField(context, keystone::TextElementStyle::empty(), ignoreStyle));
    box->addWidget(new TextStyleField(context, missing, ignoreStyle));
    static_cast<QVBoxLayout*>(box)->addStretch(1);
    root->adjustSize();
    return root;
}

FW_GALLERY_PAGE("color-fields", [](gallery::GalleryPage& page) {
    page.section("Colour fields");
    page.addRow("editor / viewer", {colorFields(true), colorFields(false)});
    page.section("Decorations and text style");
    page.addRow("editor / viewer", {decorationFields(true), decorationFields(false)});
    page.section("Picker");
    page.addRow("menu / new style", {pickerMenu(), newStyleMenu()});
});

}  // namespace
