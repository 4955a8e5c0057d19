#pragma once
// A validated user input: checked once when made, it then holds either the
// message that tells the user what is wrong or the accepted value. Validated
// values over the same T compare by what they hold, whatever their subtype.

#include "keystone/core/model_state.hpp"
#include "keystone/core/unexpected_error.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace keystone {

template <typename T>
class ValueObject {
public:
    bool isValid() const { return value_.has_value(); }

    std::optional<std::string> failure() const {
        if (value_) return std::nullopt;
        return value_.error();
    }

    // The accepted value; raises UnexpectedError on a failure (test isValid first).
    const T& getOrCrash() const {
        if (!value_) throw UnexpectedError();
        return *value_;
    }

    const std::expected<T, std::string>& value() const { return value_; }

    // "ValueObject(Left(<failure>))" or "ValueObject(Right(<value>))"
    std::string toString() const {
        if (!value_) return "ValueObject(Left(" + value_.error() + "))";
        return "ValueObject(Right(" + detail::valueText(*value_) + "))";
    }

    friend bool operator==(const ValueObject& a, const ValueObject& b) { return a.value_ == b.value_; }

protected:
    explicit ValueObject(std::expected<T, std::string> value) : value_(std::move(value)) {}

private:
    std::expected<T, std::string> value_;
};

}  // namespace keystone

template <typename T>
struct std::hash<keystone::ValueObject<T>> {
    std::size_t operator()(const keystone::ValueObject<T>& v) const {
        if (v.isValid()) return std::hash<T>{}(v.getOrCrash());
        return std::hash<std::string>{}(*v.failure());
    }
};
