#pragma once
// The state of a one-shot operation a screen waits for: loading, its data, or
// the failure it ended with.

#include "keystone/core/framewright_exception.hpp"

#include <optional>
#include <utility>

namespace atrium {

template <typename T>
struct AsyncValue {
    enum class Status { loading, data, error };

    Status status = Status::loading;
    T value{};  // meaningful with Status::data
    std::optional<keystone::FramewrightException> error;

    static AsyncValue loading() { return AsyncValue{}; }
    static AsyncValue data(T v) { return AsyncValue{Status::data, std::move(v), std::nullopt}; }
    static AsyncValue failure(keystone::FramewrightException e) {
        return AsyncValue{Status::error, T{}, std::move(e)};
    }

    bool isLoading() const { return status == Status::loading; }
    bool hasError() const { return status == Status::error; }

    bool operator==(const AsyncValue&) const = default;
};

}  // namespace atrium
