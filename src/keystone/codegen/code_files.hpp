#pragma once
// The fixed files of an exported project, the rule that turns import entries
// into import lines, and the text of one generated source file.

#include "keystone/codegen/generated_code.hpp"

#include <string>
#include <string_view>

namespace keystone {

struct Layout;

struct CodeFiles {
    // The package manifest. The name and version are written plain; one that
    // fails its check below is quoted instead, so it cannot break the file.
    static std::string pubspec(const Layout& layout);
    static std::string pubspec(std::string_view packageName, std::string_view version);
    // A lower-case letter, then lower-case letters, digits and underscores.
    static bool isPackageName(std::string_view name);
    // major.minor.patch with an optional +build of dot-separated parts of
    // letters, digits and hyphens, such as 1.0.0+1.
    static bool isVersion(std::string_view version);
    static std::string analysisOptions();
    // Whether the manifest depends on a package of that name (or the toolkit's own).
    static bool isDependency(std::string_view packageName);
    // The file that declares the shared HTTP client provider.
    static GeneratedCode providers();
    // An entry that starts with "import" as it is; a path inside the library
    // folder as a package import of the exported project.
    static std::string getLayoutImportPath(std::string_view layoutName, const std::string& entry);
    // The formatted file: the sorted import lines, then the code. Raises
    // dart::SyntaxError when the text cannot be read.
    static std::string dartSource(std::string_view layoutName, const GeneratedCode& generated);
};

}  // namespace keystone
