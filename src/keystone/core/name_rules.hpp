#pragma once
// The rules of the names that users type and the export writes into source:
// one rule per kind of name, used by the validated value under the field and
// by the export alike, so a name accepted as typed is never refused later.
// Each rule answers the message for the user, or none when the name can be used.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace keystone {

namespace dart {

// Letters, digits and underscores (ASCII), not starting with a digit.
bool isPlainIdentifier(std::string_view name);
// Words that name nothing in the exported language, such as `class` or `null`.
bool isReservedWord(std::string_view name);
// Words that cannot name a type or library, such as `import` or `dynamic`;
// `await` and `yield` are counted here, being reserved in asynchronous code.
bool isBuiltInWord(std::string_view name);
// Types that generated code names; a data type of that name would hide them.
bool isCoreTypeName(std::string_view name);

}  // namespace dart

// The name of a data type, also its class and (snake-cased) file name.
std::optional<std::string> structureNameProblem(std::string_view name);
// A field of a data type, also the member of its class.
std::optional<std::string> fieldNameProblem(std::string_view name);
// A value of an enum, also its constant.
std::optional<std::string> enumValueNameProblem(std::string_view name);
// An API, also its method, provider and (snake-cased) file name.
std::optional<std::string> apiNameProblem(std::string_view name);
// An API group, also its file name and, with "Group" after it, its class.
std::optional<std::string> apiGroupNameProblem(std::string_view name);
// A variable or parameter, also a parameter of generated methods.
std::optional<std::string> variableNameProblem(std::string_view name);
// The bundle id that the exported project is created with: three or more
// parts of ASCII letters and digits separated by dots, each part starting
// with a letter. Checked as it is (the field trims what is typed).
std::optional<std::string> bundleIdProblem(std::string_view id);

// A display name (project, layout): the input trimmed, or `message` when
// nothing is left.
std::expected<std::string, std::string> trimmedNotEmpty(std::string_view input, std::string message);
// A typed name judged by `rule` as it is (no trimming): the input, or the
// rule's message.
std::expected<std::string, std::string> checkedName(std::string_view input,
                                                    std::optional<std::string> (*rule)(std::string_view));

}  // namespace keystone
