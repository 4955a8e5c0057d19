/*
 * Runs checks over an optional text and carries the first failure message forward. The built-in
 * checks share one step that calls the test while the chain still holds a text, so a failed chain
 * and a chain without a text both come back as an unchanged copy. A check never alters the chain
 * it is called on; it returns a new one, and dropping that result drops the check.
 */
#include "sprig/text/vali_string.hpp"

#include "sprig/text/unicode.hpp"

namespace sprig {
namespace {

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Checked by hand rather than with a backtracking regex engine, whose recursion
// a long pasted text could drive into a stack overflow.
bool isEmailAddress(std::string_view text) {
    if (text.empty() || text.front() == '.') return false;
    if (text.find("..") != std::string_view::npos) return false;
    // Splits at the first "@". A second one lands in the domain, where neither the labels nor the
    // last label accept it.
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view local = text.substr(0, at);
    for (char c : local) {
        if (!isAsciiAlnum(c) && std::string_view("_'+-.").find(c) == std::string_view::npos) return false;
    }
    // The part before "@" is not empty here, so back() is valid. A closing dot, as in "ann.@", is
    // refused.
    const char lastLocal = local.back();
    if (!isAsciiAlnum(lastLocal) && lastLocal != '_' && lastLocal != '+' && lastLocal != '-') return false;

    std::string_view domain = text.substr(at + 1);
    const std::size_t lastDot = domain.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    // Empty when the domain ends in a dot, which the length test then refuses.
    const std::string_view top = domain.substr(lastDot + 1);
    if (top.size() < 2) return false;
    for (char c : top) {
        if (!isAsciiLetter(c)) return false;
    }
    std::string_view labels = domain.substr(0, lastDot + 1);  // each label followed by its dot
    while (!labels.empty()) {
        const std::size_t dot = labels.find('.');
        const std::string_view label = labels.substr(0, dot);
        if (label.empty() || !isAsciiAlnum(label.front())) return false;
        for (char c : label) {
            if (!isAsciiAlnum(c) && c != '-') return false;
        }
        labels.remove_prefix(dot + 1);
    }
    return true;
}

template <typename F>
ValiChain ValiChain::check(F&& test) const {
    if (!state_ || !state_->text) return *this;
    std::optional<std::string> failure = test(*state_->text);
    if (failure) return failed(std::move(*failure));
    return *this;
}

ValiChain ValiChain::min(std::string message) const {
    return check([&](const std::string& t) -> std::optional<std::string> {
        if (t.empty()) return message;
        return std::nullopt;
    });
}

ValiChain ValiChain::equals(std::string_view other, std::string message) const {
    return check([&](const std::string& t) -> std::optional<std::string> {
        if (t != other) return message;
        return std::nullopt;
    });
}

ValiChain ValiChain::matches() const {
    return check([](const std::string& t) -> std::optional<std::string> {
        if (containsPatternSpace(t)) return std::string("Value name cannot contain spaces");
        return std::nullopt;
    });
}

ValiChain ValiChain::isEmail() const {
    return check([](const std::string& t) -> std::optional<std::string> {
        if (!isEmailAddress(t)) return std::string("Enter a valid email address");
        return std::nullopt;
    });
}

// Repeats the guard of check() because a success here replaces the text: later checks see what
// checkFn returned, not the original.
ValiChain ValiChain::custom(const std::function<Result<std::string>(const std::string&)>& checkFn) const {
    if (!state_ || !state_->text) return *this;
    Result<std::string> r = checkFn(*state_->text);
    if (!r) return failed(std::move(r.error().message));
    return ValiChain(ValiString{std::move(*r)});
}

// An absent text also gives nullopt, since it is not a failure.
std::optional<std::string> ValiChain::failure() const {
    if (state_) return std::nullopt;
    return state_.error();
}

std::optional<std::string> ValiChain::text() const {
    if (!state_) return std::nullopt;
    return state_->text;
}

}  // namespace sprig
