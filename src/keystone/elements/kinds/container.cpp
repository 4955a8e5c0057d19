/*
 * Describes how a container is painted: a fill that is a colour, a gradient or an image, plus
 * radius, border, shadows, clipping and an optional animation. The fill is a variant, handled by
 * free functions that test its alternatives in turn and convert one kind of fill into another.
 * Each part reads and writes its own JSON and gathers its own ids, and the outer types combine the
 * results. The small parts return bare id lists; the decoration and the container turn these into
 * titled usages for an element.
 */
#include "keystone/elements/kinds/container.hpp"

#include "keystone/core/id.hpp"
#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

// GradientColor and ContainerGradient

GradientColor GradientColor::fromJson(const Json& j) {
    sprig::requireObject(j, "GradientColor");
    // The three values are matched to the fields by position, so they must stay in the declared
    // order.
    return {sprig::readString(j, "id"), units::readColor(j, "color"), units::readDoubleValue(j, "stop")};
}

Json GradientColor::toJson() const {
    // The argument equals the number of keys assigned below, here and in the other toJson
    // functions of the container; keep the two in step when adding a key.
    sprig::ObjectWriter j(3);
    j["id"] = id;
    j["color"] = units::write(color);
    j["stop"] = units::writeValue(stop);
    return j;
}

// Starts with two stops, the given colour at 0.0 and the colour value 0 at 1.0, and an angle of
// 0.0. The given colour has to come first because toColor takes the first stop back. Each stop
// asks generateId for an id of its own.
ContainerGradient ContainerGradient::empty(const Unit& color) {
    return {GradientType::linear,
            {GradientColor{generateId("grad"), color, units::doubleLiteral(0.0)},
             GradientColor{generateId("grad"), units::colorValue(0x00000000), units::doubleLiteral(1.0)}},
            units::doubleValue(0.0)};
}

ContainerGradient ContainerGradient::fromJson(const Json& j) {
    sprig::requireObject(j, "ContainerGradient");
    return {kGradientTypeNames.read(j, "type"),
            sprig::readList<GradientColor>(j, "colors", [](const Json& c) { return GradientColor::fromJson(c); }),
            units::readDouble(j, "angle")};
}

Json ContainerGradient::toJson() const {
    sprig::ObjectWriter j(3);
    j["type"] = kGradientTypeNames.toJson(type);
    j["colors"] = sprig::writeList(colors, [](const GradientColor& c) { return c.toJson(); });
    j["angle"] = units::write(angle);
    return j;
}

Ids ContainerGradient::usages(const Layout& layout) const {
    Ids ids;
    // Only the colour of a stop is searched. Its position is read and written as a plain value,
    // not as a unit, and adds no ids.
    for (const auto& c : colors) addIds(ids, units::usages(c.color, layout));
    addIds(ids, units::usages(angle, layout));
    return ids;
}

// ContainerImage

ContainerImage ContainerImage::empty() {
    return {ImageDataProperties::empty(), ElementImageFit::cover, ElementAlignment::center(),
            ElementImageRepeat::noRepeat};
}

ContainerImage ContainerImage::fromJson(const Json& j) {
    sprig::requireObject(j, "ContainerImage");
    return {ImageDataProperties::fromJson(sprig::readObject(j, "imageData")),
            kElementImageFitNames.read(j, "fit"),
            ElementAlignment::fromJson(sprig::readObject(j, "alignment")),
            kElementImageRepeatNames.read(j, "repeat")};
}

Json ContainerImage::toJson() const {
    sprig::ObjectWriter j(4);
    j["imageData"] = imageData.toJson();
    j["fit"] = kElementImageFitNames.toJson(fit);
    j["alignment"] = alignment.toJson();
    j["repeat"] = kElementImageRepeatNames.toJson(repeat);
    return j;
}

Ids ContainerImage::usages(const Layout& layout) const {
    // Starts from the ids of the image data and adds those of the alignment; fit and repeat are
    // fixed names and cannot refer to anything.
    Ids ids = imageData.usages(layout);
    addIds(ids, alignment.usages(layout));
    return ids;
}

// ContainerBackground

Json toJson(const ContainerBackground& background) {
    sprig::ObjectWriter j(2);
    // The "runtimeType" text records which alternative was stored, and containerBackgroundFromJson
    // picks its branch by these same three texts, so both functions must change together.
    if (const auto* c = std::get_if<ContainerColorBackground>(&background)) {
        j["color"] = units::write(c->color);
        j["runtimeType"] = "color";
    } else if (const auto* g = std::get_if<ContainerGradientBackground>(&background)) {
        j["gradient"] = g->gradient.toJson();
        j["runtimeType"] = "gradient";
    } else {
        // The last alternative is taken without a test: std::get throws if the variant holds
        // something else, as it would after a fourth kind of fill is added without a branch here.
        j["image"] = std::get<ContainerImageBackground>(background).image.toJson();
        j["runtimeType"] = "image";
    }
    return j;
}

ContainerBackground containerBackgroundFromJson(const Json& j) {
    const std::string type = sprig::readDiscriminator(j);
    if (type == "color") return ContainerColorBackground{units::readColor(j, "color")};
    if (type == "gradient") return ContainerGradientBackground{ContainerGradient::fromJson(sprig::readObject(j, "gradient"))};
    if (type == "image") return ContainerImageBackground{ContainerImage::fromJson(sprig::readObject(j, "image"))};
    // Reached for any other type text. No return follows, so this call must not come back.
    sprig::throwUnionError(type);
}

Ids usages(const ContainerBackground& background, const Layout& layout) {
    // One alternative is active at a time, so only the ids of the current fill are reported.
    if (const auto* c = std::get_if<ContainerColorBackground>(&background)) return units::usages(c->color, layout);
    if (const auto* g = std::get_if<ContainerGradientBackground>(&background)) return g->gradient.usages(layout);
    return std::get<ContainerImageBackground>(background).image.usages(layout);
}

// Keeps a colour as it is and reduces a gradient to its first stop; the other stops and the angle
// are lost. Turning a colour into a gradient and back gives the same colour, since toGradient puts
// it first. An image has no colour to offer and yields the default fill.
ContainerBackground toColor(const ContainerBackground& background) {
    if (const auto* c = std::get_if<ContainerColorBackground>(&background)) return *c;
    if (const auto* g = std::get_if<ContainerGradientBackground>(&background)) {
        // A gradient without stops only comes from stored data: fall back to the default fill.
        if (g->gradient.colors.empty()) return ContainerColorBackground{units::colorValue(kDefaultFillColor)};
        // Calling front on an empty list is undefined, so the check above has to stay ahead of
        // this line.
        return ContainerColorBackground{g->gradient.colors.front().color};
    }
    return ContainerColorBackground{units::colorValue(kDefaultFillColor)};
}

// An existing gradient is returned with its stops and their ids intact. A colour becomes the first
// stop of a new gradient, and an image gives way to one that starts from the default fill.
ContainerBackground toGradient(const ContainerBackground& background) {
    if (const auto* c = std::get_if<ContainerColorBackground>(&background))
        return ContainerGradientBackground{ContainerGradient::empty(c->color)};
    if (const auto* g = std::get_if<ContainerGradientBackground>(&background)) return *g;
    return ContainerGradientBackground{ContainerGradient::empty(units::colorValue(kDefaultFillColor))};
}

// Nothing of a colour or gradient is carried over, so going from colour to image and back with
// toColor ends at the default fill, not at the earlier colour.
ContainerBackground toImage(const ContainerBackground& background) {
    if (const auto* i = std::get_if<ContainerImageBackground>(&background)) return *i;
    return ContainerImageBackground{ContainerImage::empty()};
}

// ElementBorder

ElementBorder ElementBorder::empty() {
    // One unit is copied to all four sides, so a new border satisfies same().
    const Unit one = units::doubleValue(1.0);
    return {units::colorValue(0xFF000000), one, one, one, one};
}

// Three comparisons of neighbours cover all four sides, because equality carries along the chain.
// The colour plays no part, and the units themselves are compared, without a layout to resolve
// them.
bool ElementBorder::same() const { return top == right && right == bottom && bottom == left; }

// The top side wins: widths of 1, 2, 3 and 4 become 1, 1, 1 and 1. The colour is kept, and the
// object itself is not changed.
ElementBorder ElementBorder::makeSame() const { return {color, top, top, top, top}; }

ElementBorder ElementBorder::fromJson(const Json& j) {
    sprig::requireObject(j, "ElementBorder");
    // All five fields are units, so a swapped pair would still compile and silently exchange two
    // sides; the order is colour, top, right, bottom, left.
    return {units::readColor(j, "color"), units::readDouble(j, "top"), units::readDouble(j, "right"),
            units::readDouble(j, "bottom"), units::readDouble(j, "left")};
}

Json ElementBorder::toJson() const {
    sprig::ObjectWriter j(5);
    j["color"] = units::write(color);
    j["top"] = units::write(top);
    j["right"] = units::write(right);
    j["bottom"] = units::write(bottom);
    j["left"] = units::write(left);
    return j;
}

Ids ElementBorder::usages(const Layout& layout) const {
    Ids ids;
    // Loops over pointers because an initializer list of units would copy each of them.
    for (const Unit* u : {&color, &top, &right, &bottom, &left}) addIds(ids, units::usages(*u, layout));
    return ids;
}

// ContainerShadow

ContainerShadow ContainerShadow::empty() {
    // Blur is 100 and spread 0. Both are units set by position, so the compiler would not notice
    // if they were exchanged.
    return {units::colorValue(0x26110C2E), units::doubleValue(100.0), units::doubleValue(0.0),
            ElementOffset{units::doubleValue(0.0), units::doubleValue(48.0)}, ElementBlurStyle::normal};
}

ContainerShadow ContainerShadow::fromJson(const Json& j) {
    sprig::requireObject(j, "ContainerShadow");
    return {units::readColor(j, "color"), units::readDouble(j, "blur"), units::readDouble(j, "spread"),
            ElementOffset::fromJson(sprig::readObject(j, "offset")),
            kElementBlurStyleNames.read(j, "style")};
}

Json ContainerShadow::toJson() const {
    sprig::ObjectWriter j(5);
    j["color"] = units::write(color);
    j["blur"] = units::write(blur);
    j["spread"] = units::write(spread);
    j["offset"] = offset.toJson();
    j["style"] = kElementBlurStyleNames.toJson(style);
    return j;
}

Ids ContainerShadow::usages(const Layout& layout) const {
    Ids ids;
    for (const Unit* u : {&color, &blur, &spread}) addIds(ids, units::usages(*u, layout));
    // The offset holds units of its own and is searched by its own method; the blur style is a
    // fixed name without ids.
    addIds(ids, offset.usages(layout));
    return ids;
}

// ContainerDecoration

ContainerDecoration ContainerDecoration::empty() {
    // A new decoration is a plain rectangle with the default fill and a radius of 0, without a
    // border and with an empty shadow list.
    return {ContainerShape::rectangle, ContainerColorBackground{units::colorValue(kDefaultFillColor)},
            ElementRadius::same(units::doubleValue(0.0)), std::nullopt, {}};
}

ContainerDecoration ContainerDecoration::fromJson(const Json& j) {
    sprig::requireObject(j, "ContainerDecoration");
    // Background and border are optionals and may be missing, while a container without shadows
    // simply has an empty list.
    return {kContainerShapeNames.read(j, "shape"),
            sprig::readOpt<ContainerBackground>(
                j, "background", [](const Json& b) { return containerBackgroundFromJson(b); }),
            ElementRadius::fromJson(sprig::readObject(j, "radius")),
            sprig::readOpt<ElementBorder>(j, "border", [](const Json& b) { return ElementBorder::fromJson(b); }),
            sprig::readList<ContainerShadow>(j, "shadow", [](const Json& s) { return ContainerShadow::fromJson(s); })};
}

Json ContainerDecoration::toJson() const {
    sprig::ObjectWriter j(5);
    j["shape"] = kContainerShapeNames.toJson(shape);
    // The qualifier is needed: inside this method a bare toJson would find the member, which hides
    // the free function for backgrounds. The same goes for keystone::usages further down.
    j["background"] = sprig::writeOpt(background, [](const ContainerBackground& b) { return keystone::toJson(b); });
    j["radius"] = radius.toJson();
    j["border"] = sprig::writeOpt(border, [](const ElementBorder& b) { return b.toJson(); });
    j["shadow"] = sprig::writeList(shadow, [](const ContainerShadow& s) { return s.toJson(); });
    return j;
}

std::vector<Usage> ContainerDecoration::usages(const Layout& layout, const Element& element) const {
    // All shadows share one list, so two shadows that refer to different ids appear together under
    // the single title "Shadow".
    Ids shadows;
    for (const auto& s : shadow) addIds(shadows, s.usages(layout));
    // A missing background or border still passes its title with an empty list, so toUsages
    // receives the same four titles in the same order every time.
    return toUsages({{"Fill", background ? keystone::usages(*background, layout) : Ids{}},
                     {"Radius", radius.usages(layout)},
                     {"Border", border ? border->usages(layout) : Ids{}},
                     {"Shadow", shadows}},
                    element);
}

// ContainerProperties

ContainerProperties ContainerProperties::empty() {
    // A new container does not clip and has no animation.
    return {ElementStack::empty(), ContainerDecoration::empty(), units::boolValue(false), std::nullopt};
}

ContainerProperties ContainerProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "ContainerProperties");
    return {ElementStack::fromJson(sprig::readObject(j, "stack")),
            ContainerDecoration::fromJson(sprig::readObject(j, "decoration")), units::readBool(j, "clip"),
            sprig::readOpt<AnimatedElement>(j, "animated",
                                            [](const Json& a) { return AnimatedElement::fromJson(a); })};
}

Json ContainerProperties::toJson() const {
    sprig::ObjectWriter j(4);
    j["stack"] = stack.toJson();
    j["decoration"] = decoration.toJson();
    j["clip"] = units::write(clip);
    j["animated"] = sprig::writeOpt(animated, [](const AnimatedElement& a) { return a.toJson(); });
    return j;
}

// Order of the result: the stack's usages, the decoration's, then clipping and animation. The
// stack's list is reused as the start of the output.
std::vector<Usage> ContainerProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out = stack.usages(layout, element);
    appendUsages(out, decoration.usages(layout, element));
    appendUsages(out, toUsages({{"Clip", units::usages(clip, layout)},
                                {"Animated", animated ? units::usages(animated->duration, layout) : Ids{}}},
                               element));
    return out;
}

// A container adds no variables for its children, whatever the layout or node.
std::vector<VarData> ContainerProperties::variables(const Layout&, const ElementTree&) const { return {}; }

// The id is ignored and an equal copy returned, so removing an element leaves these properties as
// they were.
ContainerProperties ContainerProperties::replaceElementId(std::string_view) const { return *this; }

// No slot here records a child, so the new id is dropped and the copy equals the original.
ContainerProperties ContainerProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone
