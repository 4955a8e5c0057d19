#pragma once
// A value kept behind a shared handle: copies share the pointee until one of
// them is changed through `mut()` (copy on write), and two boxes holding the
// same pointee compare equal without a walk. It lets a large record that is
// copied far more often than it is changed (each part of an element's
// properties, copied with every layout the store hands out) cost a reference
// count per copy, and the box one word.
// An empty box (default-made or moved from) holds the default value.

#include "sprig/util/counted.hpp"

#include <concepts>
#include <type_traits>
#include <utility>

namespace keystone {

template <typename T>
class SharedBox {
public:
    SharedBox() = default;
    SharedBox(const T& value) : ptr_(sprig::Counted<T>::make(value)) {}  // NOLINT: implicit like the value
    SharedBox(T&& value) : ptr_(sprig::Counted<T>::make(std::move(value))) {}  // NOLINT
    // Anything the value itself is made from (an alternative of a variant).
    template <typename U>
        requires(!std::same_as<std::remove_cvref_t<U>, SharedBox> && !std::same_as<std::remove_cvref_t<U>, T> &&
                 std::constructible_from<T, U &&>)
    SharedBox(U&& value) : ptr_(sprig::Counted<T>::make(std::forward<U>(value))) {}  // NOLINT

    const T& operator*() const { return ptr_ ? *ptr_ : empty(); }
    const T* operator->() const { return &**this; }

    // The value to change, owned by this box alone from now on.
    T& mut() {
        if (T* own = ptr_.exclusive()) return *own;
        ptr_ = ptr_ ? sprig::Counted<T>::make(*ptr_) : sprig::Counted<T>::make();
        return *ptr_.exclusive();
    }

    bool operator==(const SharedBox& other) const { return ptr_ == other.ptr_ || **this == *other; }

private:
    static const T& empty() {
        static const T value{};
        return value;
    }

    sprig::Counted<T> ptr_;
};

}  // namespace keystone
