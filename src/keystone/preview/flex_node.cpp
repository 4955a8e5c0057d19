#include "keystone/preview/flex_node.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

double usableGap(double gap) { return std::isfinite(gap) && gap > 0 ? gap : 0.0; }

// The space before the first item and between neighbours for `count` items
// sharing `free` space.
struct Spacing {
    double leading = 0;
    double between = 0;
};

Spacing distribute(MainAlignment alignment, double free, std::size_t count) {
    const double n = double(count);
    switch (alignment) {
    case MainAlignment::start: return {};
    case MainAlignment::center: return {free / 2, 0};
    case MainAlignment::end: return {free, 0};
    case MainAlignment::spaceBetween: return {0, count > 1 ? free / (n - 1) : 0};
    case MainAlignment::spaceAround: return count > 0 ? Spacing{free / n / 2, free / n} : Spacing{};
    case MainAlignment::spaceEvenly: return {free / (n + 1), free / (n + 1)};
    }
    return {};
}

double crossPosition(CrossAlignment alignment, double available, double extent) {
    switch (alignment) {
    case CrossAlignment::start: return 0;
    case CrossAlignment::center: return (available - extent) / 2;
    case CrossAlignment::end: return available - extent;
    }
    return 0;
}

double mainOf(Axis axis, QSizeF size) { return axis == Axis::horizontal ? size.width() : size.height(); }
double crossOf(Axis axis, QSizeF size) { return axis == Axis::horizontal ? size.height() : size.width(); }
QPointF pointOf(Axis axis, double main, double cross) {
    return axis == Axis::horizontal ? QPointF(main, cross) : QPointF(cross, main);
}
QSizeF sizeOf(Axis axis, double main, double cross) {
    return axis == Axis::horizontal ? QSizeF(main, cross) : QSizeF(cross, main);
}

}  // namespace

FlexNode::FlexNode(Options options, std::vector<FlexChild> children)
    : options_(options), children_(std::move(children)) {
    options_.gap = usableGap(options_.gap);
    std::erase_if(children_, [](const FlexChild& child) { return !child.node; });
}

QSizeF FlexNode::performLayout(const BoxConstraints& constraints) {
    const Axis axis = options_.axis;
    const bool horizontal = axis == Axis::horizontal;
    const double maxMain = horizontal ? constraints.maxWidth : constraints.maxHeight;
    const double minMain = horizontal ? constraints.minWidth : constraints.minHeight;
    const double maxCross = horizontal ? constraints.maxHeight : constraints.maxWidth;
    const bool canFlex = std::isfinite(maxMain);
    const double gaps = children_.empty() ? 0 : options_.gap * double(children_.size() - 1);

    auto childConstraints = [&](std::optional<double> tightMain) {
        BoxConstraints result = horizontal ? BoxConstraints{0, kUnbounded, 0, maxCross}
                                           : BoxConstraints{0, maxCross, 0, kUnbounded};
        if (tightMain) {
            (horizontal ? result.minWidth : result.minHeight) = *tightMain;
            (horizontal ? result.maxWidth : result.maxHeight) = *tightMain;
        }
        return result;
    };

    double allocated = 0;
    double cross = 0;
    std::size_t flexCount = 0;
    for (auto& child : children_) {
        if (child.flexible && canFlex) {
            ++flexCount;
            continue;
        }
        const QSizeF size = child.node->layout(childConstraints(std::nullopt));
        allocated += mainOf(axis, size);
        cross = std::max(cross, crossOf(axis, size));
    }
    if (flexCount > 0) {
        const double share = std::max(0.0, maxMain - allocated - gaps) / double(flexCount);
        for (auto& child : children_) {
            if (!child.flexible) continue;
            const QSizeF size = child.node->layout(childConstraints(share));
            allocated += mainOf(axis, size);
            cross = std::max(cross, crossOf(axis, size));
        }
    }

    const double content = allocated + gaps;
    const double ideal = options_.shrinkWrap || !canFlex ? content : maxMain;
    const double mainSize = std::clamp(ideal, minMain, std::max(minMain, maxMain));
    const double crossSize = horizontal ? constraints.constrainHeight(cross) : constraints.constrainWidth(cross);

    const Spacing spacing = distribute(options_.mainAlignment, std::max(0.0, mainSize - content), children_.size());
    double position = spacing.leading;
    for (auto& child : children_) {
        const QSizeF size = child.node->size();
        child.node->setOffset(
            pointOf(axis, position, crossPosition(options_.crossAlignment, crossSize, crossOf(axis, size))));
        position += mainOf(axis, size) + spacing.between + options_.gap;
    }
    return sizeOf(axis, mainSize, crossSize);
}

void FlexNode::performPaint(QPainter& painter) const {
    for (const auto& child : children_) paintChild(*child.node, painter);
}

WrapNode::WrapNode(Options options, std::vector<NodePtr> children)
    : options_(options), children_(std::move(children)) {
    options_.spacing = usableGap(options_.spacing);
    options_.runSpacing = usableGap(options_.runSpacing);
    std::erase_if(children_, [](const NodePtr& child) { return !child; });
}

QSizeF WrapNode::performLayout(const BoxConstraints& constraints) {
    const Axis axis = options_.direction;
    const bool horizontal = axis == Axis::horizontal;
    const double limit = horizontal ? constraints.maxWidth : constraints.maxHeight;
    const BoxConstraints childConstraints =
        horizontal ? BoxConstraints{0, constraints.maxWidth, 0, kUnbounded}
                   : BoxConstraints{0, kUnbounded, 0, constraints.maxHeight};

    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
        double main = 0;
        double cross = 0;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const QSizeF size = children_[i]->layout(childConstraints);
        const double childMain = mainOf(axis, size);
        // A small tolerance keeps rounding from pushing an exact fit to a new run.
        if (runs.empty() || (runs.back().count > 0 && runs.back().main + options_.spacing + childMain > limit + 1e-9))
            runs.push_back({i, 0, 0, 0});
        Run& run = runs.back();
        run.main += (run.count > 0 ? options_.spacing : 0) + childMain;
        run.cross = std::max(run.cross, crossOf(axis, size));
        ++run.count;
    }

    double contentMain = 0;
    double contentCross = 0;
    for (const Run& run : runs) {
        contentMain = std::max(contentMain, run.main);
        contentCross += run.cross;
    }
    if (!runs.empty()) contentCross += options_.runSpacing * double(runs.size() - 1);
    const QSizeF size = constraints.constrain(sizeOf(axis, contentMain, contentCross));
    const double containerMain = mainOf(axis, size);
    const double containerCross = crossOf(axis, size);

    const Spacing runSpacing =
        distribute(options_.runAlignment, std::max(0.0, containerCross - contentCross), runs.size());
    double crossPositionOfRun = runSpacing.leading;
    for (const Run& run : runs) {
        const Spacing childSpacing =
            distribute(options_.alignment, std::max(0.0, containerMain - run.main), run.count);
        double mainPosition = childSpacing.leading;
        for (std::size_t i = run.first; i < run.first + run.count; ++i) {
            const QSizeF childSize = children_[i]->size();
            const double crossInRun = crossPosition(options_.crossAlignment, run.cross, crossOf(axis, childSize));
            children_[i]->setOffset(pointOf(axis, mainPosition, crossPositionOfRun + crossInRun));
            mainPosition += mainOf(axis, childSize) + childSpacing.between + options_.spacing;
        }
        crossPositionOfRun += run.cross + runSpacing.between + options_.runSpacing;
    }
    return size;
}

void WrapNode::performPaint(QPainter& painter) const {
    for (const auto& child : children_) paintChild(*child, painter);
}

}  // namespace keystone::preview
