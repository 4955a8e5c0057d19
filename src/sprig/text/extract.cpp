/*
 * Scans the text from left to right, copying what lies between an opening brace and the next
 * closing one.
 */
#include "sprig/text/extract.hpp"

namespace sprig {

std::vector<std::string> ExtractHelpers::inBetween(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = text.find('{');
    while (i != std::string_view::npos) {
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) break;
        if (close > i + 1) {
            out.emplace_back(text.substr(i + 1, close - i - 1));
            i = text.find('{', close + 1);
        } else {
            // An empty pair "{}" adds nothing; the search resumes after its opening brace.
            i = text.find('{', i + 1);
        }
    }
    return out;
}

}  // namespace sprig
