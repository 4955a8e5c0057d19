#include "atrium/layout/layout_bundle_id.hpp"

#include "keystone/core/name_rules.hpp"
#include "sprig/text/unicode.hpp"

namespace atrium {
namespace {

std::expected<std::string, std::string> validate(std::string_view input) {
    std::string trimmed(sprig::trim(input));
    if (keystone::bundleIdProblem(trimmed)) return std::unexpected(std::string("Invalid bundle id"));
    return trimmed;
}

}  // namespace

LayoutBundleId::LayoutBundleId(std::string_view input) : ValueObject(validate(input)) {}

}  // namespace atrium
