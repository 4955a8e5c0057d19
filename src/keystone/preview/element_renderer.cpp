#include "keystone/preview/element_renderer.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/elements/core_properties.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/preview_resources.hpp"

#include "sprig/util/prefetch.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <variant>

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

bool sameOptions(const PreviewOptions& a, const PreviewOptions& b) {
    // A wrapper may put anything around a view and motions move between
    // renders: views are only taken over without either. Pictures that
    // arrive move their resources' revision on, which the caller compares.
    return !a.wrapper && !b.wrapper && a.resources == b.resources && !a.animations && !b.animations &&
           a.pageSize == b.pageSize && a.brightness == b.brightness && a.uiState == b.uiState && a.kinds == b.kinds;
}

// Every field of the layouts but their elements.
bool sameBesidesElements(const Layout& a, const Layout& b) {
    return a.id == b.id && a.name == b.name && a.projectId == b.projectId && a.lastEditedById == b.lastEditedById &&
           a.properties == b.properties && a.createdAt == b.createdAt && a.updatedAt == b.updatedAt &&
           a.folders == b.folders && a.pages == b.pages && a.components == b.components &&
           a.structures == b.structures && a.apiGroups == b.apiGroups && a.apis == b.apis && a.assets == b.assets;
}

using IdSet = std::unordered_set<std::string_view>;

// The ids of the elements whose records differ between the layouts, added
// and removed ones included; none when a change touches an element of
// another owner than `owner` (a component's, which instances show, or
// another page's).
std::optional<IdSet> changedElements(const Layout& before, const Layout& after, std::string_view owner) {
    IdSet changed;
    auto mark = [&](const Element* was, const Element* is) {
        if (was && is && *was == *is) return true;
        if ((was && was->usageId != owner) || (is && is->usageId != owner)) return false;
        changed.insert(is ? std::string_view(is->id) : std::string_view(was->id));
        return true;
    };
    const auto& a = before.elements;
    const auto& b = after.elements;
    // Mostly the same elements in the same order; look elements up by id only where that fails.
    std::unordered_map<std::string_view, const Element*> byId;
    auto lookup = [&](const std::vector<Element>& in, std::string_view id) -> const Element* {
        if (byId.empty())
            for (const Element& e : in) byId.emplace(e.id, &e);
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    if (a.size() == b.size()) {
        bool aligned = true;
        for (std::size_t i = 0; i < a.size() && aligned; ++i) {
            if (a[i].id != b[i].id) aligned = false;
            else if (!mark(&a[i], &b[i])) return std::nullopt;
        }
        if (aligned) return changed;
        changed.clear();
    }
    for (const Element& e : b)
        if (!mark(lookup(a, e.id), &e)) return std::nullopt;
    IdSet present;
    for (const Element& e : b) present.insert(e.id);
    for (const Element& e : a)
        if (!present.contains(e.id) && !mark(&e, nullptr)) return std::nullopt;
    return changed;
}

// The elements of `tree` that render as before: none in their subtree changed,
// nor any of their ancestors. Only the outermost of them, whose views are
// taken over whole.
IdSet unchangedTops(const ElementTree& tree, const IdSet& changed) {
    struct Entry {
        const ElementTree* node;
        std::size_t parent;
        bool ancestorChanged;
        bool subtreeChanged;
    };
    std::vector<Entry> order{{&tree, 0, false, changed.contains(tree.element->id)}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool above = order[i].ancestorChanged || changed.contains(order[i].node->element->id);
        for (const ElementTree& child : order[i].node->children)
            order.push_back({&child, i, above, changed.contains(child.element->id)});
    }
    // Children come after their parents: a reversed pass gathers subtrees.
    for (std::size_t i = order.size(); i-- > 1;)
        if (order[i].subtreeChanged) order[order[i].parent].subtreeChanged = true;
    IdSet tops;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Entry& e = order[i];
        const bool same = !e.ancestorChanged && !e.subtreeChanged;
        const bool parentSame = i > 0 && !order[e.parent].ancestorChanged && !order[e.parent].subtreeChanged;
        if (same && !parentSame) tops.insert(e.node->element->id);
    }
    return tops;
}

// The records of a page's elements lie far apart in memory and a large page
// outgrows the processor's caches, so a render that reached each record cold
// waited on memory for most of its time. Gathering a node's children asks for
// the next children's records ahead.
using sprig::prefetch;

void prefetchRange(const void* begin, const void* end) {
    const auto* first = static_cast<const char*>(begin);
    const auto* last = static_cast<const char*>(end);
    if (first < last) prefetch(first, std::size_t(last - first));
}

// The size of each kind's record, by element type (the variant's order).
template <std::size_t... I>
constexpr std::array<std::size_t, sizeof...(I)> kindRecordSizes(std::index_sequence<I...>) {
    return {sizeof(typename std::variant_alternative_t<I, CoreElementProperties>::Record)...};
}
constexpr auto kKindRecordSize =
    kindRecordSizes(std::make_index_sequence<std::variant_size_v<CoreElementProperties>>{});

// First the element record and the node's children, whose addresses the
// node holds.
void prefetchRecord(const ElementTree& node) {
    prefetch(node.element.operator->(), sizeof(Element));
    if (!node.children.empty()) prefetch(node.children.data(), sizeof(ElementTree));
}

// Then, the record having come in, what every element's render reads of its
// general properties, and its kind's record.
void prefetchProperties(const ElementTree& node) {
    if (!node.element.operator->()) return;
    const Element& element = node.element;
    const GeneralElementProperties& general = *element.properties.general;
    prefetchRange(&general.transform.opacity, &general.transform.rotation + 1);
    prefetchRange(&general.size, &general.padding + 1);
    const auto kind = std::size_t(element.properties.core.index());
    if (kind < kKindRecordSize.size()) prefetch(recordAddress(element.properties.core), kKindRecordSize[kind]);
    // The records of the node's first children, whose list the record's
    // prefetch asked for a step before: its own render starts with them.
    const auto& children = node.children;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, children.size()); ++i)
        prefetch(children[i].element.operator->(), sizeof(Element));
}

}  // namespace

ElementRenderer::ElementRenderer(const Layout& layout, PreviewOptions options)
    : layout_(layout),
      options_(std::move(options)),
      resourcesRevision_(options_.resources ? options_.resources->revision() : 0),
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
            // Newest first, the reverse of the order they were made in.
            while (!renderer.instanceTrees_.empty()) renderer.instanceTrees_.pop_back();
            renderer.reusable_.clear();
        }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting(*this);
    if (depth_ > kMaxDepth) return failed(node, "nested too deeply");
    if (instanceDepth_ == 0 && !reusable_.empty())
        if (auto it = reusable_.find(node.element->id); it != reusable_.end()) {
            NodePtr view = std::move(it->second);
            reusable_.erase(it);
            view->keepLayoutOnce();
            return view;
        }
    try {
        return renderElement(node);
    } catch (...) {
        return failed(node, describe(std::current_exception()));
    }
}

NodePtr ElementRenderer::renderPage(const std::string& pageId) {
    try {
        // Built and dropped here, so they point at the layout's elements.
        const std::vector<PageTree> trees = PageTree::build(layout_.pages, layout_, borrowed(&layout_));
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

void ElementRenderer::reuse(const ElementRenderer& previous, NodePtr view, const ElementTree& tree) {
    reusable_.clear();
    if (!view || !sameOptions(options_, previous.options_) || resourcesRevision_ != previous.resourcesRevision_ ||
        !sameBesidesElements(layout_, previous.layout_))
        return;
    auto changed = changedElements(previous.layout_, layout_, tree.element->usageId);
    if (!changed) return;
    // An element that failed renders again, so its failure is reported again.
    for (const ElementFailure& failure : previous.failures_) changed->insert(failure.elementId);
    const IdSet tops = unchangedTops(tree, *changed);
    if (tops.empty()) return;
    if (tops.contains(view->elementId())) {
        std::string id = view->elementId();
        reusable_.emplace(std::move(id), std::move(view));
        return;
    }
    // Down the old tree to the outermost unchanged views, which are taken
    // out whole. An element shown more than once (items of a list) is not
    // taken: which of its views would stand for it is unknown.
    IdSet repeated;
    std::vector<RenderNode*> todo{view.get()};
    while (!todo.empty()) {
        RenderNode* node = todo.back();
        todo.pop_back();
        for (std::size_t i = 0; i < node->childCount(); ++i) {
            const RenderNode& child = node->childAt(i);
            const std::string& id = child.elementId();
            if (!id.empty() && tops.contains(id)) {
                if (repeated.contains(id)) continue;
                if (auto [it, added] = reusable_.try_emplace(id); added) {
                    it->second = node->takeChild(i);
                } else {
                    reusable_.erase(it);
                    repeated.insert(id);
                }
                continue;
            }
            todo.push_back(const_cast<RenderNode*>(&child));
        }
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

NodePtr ElementRenderer::renderItem(ElementTree tree) {
    struct Forget {
        Expansion& expansion;
        const ElementTree& tree;
        ~Forget() { expansion.forget(tree); }
    } forget{expansion_, tree};
    return render(tree);
}

NodePtr ElementRenderer::renderElement(const ElementTree& node) {
    const Element& element = node.element;
    const Scope& scope = node.variables();
    const GeneralElementProperties& general = *element.properties.general;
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
    view->setElementId(node.element->id);
    if (!options_.wrapper) return view;
    NodePtr wrapped = options_.wrapper(node, std::move(view));
    if (!wrapped) throw std::runtime_error("the wrapper gave no view");
    return wrapped;
}

ElementRenderer::ChildViews::ChildViews(ElementRenderer& renderer, const ElementTree& node)
    : list_(renderer.childViews_), start_(list_.size()) {
    try {
        // Two children ahead the record, one ahead its properties: the
        // properties' addresses are in the record.
        const auto& children = node.children;
        const std::size_t count = children.size();
        for (std::size_t i = 0; i < std::min<std::size_t>(2, count); ++i) prefetchRecord(children[i]);
        if (count > 0) prefetchProperties(children[0]);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 2 < count) prefetchRecord(children[i + 2]);
            if (i + 1 < count) prefetchProperties(children[i + 1]);
            // The child's own builder has put the list back as it found it
            // when its render returns.
            if (NodePtr view = renderer.render(children[i])) list_.push_back({&children[i], std::move(view)});
        }
    } catch (...) {
        list_.resize(start_);
        throw;
    }
}

ElementRenderer::ChildViews::~ChildViews() { list_.resize(start_); }

void ElementRenderer::reportFailure(const ElementTree& node, std::string message) noexcept {
    try {
        failures_.push_back({node.element->id, std::move(message)});
    } catch (...) {
    }
}

NodePtr ElementRenderer::failed(const ElementTree& node, std::string message) noexcept {
    reportFailure(node, std::move(message));
    NodePtr placeholder = std::make_unique<PlaceholderNode>();
    // Keep the element's own box where it can still be read.
    try {
        const Scope& scope = node.variables();
        const auto& size = node.element->properties.general->size;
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
        if (instanceDepth_ == 0) bare->setElementId(node.element->id);
        return bare;
    }
}

}  // namespace keystone::preview
