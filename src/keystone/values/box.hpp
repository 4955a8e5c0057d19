#pragma once
// An owning pointer with value semantics: copies deeply and compares by the
// pointee, so recursive records (a list type of list types, a chain of steps)
// stay plain values.

#include <memory>
#include <utility>

namespace keystone {

template <typename T>
class Box {
public:
    Box(const T& value) : ptr_(std::make_unique<T>(value)) {}   // NOLINT: implicit like the value itself
    Box(T&& value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT
    Box(const Box& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
    Box(Box&& other) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
        return *this;
    }
    Box& operator=(Box&& other) noexcept = default;
    ~Box() = default;

    const T& operator*() const { return *ptr_; }
    const T* operator->() const { return ptr_.get(); }
    const T& get() const { return *ptr_; }
    // The pointee is owned alone, so a box that may change may change it.
    T& operator*() { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    // False only for a box whose pointee was moved out.
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    bool operator==(const Box& other) const {
        if (!ptr_ || !other.ptr_) return ptr_ == other.ptr_;
        return *ptr_ == *other.ptr_;
    }

private:
    std::unique_ptr<T> ptr_;
};

}  // namespace keystone
