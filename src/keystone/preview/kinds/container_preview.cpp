/*
 * Turns a container element into nested layout nodes: the content from its stack, a decorated box
 * around it, then the fixed size and the limits. buildContainer drives this; stackView picks
 * scroll, flex, wrap or layered nodes, and the conversion functions resolve units against the
 * layout and a scope, with fallbacks for unset values. containerExpands and containerFill answer
 * sizing questions from the element alone, so a change to how stackView scrolls or wraps has to be
 * matched in both. addContainerPreview registers the entry points.
 */
#include "keystone/preview/kinds/container_preview.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/preview_resources.hpp"
#include "keystone/preview/stack_node.hpp"

#include <exception>

namespace keystone::preview {
namespace {

constexpr QRgb kTransparent = 0x00000000;

// The fallback is used when the unit yields no colour. fromRgba keeps its alpha byte; constructing
// a QColor straight from a QRgb would drop it and turn the transparent fallback into opaque black.
QColor colorOr(const Unit& unit, const Layout& layout, const Scope& scope, Brightness brightness, QRgb fallback) {
    const auto color = unit.getColor(layout, scope, brightness);
    return color ? toQColor(*color) : QColor::fromRgba(fallback);
}

// The fallback stands in for a missing number only; a stored 0 stays 0.
double doubleOr(const Unit& unit, const Layout& layout, const Scope& scope, double fallback) {
    return unit.getDouble(layout, scope).value_or(fallback);
}

// A stop can be held as an integer, so a 1 is widened to 1.0 here before the value is read as a
// double.
double stopPosition(const Value& stop) {
    if (const auto* integer = stop.getIf<IntegerValue>()) return double(integer->value);
    return stop.as<DoubleValue>().value;
}

// Both namespaces have an enum of this name, hence the full qualification. A value outside the
// listed cases ends up as start.
preview::MainAlignment toMain(keystone::MainAlignment alignment) {
    switch (alignment) {
    case keystone::MainAlignment::start: return preview::MainAlignment::start;
    case keystone::MainAlignment::center: return preview::MainAlignment::center;
    case keystone::MainAlignment::end: return preview::MainAlignment::end;
    case keystone::MainAlignment::spaceBetween: return preview::MainAlignment::spaceBetween;
    case keystone::MainAlignment::spaceAround: return preview::MainAlignment::spaceAround;
    case keystone::MainAlignment::spaceEvenly: return preview::MainAlignment::spaceEvenly;
    }
    return preview::MainAlignment::start;
}

preview::CrossAlignment toCross(keystone::CrossAlignment alignment) {
    switch (alignment) {
    case keystone::CrossAlignment::start: return preview::CrossAlignment::start;
    case keystone::CrossAlignment::center: return preview::CrossAlignment::center;
    case keystone::CrossAlignment::end: return preview::CrossAlignment::end;
    }
    return preview::CrossAlignment::start;
}

Axis across(Axis axis) { return axis == Axis::horizontal ? Axis::vertical : Axis::horizontal; }

double extentOf(QSizeF size, Axis axis) { return axis == Axis::horizontal ? size.width() : size.height(); }

// Holds a child to at most the page's extent along the axis.
NodePtr capped(NodePtr view, Axis axis, QSizeF page) {
    // Only the maximum along the axis is set; the other limits keep their defaults, so the child
    // stays free across it. With a page of 400 by 800 and a vertical axis, maxHeight becomes 800.
    BoxConstraints limits;
    (axis == Axis::horizontal ? limits.maxWidth : limits.maxHeight) = extentOf(page, axis);
    return std::make_unique<ConstrainedBoxNode>(limits, std::move(view));
}

// The element must be a container: std::get throws std::bad_variant_access for the properties of
// another kind.
const ContainerProperties& containerOf(const Element& element) {
    return std::get<ContainerElementProperties>(element.properties.core).record();
}

// The container's children laid out by its stack; null when there is
// nothing to show. `insets` is the element's padding.
NodePtr stackView(ElementRenderer& renderer, const ElementTree& node, const ElementStack& stack,
                  const std::optional<EdgeInsets>& insets) {
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const GeneralElementProperties& general = *node.element->properties.general;
    const double gapMain = doubleOr(stack.gap.main, layout, scope, 0);
    const double gapCross = doubleOr(stack.gap.cross, layout, scope, 0);
    // Only the scroll nodes below use these margins; for the other results buildContainer puts the
    // padding on the decorated box.
    const QMarginsF inner = insets ? toMargins(*insets) : QMarginsF();

    // Children that render nothing are dropped, so they leave no gap.
    ElementRenderer::ChildViews children(renderer, node);

    switch (stack.type) {
    case StackType::none: {
        // This type shows a single child, the first one that rendered something; further children
        // are ignored. Without a scroll area an empty result is returned as null, which
        // buildContainer replaces with an empty node.
        NodePtr first = children.empty() ? nullptr : std::move(children[0].view);
        if (!stack.scrollable) return first;
        return std::make_unique<ScrollNode>(stack.vertical ? Axis::vertical : Axis::horizontal, inner, std::move(first),
                                            toPhysics(stack.scrollType));
    }
    case StackType::vertical:
    case StackType::horizontal: {
        const Axis main = stack.type == StackType::vertical ? Axis::vertical : Axis::horizontal;
        // Only a column follows the scroll type; a row scrolls the platform's way.
        const ScrollPhysics physics =
            stack.type == StackType::vertical ? toPhysics(stack.scrollType) : ScrollPhysics::platform;
        NodePtr view;
        // Scrolling follows the main axis unless the stack wraps, where it is switched to the
        // cross axis below.
        Axis scrollAxis = main;
        if (!stack.wrap) {
            std::vector<FlexChild> flex;
            flex.reserve(children.size());
            for (std::size_t i = 0; i < children.size(); ++i) {
                const ElementTree& child = *children[i].node;
                NodePtr childView = std::move(children[i].view);
                const bool expands = renderer.expansion().isExpanded(child, main);
                // A scroll area has no end along its axis, so an expanding child could not take
                // the remaining space there. It is capped to the page instead, and the flex flag
                // below stays off for it.
                if (expands && stack.scrollable) childView = capped(std::move(childView), main, renderer.pageSize());
                flex.push_back({std::move(childView), expands && !stack.scrollable});
            }
            const ElementLength& mainLength = main == Axis::vertical ? general.size.height : general.size.width;
            // The container shrinks around its children only when its length along the main axis
            // is fit-content. A column looks at the height for this, a row at the width.
            view = std::make_unique<FlexNode>(
                FlexNode::Options{.axis = main,
                                  .mainAlignment = toMain(stack.mainAlignment),
                                  .crossAlignment = toCross(stack.crossAlignment),
                                  .gap = gapMain,
                                  .shrinkWrap = mainLength.mode == SizingMode::fitContent},
                std::move(flex));
        } else {
            // A flow runs along the main axis and starts new runs across it;
            // it scrolls across.
            const Axis cross = across(main);
            scrollAxis = cross;
            std::vector<NodePtr> wrap;
            // The views are moved out of `children` one by one, while the element pointers beside
            // them stay valid for the expansion test.
            wrap.reserve(children.size());
            for (std::size_t i = 0; i < children.size(); ++i) {
                const ElementTree& child = *children[i].node;
                NodePtr childView = std::move(children[i].view);
                // The test is on the cross axis, since that is where a flow grows without end by
                // adding runs. In a horizontal flow, a child that expands vertically is held to
                // the page's height, whether or not the stack scrolls.
                if (renderer.expansion().isExpanded(child, cross))
                    childView = capped(std::move(childView), cross, renderer.pageSize());
                wrap.push_back(std::move(childView));
            }
            // The alignments change roles here: wrapAlignment spreads the children within a run,
            // while mainAlignment spreads the runs themselves. The main gap separates neighbours
            // in a run and the cross gap separates runs.
            view = std::make_unique<WrapNode>(WrapNode::Options{.direction = main,
                                                                .alignment = toMain(stack.wrapAlignment),
                                                                .runAlignment = toMain(stack.mainAlignment),
                                                                .crossAlignment = toCross(stack.crossAlignment),
                                                                .spacing = gapMain,
                                                                .runSpacing = gapCross},
                                              std::move(wrap));
        }
        // Without scrolling the padding is not applied here, so it is left to the decorated box.
        if (!stack.scrollable) return view;
        return std::make_unique<ScrollNode>(scrollAxis, inner, std::move(view), physics);
    }
    // Layers keep the order of the children. The scroll flag is not read for this type, which is
    // why buildContainer leaves the padding on the box even when it is set.
    case StackType::height: {
        std::vector<StackChild> layered;
        layered.reserve(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const ElementTree& child = *children[i].node;
            NodePtr childView = std::move(children[i].view);
            // Stays at its default for a child without a shown position, and also when resolving
            // fails, because the assignment below happens after all four edges have been read.
            StackPosition position;
            const ElementPosition& stored = child.element->properties.parent->position;
            try {
                if (stored.show()) {
                    // The edges are resolved in the child's own scope rather than the container's,
                    // so variables bound on the child count.
                    const Scope& childScope = child.variables();
                    position = {stored.left.getDouble(layout, childScope), stored.top.getDouble(layout, childScope),
                                stored.right.getDouble(layout, childScope),
                                stored.bottom.getDouble(layout, childScope)};
                }
            } catch (const std::exception& error) {
                // A position that cannot be resolved costs only this child: the placeholder with
                // the error text takes its layer, and the siblings are still laid out.
                childView = renderer.placeholderFor(child, error.what());
            }
            layered.push_back({std::move(childView), position});
        }
        return std::make_unique<ZStackNode>(std::move(layered));
    }
    }
    return nullptr;
}

BoxFill toFill(const std::optional<ContainerBackground>& background, ElementRenderer& renderer, const Scope& scope) {
    if (!background) return std::monostate{};
    const Layout& layout = renderer.layout();
    // The last branch takes whatever is neither a colour nor a gradient, so a new background type
    // would be handled as an image unless it gets a branch of its own.
    return std::visit(
        [&](const auto& fill) -> BoxFill {
            using Fill = std::decay_t<decltype(fill)>;
            if constexpr (std::is_same_v<Fill, ContainerColorBackground>)
                return colorOr(fill.color, layout, scope, renderer.brightness(), kTransparent);
            else if constexpr (std::is_same_v<Fill, ContainerGradientBackground>)
                return toGradientFill(fill.gradient, layout, scope, renderer.brightness());
            else
                return toImageFill(fill.image, layout, scope, renderer.resources());
        },
        *background);
}

// Works from the inside out: the content first, then the decorated box with the padding, then the
// fixed size, with the limits outermost. Each wrapper is added only when the element has a value
// for it, except the decorated box, which is always there.
NodePtr buildContainer(ElementRenderer& renderer, const ElementTree& node) {
    const ContainerProperties& container = containerOf(node.element);
    const GeneralElementProperties& general = *node.element->properties.general;
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const ContainerDecoration& decoration = container.decoration;

    const auto insets = general.padding.toEdgeInsets(layout, scope);
    // A clip setting that yields no value counts as off.
    const bool clip = container.clip.getBool(layout, scope).value_or(false);
    const auto width = general.size.width.getSize(layout, scope);
    const auto height = general.size.height.getSize(layout, scope);
    const auto limits = general.size.constraints(layout, scope);

    // The insets go along because a scrolling stack consumes them itself; the padding is worked
    // out below so that it is applied once and not twice.
    NodePtr content = stackView(renderer, node, container.stack, insets);
    if (!content) content = std::make_unique<EmptyNode>();
    // A scrolling stack carries the padding inside its scroll area.
    const bool scrollCarriesPadding = container.stack.scrollable && container.stack.type != StackType::height;
    // With insets of 16, a scrolling column gets them inside its scroll node and the box gets 0,
    // while a layered stack gets none and the box carries the 16.
    const QMarginsF padding = insets && !scrollCarriesPadding ? toMargins(*insets) : QMarginsF();

    BoxDecoration box;
    box.shape = decoration.shape == ContainerShape::circle ? BoxShape::circle : BoxShape::rectangle;
    const BorderRadii radii = decoration.radius.toBorderRadius(layout, scope);
    box.radii = {radii.topLeft, radii.topRight, radii.bottomLeft, radii.bottomRight};
    box.fill = toFill(decoration.background, renderer, scope);
    if (decoration.border) box.border = toBoxBorder(*decoration.border, layout, scope, renderer.brightness());
    for (const ContainerShadow& shadow : decoration.shadow)
        box.shadows.push_back(toBoxShadow(shadow, layout, scope, renderer.brightness()));

    // A plain rounded box (no border, shadow, gradient or image) always cuts
    // its content at the corners; a decorated one only when asked to clip.
    const bool plain = box.shape == BoxShape::rectangle && !box.border && box.shadows.empty() &&
                       (!decoration.background || std::holds_alternative<QColor>(box.fill));
    // This has to be worked out before the next statement moves `box` away, as it reads the shape,
    // border, shadows, fill and radii. A box with a colour and radius 8 clips even with the
    // setting off; give it a border and it no longer does.
    const bool clipContent = clip || (plain && !box.radii.isZero());

    NodePtr view = std::make_unique<DecoratedBoxNode>(std::move(box), padding, clipContent, std::move(content));
    // One of the two lengths may be missing; it is passed on empty, leaving that side to the
    // content.
    if (width || height) view = std::make_unique<SizedBoxNode>(width, height, std::move(view));
    if (limits) view = std::make_unique<ConstrainedBoxNode>(toConstraints(*limits), std::move(view));
    return view;
}

// The expansion rule of a fit-content container: its children decide.
bool containerExpands(Expansion& expansion, const ElementTree& node, Axis axis) {
    const ElementStack& stack = containerOf(node.element).stack;
    // Asks the direct children one after the other and stops at the first that expands. With
    // `unpositionedOnly` set, children with a shown position do not count.
    auto anyChild = [&](Axis along, bool unpositionedOnly) {
        for (const ElementTree& child : node.children) {
            if (unpositionedOnly && child.element->properties.parent->position.show()) continue;
            if (expansion.isExpanded(child, along)) return true;
        }
        return false;
    };
    switch (stack.type) {
    case StackType::none: {
        const Axis scrollAxis = stack.vertical ? Axis::vertical : Axis::horizontal;
        // Along its scroll axis the area's content has no end to expand to, so the child is not
        // even asked; across it the child still decides.
        if (stack.scrollable && scrollAxis == axis) return false;
        // No children means nothing that could expand, and the test also guards the call to
        // front().
        return !node.children.empty() && expansion.isExpanded(node.children.front(), axis);
    }
    case StackType::vertical:
    case StackType::horizontal: {
        const Axis main = stack.type == StackType::vertical ? Axis::vertical : Axis::horizontal;
        if (!stack.wrap) {
            // Inside a scroll area expanding children are held to the page.
            if (axis == main && stack.scrollable) return false;
            // Across the main axis this holds for scrolling stacks too: a scrolling column is as
            // wide as possible if some child expands horizontally.
            return anyChild(axis, false);
        }
        // A flow holds children that expand across it to the page.
        return axis == main && anyChild(axis, false);
    }
    // Positioned children are skipped, so a layered container expands only for a child without a
    // shown position.
    case StackType::height: return anyChild(axis, true);
    }
    return false;
}

// Fill eligibility of a container's descendants, by its stack.
FillAnswer containerFill(const Element& element, Axis axis, const Layout& layout, const Scope& asked) {
    const ElementStack& stack = containerOf(element).stack;
    const bool alongWidth = axis == Axis::horizontal;
    switch (stack.type) {
    case StackType::none:
        // The condition matches the scroll axis: width is refused when the area scrolls sideways,
        // height when it scrolls vertically. The other axis stays fillable within bounds.
        if (stack.scrollable && (alongWidth ? !stack.vertical : stack.vertical)) return FillAnswer::no;
        return FillAnswer::whenBounded;
    case StackType::vertical:
    case StackType::horizontal: {
        const bool vertical = stack.type == StackType::vertical;
        // Wrapped stacks are left out because they scroll across, and that direction is already
        // refused by wrapsAcross.
        const bool scrollsAlong = stack.scrollable && !stack.wrap && (alongWidth ? !vertical : vertical);
        // True for the axis on which new runs are added. For a horizontal flow that is the height,
        // so height is refused while width may be filled when bounded.
        const bool wrapsAcross = stack.wrap && (alongWidth ? vertical : !vertical);
        return scrollsAlong || wrapsAcross ? FillAnswer::no : FillAnswer::whenBounded;
    }
    case StackType::height: {
        const ElementPosition& position = element.properties.parent->position;
        const Unit& start = alongWidth ? position.left : position.top;
        const Unit& end = alongWidth ? position.right : position.bottom;
        // The test is for presence and not for the number, so edges of 0 and 0 count as set.
        if (start.getDouble(layout, asked) && end.getDouble(layout, asked)) return FillAnswer::yes;
        return FillAnswer::whenBounded;
    }
    }
    return FillAnswer::whenBounded;
}

}  // namespace

// Each scroll type has its counterpart; platform is the answer only for a value outside the enum.
ScrollPhysics toPhysics(ScrollType type) {
    switch (type) {
    case ScrollType::never: return ScrollPhysics::never;
    case ScrollType::always: return ScrollPhysics::always;
    case ScrollType::bounce: return ScrollPhysics::bounce;
    case ScrollType::clamp: return ScrollPhysics::clamp;
    }
    return ScrollPhysics::platform;
}

// A value outside the enum becomes cover and not none, so the picture still fills its box.
ImageFit toFit(ElementImageFit fit) {
    switch (fit) {
    case ElementImageFit::none: return ImageFit::none;
    case ElementImageFit::fill: return ImageFit::fill;
    case ElementImageFit::contain: return ImageFit::contain;
    case ElementImageFit::cover: return ImageFit::cover;
    case ElementImageFit::fitWidth: return ImageFit::fitWidth;
    case ElementImageFit::fitHeight: return ImageFit::fitHeight;
    }
    return ImageFit::cover;
}

ImageRepeat toRepeat(ElementImageRepeat repeat) {
    switch (repeat) {
    case ElementImageRepeat::noRepeat: return ImageRepeat::noRepeat;
    case ElementImageRepeat::repeatX: return ImageRepeat::repeatX;
    case ElementImageRepeat::repeatY: return ImageRepeat::repeatY;
    case ElementImageRepeat::repeat: return ImageRepeat::repeat;
    }
    return ImageRepeat::noRepeat;
}

// The values are positional: the colour, then the widths from the top clockwise to the left.
// Swapping two of them would still compile, as the widths are all doubles.
BoxBorder toBoxBorder(const ElementBorder& border, const Layout& layout, const Scope& scope, Brightness brightness) {
    return {colorOr(border.color, layout, scope, brightness, kTransparent), doubleOr(border.top, layout, scope, 1),
            doubleOr(border.right, layout, scope, 1), doubleOr(border.bottom, layout, scope, 1),
            doubleOr(border.left, layout, scope, 1)};
}

BoxShadow toBoxShadow(const ContainerShadow& shadow, const Layout& layout, const Scope& scope, Brightness brightness) {
    // The offset and the lengths are resolved in the same scope, so one variable can drive several
    // parts of the shadow.
    const OffsetPair offset = shadow.offset.toOffset(layout, scope);
    BlurStyle style = BlurStyle::normal;
    switch (shadow.style) {
    case ElementBlurStyle::normal: style = BlurStyle::normal; break;
    case ElementBlurStyle::solid: style = BlurStyle::solid; break;
    case ElementBlurStyle::outer: style = BlurStyle::outer; break;
    case ElementBlurStyle::inner: style = BlurStyle::inner; break;
    }
    // Blur comes before spread in this positional list, and both are doubles, so the order has to
    // be kept with care.
    return {colorOr(shadow.color, layout, scope, brightness, kTransparent), doubleOr(shadow.blur, layout, scope, 100),
            doubleOr(shadow.spread, layout, scope, 0), QPointF(offset.dx, offset.dy), style};
}

GradientFill toGradientFill(const ContainerGradient& gradient, const Layout& layout, const Scope& scope,
                            Brightness brightness, bool withAngle) {
    GradientFill fill;
    switch (gradient.type) {
    case GradientType::linear: fill.kind = GradientKind::linear; break;
    case GradientType::radial: fill.kind = GradientKind::radial; break;
    case GradientType::sweep: fill.kind = GradientKind::sweep; break;
    }
    // Stops are handed on in stored order, without sorting or clamping their positions.
    for (const GradientColor& stop : gradient.colors)
        fill.stops.push_back({colorOr(stop.color, layout, scope, brightness, 0xFF000000), stopPosition(stop.stop)});
    // With the angle switched off its unit is not resolved at all.
    fill.angle = withAngle ? doubleOr(gradient.angle, layout, scope, 0) : 0;
    return fill;
}

// Network text is taken as the address itself; for other types the text is the key of an asset in
// the layout. The lookup is skipped when there is no text, and an unknown asset leaves the address
// unset.
QString imageUrl(const ImageDataProperties& data, const Layout& layout, const Scope& scope) {
    const auto text = data.image.getString(layout, scope);
    std::optional<std::string> url;
    if (data.type == ImageType::network) url = text;
    else if (const Asset* asset = text ? layout.findAsset(*text) : nullptr) url = asset->path;
    // An empty address is treated like a missing one, so the caller receives the placeholder's
    // address in both cases.
    if (!url || url->empty()) url = std::string(kPlaceholderImageUrl);
    return QString::fromStdString(*url);
}

ImageFill toImageFill(const ContainerImage& image, const Layout& layout, const Scope& scope,
                      PreviewResources& resources) {
    ImageFill fill;
    fill.image = resources.image(imageUrl(image.imageData, layout, scope));
    fill.fit = toFit(image.fit);
    // The centre (0, 0) becomes (0.5, 0.5), and the top left (-1, -1) becomes (0, 0).
    const AlignmentPair alignment = image.alignment.toAlignment(layout, scope);
    // From -1 (start edge) to 1 (end edge) onto 0 to 1.
    fill.alignment = QPointF((alignment.x + 1) / 2, (alignment.y + 1) / 2);
    fill.repeat = toRepeat(image.repeat);
    return fill;
}

void addContainerPreview(KindPreview& entry) {
    entry.build = buildContainer;
    // buildContainer applies the element's size, limits and padding itself, and these two flags
    // declare that. Clear them only if the wrapping there goes as well.
    entry.ownsSize = true;
    entry.ownsPadding = true;
    entry.contentExpands = containerExpands;
    entry.fillForDescendants = containerFill;
}

}  // namespace keystone::preview
