#pragma once
// A shared, read-only value whose count lives in its own block: a handle is
// one word where a shared_ptr is two, for structures that hold one per node
// of large trees. Counted across threads, like a shared_ptr, and like it
// without atomic instructions while the process has a single thread.

#include <ext/atomicity.h>

#include <cstddef>
#include <utility>

namespace sprig {

template <typename T>
class Counted {
public:
    Counted() = default;
    Counted(std::nullptr_t) {}
    Counted(const Counted& other) noexcept : block_(other.block_) {
        if (block_) __gnu_cxx::__atomic_add_dispatch(&block_->count, 1);
    }
    Counted(Counted&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Counted& operator=(const Counted& other) noexcept {
        Counted(other).swap(*this);
        return *this;
    }
    Counted& operator=(Counted&& other) noexcept {
        Counted(std::move(other)).swap(*this);
        return *this;
    }
    ~Counted() { reset(); }

    template <typename... Args>
    static Counted make(Args&&... args) {
        Counted out;
        out.block_ = new Block(std::forward<Args>(args)...);
        return out;
    }

    void reset() noexcept {
        Block* block = std::exchange(block_, nullptr);
        if (block && __gnu_cxx::__exchange_and_add_dispatch(&block->count, -1) == 1) delete block;
    }
    void swap(Counted& other) noexcept { std::swap(block_, other.block_); }

    const T* get() const { return block_ ? &block_->value : nullptr; }
    // The value to change, when this handle is its only holder (another
    // thread's last reads of it happen before); null otherwise.
    T* exclusive() {
        if (!block_ || __atomic_load_n(&block_->count, __ATOMIC_ACQUIRE) != 1) return nullptr;
        return &block_->value;
    }
    const T& operator*() const { return block_->value; }
    const T* operator->() const { return &block_->value; }
    explicit operator bool() const { return block_ != nullptr; }

    // The same block, as for shared_ptr.
    friend bool operator==(const Counted& a, const Counted& b) { return a.block_ == b.block_; }
    friend bool operator==(const Counted& a, std::nullptr_t) { return a.block_ == nullptr; }

private:
    struct Block {
        template <typename... Args>
        explicit Block(Args&&... args) : value(std::forward<Args>(args)...) {}
        _Atomic_word count = 1;
        T value;
    };
    Block* block_ = nullptr;
};

}  // namespace sprig
