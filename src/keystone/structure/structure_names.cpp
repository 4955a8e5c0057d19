#include "keystone/structure/structure_names.hpp"

#include "sprig/text/recase.hpp"
#include "sprig/text/vali_string.hpp"

namespace keystone {
namespace {

std::expected<std::string, std::string> toExpected(const sprig::ValiChain& chain) {
    if (auto failure = chain.failure()) return std::unexpected(std::move(*failure));
    return chain.text().value_or(std::string());
}

sprig::ValiChain recased(std::string_view input, std::string empty, std::string (*recase)(std::string_view),
                         std::string wrongCase) {
    return sprig::ValiSprig::sprigString(std::string(input))
        .min(std::move(empty))
        .custom([&](const std::string& text) -> sprig::Result<std::string> {
            if (recase(text) != text) return sprig::fail(wrongCase);
            return text;
        });
}

}  // namespace

StructureName::StructureName(std::string_view input)
    : ValueObject(toExpected(recased(input, "Enter a structure name", sprig::StringRecase::pascalCase,
                                     "Structure name must be in PascalCase"))) {}

FieldName::FieldName(std::string_view input)
    : ValueObject(toExpected(
          recased(input, "Enter a field name", sprig::StringRecase::camelCase, "Field name must be in camelCase"))) {}

ValueName::ValueName(std::string_view input)
    : ValueObject(toExpected(sprig::ValiSprig::sprigString(std::string(input)).min("Enter a value name").matches())) {}

}  // namespace keystone
