#pragma once
// What the preview knows of each element kind, in one table: how the kind
// draws its content, which of the element's general properties it applies
// itself, and the kind's part in the size rules. Kinds plug in by setting
// their entry; a kind without a builder draws a placeholder.
#include "keystone/elements/element_type.hpp"
#include "keystone/preview/flex_node.hpp"
#include "keystone/preview/render_node.hpp"
#include "keystone/values/value.hpp"

#include <array>
#include <functional>

namespace keystone {
struct Element;
struct ElementTree;
struct Layout;
}  // namespace keystone

namespace keystone::preview {

class ElementRenderer;
class Expansion;

// How an ancestor decides whether a descendant may fill its width (height).
enum class FillAnswer {
    no,
    yes,
    // Yes when the ancestor's own length or maximum is fixed; else ask further up.
    whenBounded,
};

struct KindPreview {
    // The kind's content for the node, or null when it draws nothing. May
    // throw: the renderer turns a failure into a placeholder.
    std::function<NodePtr(ElementRenderer& renderer, const ElementTree& node)> build;
    // The kind puts the element's size box and constraint box around its
    // content itself.
    bool ownsSize = false;
    // The kind applies the element's padding itself.
    bool ownsPadding = false;
    // A fit-content width (height) counts as a fill length.
    bool fitContentFillsWidth = false;
    bool fitContentFillsHeight = false;
    // Whether content of fit-content size still takes the free space along
    // the axis (a container whose children do); none: it does not.
    std::function<bool(Expansion& expansion, const ElementTree& node, Axis axis)> contentExpands;
    // The answer an element of this kind gives for a descendant's fill mode
    // along the axis; `askedScope` is the scope of the node that was asked.
    std::function<FillAnswer(const Element& ancestor, Axis axis, const Layout& layout, const Scope& askedScope)>
        fillForDescendants;
};

class PreviewKinds {
public:
    // Every kind with its size rules, and the builders that exist.
    static const PreviewKinds& standard();

    const KindPreview& operator[](ElementType type) const { return kinds_[static_cast<std::size_t>(type)]; }
    KindPreview& operator[](ElementType type) { return kinds_[static_cast<std::size_t>(type)]; }

private:
    std::array<KindPreview, kElementTypeNames.names.size()> kinds_;
};

}  // namespace keystone::preview
