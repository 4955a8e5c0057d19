#pragma once
// Where each element of a laid-out render tree lies on the page, by element
// id, so the canvas finds an element's box without walking the tree again.
// Built after every layout; scroll offsets are taken into account, a paint-only
// rotation is not (the box is the unrotated one).
#include "keystone/preview/render_node.hpp"

#include <QRectF>

#include <string>
#include <string_view>
#include <unordered_map>

namespace keystone::preview {

class ElementIndex {
public:
    struct Entry {
        const RenderNode* node = nullptr;
        QRectF rect;  // in the coordinates of the root
    };

    ElementIndex() = default;
    // Indexes the subtree of `root` placed at `origin`; where an element shows
    // more than once (items of a list), its first box counts.
    explicit ElementIndex(const RenderNode& root, QPointF origin = {});

    const Entry* find(std::string_view elementId) const;
    std::size_t size() const { return entries_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

}  // namespace keystone::preview
