#pragma once
// The fixture layout: every kind of content. Its folders, settings, data
// types, APIs and assets are in layout/fixtures/layout.json; its pages,
// components and elements are those of the element fixture, put in their
// places.

#include "sprig/json.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fixtures {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test run names the source tree; __FILE__ may be relative to the build
// folder (a compiler cache rewrites it), so it is only the fallback.
inline std::filesystem::path keystoneTests() {
    if (const char* root = std::getenv("FW_SOURCE_DIR")) return std::filesystem::path(root) / "tests" / "keystone";
    return std::filesystem::path(__FILE__).parent_path().parent_path();
}

inline std::string layoutFrameText() { return readText(keystoneTests() / "layout" / "fixtures" / "layout.json"); }

// The frame with the element fixture's pages, components and elements.
inline sprig::Json fullLayout() {
    sprig::Json layout = sprig::parse(layoutFrameText());
    const sprig::Json content = sprig::parse(readText(keystoneTests() / "elements" / "fixtures" / "content.json"));
    for (const char* key : {"pages", "components", "elements"}) layout[key] = content.at(key);
    return layout;
}

}  // namespace fixtures
