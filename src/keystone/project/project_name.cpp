#include "keystone/project/project_name.hpp"

#include "sprig/text/unicode.hpp"
#include "sprig/text/vali_string.hpp"

namespace keystone {
namespace {

std::expected<std::string, std::string> trimmedNotEmpty(std::string_view input, std::string message) {
    const auto chain = sprig::ValiSprig::sprigString(sprig::trim(input)).min(std::move(message));
    if (auto failure = chain.failure()) return std::unexpected(std::move(*failure));
    return chain.text().value_or(std::string());
}

}  // namespace

ProjectName::ProjectName(std::string_view input) : ValueObject(trimmedNotEmpty(input, "Enter a project name")) {}

}  // namespace keystone
