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

    void reserve(std::size_t count) { entries_.reserve(count); }

    void add(const Element& e) {
        Entry& entry = entries_.emplace_back();
        entry.idHash = hashOf(e.id);
        entry.idBegin = static_cast<std::uint32_t>(chars_.size());
        chars_ += e.id;
        entry.idEnd = static_cast<std::uint32_t>(chars_.size());
        entry.hasParent = e.elementId.has_value();
        if (entry.hasParent) {
            entry.parentHash = e.elementId.hash();  // kept with the shared text
            chars_ += *e.elementId;
        }
        entry.parentEnd = static_cast<std::uint32_t>(chars_.size());
    }

    std::size_t size() const { return entries_.size(); }
    std::string_view id(std::uint32_t i) const {
        const Entry& e = entries_[i];
        return std::string_view(chars_.data() + e.idBegin, e.idEnd - e.idBegin);
    }
    std::size_t idHash(std::uint32_t i) const { return entries_[i].idHash; }
    const std::size_t* idHashAddress(std::uint32_t i) const { return &entries_[i].idHash; }
    const char* idAddress(std::uint32_t i) const { return chars_.data() + entries_[i].idBegin; }
    bool hasParent(std::uint32_t i) const { return entries_[i].hasParent; }
    std::string_view parentId(std::uint32_t i) const {
        const Entry& e = entries_[i];
        return std::string_view(chars_.data() + e.idEnd, e.parentEnd - e.idEnd);
    }
    std::size_t parentHash(std::uint32_t i) const { return entries_[i].parentHash; }

private:
    // What a lookup compares of one element, in one place: two to a cache
    // line, where separate arrays would each cost a line per element met.
    struct Entry {
        std::size_t idHash = 0;
        std::size_t parentHash = 0;  // 0 without a parent
        std::uint32_t idBegin = 0;   // the id in chars_, then the parent id up to parentEnd
        std::uint32_t idEnd = 0;
        std::uint32_t parentEnd = 0;
        bool hasParent = false;
    };

    std::string chars_;  // each element's id, then its parent id
    std::vector<Entry> entries_;
};

// ElementTree::build over ids already collected from `elements`, in their order.
std::optional<ElementTree> buildElementTree(const std::vector<const Element*>& elements, const ElementIds& ids,
                                            const Layout& layout, const PageTree* page, const Component* component,
                                            const std::shared_ptr<const void>& owner);

}  // namespace keystone
