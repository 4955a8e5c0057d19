#include "keystone/preview/expansion.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/preview_kinds.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace keystone::preview {
namespace {

constexpr std::size_t index(Axis axis) { return axis == Axis::horizontal ? 0 : 1; }

const ElementLength& lengthOf(const ElementSize& size, Axis axis) {
    return axis == Axis::horizontal ? size.width : size.height;
}

const ElementLength& maximumOf(const ElementSize& size, Axis axis) {
    return axis == Axis::horizontal ? size.maxWidth : size.maxHeight;
}

// An ancestor is bounded along the axis when its length or its maximum is fixed.
bool isBounded(const Element& element, Axis axis) {
    const ElementSize& size = element.properties.general->size;
    return lengthOf(size, axis).mode == SizingMode::fixed || maximumOf(size, axis).mode == SizingMode::fixed;
}

}  // namespace

std::size_t NodeAnswers::slotOf(const ElementTree* node) const {
    // Fibonacci hashing: nodes lie in arrays at a fixed stride, which the
    // multiplication spreads over the high bits.
    const auto bits = std::uint64_t(std::bit_width(slots_.size()) - 1);
    return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(node)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

const NodeAnswers::Answers* NodeAnswers::find(const ElementTree* node) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(node);; i = (i + 1) & mask) {
        if (slots_[i].node == node) return &slots_[i].answers;
        if (!slots_[i].node) return nullptr;
    }
}

NodeAnswers::Answers& NodeAnswers::at(const ElementTree* node) {
    // At most three quarters full, so a probe ends soon at an empty slot.
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(node);; i = (i + 1) & mask) {
        if (slots_[i].node == node) return slots_[i].answers;
        if (!slots_[i].node) {
            slots_[i].node = node;
            ++size_;
            return slots_[i].answers;
        }
    }
}

void NodeAnswers::grow() {
    std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.node) continue;
        std::size_t i = slotOf(slot.node);
        while (slots_[i].node) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void NodeAnswers::erase(const ElementTree* node) {
    if (slots_.empty()) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t gap = slotOf(node);
    while (slots_[gap].node != node) {
        if (!slots_[gap].node) return;
        gap = (gap + 1) & mask;
    }
    // Entries after the gap in the same run move back into it when their
    // own slot lies at or before it, so every probe still finds them.
    for (std::size_t i = (gap + 1) & mask; slots_[i].node; i = (i + 1) & mask) {
        const std::size_t home = slotOf(slots_[i].node);
        if (((i - home) & mask) >= ((i - gap) & mask)) {
            slots_[gap] = slots_[i];
            gap = i;
        }
    }
    slots_[gap] = Slot{};
    --size_;
}

void NodeAnswers::clear() {
    if (size_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), Slot{});
    size_ = 0;
}

const ElementTree* ComponentTrees::tree(const std::string& componentId) {
    auto it = trees_.find(componentId);
    if (it == trees_.end()) {
        const Component* component = layout_.findComponent(componentId);
        it = trees_.emplace(componentId, component ? component->child(layout_, borrowed(&layout_)) : std::nullopt).first;
    }
    return it->second ? &*it->second : nullptr;
}

Expansion::Expansion(const Layout& layout, const PreviewKinds& kinds, ComponentTrees& components)
    : layout_(layout), kinds_(kinds), components_(components) {}

void Expansion::forget(const ElementTree& tree) noexcept {
    if (memo_.empty()) return;
    try {
        std::vector<const ElementTree*> pending{&tree};
        while (!pending.empty()) {
            const ElementTree* node = pending.back();
            pending.pop_back();
            memo_.erase(node);
            for (const ElementTree& child : node->children) pending.push_back(&child);
        }
    } catch (...) {
        memo_.clear();
    }
}

bool Expansion::isExpanded(const ElementTree& node, Axis axis) {
    if (const auto* known = memo_.find(&node); known && (*known)[index(axis)] != 0) return (*known)[index(axis)] > 0;
    if (nesting_ >= kMaxDepth) {
        ++cuts_;
        return false;
    }
    const int cutsBefore = cuts_;
    ++nesting_;
    bool answer = false;
    try {
        answer = compute(node, axis);
    } catch (...) {
        // An element whose size cannot be read renders as a placeholder of its
        // own; it takes no free space.
        answer = false;
    }
    --nesting_;
    if (cuts_ == cutsBefore) memo_.at(&node)[index(axis)] = answer ? 1 : -1;
    return answer;
}

bool Expansion::compute(const ElementTree& node, Axis axis) {
    const Element& element = node.element;
    const ElementLength& length = lengthOf(element.properties.general->size, axis);
    switch (length.mode) {
    case SizingMode::fill: return true;
    case SizingMode::fixed:
        // A fixed length without a number fits the content.
        if (length.size.getDouble(layout_, node.variables())) return false;
        break;
    case SizingMode::fitContent: break;
    }
    const KindPreview& kind = kinds_[element.type];
    if (axis == Axis::horizontal ? kind.fitContentFillsWidth : kind.fitContentFillsHeight) return true;
    return kind.contentExpands && kind.contentExpands(*this, node, axis);
}

bool Expansion::componentExpands(const std::string& componentId, Axis axis) {
    if (std::ranges::find(path_, componentId) != path_.end()) return false;
    const ElementTree* tree = nullptr;
    try {
        tree = components_.tree(componentId);
    } catch (...) {
        return false;
    }
    if (!tree) return false;
    path_.push_back(componentId);
    const bool answer = isExpanded(*tree, axis);
    path_.pop_back();
    return answer;
}

bool isExpanded(const ElementTree& node, const Layout& layout, Axis axis, const PreviewKinds& kinds) {
    ComponentTrees components(layout);
    Expansion expansion(layout, kinds, components);
    return expansion.isExpanded(node, axis);
}

bool isWidthExpanded(const ElementTree& node, const Layout& layout) {
    return isExpanded(node, layout, Axis::horizontal, PreviewKinds::standard());
}

bool isHeightExpanded(const ElementTree& node, const Layout& layout) {
    return isExpanded(node, layout, Axis::vertical, PreviewKinds::standard());
}

bool canExpand(const ElementTree& node, const Layout& layout, Axis axis, const PreviewKinds& kinds) {
    const Scope& asked = node.variables();
    for (const ParentElementTree* link = node.parent.get(); link; link = link->parent.get()) {
        const Element& ancestor = link->element;
        const auto& rule = kinds[ancestor.type].fillForDescendants;
        FillAnswer answer = FillAnswer::whenBounded;
        try {
            if (rule) answer = rule(ancestor, axis, layout, asked);
        } catch (...) {
            answer = FillAnswer::whenBounded;
        }
        switch (answer) {
        case FillAnswer::no: return false;
        case FillAnswer::yes: return true;
        case FillAnswer::whenBounded:
            if (isBounded(ancestor, axis)) return true;
            break;
        }
    }
    return true;
}

bool canWidthExpand(const ElementTree& node, const Layout& layout) {
    return canExpand(node, layout, Axis::horizontal, PreviewKinds::standard());
}

bool canHeightExpand(const ElementTree& node, const Layout& layout) {
    return canExpand(node, layout, Axis::vertical, PreviewKinds::standard());
}

}  // namespace keystone::preview
