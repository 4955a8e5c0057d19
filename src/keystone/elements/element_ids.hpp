#pragma once
// What an element tree build reads of each element: its id and its parent id,
// copied end to end with their hashes. The build's passes then read these few
// bytes, not the element records; a page tree collects them in the same pass
// that sorts the layout's elements by page, so each record is read once.

#include "keystone/elements/element_tree.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

class ElementIds {
public:
    static std::size_t hashOf(std::string_view id) { return std::hash<std::string_view>{}(id); }

    void add(const Element& e) {
        idHash_.push_back(hashOf(e.id));
        chars_ += e.id;
        ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
        hasParent_.push_back(e.elementId.has_value());
        parentHash_.push_back(e.elementId ? e.elementId.hash() : 0);  // kept with the shared text
        if (e.elementId) chars_ += *e.elementId;
        ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
    }

    std::size_t size() const { return idHash_.size(); }
    std::string_view id(std::uint32_t i) const { return text(2 * i); }
    std::size_t idHash(std::uint32_t i) const { return idHash_[i]; }
    const std::size_t* idHashAddress(std::uint32_t i) const { return &idHash_[i]; }
    const char* idAddress(std::uint32_t i) const { return chars_.data() + (i ? ends_[2 * i - 1] : 0); }
    bool hasParent(std::uint32_t i) const { return hasParent_[i]; }
    std::string_view parentId(std::uint32_t i) const { return text(2 * i + 1); }
    std::size_t parentHash(std::uint32_t i) const { return parentHash_[i]; }

private:
    std::string_view text(std::size_t k) const {
        const std::uint32_t begin = k ? ends_[k - 1] : 0;
        return std::string_view(chars_.data() + begin, ends_[k] - begin);
    }

    std::string chars_;                 // each element's id, then its parent id
    std::vector<std::uint32_t> ends_;   // per element: where its id ends in chars_, then where its parent id ends
    std::vector<std::size_t> idHash_;
    std::vector<std::size_t> parentHash_;  // 0 without a parent
    std::vector<bool> hasParent_;
};

// ElementTree::build over ids already collected from `elements`, in their order.
std::optional<ElementTree> buildElementTree(const std::vector<const Element*>& elements, const ElementIds& ids,
                                            const Layout& layout, const PageTree* page, const Component* component,
                                            const std::shared_ptr<const void>& owner);

}  // namespace keystone
