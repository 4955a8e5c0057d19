#include "keystone/values/shared_text.hpp"

#include <array>
#include <functional>
#include <ostream>

namespace keystone {

namespace shared_text {

namespace {

// The blocks made last on this thread, by hash: a layout's elements come
// mostly grouped by page and by parent, so the texts they repeat were made a
// short while before. The table holds a reference to each, so at most its
// size of small blocks per thread outlive their texts.
struct RecentBlocks {
    static constexpr std::size_t kSlots = 256;
    std::array<Block*, kSlots> slots{};

    ~RecentBlocks() {
        for (Block* block : slots) release(block);
    }
};

thread_local RecentBlocks recentBlocks;

}  // namespace

Block* make(std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    Block*& slot = recentBlocks.slots[hash % RecentBlocks::kSlots];
    if (slot && slot->hash == hash && slot->text == text) return retain(slot);
    Block* block = new Block{{2}, hash, std::string(text)};  // the caller's reference and the table's
    release(std::exchange(slot, block));
    return block;
}

void destroy(Block* block) noexcept { delete block; }

const std::string& emptyString() noexcept {
    static const std::string empty;
    return empty;
}

}  // namespace shared_text

std::size_t SharedText::hash() const noexcept {
    return block_ ? block_->hash : std::hash<std::string_view>{}(std::string_view());
}

const std::string& OptionalText::value() const {
    if (!block_) throw std::bad_optional_access();
    return block_->text;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
    return text ? out << *text : out << "(none)";
}

}  // namespace keystone
