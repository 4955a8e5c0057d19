#include "keystone/preview/kinds/form_previews.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/animation_states.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/kinds/container_preview.hpp"
#include "keystone/preview/kinds/form_controls.hpp"
#include "keystone/preview/kinds/text_field_control.hpp"
#include "keystone/preview/kinds/text_preview.hpp"

namespace keystone::preview {
namespace {

// The values of one element's units, read in its scope.
struct Reader {
    ElementRenderer& renderer;
    const ElementTree& node;

    const Layout& layout() const { return renderer.layout(); }
    const Scope& scope() const { return node.variables(); }

    std::optional<QColor> color(const Unit& unit) const {
        const auto c = unit.getColor(layout(), scope(), renderer.brightness());
        return c ? std::optional<QColor>(toQColor(*c)) : std::nullopt;
    }
    QColor color(const Unit& unit, QRgb fallback) const { return color(unit).value_or(QColor::fromRgba(fallback)); }
    std::optional<double> number(const Unit& unit) const { return unit.getDouble(layout(), scope()); }
    std::optional<QString> text(const Unit& unit) const {
        const auto s = unit.getString(layout(), scope());
        return s ? std::optional<QString>(QString::fromStdString(*s)) : std::nullopt;
    }
    // A style slot's look with the colour of `color` set on it, when it gives one.
    TextStyle look(const TextElementStyle& slot, const Unit& color) const {
        TextStyle style = toTextLook(resolveTextStyle(slot, layout()), layout(), scope(), renderer.resources()).style;
        if (const auto c = this->color(color)) style.color = *c;
        return style;
    }
    std::optional<BoxBorder> border(const std::optional<ElementBorder>& border) const {
        if (!border) return std::nullopt;
        return toBoxBorder(*border, layout(), scope(), renderer.brightness());
    }
    CornerRadii radii(const ElementRadius& radius) const {
        const BorderRadii r = radius.toBorderRadius(layout(), scope());
        return {r.topLeft, r.topRight, r.bottomLeft, r.bottomRight};
    }
    bool disabled() const { return showsDisabled(renderer.uiState(), node.element->id); }
};

template <typename Properties, typename Variant>
const Properties& recordOf(const ElementTree& node) {
    return std::get<Variant>(node.element->properties.core).record();
}

NodePtr buildForm(ElementRenderer& renderer, const ElementTree& node) { return firstRenderedChild(renderer, node); }

NodePtr buildCheckbox(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = recordOf<CheckboxProperties, CheckboxElementProperties>(node);
    const Reader read{renderer, node};
    const bool disabled = read.disabled();
    CheckboxDecoration d;
    d.label = read.text(p.label);
    d.labelStyle = read.look(p.labelStyle, p.labelColor);
    if (!disabled) d.currentLabelStyle = d.labelStyle;
    else if (p.disabledLabelStyle) d.currentLabelStyle = read.look(*p.disabledLabelStyle, p.disabledLabelColor);
    d.helper = read.text(p.helper);
    d.helperStyle = read.look(p.helperStyle, p.helperColor);
    d.borderRadius = read.radii(p.radius);
    d.border = read.border(p.border);
    d.activeColor = read.color(p.activeColor, 0xFF000000);
    d.currentActiveColor = disabled ? read.color(p.disabledActiveColor) : std::optional<QColor>(d.activeColor);
    d.iconColor = read.color(p.iconColor, 0xFFFFFFFF);
    d.checkboxSize = read.number(p.checkboxSize).value_or(8);
    d.iconSize = read.number(p.iconSize).value_or(16);
    const bool checked = p.value.getBool(read.layout(), read.scope()).value_or(false);
    return std::make_unique<CheckboxNode>(std::move(d), checked);
}

NodePtr buildRadio(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = recordOf<RadioProperties, RadioElementProperties>(node);
    const Reader read{renderer, node};
    const bool disabled = read.disabled();
    RadioDecoration d;
    d.labelStyle = read.look(p.labelStyle, p.labelColor);
    d.currentLabelStyle = disabled && p.disabledLabelStyle ? read.look(*p.disabledLabelStyle, p.disabledLabelColor)
                                                           : d.labelStyle;
    d.helper = read.text(p.helper);
    d.helperStyle = read.look(p.helperStyle, p.helperColor);
    d.border = read.border(p.border);
    d.currentBorder = disabled && p.disabledBorder ? read.border(p.disabledBorder) : d.border;
    d.activeColor = read.color(p.activeColor, 0xFFFFFFFF);
    d.currentActiveColor = disabled ? read.color(p.disabledActiveColor) : std::optional<QColor>(d.activeColor);
    d.radioSize = read.number(p.radioSize).value_or(24);
    d.radioPadding = read.number(p.radioPadding).value_or(4);
    // The items' values are their ids; the group's value is the chosen id.
    std::vector<RadioItem> items;
    for (const RadioItemProperties& item : p.items)
        items.push_back({QString::fromStdString(item.id), read.text(item.label).value_or(QStringLiteral("Unknown"))});
    return std::make_unique<RadioNode>(std::move(items), std::move(d), read.text(p.value));
}

NodePtr buildSlider(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = recordOf<SliderProperties, SliderElementProperties>(node);
    const Reader read{renderer, node};
    const bool disabled = read.disabled();
    SliderDecoration d;
    d.helper = read.text(p.helper);
    d.helperStyle = read.look(p.helperStyle, p.helperColor);
    if (!d.helperStyle.color) d.helperStyle.color = QColor::fromRgba(0xFF9E9E9E);
    d.activeTrackColor = read.color(p.activeTrackColor, 0xFFFFFFFF);
    d.inactiveTrackColor = read.color(p.inactiveTrackColor, 0xFF9E9E9E);
    d.thumbColor = read.color(p.thumbColor, 0xFFFFFFFF);
    d.currentActiveTrackColor = disabled ? read.color(p.disabledActiveTrackColor) : d.activeTrackColor;
    d.currentInactiveTrackColor = disabled ? read.color(p.disabledInactiveTrackColor) : d.inactiveTrackColor;
    d.currentThumbColor = disabled ? read.color(p.disabledThumbColor) : d.thumbColor;
    d.sliderHeight = read.number(p.sliderHeight).value_or(8);
    d.thumbSize = read.number(p.thumbSize).value_or(16);
    const double min = read.number(p.min).value_or(0);
    const double max = read.number(p.max).value_or(10);
    const double step = read.number(p.stepSize).value_or(1);
    const double value = read.number(p.value).value_or(min);
    return std::make_unique<SliderNode>(std::move(d), min, max, step, value);
}

NodePtr buildToggle(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = recordOf<SwitchProperties, SwitchElementProperties>(node);
    const Reader read{renderer, node};
    const bool disabled = read.disabled();
    const auto shadows = [&](const std::vector<ContainerShadow>& list) {
        std::vector<BoxShadow> result;
        for (const ContainerShadow& shadow : list)
            result.push_back(toBoxShadow(shadow, read.layout(), read.scope(), renderer.brightness()));
        return result;
    };
    const QColor activeTrack = read.color(p.activeTrackColor, 0xFF18181B);
    const QColor inactiveTrack = read.color(p.inactiveTrackColor, 0xFFE4E4E7);
    const QColor activeThumb = read.color(p.activeThumbColor, 0xFFFFFFFF);
    const std::optional<QColor> inactiveThumb = read.color(p.inactiveThumbColor);
    SwitchDecoration d;
    d.activeTrackColor = activeTrack;
    d.inactiveTrackColor = inactiveTrack;
    d.activeThumbColor = activeThumb;
    d.inactiveThumbColor = inactiveThumb;
    d.shadow = shadows(p.shadow);
    d.thumbMargin = read.number(p.thumbMargin).value_or(4);
    if (disabled) {
        d.disabledActiveTrackColor = read.color(p.disabledActiveTrackColor);
        d.disabledInactiveTrackColor = read.color(p.disabledInactiveTrackColor, 0xFF8B8B8D);
        d.disabledActiveThumbColor = read.color(p.disabledActiveThumbColor);
        d.disabledInactiveThumbColor = read.color(p.disabledInactiveThumbColor);
        d.disabledShadow = shadows(p.disabledShadow);
    } else {
        d.disabledActiveTrackColor = activeTrack;
        d.disabledInactiveTrackColor = inactiveTrack;
        d.disabledActiveThumbColor = activeThumb;
        d.disabledInactiveThumbColor = inactiveThumb;
        d.disabledShadow = d.shadow;
    }
    const bool value = p.value.getBool(read.layout(), read.scope()).value_or(true);
    const SwitchLook look = disabledSwitchLook(d, value);
    AnimationStates* states = renderer.options().animations;
    return std::make_unique<SwitchNode>(states ? states->switchMotion(node.element->id, look, d.duration)
                                               : SwitchMotion::still(look));
}

NodePtr buildTextField(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = recordOf<TextFieldProperties, TextFieldElementProperties>(node);
    const Reader read{renderer, node};
    const auto optionalText = [&](const std::optional<Unit>& unit) {
        return unit ? read.text(*unit) : std::nullopt;
    };
    TextFieldDecoration d;
    d.borderType = p.borderType;
    std::optional<QColor> border = read.disabled() ? read.color(p.disabledBorderColor) : std::nullopt;
    if (!border) border = read.color(p.borderColor);
    d.borderColor = border.value_or(QColor::fromRgba(0x00000000));
    d.borderWidth = read.number(p.borderWidth).value_or(1);
    d.radii = read.radii(p.borderRadius);
    d.fill = read.color(p.fill);
    d.style = read.look(p.style, p.color);
    d.label = optionalText(p.label);
    d.labelStyle = read.look(p.labelStyle, p.labelColor);
    d.hint = optionalText(p.hint);
    d.hintStyle = read.look(p.hintStyle, p.hintColor);
    d.helper = optionalText(p.helper);
    d.helperStyle = read.look(p.helperStyle, p.helperColor);

    const Layout& layout = read.layout();
    const Scope& scope = read.scope();
    TextFieldContent content;
    content.text = read.text(p.initialValue).value_or(QString());
    content.obscure = p.obscure.getBool(layout, scope).value_or(false);
    content.minLines = p.minLines.getInteger(layout, scope);
    content.maxLines = p.maxLines.getInteger(layout, scope);
    content.maxLength = p.maxLength.getInteger(layout, scope);
    return std::make_unique<TextFieldNode>(std::move(d), std::move(content));
}

}  // namespace

bool showsDisabled(const UiState& uiState, std::string_view elementId) {
    const auto it = uiState.find(elementId);
    return it != uiState.end() && it->second == "disabled";
}

NodePtr firstRenderedChild(ElementRenderer& renderer, const ElementTree& node) {
    for (const ElementTree& child : node.children)
        if (NodePtr view = renderer.render(child)) return view;
    return nullptr;
}

void addFormPreviews(PreviewKinds& kinds) {
    kinds[ElementType::form].build = buildForm;
    kinds[ElementType::checkbox].build = buildCheckbox;
    kinds[ElementType::radio].build = buildRadio;
    kinds[ElementType::slider].build = buildSlider;
    kinds[ElementType::toggle].build = buildToggle;
    kinds[ElementType::textField].build = buildTextField;
}

}  // namespace keystone::preview
