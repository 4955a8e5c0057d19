/*
 * Supplies the fixed texts of an exported Flutter project and joins generated code with its
 * imports into one formatted source file. The manifest overload that takes a layout snake-cases
 * its name and hands over to the one that takes plain strings, where the name and version checks
 * decide whether each value is written plain or quoted. The same dependency tables feed the
 * manifest and the test for clashing package names, so an entry added to them reaches both. The
 * functions keep no state between calls.
 */
#include "keystone/codegen/code_files.hpp"

#include "keystone/codegen/dart_format.hpp"
#include "keystone/layout/layout.hpp"
#include "sprig/text/recase.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace keystone {
namespace {

constexpr std::pair<const char*, const char*> kDependencies[] = {
    {"collection", "^1.19.0"},         {"dio", "^5.7.0"},
    {"drift", "^2.23.0"},              {"drift_flutter", "^0.2.4"},
    {"flutter_hooks", "^0.21.2"},      {"freezed_annotation", "^3.0.0"},
    {"go_router", "^14.6.1"},          {"google_fonts", "^6.2.1"},
    {"hooks_riverpod", "^2.6.1"},      {"intl", "^0.20.1"},
    {"json_annotation", "^4.9.0"},     {"riverpod_annotation", "^2.6.1"},
    {"simple_animations", "^5.1.0"},
};

constexpr std::pair<const char*, const char*> kDevDependencies[] = {
    {"flutter_lints", "^5.0.0"},         {"build_runner", "^2.4.13"}, {"drift_dev", "^2.23.0"},
    {"flutter_launcher_icons", "^0.14.1"}, {"freezed", "^3.0.3"},       {"go_router_builder", "^2.8.1"},
    {"json_serializable", "^6.9.0"},     {"riverpod_generator", "^2.6.5"},
};

// Plain ASCII ranges: the locale plays no part, and a byte of a multi-byte character fails all
// three tests.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isAlnum(char c) { return isDigit(c) || isLower(c) || (c >= 'A' && c <= 'Z'); }

// One or more characters, all passing `test`.
template <typename Test>
bool allOf(std::string_view text, Test&& test) {
    // std::all_of accepts an empty range, so the test for empty text is what rejects a version
    // such as 1..0 with a missing part.
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

// Parts separated by single dots, each checked by `part`.
template <typename Part>
bool dotted(std::string_view text, std::size_t count, Part&& part) {
    std::size_t n = 0;
    for (;;) {
        const auto dot = text.find('.');
        // With no dot left, substr takes the whole remainder. A trailing dot leaves an empty last
        // part for `part` to judge, so 1.0. fails under allOf.
        if (!part(text.substr(0, dot))) return false;
        ++n;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // A count of 0 accepts any number of parts; 1.0 ends with n = 2 and fails a count of 3.
    return count == 0 || n == count;
}

// The name and version stand plain, as the manifest format writes them. The
// export checks both first; text that would not read back as itself is
// quoted, with quotes doubled, so it can never change the file around it.
std::string yamlScalar(std::string_view text, bool plain) {
    if (plain) return std::string(text);
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "''";
        else out.push_back(c);
    }
    return out + "'";
}

}  // namespace

std::string CodeFiles::pubspec(const Layout& layout) {
    return pubspec(sprig::StringRecase::snakeCase(layout.name), layout.properties.version);
}

std::string CodeFiles::pubspec(std::string_view packageName, std::string_view version) {
    std::string out;
    out += "name: " + yamlScalar(packageName, isPackageName(packageName)) + "\n";
    out += "description: 'A new Framewright layout'\n";
    out += "publish_to: 'none'\n";
    out += "version: " + yamlScalar(version, isVersion(version)) + "\n";
    out += "\nenvironment:\n  sdk: ^3.7.2\n";
    out += "\ndependencies:\n  flutter:\n    sdk: flutter\n  flutter_web_plugins:\n    sdk: flutter\n\n";
    for (const auto& [name, constraint] : kDependencies) out += std::string("  ") + name + ": " + constraint + "\n";
    out += "\ndev_dependencies:\n";
    for (const auto& [name, constraint] : kDevDependencies) out += std::string("  ") + name + ": " + constraint + "\n";
    out += "\nflutter:\n  uses-material-design: true\n";
    return out;
}

bool CodeFiles::isPackageName(std::string_view name) {
    return !name.empty() && isLower(name.front()) &&
           allOf(name, [](char c) { return isLower(c) || isDigit(c) || c == '_'; });
}

bool CodeFiles::isVersion(std::string_view version) {
    // The first + ends the core: 1.0.0+1 splits into 1.0.0 and 1. A second + lands in the build
    // text, where no part may hold it.
    const auto plus = version.find('+');
    const auto core = version.substr(0, plus);
    if (!dotted(core, 3, [](std::string_view n) { return allOf(n, isDigit); })) return false;
    if (plus == std::string_view::npos) return true;
    return dotted(version.substr(plus + 1), 0, [](std::string_view n) {
        return allOf(n, [](char c) { return isAlnum(c) || c == '-'; });
    });
}

bool CodeFiles::isDependency(std::string_view packageName) {
    // These two come from the SDK and are written straight into the manifest text, so the tables
    // below do not hold them.
    if (packageName == "flutter" || packageName == "flutter_web_plugins") return true;
    for (const auto& [name, constraint] : kDependencies)
        if (packageName == name) return true;
    for (const auto& [name, constraint] : kDevDependencies)
        if (packageName == name) return true;
    return false;
}

std::string CodeFiles::analysisOptions() {
    return "include: package:flutter_lints/flutter.yaml\n"
           "\n"
           "analyzer:\n"
           "  exclude:\n"
           "    - \"build/**\"\n"
           "    - \"**/*.g.dart\"\n"
           "    - \"**/*.freezed.dart\"\n"
           "\n"
           "formatter:\n"
           "  page_width: 100\n";
}

GeneratedCode CodeFiles::providers() {
    // build_runner writes the part file named here, so the source is incomplete until the
    // generator has run.
    return {"part 'providers.g.dart';\n\n@riverpod\nDio dio(Ref ref) => Dio();\n",
            {"import 'package:dio/dio.dart'", "import 'package:riverpod_annotation/riverpod_annotation.dart'",
             "import 'package:hooks_riverpod/hooks_riverpod.dart'"}};
}

std::string CodeFiles::getLayoutImportPath(std::string_view layoutName, const std::string& entry) {
    if (entry.starts_with("import")) return entry;
    return "import 'package:" + sprig::StringRecase::snakeCase(layoutName) + "/" + entry + "'";
}

std::string CodeFiles::dartSource(std::string_view layoutName, const GeneratedCode& generated) {
    std::vector<std::string> lines;
    for (const auto& entry : generated.imports) lines.push_back(getLayoutImportPath(layoutName, entry));
    // Sorting puts equal lines side by side, which std::unique needs to drop repeats. Entries are
    // expanded first, so a path and the spelled-out import of the same file count as one.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::string source = "      ";
    // Import entries carry no semicolon; it is added here.
    for (const auto& line : lines) source += line + ";\n";
    source += "\n      " + generated.code + "\n      ";
    return dart::formatSource(source);
}

}  // namespace keystone
