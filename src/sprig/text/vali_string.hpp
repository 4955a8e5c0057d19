#pragma once
// A chain of checks over a text: each check either passes the text on
// (possibly replaced) or turns the chain into a failure message; once failed,
// later checks are not consulted.

#include "sprig/result.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sprig {

class ValiChain;

// The text under validation; an absent text passes every check unchanged.
struct ValiString {
    std::optional<std::string> text;
    bool operator==(const ValiString&) const = default;

    ValiChain operator()() const;
};

class ValiChain {
public:
    explicit ValiChain(ValiString value) : state_(std::move(value)) {}
    static ValiChain failed(std::string message) { return ValiChain(std::unexpected(std::move(message))); }

    // Fails with `message` when the text is empty.
    ValiChain min(std::string message) const;
    // Fails with `message` unless the text equals `other` exactly.
    ValiChain equals(std::string_view other, std::string message) const;
    // Fails with "Value name cannot contain spaces" when the text holds any white space.
    ValiChain matches() const;
    // Fails with "Enter a valid email address" unless the text is an e-mail address.
    ValiChain isEmail() const;
    // The check answers a failure or the text that replaces the chain's text.
    ValiChain custom(const std::function<Result<std::string>(const std::string&)>& check) const;

    bool isFailure() const { return !state_.has_value(); }
    std::optional<std::string> failure() const;
    // The final text; absent on a failure or when the text was absent.
    std::optional<std::string> text() const;
    const std::expected<ValiString, std::string>& result() const { return state_; }

private:
    explicit ValiChain(std::expected<ValiString, std::string> state) : state_(std::move(state)) {}
    template <typename F>
    ValiChain check(F&& test) const;

    std::expected<ValiString, std::string> state_;
};

struct ValiSprig {
    static ValiChain sprigString(std::optional<std::string> text) { return ValiChain(ValiString{std::move(text)}); }
};

inline ValiChain ValiString::operator()() const { return ValiChain(*this); }

// The e-mail rule of isEmail: no leading dot, no two dots in a row, a local
// part of letters, digits and _ ' + - . that ends in a letter, digit, _, + or
// -, then "@", domain labels of letters, digits and - (not starting with -)
// each followed by a dot, and a last label of two or more letters. ASCII
// letters in either case.
bool isEmailAddress(std::string_view text);

}  // namespace sprig
