#pragma once
// What an element tree build reads of each element: its id and its parent id,
// copied end to end with their hashes. The build's passes then read these few
// bytes, not the element records; a page tree collects them in the same pass
// that sorts the layout's elements by page, so each record is read once.

#include "keystone/elements/element_tree.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

class ElementIds {
public:
    // The low half of std::hash: lookups compare it before the text, and it
    // keeps an entry at 16 bytes.
    static std::uint32_t hashOf(std::string_view id) {
        return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
    }

    void reserve(std::size_t count) { entries_.reserve(count); }

    void add(const Element& e) {
        const std::size_t parentSize = e.elementId ? e.elementId->size() : 0;
        if (chars_.size() + e.id.size() + parentSize >= kHasParent) throw std::length_error("element ids too long");
        Entry& entry = entries_.emplace_back();
        entry.idHash = hashOf(e.id);
        entry.idBegin = static_cast<std::uint32_t>(chars_.size());
        chars_ += e.id;
        entry.idEnd = static_cast<std::uint32_t>(chars_.size());
        if (e.elementId) {
            entry.idEnd |= kHasParent;
            entry.parentHash = static_cast<std::uint32_t>(e.elementId.hash());  // kept with the shared text
            chars_ += *e.elementId;
        }
    }

    std::size_t size() const { return entries_.size(); }
    std::string_view id(std::uint32_t i) const {
        const Entry& e = entries_[i];
        return std::string_view(chars_.data() + e.idBegin, idEnd(e) - e.idBegin);
    }
    std::uint32_t idHash(std::uint32_t i) const { return entries_[i].idHash; }
    const std::uint32_t* idHashAddress(std::uint32_t i) const { return &entries_[i].idHash; }
    const char* idAddress(std::uint32_t i) const { return chars_.data() + entries_[i].idBegin; }
    bool hasParent(std::uint32_t i) const { return entries_[i].idEnd & kHasParent; }
    // The parent id runs up to where the next element's id begins.
    std::string_view parentId(std::uint32_t i) const {
        const std::uint32_t begin = idEnd(entries_[i]);
        const std::size_t end = i + 1 < entries_.size() ? entries_[i + 1].idBegin : chars_.size();
        return std::string_view(chars_.data() + begin, end - begin);
    }
    std::uint32_t parentHash(std::uint32_t i) const { return entries_[i].parentHash; }

private:
    static constexpr std::uint32_t kHasParent = std::uint32_t(1) << 31;

    // What a lookup compares of one element, in one place: four to a cache
    // line, where separate arrays would each cost a line per element met.
    struct Entry {
        std::uint32_t idHash = 0;
        std::uint32_t parentHash = 0;  // 0 without a parent
        std::uint32_t idBegin = 0;     // the id in chars_, then the parent id
        std::uint32_t idEnd = 0;       // with kHasParent when there is a parent id
    };
    static std::uint32_t idEnd(const Entry& e) { return e.idEnd & ~kHasParent; }

    std::string chars_;  // each element's id, then its parent id
    std::vector<Entry> entries_;
};

// ElementTree::build over ids already collected from `elements`, in their order.
std::optional<ElementTree> buildElementTree(const std::vector<const Element*>& elements, const ElementIds& ids,
                                            const Layout& layout, const PageTree* page, const Component* component,
                                            const std::shared_ptr<const void>& owner);

}  // namespace keystone
