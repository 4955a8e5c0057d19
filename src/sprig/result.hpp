#pragma once
// The result of an operation that can fail: a value or a Failure whose text is
// an error code or a message for the user.

#include <expected>
#include <string>
#include <utility>

namespace sprig {

struct Failure {
    std::string message;
    bool operator==(const Failure&) const = default;
};

template <typename T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(std::string message) {
    return std::unexpected<Failure>(Failure{std::move(message)});
}

}  // namespace sprig
