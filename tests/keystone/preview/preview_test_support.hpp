/*
 * Builds node trees for tests and reads laid-out results back from them. box makes the leaves,
 * coloured wraps a node in a filled decoration, and nodes followed by fixed turns a list of sizes
 * into flex children. offsets is meaningful only after the root has been laid out.
 */
#pragma once
// Small builders shared by the preview tests.
#include "keystone/preview/decorated_box_node.hpp"
#include "keystone/preview/flex_node.hpp"
#include "keystone/preview/render_node.hpp"

#include <QImage>
#include <memory>

namespace fwtest::preview {

using namespace keystone::preview;

inline NodePtr box(double width, double height, std::string id = {}) {
    auto node = std::make_unique<SizedBoxNode>(width, height);
    node->setElementId(std::move(id));
    return node;
}

inline NodePtr coloured(QRgb color, NodePtr child) {
    BoxDecoration decoration;
    decoration.fill = QColor::fromRgba(color);
    return std::make_unique<DecoratedBoxNode>(std::move(decoration), QMarginsF(), false, std::move(child));
}

inline NodePtr colouredBox(QRgb color, double width, double height) { return coloured(color, box(width, height)); }

// Takes sizes, not nodes, because the elements of an initializer_list are const and owned nodes
// could not be moved out of it.
inline std::vector<NodePtr> nodes(std::initializer_list<QSizeF> sizes) {
    std::vector<NodePtr> result;
    for (QSizeF size : sizes) result.push_back(box(size.width(), size.height()));
    return result;
}

inline std::vector<FlexChild> fixed(std::vector<NodePtr> children) {
    std::vector<FlexChild> result;
    for (auto& child : children) result.push_back({std::move(child), false});
    return result;
}

// Direct children only, each relative to this node.
inline std::vector<QPointF> offsets(const RenderNode& node) {
    std::vector<QPointF> result;
    for (const auto* child : node.children()) result.push_back(child->offset());
    return result;
}

inline QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y); }

}  // namespace fwtest::preview
