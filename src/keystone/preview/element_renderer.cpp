#include "keystone/preview/element_renderer.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/preview_resources.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace keystone::preview {
namespace {

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

ElementRenderer::ElementRenderer(const Layout& layout, PreviewOptions options)
    : layout_(layout),
      options_(std::move(options)),
      components_(layout),
      expansion_(layout, options_.kinds ? *options_.kinds : PreviewKinds::standard(), components_) {}

ElementRenderer::~ElementRenderer() = default;

PreviewResources& ElementRenderer::resources() const {
    return options_.resources ? *options_.resources : SystemPreviewResources::instance();
}

const PreviewKinds& ElementRenderer::kinds() const {
    return options_.kinds ? *options_.kinds : PreviewKinds::standard();
}

NodePtr ElementRenderer::render(const ElementTree& node) {
    // The outermost call forgets, when it returns, what it remembered about
    // nodes that may not outlive it.
    struct Nesting {
        ElementRenderer& renderer;
        explicit Nesting(ElementRenderer& r) : renderer(r) { ++renderer.depth_; }
        ~Nesting() {
            if (--renderer.depth_ > 0) return;
            renderer.expansion_.forget();
            renderer.instanceTrees_.clear();
        }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting(*this);
    if (depth_ > kMaxDepth) return failed(node, "nested too deeply");
    try {
        return renderElement(node);
    } catch (...) {
        return failed(node, describe(std::current_exception()));
    }
}

NodePtr ElementRenderer::renderPage(const std::string& pageId) {
    try {
        const std::vector<PageTree> trees = PageTree::build(layout_.pages, layout_);
        const PageTree* page = findById(trees, pageId);
        if (!page || !page->child) return nullptr;
        return render(*page->child);
    } catch (...) {
        failures_.push_back({pageId, describe(std::current_exception())});
        return std::make_unique<PlaceholderNode>();
    }
}

NodePtr ElementRenderer::renderComponent(const std::string& componentId) {
    try {
        const ElementTree* tree = components_.tree(componentId);
        if (!tree) return nullptr;
        auto& path = expansion_.componentPath();
        path.push_back(componentId);
        NodePtr view = render(*tree);
        path.pop_back();
        return view;
    } catch (...) {
        failures_.push_back({componentId, describe(std::current_exception())});
        return std::make_unique<PlaceholderNode>();
    }
}

bool ElementRenderer::isOnPath(const std::string& componentId) const {
    const auto& path = expansion_.componentPath();
    return std::ranges::find(path, componentId) != path.end();
}

NodePtr ElementRenderer::renderInstance(const std::string& componentId, ElementTree tree) {
    if (isOnPath(componentId)) return nullptr;
    const ElementTree& kept = instanceTrees_.emplace_back(std::move(tree));
    auto& path = expansion_.componentPath();
    path.push_back(componentId);
    ++instanceDepth_;
    struct Restore {
        std::vector<std::string>& path;
        int& depth;
        ~Restore() {
            path.pop_back();
            --depth;
        }
    } restore{path, instanceDepth_};
    return render(kept);
}

NodePtr ElementRenderer::renderElement(const ElementTree& node) {
    const Element& element = node.element;
    const Scope& scope = node.variables();
    const GeneralElementProperties& general = element.properties.general;
    const KindPreview& kind = kinds()[element.type];

    NodePtr view;
    if (kind.build) view = kind.build(*this, node);
    else view = std::make_unique<PlaceholderNode>();

    if (!kind.ownsSize) {
        const auto width = general.size.width.getSize(layout_, scope);
        const auto height = general.size.height.getSize(layout_, scope);
        if (width || height) view = std::make_unique<SizedBoxNode>(width, height, std::move(view));
        if (const auto limits = general.size.constraints(layout_, scope))
            view = std::make_unique<ConstrainedBoxNode>(toConstraints(*limits), std::move(view));
    }
    if (!kind.ownsPadding)
        if (const auto insets = general.padding.toEdgeInsets(layout_, scope))
            view = std::make_unique<PaddingNode>(toMargins(*insets), std::move(view));

    // Without a number the opacity counts as 1, and 1 needs no layer.
    if (const auto opacity = general.transform.opacity.getDouble(layout_, scope); opacity && *opacity != 1.0)
        view = std::make_unique<OpacityNode>(*opacity, std::move(view));
    // A rotation of 0 is applied too; only a missing one is not.
    if (const auto rotation = general.transform.rotation.getDouble(layout_, scope))
        view = std::make_unique<RotationNode>(*rotation, std::move(view));

    if (!view) return nullptr;
    return finish(node, std::move(view));
}

NodePtr ElementRenderer::finish(const ElementTree& node, NodePtr view) {
    // Inside a component instance the elements are not selectable one by one:
    // hits go to the instance.
    if (instanceDepth_ > 0) return view;
    view->setElementId(node.element.id);
    if (!options_.wrapper) return view;
    NodePtr wrapped = options_.wrapper(node, std::move(view));
    if (!wrapped) throw std::runtime_error("the wrapper gave no view");
    return wrapped;
}

void ElementRenderer::reportFailure(const ElementTree& node, std::string message) noexcept {
    try {
        failures_.push_back({node.element.id, std::move(message)});
    } catch (...) {
    }
}

NodePtr ElementRenderer::failed(const ElementTree& node, std::string message) noexcept {
    reportFailure(node, std::move(message));
    NodePtr placeholder = std::make_unique<PlaceholderNode>();
    // Keep the element's own box where it can still be read.
    try {
        const Scope& scope = node.variables();
        const auto& size = node.element.properties.general.size;
        const auto width = size.width.getSize(layout_, scope);
        const auto height = size.height.getSize(layout_, scope);
        if (width || height) placeholder = std::make_unique<SizedBoxNode>(width, height, std::move(placeholder));
    } catch (...) {
        if (!placeholder) placeholder = std::make_unique<PlaceholderNode>();
    }
    try {
        return finish(node, std::move(placeholder));
    } catch (...) {
        NodePtr bare = std::make_unique<PlaceholderNode>();
        if (instanceDepth_ == 0) bare->setElementId(node.element.id);
        return bare;
    }
}

}  // namespace keystone::preview
