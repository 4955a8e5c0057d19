#pragma once
// Renders the element tree of a page or component as render nodes. Each
// element's kind draws its content (its entry in the kinds table); then, in
// this order, the element's size box, constraint box, padding, opacity and
// rotation are put around it, and last the editor's wrapper. An element that
// fails draws a placeholder and the rest of the page renders; nothing thrown
// leaves the renderer.
#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/ui_state.hpp"
#include "keystone/preview/expansion.hpp"
#include "keystone/preview/preview_kinds.hpp"
#include "keystone/preview/render_node.hpp"
#include "keystone/preview/text_node.hpp"

#include <QSizeF>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keystone::preview {

class AnimationStates;
class PreviewResources;

// Called for every element that renders something, outside a component
// instance, with the element's node and its view; gives the view to use
// instead (the canvas adds selection and hover).
using ElementWrapper = std::function<NodePtr(const ElementTree& node, NodePtr view)>;

struct PreviewOptions {
    // The device frame of the canvas, in logical pixels.
    QSizeF pageSize{390, 844};
    Brightness brightness = Brightness::light;
    UiState uiState{};
    ElementWrapper wrapper{};
    // Fonts and images; none: system fonts and no images.
    PreviewResources* resources = nullptr;
    // None: the standard kinds.
    const PreviewKinds* kinds = nullptr;
    // Where moving kinds keep their motion across renders; none: they stand still.
    AnimationStates* animations = nullptr;
};

// A child and the view it rendered.
struct RenderedChild {
    const ElementTree* node;
    NodePtr view;
};

// An element that drew a placeholder, and why.
struct ElementFailure {
    std::string elementId;
    std::string message;
};

class ElementRenderer {
public:
    // Deeper nesting than this draws a placeholder instead of its subtree, so
    // layout and paint cannot run out of stack.
    static constexpr int kMaxDepth = 128;

    // The layout must outlive the renderer.
    ElementRenderer(const Layout& layout, PreviewOptions options);
    ~ElementRenderer();
    ElementRenderer(const ElementRenderer&) = delete;
    ElementRenderer& operator=(const ElementRenderer&) = delete;

    // The node's view with its subtree; null when it renders nothing.
    NodePtr render(const ElementTree& node);
    // The view of a page's or a component's tree; null when there is no such
    // page or component, or it has no root element.
    NodePtr renderPage(const std::string& pageId);
    NodePtr renderComponent(const std::string& componentId);

    // Elements that drew a placeholder, in the order met.
    const std::vector<ElementFailure>& failures() const { return failures_; }

    // Lets the next render of `tree` take over, from `view` (what `previous`
    // rendered of the same page or component; it is taken apart), the views
    // of the elements that would render as before: each shown once there,
    // with its record, its descendants' and its ancestors' unchanged; a view
    // taken over keeps its layout when its constraints stay the same. Nothing
    // is taken over when anything else the preview reads changed (another
    // owner's elements, the rest of the layout, the options) or when either
    // render has a wrapper or animations of the caller's, or resources other
    // than the other's or at another revision. Both renderers' layouts must
    // still be alive.
    void reuse(const ElementRenderer& previous, NodePtr view, const ElementTree& tree);

    // For kind builders.
    const Layout& layout() const { return layout_; }
    const PreviewOptions& options() const { return options_; }
    QSizeF pageSize() const { return options_.pageSize; }
    Brightness brightness() const { return options_.brightness; }
    const UiState& uiState() const { return options_.uiState; }
    PreviewResources& resources() const;
    const PreviewKinds& kinds() const;
    Expansion& expansion() { return expansion_; }
    TextFonts& textFonts() { return textFonts_; }
    ComponentTrees& components() { return components_; }

    // Renders a component's tree for one of its instances: without the
    // wrapper and without element ids inside, with the component on the
    // render path. The tree must live until the outermost render returns.
    // Null when the component is already on the path (it contains itself);
    // the instance then shows an empty box.
    NodePtr renderInstance(const std::string& componentId, ElementTree tree);
    bool isOnPath(const std::string& componentId) const;
    // Renders a tree made for one item of a repeater (its template child's
    // subtree seeing the item's scope entries) and frees it at once, while
    // its memory is still at hand: no view keeps a node, and what was
    // remembered about its nodes is forgotten. Null when it renders nothing.
    NodePtr renderItem(ElementTree tree);
    // The placeholder of a child that failed in its parent's hands (its
    // position in a stack could not be read); the failure is recorded.
    NodePtr placeholderFor(const ElementTree& node, std::string message) noexcept {
        return failed(node, std::move(message));
    }
    // Records the failure of an element whose kind draws a placeholder of its
    // own in place of its content (an icon's alert mark).
    void reportFailure(const ElementTree& node, std::string message) noexcept;

    // The children of a node that render something, with their views, in
    // order. They are kept on one list that the renderer shares between the
    // builders on the render path, each holding the end of it while it runs,
    // so a parent's builder makes no list of its own.
    class ChildViews {
    public:
        ChildViews(ElementRenderer& renderer, const ElementTree& node);
        ~ChildViews();
        ChildViews(const ChildViews&) = delete;
        ChildViews& operator=(const ChildViews&) = delete;

        std::size_t size() const { return list_.size() - start_; }
        bool empty() const { return size() == 0; }
        RenderedChild& operator[](std::size_t index) { return list_[start_ + index]; }

    private:
        std::vector<RenderedChild>& list_;
        std::size_t start_;
    };

private:
    NodePtr renderElement(const ElementTree& node);
    NodePtr failed(const ElementTree& node, std::string message) noexcept;
    // Gives the view its element id and passes it through the wrapper.
    NodePtr finish(const ElementTree& node, NodePtr view);

    const Layout& layout_;
    PreviewOptions options_;
    // The resources' revision when this render began.
    std::uint64_t resourcesRevision_ = 0;
    ComponentTrees components_;
    Expansion expansion_;
    TextFonts textFonts_;
    int depth_ = 0;
    int instanceDepth_ = 0;
    // Instance trees rendered during the outermost call; their nodes stay
    // put while answers about them are remembered.
    std::deque<ElementTree> instanceTrees_;
    std::vector<ElementFailure> failures_;
    std::vector<RenderedChild> childViews_;

    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Views taken over from the last render, by element id, until the next
    // outermost render returns.
    std::unordered_map<std::string, NodePtr, IdHash, std::equal_to<>> reusable_;
};

}  // namespace keystone::preview
