#include "keystone/preview/kinds/content_previews.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/icons/icon_lookup.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/animation_states.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/image_cache.hpp"
#include "keystone/preview/kinds/container_preview.hpp"
#include "keystone/preview/kinds/content_nodes.hpp"
#include "keystone/preview/preview_resources.hpp"

#include <cmath>

namespace keystone::preview {
namespace {

std::optional<QColor> colorOf(const Unit& unit, const ElementRenderer& renderer, const Scope& scope) {
    const auto color = unit.getColor(renderer.layout(), scope, renderer.brightness());
    return color ? std::optional<QColor>(toQColor(*color)) : std::nullopt;
}

// The glyph size of a catalogue icon: none (the default) when width and
// height are both unset or both unbounded; else the smaller finite one.
std::optional<double> glyphSize(std::optional<double> width, std::optional<double> height) {
    const auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; };
    width = finite(width);
    height = finite(height);
    if (width && height) return std::min(*width, *height);
    return width ? width : height;
}

// The address of a picture icon; none for an unset or empty one, or an asset
// that is gone.
std::optional<QString> pictureUrl(const IconDataProperties& icon, const Layout& layout, const Scope& scope) {
    const auto text = icon.icon.getString(layout, scope);
    std::optional<std::string> url;
    if (icon.family == IconFamily::network) url = text;
    else if (const Asset* asset = text ? layout.findAsset(*text) : nullptr) url = asset->path;
    if (!url || url->empty()) return std::nullopt;
    return QString::fromStdString(*url);
}

// Why a catalogue icon shows the alert mark.
std::string unknownIconMessage(const IconDataProperties& icon) {
    const auto name = units::literalString(icon.icon);
    const std::string set = std::string(kIconFamilyNames.name(icon.family)) + " " +
                            std::string(kIconTypeNames.name(icon.type)) + " icons";
    if (!name) return "The icon's name is no fixed text, so none of the " + set + " can be shown";
    return "No icon \"" + *name + "\" among the " + set;
}

NodePtr buildIcon(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<IconElementProperties>(node.element->properties.core).record();
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const std::optional<QColor> color = colorOf(p.color, renderer, scope);
    const ElementSize& size = node.element->properties.general->size;
    const auto width = size.width.getSize(layout, scope);
    const auto height = size.height.getSize(layout, scope);

    if (p.iconData.family == IconFamily::material || p.iconData.family == IconFamily::cupertino) {
        const auto side = glyphSize(width, height);
        const IconGlyph* glyph = iconGlyph(p.iconData);
        if (!glyph) {
            renderer.reportFailure(node, unknownIconMessage(p.iconData));
            return std::make_unique<AlertMarkNode>(side, color.value_or(QColor::fromRgba(kPlaceholderIconColor)));
        }
        return std::make_unique<GlyphNode>(glyph->codePoint,
                                           QString::fromUtf8(glyph->fontFamily.data(), qsizetype(glyph->fontFamily.size())),
                                           side.value_or(GlyphNode::kDefaultSize),
                                           color.value_or(defaultIconColor(renderer.brightness())));
    }
    const QColor tint = color.value_or(QColor::fromRgba(kPlaceholderIconColor));
    const auto url = pictureUrl(p.iconData, layout, scope);
    const QImage picture = url ? renderer.resources().image(*url) : QImage();
    // No address, or one that cannot be shown: the alert mark in its place.
    if (!url || picture.cacheKey() == ImageCache::placeholder().cacheKey()) {
        renderer.reportFailure(node, url ? "The icon's picture cannot be shown" : "The icon has no picture");
        return std::make_unique<AlertMarkNode>(glyphSize(width, height), tint);
    }
    return std::make_unique<TintedPictureNode>(picture, width, height, tint);
}

NodePtr buildImage(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<ImageElementProperties>(node.element->properties.core).record();
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const ElementSize& size = node.element->properties.general->size;
    ImageFill fill;
    fill.image = renderer.resources().image(imageUrl(p.imageData, layout, scope));
    fill.fit = toFit(p.fit);
    const AlignmentPair alignment = p.alignment.toAlignment(layout, scope);
    fill.alignment = QPointF((alignment.x + 1) / 2, (alignment.y + 1) / 2);
    fill.repeat = toRepeat(p.repeat);
    return std::make_unique<ImageNode>(std::move(fill), size.width.getSize(layout, scope),
                                       size.height.getSize(layout, scope));
}

NodePtr buildDivider(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<DividerElementProperties>(node.element->properties.core).record();
    const Scope& scope = node.variables();
    return std::make_unique<DividerNode>(p.vertical, p.thickness.getDouble(renderer.layout(), scope).value_or(1),
                                         colorOf(p.color, renderer, scope).value_or(Qt::transparent));
}

NodePtr buildLoading(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<LoadingElementProperties>(node.element->properties.core).record();
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const bool circular = p.type == IndicatorType::circular;
    ProgressLook look;
    look.color = colorOf(p.color, renderer, scope).value_or(QColor::fromRgba(0xFF6750A4));
    look.trackColor = colorOf(p.backgroundColor, renderer, scope);
    // The bar's own track: its colour, faint.
    if (!look.trackColor && !circular) look.trackColor = QColor(look.color.red(), look.color.green(), look.color.blue(), 0x3D);
    look.strokeWidth = p.strokeWidth.getDouble(layout, scope).value_or(circular ? 4 : LinearProgressNode::kDefaultHeight);
    switch (p.strokeCap) {
    case IndicatorStrokeCap::butt: look.cap = StrokeCap::butt; break;
    case IndicatorStrokeCap::round: look.cap = StrokeCap::round; break;
    case IndicatorStrokeCap::square: look.cap = StrokeCap::square; break;
    }
    look.value = p.value.getDouble(layout, scope);
    std::shared_ptr<const EndlessMotion> motion;
    if (!look.value) {
        AnimationStates* states = renderer.options().animations;
        motion = states ? states->endless(node.element->id) : EndlessMotion::still();
    }
    if (circular) return std::make_unique<CircularProgressNode>(std::move(look), std::move(motion));
    return std::make_unique<LinearProgressNode>(std::move(look), std::move(motion));
}

}  // namespace

const IconGlyph* iconGlyph(const IconDataProperties& icon) {
    const auto name = units::literalString(icon.icon);
    if (!name) return nullptr;
    return findIconGlyph(kIconFamilyNames.name(icon.family), kIconTypeNames.name(icon.type), *name);
}

QColor defaultIconColor(Brightness brightness) {
    return QColor::fromRgba(brightness == Brightness::dark ? 0xFFFFFFFF : 0xDD000000);
}

void addContentPreviews(PreviewKinds& kinds) {
    kinds[ElementType::icon].build = buildIcon;
    kinds[ElementType::image].build = buildImage;
    kinds[ElementType::divider].build = buildDivider;
    kinds[ElementType::loading].build = buildLoading;
}

}  // namespace keystone::preview
