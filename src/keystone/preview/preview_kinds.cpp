#include "keystone/preview/preview_kinds.hpp"

#include "keystone/elements/element.hpp"
#include "keystone/preview/kinds/component_preview.hpp"
#include "keystone/preview/kinds/container_preview.hpp"
#include "keystone/preview/kinds/content_previews.hpp"
#include "keystone/preview/kinds/form_previews.hpp"
#include "keystone/preview/kinds/layout_previews.hpp"
#include "keystone/preview/kinds/text_preview.hpp"

namespace keystone::preview {
namespace {

using FillRule = decltype(KindPreview::fillForDescendants);

FillRule always(FillAnswer answer) {
    return [answer](const Element&, Axis, const Layout&, const Scope&) { return answer; };
}

// A list view scrolls along one axis: its children may not fill that one.
FillAnswer listViewFill(const Element& element, Axis axis, const Layout&, const Scope&) {
    const auto* core = std::get_if<ListViewElementProperties>(&element.properties.core);
    const bool vertical = !core || core->record().vertical;
    const Axis scroll = vertical ? Axis::vertical : Axis::horizontal;
    return axis == scroll ? FillAnswer::no : FillAnswer::whenBounded;
}

// A grid's cells have the size of their cell: the children may fill the
// scroll axis, and across it when the grid is bounded.
FillAnswer gridFill(const Element& element, Axis axis, const Layout&, const Scope&) {
    const auto* core = std::get_if<GridElementProperties>(&element.properties.core);
    const bool vertical = !core || core->record().vertical;
    const Axis scroll = vertical ? Axis::vertical : Axis::horizontal;
    return axis == scroll ? FillAnswer::yes : FillAnswer::whenBounded;
}

PreviewKinds makeStandard() {
    PreviewKinds kinds;
    for (ElementType type : {ElementType::text, ElementType::divider, ElementType::loading, ElementType::icon,
                             ElementType::image, ElementType::component, ElementType::checkbox, ElementType::toggle,
                             ElementType::textField, ElementType::slider, ElementType::radio})
        kinds[type].fillForDescendants = always(FillAnswer::no);
    for (ElementType type : {ElementType::pageView, ElementType::condition, ElementType::form, ElementType::breakpoint,
                             ElementType::animation})
        kinds[type].fillForDescendants = always(FillAnswer::whenBounded);
    kinds[ElementType::listView].fillForDescendants = listViewFill;
    kinds[ElementType::grid].fillForDescendants = gridFill;

    // List views and grids put the padding inside their scrolling area.
    kinds[ElementType::listView].ownsPadding = true;
    kinds[ElementType::grid].ownsPadding = true;

    // Inputs that stretch in the exported app unless given a size.
    kinds[ElementType::textField].fitContentFillsWidth = true;
    kinds[ElementType::slider].fitContentFillsWidth = true;
    kinds[ElementType::toggle].fitContentFillsWidth = true;
    kinds[ElementType::toggle].fitContentFillsHeight = true;

    addContainerPreview(kinds[ElementType::container]);
    addTextPreview(kinds[ElementType::text]);
    addComponentPreview(kinds[ElementType::component]);
    addContentPreviews(kinds);
    addLayoutPreviews(kinds);
    addFormPreviews(kinds);
    return kinds;
}

}  // namespace

const PreviewKinds& PreviewKinds::standard() {
    static const PreviewKinds kinds = makeStandard();
    return kinds;
}

}  // namespace keystone::preview
