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
                // Each level is a call of its own; generated code nests a few.
                if (++interpolations_ > kMaxInterpolationDepth) fail("interpolations nested too deeply");
                run(nullptr, true);
                --interpolations_;
            } else {
                ++i_;
            }
        }
    }

    static constexpr int kMaxInterpolationDepth = 100;

    std::string_view s_;
    std::size_t i_ = 0;
    int interpolations_ = 0;
};


// Lines too wide for the page are split at their bracketed lists: the list's
// items go one per line, each ending in a comma, and the closing bracket goes
// on a line of its own. Only lists that take a trailing comma are split:
// arguments, parameters and collection literals, never a parenthesised
// expression, a condition or a block.
class LineSplitter {
public:
    // The tokens' brackets are balanced (the lexer refuses text whose are not).
    LineSplitter(std::string_view source, const std::vector<Token>& tokens, std::size_t width)
        : s_(source), t_(tokens), width_(width), pair_(tokens.size(), npos), semicolons_(tokens.size() + 1, 0) {
        std::vector<std::size_t> open;
        for (std::size_t k = 0; k < t_.size(); ++k) {
            semicolons_[k + 1] = semicolons_[k] + (isPunct(k, ";") ? 1 : 0);
            if (isOpen(k)) {
                open.push_back(k);
            } else if (isClose(k) && !open.empty()) {
                pair_[open.back()] = k;
                pair_[k] = open.back();
                open.pop_back();
            }
        }
    }

    // Appends tokens [first, last] at `indent`, split as needed. The pieces of
    // a split wait on a stack, not in nested calls: a line may nest as deep
    // as its text is long.
    void emit(std::size_t first, std::size_t last, int indent, bool extraComma, std::string* out) const {
        struct Piece {
            std::size_t first, last;
            int indent;
            bool extraComma;
        };
        std::vector<Piece> pending{{first, last, indent, extraComma}};
        std::vector<Piece> parts;
        while (!pending.empty()) {
            const Piece p = pending.back();
            pending.pop_back();
            const std::size_t size = t_[p.last].end - t_[p.first].begin + (p.extraComma ? 1 : 0);
            const std::size_t opener =
                static_cast<std::size_t>(p.indent) * 2 + size > width_ ? splitPoint(p.first, p.last) : npos;
            if (opener == npos) {
                out->append(static_cast<std::size_t>(std::max(p.indent, 0)) * 2, ' ');
                out->append(s_.substr(t_[p.first].begin, t_[p.last].end - t_[p.first].begin));
                if (p.extraComma) out->push_back(',');
                out->push_back('\n');
                continue;
            }
            const std::size_t closer = match(opener, p.last);
            parts.clear();
            parts.push_back({p.first, opener, p.indent, false});
            std::size_t item = opener + 1;
            for (std::size_t k = opener + 1; k < closer; ++k) {
                // Nested brackets are stepped over whole.
                if (isOpen(k)) k = pair_[k];
                else if (isPunct(k, ",")) {
                    parts.push_back({item, k, p.indent + 1, false});
                    item = k + 1;
                }
            }
            if (item < closer) {
                // Optional or named parameters end a parameter list: no comma may follow them.
                const bool group = t_[opener].text == "(" && (isPunct(item, "{") || isPunct(item, "[")) &&
                                   match(item, closer) == closer - 1;
                parts.push_back({item, closer - 1, p.indent + 1, !group});
            }
            parts.push_back({closer, p.last, p.indent, p.extraComma});
            pending.insert(pending.end(), parts.rbegin(), parts.rend());
        }
    }

    // Whether the tokens [first, last] can be laid out again: nothing but
    // blanks between them (no comment) and no token across a line break.
    bool movable(std::size_t first, std::size_t last) const {
        for (std::size_t k = first; k <= last; ++k) {
            if (s_.substr(t_[k].begin, t_[k].end - t_[k].begin).find('\n') != std::string_view::npos) return false;
            if (k > first && s_.substr(t_[k - 1].end, t_[k].begin - t_[k - 1].end).find_first_not_of(" \t\r") !=
                                 std::string_view::npos)
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;

    bool isPunct(std::size_t k, std::string_view p) const {
        return t_[k].kind == TokenKind::punctuation && t_[k].text == p;
    }
    bool isOpen(std::size_t k) const { return t_[k].kind == TokenKind::punctuation && isOpener(t_[k].text[0]); }
    bool isClose(std::size_t k) const { return t_[k].kind == TokenKind::punctuation && isCloser(t_[k].text[0]); }

    // The closer of the opener at `k`, if it lies at or before `last`.
    std::size_t match(std::size_t k, std::size_t last) const { return pair_[k] <= last ? pair_[k] : npos; }

    bool isIdent(std::size_t k, std::initializer_list<std::string_view> words) const {
        return t_[k].kind == TokenKind::identifier && std::find(words.begin(), words.end(), t_[k].text) != words.end();
    }

    // Whether the `>` at `k` closes type arguments (`fetch<String>(`), not a comparison or an arrow.
    bool closesTypeArguments(std::size_t k, std::size_t first) const {
        int depth = 0;
        for (std::size_t j = k + 1; j-- > first;) {
            const Token& t = t_[j];
            if (t.kind == TokenKind::identifier) continue;
            if (t.kind != TokenKind::punctuation) return false;
            if (t.text == ">") ++depth;
            else if (t.text == "<" && --depth == 0) return j < k;
            else if (t.text != "," && t.text != "." && t.text != "?") return false;
        }
        return false;
    }

    // Whether the bracket at `k`, closed at `closer`, holds a list that takes a trailing comma.
    bool isList(std::size_t k, std::size_t closer, std::size_t first) const {
        if (closer == k + 1 || k == first) return false;  // empty, or nothing before it to tell
        const char c = t_[k].text[0];
        const std::size_t b = k - 1;
        const bool punct = t_[b].kind == TokenKind::punctuation;
        const bool typeArgs = punct && t_[b].text == ">" && closesTypeArguments(b, first);
        const bool afterValue = t_[b].kind == TokenKind::string || t_[b].kind == TokenKind::number ||
                                (punct && (t_[b].text == ")" || t_[b].text == "]" || t_[b].text == "}"));
        if (c == '[') {
            // A list literal, not an index.
            if (t_[b].kind == TokenKind::identifier) return isIdent(b, {"return", "const", "in", "await", "yield"});
            return typeArgs || (punct && !afterValue && t_[b].text != ">" && t_[b].text != "?" && t_[b].text != "!");
        }
        if (c == '{') {
            // A map or set literal, or named parameters; never a block.
            if (semicolons_[closer] != semicolons_[k + 1]) return false;
            if (t_[b].kind == TokenKind::identifier) return isIdent(b, {"return", "const"});
            return punct && (t_[b].text == "(" || t_[b].text == "," || t_[b].text == "[" || t_[b].text == ":" ||
                             t_[b].text == "=" ||
                             typeArgs);
        }
        // A parameter list of a function literal.
        if (closer + 2 < t_.size() && isPunct(closer + 1, "=") && isPunct(closer + 2, ">") &&
            t_[closer + 2].begin == t_[closer + 1].end)
            return true;
        if (t_[b].kind == TokenKind::identifier)
            return !isIdent(b, {"if", "for", "while", "switch", "catch", "return", "await", "yield", "throw", "is",
                                "as", "in", "case", "else", "assert"});
        return typeArgs || (punct && (t_[b].text == ")" || t_[b].text == "]"));
    }

    // A bracketed group that makes the whole content of the `(` at `k`, as in
    // `({required this.a})`: the group is split in its place, and no comma may follow it.
    std::size_t soleGroup(std::size_t k, std::size_t closer) const {
        if (closer > k + 2 && (isPunct(k + 1, "{") || isPunct(k + 1, "[")) && match(k + 1, closer) == closer - 1)
            return k + 1;
        return npos;
    }

    // The list to split: the outermost on the line, the last of several.
    std::size_t splitPoint(std::size_t first, std::size_t last) const {
        std::size_t best = npos;
        int bestDepth = 0;
        int depth = 0;
        for (std::size_t k = first; k <= last; ++k) {
            if (isOpen(k)) {
                const std::size_t closer = match(k, last);
                if (closer != npos && isList(k, closer, first) && (best == npos || depth <= bestDepth)) {
                    const std::size_t inner = t_[k].text == "(" ? soleGroup(k, closer) : npos;
                    best = inner != npos && isList(inner, closer - 1, first) ? inner : k;
                    bestDepth = depth;
                }
                ++depth;
            } else if (isClose(k)) {
                --depth;
            }
        }
        return best;
    }

    std::string_view s_;
    const std::vector<Token>& t_;
    std::size_t width_;
    std::vector<std::size_t> pair_;        // each bracket's partner
    std::vector<std::size_t> semicolons_;  // `;` tokens before each token
};

}  // namespace

std::vector<Token> tokenize(std::string_view source) {
    std::vector<Token> out;
    Lexer(source).run(&out, false);
    return out;
}

std::string formatSource(std::string_view source, std::size_t pageWidth) {
    const auto tokens = tokenize(source);
    const LineSplitter splitter(source, tokens, pageWidth);
    // For each bracket still open, the indentation of the line that opened it:
    // brackets opened on one line indent the next lines by one step only.
    std::vector<int> open;
    std::size_t taken = 0;  // tokens before this one are counted in `open`
    auto take = [&](std::size_t offset, int lineIndent) {
        for (; taken < tokens.size() && tokens[taken].begin < offset; ++taken) {
            if (tokens[taken].kind != TokenKind::punctuation) continue;
            if (isOpener(tokens[taken].text[0])) open.push_back(lineIndent);
            else if (isCloser(tokens[taken].text[0]) && !open.empty()) open.pop_back();
        }
    };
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
            take(lineEnd, open.empty() ? 0 : open.back() + 1);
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
                int indent = open.empty() ? 0 : open.back() + 1;
                // A line that starts by closing a bracket goes back to the
                // indentation of the line that opened that bracket, whatever
                // closes after it: the split of a wide line leaves its
                // closing bracket so, as in `) }`, and formatting again must
                // keep it there.
                if (k < tokens.size() && tokens[k].begin == lineStart + first &&
                    tokens[k].kind == TokenKind::punctuation && isCloser(tokens[k].text[0]))
                    indent = open.empty() ? 0 : open.back();
                take(lineEnd, indent);
                if (pendingBlank) out.push_back('\n');
                pendingBlank = false;
                // The tokens that start on this line, when they make the whole line.
                std::size_t end = k;
                while (end < tokens.size() && tokens[end].begin < lineEnd) ++end;
                const bool whole = end > k && tokens[k].begin == lineStart + first &&
                                   tokens[end - 1].end == lineStart + line.size() && splitter.movable(k, end - 1);
                if (whole) {
                    splitter.emit(k, end - 1, std::max(indent, 0), false, &out);
                } else {
                    out.append(static_cast<std::size_t>(std::max(indent, 0)) * 2, ' ');
                    out.append(line.substr(first));
                    out.push_back('\n');
                }
            }
        }
        lineStart = lineEnd + 1;
    }
    return out;
}

}  // namespace keystone::dart
