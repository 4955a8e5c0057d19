#pragma once
// The canvas's preview state: "breakpoint" names the breakpoint shown, an
// element id holds the index of the branch or page shown or "disabled".

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace keystone {

using UiState = std::map<std::string, std::string, std::less<>>;

// An index stored in the preview state: decimal digits with an optional sign,
// surrounding blanks allowed; none for any other text.
inline std::optional<std::int64_t> parseUiIndex(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The page of `count` pages that the preview state shows for the page view
// `elementId`: its index, or the first page when the entry is missing, is no
// index or is out of range.
inline std::size_t shownPage(const UiState& uiState, std::string_view elementId, std::size_t count) {
    const auto it = uiState.find(elementId);
    const std::optional<std::int64_t> index = it == uiState.end() ? std::optional<std::int64_t>(0)
                                                                   : parseUiIndex(it->second);
    if (!index || *index < 0 || std::uint64_t(*index) >= count) return 0;
    return std::size_t(*index);
}

}  // namespace keystone
