#include "keystone/codegen/dart_format.hpp"

#include <algorithm>
#include <cctype>

namespace keystone::dart {
namespace {

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentPart(char c) { return isIdentStart(c) || isDigit(c); }
bool isOpener(char c) { return c == '(' || c == '[' || c == '{'; }
bool isCloser(char c) { return c == ')' || c == ']' || c == '}'; }
char openerOf(char c) { return c == ')' ? '(' : c == ']' ? '[' : '{'; }

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}

    // Tokens up to the end, or up to the `}` that closes an interpolation.
    void run(std::vector<Token>* out, bool interpolation) {
        std::vector<char> open;
        while (true) {
            skipBlanksAndComments();
            if (i_ >= s_.size()) {
                if (interpolation) fail("unterminated interpolation");
                if (!open.empty()) fail(std::string("unclosed '") + open.back() + "'");
                return;
            }
            const std::size_t start = i_;
            const char c = s_[i_];
            if ((c == 'r' || c == 'R') && i_ + 1 < s_.size() && (s_[i_ + 1] == '\'' || s_[i_ + 1] == '"')) {
                ++i_;
                string(true);
                push(out, TokenKind::string, start);
            } else if (c == '\'' || c == '"') {
                string(false);
                push(out, TokenKind::string, start);
            } else if (isIdentStart(c)) {
                while (i_ < s_.size() && isIdentPart(s_[i_])) ++i_;
                push(out, TokenKind::identifier, start);
            } else if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) {
                number();
                push(out, TokenKind::number, start);
            } else {
                ++i_;
                if (isOpener(c)) {
                    open.push_back(c);
                } else if (isCloser(c)) {
                    if (open.empty()) {
                        if (interpolation && c == '}') return;
                        fail(std::string("unmatched '") + c + "'");
                    }
                    if (open.back() != openerOf(c)) fail(std::string("'") + c + "' closes '" + open.back() + "'");
                    open.pop_back();
                }
                push(out, TokenKind::punctuation, start);
            }
        }
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        const auto line = static_cast<std::size_t>(std::count(s_.begin(), s_.begin() + static_cast<std::ptrdiff_t>(
                                                                                 std::min(i_, s_.size())), '\n')) + 1;
        throw SyntaxError(message, line);
    }

    void push(std::vector<Token>* out, TokenKind kind, std::size_t start) {
        if (out) out->push_back(Token{kind, std::string(s_.substr(start, i_ - start)), start, i_});
    }

    void skipBlanksAndComments() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                ++i_;
            } else if (s_.substr(i_, 2) == "//") {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (s_.substr(i_, 2) == "/*") {
                int depth = 0;
                do {
                    if (i_ >= s_.size()) fail("unterminated comment");
                    if (s_.substr(i_, 2) == "/*") ++depth, i_ += 2;
                    else if (s_.substr(i_, 2) == "*/") --depth, i_ += 2;
                    else ++i_;
                } while (depth > 0);
            } else {
                return;
            }
        }
    }

    void number() {
        if (s_.substr(i_, 2) == "0x" || s_.substr(i_, 2) == "0X") {
            i_ += 2;
            while (i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
            return;
        }
        while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
        if (i_ + 1 < s_.size() && s_[i_] == '.' && isDigit(s_[i_ + 1])) {
            ++i_;
            while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            std::size_t j = i_ + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
            if (j < s_.size() && isDigit(s_[j])) {
                i_ = j;
                while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
            }
        }
    }

    void string(bool raw) {
        const char q = s_[i_];
        const bool triple = s_.substr(i_, 3) == std::string(3, q);
        i_ += triple ? 3 : 1;
        while (true) {
            if (i_ >= s_.size()) fail("unterminated string");
            const char c = s_[i_];
            if (triple ? s_.substr(i_, 3) == std::string(3, q) : c == q) {
                i_ += triple ? 3 : 1;
                return;
            }
            if (!triple && (c == '\n' || c == '\r')) fail("unterminated string");
            if (!raw && c == '\\') {
                i_ += 2;
            } else if (!raw && c == '$' && i_ + 1 < s_.size() && s_[i_ + 1] == '{') {
                i_ += 2;
                run(nullptr, true);
            } else {
                ++i_;
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source) {
    std::vector<Token> out;
    Lexer(source).run(&out, false);
    return out;
}

std::string formatSource(std::string_view source) {
    const auto tokens = tokenize(source);
    // Nesting depth before each token.
    std::vector<int> depth(tokens.size());
    int d = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        depth[t] = d;
        if (tokens[t].kind == TokenKind::punctuation) {
            if (isOpener(tokens[t].text[0])) ++d;
            else if (isCloser(tokens[t].text[0])) --d;
        }
    }
    // The first token that begins at or after the offset.
    auto tokenAt = [&](std::size_t offset) {
        return static_cast<std::size_t>(
            std::partition_point(tokens.begin(), tokens.end(), [&](const Token& k) { return k.begin < offset; }) -
            tokens.begin());
    };
    auto insideString = [&](std::size_t offset) {
        const std::size_t k = tokenAt(offset);
        if (k == 0) return false;
        const Token& prev = tokens[k - 1];
        return prev.kind == TokenKind::string && prev.end > offset;
    };

    std::string out;
    bool pendingBlank = false;
    std::size_t lineStart = 0;
    while (lineStart < source.size()) {
        std::size_t lineEnd = source.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = source.size();
        std::string_view line = source.substr(lineStart, lineEnd - lineStart);
        if (insideString(lineStart)) {
            // The content of a multi-line string is kept as it is.
            out.append(line);
            out.push_back('\n');
        } else {
            if (!(lineEnd < source.size() && insideString(lineEnd))) {
                const auto last = line.find_last_not_of(" \t\r");
                line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
            }
            const auto first = line.find_first_not_of(" \t");
            if (first == std::string_view::npos) {
                pendingBlank = !out.empty();
            } else {
                const std::size_t k = tokenAt(lineStart + first);
                int indent = k < tokens.size() ? depth[k] : 0;
                // Brackets that close at the start of a line close its indentation.
                if (k < tokens.size() && tokens[k].begin == lineStart + first)
                    for (std::size_t c = k; c < tokens.size() && tokens[c].begin < lineEnd &&
                                            tokens[c].kind == TokenKind::punctuation && isCloser(tokens[c].text[0]);
                         ++c)
                        --indent;
                if (pendingBlank) out.push_back('\n');
                pendingBlank = false;
                out.append(static_cast<std::size_t>(std::max(indent, 0)) * 2, ' ');
                out.append(line.substr(first));
                out.push_back('\n');
            }
        }
        lineStart = lineEnd + 1;
    }
    return out;
}

}  // namespace keystone::dart
