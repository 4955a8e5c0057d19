#pragma once
// Helpers the element record tests share: the message a reader throws, the
// keys of a written record in order, and the content fixture.
#include "sprig/json.hpp"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fwtest {

inline std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no error>";
}

inline std::vector<std::string> keysOf(const sprig::Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

inline sprig::Json loadFixture() {
    // __FILE__ may be relative to the build folder; the test run names the source tree.
    const char* root = std::getenv("FW_SOURCE_DIR");
    const auto dir = root ? std::filesystem::path(root) / "tests" / "keystone" / "elements"
                          : std::filesystem::path(__FILE__).parent_path();
    const auto path = dir / "fixtures" / "content.json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return sprig::parse(text.str());
}

}  // namespace fwtest
