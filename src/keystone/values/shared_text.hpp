#pragma once
// Immutable texts held by one pointer and shared by their copies, where a
// std::string takes four words. An element repeats texts that many elements
// share (its layout's id, its owner's id, its parent's id): texts made on one
// thread from equal strings not long apart share one block, so a page of
// elements holds each such text about once and its records stay small.
// Both read as `const std::string&`; callers never see the block.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace keystone {

namespace shared_text {

struct Block {
    std::atomic<std::uint32_t> refs;
    std::size_t hash;  // std::hash of the text
    std::string text;
};

// A block holding `text` with one reference for the caller: a block made
// recently on this thread with the same text, or a new one.
Block* make(std::string_view text);
inline Block* retain(Block* block) noexcept {
    if (block) block->refs.fetch_add(1, std::memory_order_relaxed);
    return block;
}
void destroy(Block* block) noexcept;
inline void release(Block* block) noexcept {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(block);
}
const std::string& emptyString() noexcept;

}  // namespace shared_text

// A text; the empty text holds no block.
class SharedText {
public:
    SharedText() noexcept = default;
    SharedText(std::string_view text) : block_(text.empty() ? nullptr : shared_text::make(text)) {}  // NOLINT
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}                      // NOLINT
    SharedText(const char* text) : SharedText(std::string_view(text)) {}                             // NOLINT
    SharedText(const SharedText& other) noexcept : block_(shared_text::retain(other.block_)) {}
    SharedText(SharedText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedText& operator=(const SharedText& other) noexcept {
        SharedText(other).swap(*this);
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept {
        SharedText(std::move(other)).swap(*this);
        return *this;
    }
    ~SharedText() { shared_text::release(block_); }

    const std::string& str() const noexcept { return block_ ? block_->text : shared_text::emptyString(); }
    operator const std::string&() const noexcept { return str(); }  // NOLINT
    operator std::string_view() const noexcept { return str(); }    // NOLINT
    const char* c_str() const noexcept { return str().c_str(); }
    const char* data() const noexcept { return str().data(); }
    std::size_t size() const noexcept { return str().size(); }
    bool empty() const noexcept { return !block_; }
    std::size_t hash() const noexcept;

    void swap(SharedText& other) noexcept { std::swap(block_, other.block_); }

    friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
        if (a.block_ == b.block_) return true;
        if (!a.block_ || !b.block_ || a.block_->hash != b.block_->hash) return false;
        return a.block_->text == b.block_->text;
    }
    friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) noexcept { return a.str() == b; }
    friend auto operator<=>(const SharedText& a, const SharedText& b) noexcept { return a.str() <=> b.str(); }
    friend auto operator<=>(const SharedText& a, std::string_view b) noexcept { return std::string_view(a) <=> b; }

private:
    friend class OptionalText;
    shared_text::Block* block_ = nullptr;
};

// A text or none, read like `std::optional<std::string>`.
class OptionalText {
public:
    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}                                         // NOLINT
    OptionalText(std::string_view text) : block_(shared_text::make(text)) {}         // NOLINT
    OptionalText(const std::string& text) : OptionalText(std::string_view(text)) {}  // NOLINT
    OptionalText(const char* text) : OptionalText(std::string_view(text)) {}         // NOLINT
    OptionalText(const std::optional<std::string>& text)                             // NOLINT
        : block_(text ? shared_text::make(*text) : nullptr) {}
    OptionalText(const SharedText& text)  // NOLINT
        : block_(text.block_ ? shared_text::retain(text.block_) : shared_text::make({})) {}
    OptionalText(const OptionalText& other) noexcept : block_(shared_text::retain(other.block_)) {}
    OptionalText(OptionalText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    OptionalText& operator=(const OptionalText& other) noexcept {
        OptionalText(other).swap(*this);
        return *this;
    }
    OptionalText& operator=(OptionalText&& other) noexcept {
        OptionalText(std::move(other)).swap(*this);
        return *this;
    }
    ~OptionalText() { shared_text::release(block_); }

    bool has_value() const noexcept { return block_; }
    explicit operator bool() const noexcept { return block_; }
    const std::string& operator*() const noexcept { return block_->text; }
    const std::string* operator->() const noexcept { return &block_->text; }
    const std::string& value() const;  // throws std::bad_optional_access when none
    std::string value_or(std::string_view fallback) const {
        return block_ ? block_->text : std::string(fallback);
    }
    void reset() noexcept { OptionalText().swap(*this); }
    operator std::optional<std::string>() const {  // NOLINT
        return block_ ? std::optional<std::string>(block_->text) : std::nullopt;
    }
    // The hash of the text (std::hash), when there is one.
    std::size_t hash() const noexcept { return block_->hash; }
    // Where the hash and the text are kept (null when none), to ask for them
    // ahead of a walk that reads many: the blocks lie apart from the records.
    const void* storage() const noexcept { return block_; }
    static constexpr std::size_t kStorageSize = sizeof(shared_text::Block);

    void swap(OptionalText& other) noexcept { std::swap(block_, other.block_); }

    friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
        if (a.block_ == b.block_) return true;
        if (!a.block_ || !b.block_ || a.block_->hash != b.block_->hash) return false;
        return a.block_->text == b.block_->text;
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.block_; }
    friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) noexcept {
        return a.block_ ? b && a.block_->text == *b : !b;
    }
    friend bool operator==(const OptionalText& a, std::string_view b) noexcept { return a.block_ && a.block_->text == b; }
    friend bool operator==(const OptionalText& a, const std::string& b) noexcept { return a.block_ && a.block_->text == b; }
    friend bool operator==(const OptionalText& a, const char* b) noexcept { return a.block_ && a.block_->text == b; }

private:
    shared_text::Block* block_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);
std::ostream& operator<<(std::ostream& out, const OptionalText& text);

}  // namespace keystone

template <>
struct std::hash<keystone::SharedText> {
    std::size_t operator()(const keystone::SharedText& text) const noexcept { return text.hash(); }
};
