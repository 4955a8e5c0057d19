#pragma once
// The source formatter of our own for generated files: it reads the tokens of
// the text, refuses text it cannot read (unbalanced brackets, unterminated
// strings or comments), and lays the tokens out again as the exported
// language's own formatter does, whatever line breaks the text had. It never
// changes a token but for the trailing commas of the lists it splits, so only
// the token stream of generated text is significant; the exported project's
// own formatter runs over the project at the end.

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

// One declaration or statement a line, blocks indented by two blanks, one
// empty line kept where the text had empty lines between them, comments and
// multi-line string content kept, one line break at the end. An argument,
// parameter or collection list with a trailing comma goes one item a line;
// one without stays on its line when it fits the page, else it is split the
// same way and given a trailing comma. A final block or collection argument
// hugs its call, named parameters follow the last positional one (`a, {`), and
// a line still too wide breaks after `=>` or `=` or before each call of a
// method chain, four blanks further in. Type arguments never break.
// SyntaxError on text that cannot be read.
std::string formatSource(std::string_view source, std::size_t pageWidth = kPageWidth);

}  // namespace keystone::dart
