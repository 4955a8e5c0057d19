// The formatter of generated source: it refuses text only with SyntaxError,
// keeps the token stream (but for the trailing commas of the lists it
// splits), and formatting what it formatted changes nothing, at the default
// page width and at a narrow one that splits most lines.
#include "fuzz_check.hpp"
#include "keystone/codegen/dart_format.hpp"

using namespace keystone::dart;

namespace {

// The tokens without the commas right before a closing bracket.
std::vector<Token> withoutTrailingCommas(std::vector<Token> tokens) {
    std::vector<Token> out;
    for (Token& token : tokens) {
        const bool closer = token.kind == TokenKind::punctuation &&
                            (token.text == ")" || token.text == "]" || token.text == "}");
        if (closer && !out.empty() && out.back().kind == TokenKind::punctuation && out.back().text == ",")
            out.pop_back();
        out.push_back(std::move(token));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source = fwfuzz::text(data, size);
    const auto tokens = fwfuzz::readOrRefuse<SyntaxError>([&] { return tokenize(source); }, "tokenize");
    const std::vector<Token> kept = tokens ? withoutTrailingCommas(*tokens) : std::vector<Token>{};
    for (const std::size_t width : {kPageWidth, std::size_t{24}}) {
        const auto once =
            fwfuzz::readOrRefuse<SyntaxError>([&] { return formatSource(source, width); }, "formatSource");
        if (!once) return 0;
        FW_FUZZ_CHECK(tokens.has_value());
        const std::string twice = fwfuzz::mustNotThrow([&] { return formatSource(*once, width); }, "second format");
        FW_FUZZ_CHECK(twice == *once);
        const auto formatted = fwfuzz::mustNotThrow([&] { return tokenize(*once); }, "tokenize of the format");
        FW_FUZZ_CHECK(withoutTrailingCommas(formatted) == kept);
    }
    return 0;
}
