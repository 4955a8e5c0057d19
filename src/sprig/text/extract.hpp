#pragma once
// Names written between braces, such as the path variables of a URL.

#include <string>
#include <string_view>
#include <vector>

namespace sprig {

struct ExtractHelpers {
    // Every "{name}" from left to right, without overlap: the text between the
    // braces (one or more characters, none of them "}").
    static std::vector<std::string> inBetween(std::string_view text);
};

}  // namespace sprig
