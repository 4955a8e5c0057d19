#pragma once
// The container kind's preview: a decorated box sized by the element, with
// its children laid out by its stack. The decoration conversions serve the
// form controls that draw borders and shadows too.
#include "keystone/elements/kinds/container.hpp"
#include "keystone/preview/decorated_box_node.hpp"
#include "keystone/preview/preview_kinds.hpp"
#include "keystone/preview/stack_node.hpp"

#include <QString>

namespace keystone::preview {

class PreviewResources;

// Sides in the border colour (unset: transparent), each as wide as its unit
// (unset: 1).
BoxBorder toBoxBorder(const ElementBorder& border, const Layout& layout, const Scope& scope, Brightness brightness);
// Unset: transparent, blur 100, spread 0, offset 0.
BoxShadow toBoxShadow(const ContainerShadow& shadow, const Layout& layout, const Scope& scope, Brightness brightness);
// Stop colours unset are opaque black; the angle (unset 0) turns the
// gradient unless `withAngle` is off.
GradientFill toGradientFill(const ContainerGradient& gradient, const Layout& layout, const Scope& scope,
                            Brightness brightness, bool withAngle = true);
// The URL of an image source: the network text, or the path of the layout's
// asset it names; the placeholder image without either.
QString imageUrl(const ImageDataProperties& data, const Layout& layout, const Scope& scope);
ImageFit toFit(ElementImageFit fit);
ScrollPhysics toPhysics(ScrollType type);
ImageRepeat toRepeat(ElementImageRepeat repeat);
ImageFill toImageFill(const ContainerImage& image, const Layout& layout, const Scope& scope,
                      PreviewResources& resources);

void addContainerPreview(KindPreview& entry);

}  // namespace keystone::preview
