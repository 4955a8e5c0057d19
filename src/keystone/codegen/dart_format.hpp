#pragma once
// The source formatter of our own for generated files: it reads the tokens of
// the text, refuses text it cannot read (unbalanced brackets, unterminated
// strings or comments), and lays the lines out by nesting. It never changes a
// token, so only the token stream of generated text is significant; the
// exported project's own formatter runs over the project at the end.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keystone::dart {

class SyntaxError : public std::runtime_error {
public:
    SyntaxError(const std::string& message, std::size_t line)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

enum class TokenKind { identifier, number, string, punctuation };

struct Token {
    TokenKind kind;
    std::string text;  // a string literal whole, with its quotes and interpolations
    std::size_t begin = 0;
    std::size_t end = 0;

    bool operator==(const Token& o) const { return kind == o.kind && text == o.text; }
};

// Comments and blanks are dropped; SyntaxError on text that cannot be read.
std::vector<Token> tokenize(std::string_view source);

// The formatter's default page width.
inline constexpr std::size_t kPageWidth = 80;

// Each line indented by two blanks per open bracket, trailing blanks and
// repeated empty lines dropped, multi-line string content kept as it is, one
// line break at the end. A line wider than the page is split at its outermost
// argument, parameter or collection list: one item per line, each with a
// trailing comma. SyntaxError on text that cannot be read.
std::string formatSource(std::string_view source, std::size_t pageWidth = kPageWidth);

}  // namespace keystone::dart
