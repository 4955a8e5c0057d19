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

// A YAML scalar in single quotes, with quotes doubled.
std::string yamlQuoted(std::string_view text) {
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
    out += "name: " + yamlQuoted(packageName) + "\n";
    out += "description: 'A new Framewright layout'\n";
    out += "publish_to: 'none'\n";
    out += "version: " + yamlQuoted(version) + "\n";
    out += "\nenvironment:\n  sdk: ^3.7.2\n";
    out += "\ndependencies:\n  flutter:\n    sdk: flutter\n  flutter_web_plugins:\n    sdk: flutter\n\n";
    for (const auto& [name, constraint] : kDependencies) out += std::string("  ") + name + ": " + constraint + "\n";
    out += "\ndev_dependencies:\n";
    for (const auto& [name, constraint] : kDevDependencies) out += std::string("  ") + name + ": " + constraint + "\n";
    out += "\nflutter:\n  uses-material-design: true\n";
    return out;
}

bool CodeFiles::isDependency(std::string_view packageName) {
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
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::string source = "      ";
    for (const auto& line : lines) source += line + ";\n";
    source += "\n      " + generated.code + "\n      ";
    return dart::formatSource(source);
}

}  // namespace keystone
