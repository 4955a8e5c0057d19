#include "keystone/preview/element_index.hpp"

#include <vector>

namespace keystone::preview {

ElementIndex::ElementIndex(const RenderNode& root, QPointF origin) {
    // Iterative: a deep page must not run out of stack here either.
    std::vector<std::pair<const RenderNode*, QPointF>> todo{{&root, origin}};
    while (!todo.empty()) {
        auto [node, at] = todo.back();
        todo.pop_back();
        if (!node->elementId().empty())
            entries_.try_emplace(node->elementId(), Entry{node, QRectF(at, node->size())});
        // Reversed, so children are met in paint order (first box wins).
        for (std::size_t i = node->childCount(); i-- > 0;) {
            const RenderNode& child = node->childAt(i);
            todo.emplace_back(&child, at + node->childOrigin(child));
        }
    }
}

const ElementIndex::Entry* ElementIndex::find(std::string_view elementId) const {
    auto it = entries_.find(elementId);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace keystone::preview
