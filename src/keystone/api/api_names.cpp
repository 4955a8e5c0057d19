#include "keystone/api/api_names.hpp"

#include "sprig/text/recase.hpp"
#include "sprig/text/vali_string.hpp"

namespace keystone {
namespace {

std::expected<std::string, std::string> recased(std::string_view input, std::string empty,
                                                std::string (*recase)(std::string_view), std::string wrongCase) {
    const auto chain = sprig::ValiSprig::sprigString(std::string(input))
                           .min(std::move(empty))
                           .custom([&](const std::string& text) -> sprig::Result<std::string> {
                               if (recase(text) != text) return sprig::fail(wrongCase);
                               return text;
                           });
    if (auto failure = chain.failure()) return std::unexpected(std::move(*failure));
    return chain.text().value_or(std::string());
}

}  // namespace

ApiName::ApiName(std::string_view input)
    : ValueObject(
          recased(input, "Enter a API name", sprig::StringRecase::camelCase, "API name must be in camelCase")) {}

ApiGroupName::ApiGroupName(std::string_view input)
    : ValueObject(recased(input, "Enter a API Group name", sprig::StringRecase::pascalCase,
                          "API Group name must be in PascalCase")) {}

VariableName::VariableName(std::string_view input)
    : ValueObject(recased(input, "Enter a variable name", sprig::StringRecase::camelCase,
                          "Variable name must be in camelCase")) {}

}  // namespace keystone
