#include "atrium/layout/layout_bundle_id.hpp"

#include "sprig/text/unicode.hpp"

#include <regex>

namespace atrium {
namespace {

std::expected<std::string, std::string> validate(std::string_view input) {
    static const std::regex pattern(R"(^[a-z0-9]+(\.[a-z0-9]+){2,})", std::regex::icase);
    std::string trimmed(sprig::trim(input));
    // Only the start must match: whatever follows three parts is accepted.
    if (std::regex_search(trimmed, pattern, std::regex_constants::match_continuous)) return trimmed;
    return std::unexpected(std::string("Invalid bundle id"));
}

}  // namespace

LayoutBundleId::LayoutBundleId(std::string_view input) : ValueObject(validate(input)) {}

}  // namespace atrium
