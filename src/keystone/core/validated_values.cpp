/*
 * Each constructor trims the input, runs it through a chain of checks and stores the outcome in
 * the ValueObject base, as either the text or the failure message. A route is also rewritten on
 * the way, so the accepted value can differ from what was typed.
 */
#include "keystone/core/validated_values.hpp"

#include "sprig/text/unicode.hpp"
#include "sprig/text/vali_string.hpp"

namespace keystone {
namespace {

std::expected<std::string, std::string> toExpected(const sprig::ValiChain& chain) {
    if (auto failure = chain.failure()) return std::unexpected(std::move(*failure));
    return chain.text().value_or(std::string());
}

// Braces must enclose the whole segment: "{id}" and "id" pass, while "{id", "id}" and "a{id}" do
// not. An empty segment passes.
bool isMalformedSegment(std::string_view s) {
    const bool opens = s.starts_with('{');
    const bool closes = s.ends_with('}');
    return (opens && !closes) || (closes && !opens) || (s.find('{') != std::string_view::npos && !opens) ||
           (s.find('}') != std::string_view::npos && !closes);
}

sprig::Result<std::string> normaliseRoute(const std::string& trimmed) {
    std::string route = trimmed;
    if (!route.starts_with('/')) route.insert(route.begin(), '/');
    // The size test keeps the root route "/" whole; "home/" has become "/home/" by now and ends as
    // "/home".
    if (route.size() > 1 && route.ends_with('/')) route.pop_back();
    if (route.find(' ') != std::string::npos) return sprig::fail("Page route cannot contain spaces");
    if (route.find_first_of("&?") != std::string::npos) return sprig::fail("Page route cannot contain & or ?");
    std::string_view rest(route);
    // Walks the segments between slashes: "/user/{id}" is checked as "", "user" and "{id}".
    // Without a further slash, substr takes all that is left, and the loop ends after that last
    // segment.
    for (;;) {
        const std::size_t slash = rest.find('/');
        if (isMalformedSegment(rest.substr(0, slash))) {
            return sprig::fail("Page route parameter should start and end with curly braces");
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return route;
}

}  // namespace

ColorStyleName::ColorStyleName(std::string_view input)
    : ValueObject(toExpected(sprig::ValiSprig::sprigString(sprig::trim(input)).min("Enter a name"))) {}

PageRoute::PageRoute(std::string_view input)
    : ValueObject(toExpected(sprig::ValiSprig::sprigString(sprig::trim(input))
                                 .min("Page route must be at least 1 character long")
                                 .custom(normaliseRoute))) {}

}  // namespace keystone
