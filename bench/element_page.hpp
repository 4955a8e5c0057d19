#pragma once
// A layout with one page, "page_bench", of exactly `count` elements, for the
// benchmarks of the preview and the editor's canvas.
#include "keystone/elements/element_tree.hpp"
#include "keystone/layout/layout.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace fwbench {

// A layout with one page of exactly `count` elements: sections of 100
// elements, each a tree of columns, rows, flows and z-order stacks with four
// children each down to text leaves. Nested, each section sits inside the one
// before, so the page grows deeper as it grows larger; otherwise the sections
// are side by side in the root column and the depth stays the same.
class ElementPage {
public:
    explicit ElementPage(int count, bool nested = true) {
        layout.id = "layout_bench";
        layout.properties.homePageId = "page_bench";
        keystone::Page page;
        page.id = "page_bench";
        page.name = "Bench";
        page.route = "/bench";
        page.layoutId = layout.id;
        layout.pages.push_back(page);
        layout.elements.reserve(std::size_t(count));
        const std::string root = add(std::nullopt, keystone::ElementType::container);
        configure(root, keystone::StackType::vertical, true);
        int remaining = count - 1;
        std::string parent = root;
        for (int depth = 0; remaining > 0; ++depth) {
            const int sectionSize = std::min(remaining, 100);
            remaining -= sectionSize;
            const std::string section = add(parent, keystone::ElementType::container);
            configure(section, keystone::StackType::vertical, false);
            block(section, sectionSize - 1, depth);
            if (nested) parent = section;
        }
        tree = keystone::ElementTree::build(layout.elements, layout, nullptr, nullptr);
    }

    keystone::Layout layout;
    std::optional<keystone::ElementTree> tree;

private:
    std::string add(const std::optional<std::string>& parent, keystone::ElementType type) {
        keystone::Element e;
        e.id = "ele_" + std::to_string(layout.elements.size());
        e.name = e.id;
        e.type = type;
        e.layoutId = "layout_bench";
        e.elementId = parent;
        e.usageId = "page_bench";
        e.properties = keystone::ElementProperties::empty(
            std::nullopt, keystone::ElementSize::fromSides(std::nullopt, std::nullopt), type);
        if (type == keystone::ElementType::text)
            std::get<keystone::TextElementProperties>(e.properties.core).mutableRecord().content =
                keystone::units::stringValue("Item " + e.id);
        if (parent) index_.at(*parent)->children.push_back(e.id);
        layout.elements.push_back(std::move(e));
        index_[layout.elements.back().id] = &layout.elements.back();
        return layout.elements.back().id;
    }

    void configure(const std::string& id, keystone::StackType type, bool scrollable) {
        auto& stack = std::get<keystone::ContainerElementProperties>(index_.at(id)->properties.core).mutableRecord().stack;
        stack.type = type;
        stack.scrollable = scrollable;
        stack.gap.main = keystone::units::doubleValue(4.0);
        stack.gap.cross = keystone::units::doubleValue(4.0);
        index_.at(id)->properties.general.mut().padding = keystone::ElementPadding::symmetric(
            keystone::units::doubleValue(2.0), keystone::units::doubleValue(2.0));
    }

    // `budget` elements under `parent`.
    void block(const std::string& parent, int budget, int depth) {
        if (budget <= 0) return;
        const int children = std::min(4, budget);
        const int below = budget - children;
        for (int i = 0; i < children; ++i) {
            const int share = below / children + (i < below % children ? 1 : 0);
            if (share == 0) {
                add(parent, keystone::ElementType::text);
                continue;
            }
            const std::string box = add(parent, keystone::ElementType::container);
            static constexpr keystone::StackType kTypes[] = {keystone::StackType::vertical,
                                                             keystone::StackType::horizontal,
                                                             keystone::StackType::height, keystone::StackType::vertical};
            configure(box, kTypes[(depth + i) % 4], false);
            if ((depth + i) % 4 == 3)
                std::get<keystone::ContainerElementProperties>(index_.at(box)->properties.core).mutableRecord().stack.wrap =
                    true;
            block(box, share, depth + 1);
        }
    }

    std::unordered_map<std::string, keystone::Element*> index_;
};

}  // namespace fwbench
