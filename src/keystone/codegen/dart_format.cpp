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
    // Comments outside strings go to `comments` when it is given.
    explicit Lexer(std::string_view s, std::vector<Token>* comments = nullptr) : s_(s), comments_(comments) {}

    // Tokens up to the end, or up to the `}` that closes an interpolation.
    void run(std::vector<Token>* out, bool interpolation) {
        std::vector<char> open;
        while (true) {
            skipBlanksAndComments(out != nullptr);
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

    void skipBlanksAndComments(bool keep) {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                ++i_;
            } else if (s_.substr(i_, 2) == "//") {
                const std::size_t start = i_;
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
                // A line comment ends before a carriage return, which is a blank.
                std::size_t end = i_;
                while (end > start && s_[end - 1] == '\r') --end;
                if (keep && comments_) comments_->push_back(Token{TokenKind::punctuation, std::string(s_.substr(start, end - start)), start, end});
            } else if (s_.substr(i_, 2) == "/*") {
                const std::size_t start = i_;
                int depth = 0;
                do {
                    if (i_ >= s_.size()) fail("unterminated comment");
                    if (s_.substr(i_, 2) == "/*") ++depth, i_ += 2;
                    else if (s_.substr(i_, 2) == "*/") --depth, i_ += 2;
                    else ++i_;
                } while (depth > 0);
                if (keep && comments_) comments_->push_back(Token{TokenKind::punctuation, std::string(s_.substr(start, i_ - start)), start, i_});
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
    std::vector<Token>* comments_;
    std::size_t i_ = 0;
    int interpolations_ = 0;
};

// The layout of formatted text. Only the tokens and comments of the source
// count, with the blank lines between declarations and statements and the
// line break after a leading annotation: every other line break is the
// layout's own, so text laid out once is laid out the same way again.
//
// Declarations and statements go one per line, blocks indented by two blanks.
// An argument, parameter or collection list stays on its line when it fits the
// page and has no trailing comma; otherwise its items go one per line, each
// with a trailing comma. A final block or collection argument hugs its call
// (`f(() {`, `fromMap({`); named or optional parameters follow the last
// positional one (`a, {`). A line still too wide breaks after `=>` or an
// assignment, or before each call of a method chain, with the rest indented
// by four blanks. Type arguments, conditions and parenthesised expressions
// never break.
class Printer {
public:
    Printer(std::string_view source, std::vector<Token> tokens, std::vector<Token> comments, std::size_t width)
        : s_(source), width_(width) {
        items_.reserve(tokens.size() + comments.size());
        std::size_t c = 0;
        for (auto& t : tokens) {
            for (; c < comments.size() && comments[c].begin < t.begin; ++c) addComment(comments[c]);
            items_.push_back(Item{t.kind, false, false, std::move(t.text), t.begin, t.end});
        }
        for (; c < comments.size(); ++c) addComment(comments[c]);
        n_ = items_.size();
        analyse();
    }

    std::string run() {
        body(0, n_, 0);
        if (!out_.empty()) out_.push_back('\n');
        return std::move(out_);
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;
    // Broken lists and blocks nested deeper than this are written on one line:
    // generated code nests a handful, and each level is a call of its own.
    static constexpr int kMaxDepth = 240;
    static constexpr std::size_t kTypeArgumentScan = 256;

    enum class Role : unsigned char { none, list, block, group, typeArgs };

    struct Item {
        TokenKind kind;
        bool comment;
        bool lineComment;
        std::string text;
        std::size_t begin, end;
        int newlines = 0;       // line breaks in the blanks before it
        bool blankGap = false;  // blanks (on one line) before it
        bool multiline = false;
        std::size_t width = 0;
    };

    void addComment(const Token& c) {
        items_.push_back(Item{TokenKind::punctuation, true, c.text.starts_with("//"), c.text, c.begin, c.end});
    }

    // ---- what the tokens are -------------------------------------------------

    bool punct(std::size_t k, std::string_view p) const {
        return k < n_ && !items_[k].comment && items_[k].kind == TokenKind::punctuation && items_[k].text == p;
    }
    bool ident(std::size_t k) const { return k < n_ && !items_[k].comment && items_[k].kind == TokenKind::identifier; }
    bool word(std::size_t k, std::initializer_list<std::string_view> words) const {
        return ident(k) && std::find(words.begin(), words.end(), items_[k].text) != words.end();
    }
    bool opener(std::size_t k) const { return punct(k, "(") || punct(k, "[") || punct(k, "{"); }
    bool closer(std::size_t k) const { return punct(k, ")") || punct(k, "]") || punct(k, "}"); }
    // Operators are told by their tokens alone, never by the blanks between
    // them, so that the blanks the layout puts or takes away change nothing.
    bool isArrow(std::size_t k) const { return punct(k, "=") && punct(k + 1, ">"); }
    // `=`, `+=`, `??=`…, but not `==`, `<=`, `>=`, `!=` or the `=` of `=>`.
    bool isAssignment(std::size_t k) const {
        if (!punct(k, "=")) return false;
        if (punct(k + 1, "=") || punct(k + 1, ">")) return false;
        if (k > 0 && (punct(k - 1, "=") || punct(k - 1, "!") || punct(k - 1, "<") ||
                                          (punct(k - 1, ">") && tpair_[k - 1] == npos)))
            return false;
        return true;
    }
    bool keyword(std::size_t k) const {
        return word(k, {"if", "for", "while", "switch", "catch", "return", "await", "yield", "throw", "is", "as",
                        "in", "case", "else", "assert", "new", "const", "final", "var", "late", "default", "do",
                        "try", "finally", "on", "sync", "async"});
    }
    std::size_t prevItem(std::size_t k) const {
        while (k > 0) {
            --k;
            if (!items_[k].comment) return k;
        }
        return npos;
    }
    std::size_t nextItem(std::size_t k, std::size_t end) const {
        for (++k; k < end; ++k)
            if (!items_[k].comment) return k;
        return npos;
    }

    void analyse() {
        pair_.assign(n_, npos);
        tpair_.assign(n_, npos);
        role_.assign(n_, Role::none);
        enum_.assign(n_, false);
        std::vector<std::size_t> open;
        // Brackets with a `;` directly inside them, not in a bracket they hold.
        std::vector<bool> statements(n_, false);
        for (std::size_t k = 0; k < n_; ++k) {
            if (punct(k, ";") && !open.empty()) statements[open.back()] = true;
            if (opener(k)) {
                open.push_back(k);
            } else if (closer(k) && !open.empty()) {
                pair_[open.back()] = k;
                pair_[k] = open.back();
                open.pop_back();
            }
        }
        for (std::size_t k = 0; k < n_; ++k)
            if (punct(k, "<") && tpair_[k] == npos) matchTypeArguments(k);
        for (std::size_t k = 0; k < n_; ++k) {
            if (!opener(k) || pair_[k] == npos) continue;
            const char c = items_[k].text[0];
            role_[k] = c == '(' ? parenRole(k) : c == '[' ? bracketRole(k) : braceRole(k, statements[k]);
            enum_[k] = c == '{' && role_[k] == Role::list && enumBody(k);
        }
        // Blanks, widths and what forces a break.
        for (std::size_t k = 0; k < n_; ++k) {
            Item& it = items_[k];
            const std::size_t from = k == 0 ? 0 : items_[k - 1].end;
            const std::string_view gap = s_.substr(from, it.begin - from);
            it.newlines = static_cast<int>(std::count(gap.begin(), gap.end(), '\n'));
            it.blankGap = !gap.empty();
            it.multiline = it.text.find('\n') != std::string::npos;
            it.width = 0;
            for (const char ch : it.text) it.width += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
        }
        pre_.assign(n_ + 1, 0);
        hardPre_.assign(n_ + 1, 0);
        for (std::size_t k = 0; k < n_; ++k) {
            pre_[k + 1] = pre_[k] + space(k) + items_[k].width;
            hardPre_[k + 1] = hardPre_[k] + (forcesBreak(k) ? 1 : 0);
        }
        // Where an expression ends, and the first place after a token where the line may break.
        stop_.assign(n_ + 1, n_);
        firstBreak_.assign(n_ + 1, npos);
        for (std::size_t k = n_; k-- > 0;) {
            if (punct(k, ",") || punct(k, ";") || closer(k)) {
                stop_[k] = k;
                firstBreak_[k] = npos;
            } else if (opener(k) && pair_[k] != npos) {
                stop_[k] = stop_[pair_[k] + 1];
                if (role_[k] == Role::list || role_[k] == Role::block) firstBreak_[k] = k;
                else firstBreak_[k] = firstBreak_[k + 1] != npos ? firstBreak_[k + 1] : firstBreak_[pair_[k] + 1];
            } else if (tpair_[k] != npos && punct(k, "<")) {
                stop_[k] = stop_[tpair_[k] + 1];
                firstBreak_[k] = firstBreak_[tpair_[k] + 1];
            } else {
                stop_[k] = stop_[k + 1];
                firstBreak_[k] = firstBreak_[k + 1];
            }
        }
    }

    // `<` opens type arguments when what follows reads as types and a `>` closes them.
    void matchTypeArguments(std::size_t k) {
        int depth = 0;
        std::vector<std::size_t> open;
        for (std::size_t j = k; j < n_ && j - k < kTypeArgumentScan; ++j) {
            const Item& t = items_[j];
            if (t.comment) return;
            if (t.kind == TokenKind::identifier) continue;
            if (t.kind != TokenKind::punctuation) return;
            if (t.text == "<") {
                ++depth;
                open.push_back(j);
            } else if (t.text == ">") {
                --depth;
                tpair_[j] = open.back();
                tpair_[open.back()] = j;
                open.pop_back();
                if (depth == 0) {
                    // `a < b > c` is no type: what follows must fit a type's place.
                    const std::size_t after = j + 1;
                    if (after < n_ && !items_[after].comment && items_[after].kind != TokenKind::identifier &&
                        items_[after].kind != TokenKind::punctuation)
                        break;
                    return;
                }
            } else if (t.text == "(" && pair_[j] != npos) {
                j = pair_[j];  // a function or record type
            } else if (t.text != "," && t.text != "." && t.text != "?") {
                break;
            }
        }
        // Not type arguments: forget what was matched on the way.
        for (std::size_t j = k; j < n_ && j - k < kTypeArgumentScan; ++j)
            if (tpair_[j] != npos && tpair_[j] >= k) tpair_[tpair_[j]] = npos, tpair_[j] = npos;
    }

    bool closesTypeArguments(std::size_t k) const { return k < n_ && punct(k, ">") && tpair_[k] != npos && tpair_[k] < k; }

    Role parenRole(std::size_t k) const {
        const std::size_t c = pair_[k];
        const std::size_t b = prevItem(k);
        if (b != npos && keyword(b) && !word(b, {"async", "sync"})) return Role::group;
        // The parameters of a function literal or declaration.
        const std::size_t after = nextItem(c, n_);
        if (after != npos && (isArrow(after) || punct(after, "{") || word(after, {"async", "sync"}))) return Role::list;
        if (b == npos) return Role::group;
        if (ident(b)) return Role::list;
        if (closesTypeArguments(b) || punct(b, ")") || punct(b, "]")) return Role::list;
        return Role::group;
    }

    Role bracketRole(std::size_t k) const {
        const std::size_t b = prevItem(k);
        if (b == npos) return Role::list;
        const Item& p = items_[b];
        if (p.kind == TokenKind::identifier) return keyword(b) ? Role::list : Role::group;
        if (p.kind != TokenKind::punctuation) return Role::group;  // after a string or number: an index
        if (closesTypeArguments(b)) return Role::list;
        if (punct(b, ">") && b > 0 && isArrow(b - 1)) return Role::list;
        if (closer(b) || p.text == ">" || p.text == "?" || p.text == "!") return Role::group;
        return Role::list;
    }

    Role braceRole(std::size_t k, bool statements) const {
        if (enumBody(k)) return statements ? Role::block : Role::list;
        if (statements) return Role::block;
        const std::size_t b = prevItem(k);
        if (b == npos) return Role::block;
        if (ident(b)) return word(b, {"return", "const", "yield", "await", "in"}) ? Role::list : Role::block;
        if (items_[b].kind != TokenKind::punctuation) return Role::block;
        if (closesTypeArguments(b)) {
            // `<String, int>{` opens a map; `class A extends B<C> {` a body.
            const std::size_t before = prevItem(tpair_[b]);
            return before == npos || (ident(before) && !word(before, {"const", "return", "yield", "await", "in"}))
                       ? Role::block
                       : Role::list;
        }
        if (punct(b, ">") && b > 0 && isArrow(b - 1)) return Role::list;  // `=> {`
        const std::string& p = items_[b].text;
        return p == "(" || p == "," || p == "[" || p == ":" || p == "=" || p == "?" || p == "{" ? Role::list
                                                                                                 : Role::block;
    }

    // The body of `enum Name …`.
    bool enumBody(std::size_t k) const {
        int steps = 0;
        for (std::size_t j = prevItem(k); j != npos && ++steps < 64; j = prevItem(j)) {
            if (word(j, {"enum"})) return true;
            if (closesTypeArguments(j)) {
                j = tpair_[j];
                continue;
            }
            if (!(ident(j) || punct(j, ",") || punct(j, "."))) return false;
        }
        return false;
    }

    bool trailingComma(std::size_t k) const {
        const std::size_t b = prevItem(pair_[k]);
        return b != npos && b > k && punct(b, ",");
    }

    bool forcesBreak(std::size_t k) const {
        const Item& it = items_[k];
        if (it.lineComment || it.multiline) return true;
        if (!opener(k) || pair_[k] == npos) return false;
        if (role_[k] == Role::block) return pair_[k] > k + 1;
        return role_[k] == Role::list && trailingComma(k);
    }

    // The blank before item `k` on a line it shares with the item before.
    std::size_t space(std::size_t k) const {
        if (k == 0) return 0;
        const Item& a = items_[k - 1];
        const Item& b = items_[k];
        if (b.comment) return 1;
        if (a.comment) return a.lineComment ? 0 : (b.blankGap ? 1 : 0);
        // `enum A { a, b }` has blanks inside its braces; lists have none.
        if (opener(k - 1)) return enum_[k - 1] && !closer(k) ? 1 : 0;
        if (closer(k)) return pair_[k] != npos && enum_[pair_[k]] && pair_[k] != k - 1 ? 1 : 0;
        if (punct(k, ",") || punct(k, ";")) return 0;
        if (punct(k - 1, ",")) return 1;
        // A number beside a dot keeps its blank: `1 .5` is not `1.5`.
        if ((punct(k - 1, ".") && b.kind == TokenKind::number) || (a.kind == TokenKind::number && punct(k, ".")))
            return b.blankGap ? 1 : 0;
        if (punct(k, ".")) {
            if (a.kind != TokenKind::punctuation || closer(k - 1) || punct(k - 1, ".") || punct(k - 1, "!") ||
                punct(k - 1, "?") || closesTypeArguments(k - 1))
                return 0;
        }
        if (punct(k - 1, ".")) return 0;
        if (punct(k, "?") && punct(k + 1, ".")) return 0;
        if (isArrow(k)) return 1;
        if (k >= 2 && isArrow(k - 2)) return 1;
        if (k >= 1 && isArrow(k - 1)) return 0;
        // A compound assignment (`+=`, `??=`) keeps its operator whole.
        if (isAssignment(k))
            return a.kind == TokenKind::punctuation && !closer(k - 1) && !closesTypeArguments(k - 1) ? (b.blankGap ? 1 : 0)
                                                                                                   : 1;
        if (isAssignment(k - 1)) return 1;
        if (opener(k) && role_[k] == Role::block) return 1;
        if (b.newlines > 0) return 1;
        return b.blankGap ? 1 : 0;
    }

    // ---- measuring -----------------------------------------------------------

    // The width of items [a, b] on one line.
    std::size_t flatWidth(std::size_t a, std::size_t b) const { return pre_[b + 1] - pre_[a] - space(a); }
    bool hard(std::size_t a, std::size_t b) const { return a <= b && hardPre_[b + 1] != hardPre_[a]; }

    // What must share the line after item `from - 1`: the items up to the next
    // place the line may break, and `tail` when that is past `last`. Capped
    // just above the page width.
    std::size_t rest(std::size_t from, std::size_t last, std::size_t tail) const {
        std::size_t w = 0;
        for (std::size_t k = from; k <= last && k < n_; ++k) {
            if (items_[k].lineComment) return w;
            w += space(k) + items_[k].width;
            if (w > width_) return w;
            if ((opener(k) && (role_[k] == Role::list || role_[k] == Role::block)) || isArrow(k) || isAssignment(k))
                return k + 1 <= last && isArrow(k) ? w + 1 : w;
        }
        return w + tail;
    }

    // Where the next item goes: the current line, or the line that is to start.
    std::size_t column() const { return pending_ ? static_cast<std::size_t>(pendingLevel_) * 2 : col_; }
    int level() const { return pending_ ? pendingLevel_ : lineLevel_; }
    bool fits(std::size_t width) const { return column() + width <= width_; }

    // ---- writing -------------------------------------------------------------

    void newline(int level) {
        pending_ = true;
        pendingLevel_ = level;
    }
    void blankLine() { blank_ = true; }

    void write(std::string_view text, std::size_t width) {
        if (pending_) {
            if (!out_.empty()) {
                out_.push_back('\n');
                if (blank_) out_.push_back('\n');
            }
            pending_ = false;
            lineLevel_ = pendingLevel_;
            out_.append(static_cast<std::size_t>(lineLevel_) * 2, ' ');
            col_ = static_cast<std::size_t>(lineLevel_) * 2;
            atStart_ = true;
        }
        blank_ = false;
        out_.append(text);
        const auto nl = text.rfind('\n');
        if (nl == std::string_view::npos) {
            col_ += width;
        } else {
            col_ = 0;
            for (const char ch : text.substr(nl + 1)) col_ += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
        }
        atStart_ = false;
    }

    // The blank before item `k` unless it starts a line.
    std::size_t leadWidth(std::size_t k) const { return pending_ || atStart_ ? 0 : space(k); }
    void lead(std::size_t k) {
        if (leadWidth(k)) write(" ", 1);
    }

    // Item `k` with its blank, and a line break after a line comment.
    void put(std::size_t k, int cont) {
        lead(k);
        write(items_[k].text, items_[k].width);
        if (items_[k].lineComment) newline(cont);
    }

    void flat(std::size_t a, std::size_t b, int cont) {
        for (std::size_t k = a; k <= b && k < n_; ++k) put(k, cont);
    }

    // ---- declarations and statements ----------------------------------------

    // The items [a, end) of a file or block, one declaration or statement a line.
    void body(std::size_t a, std::size_t end, int level) {
        bool first = true;
        std::size_t k = a;
        while (k < end) {
            const Item& it = items_[k];
            if (!first && it.newlines >= 2) blankLine();
            if (it.comment) {
                // A comment on the line of what comes before stays there.
                if (!first && it.newlines == 0) {
                    put(k, level);
                } else {
                    if (first && it.newlines == 0 && !out_.empty()) put(k, level);
                    else {
                        newline(level);
                        put(k, level);
                    }
                }
                if (!it.lineComment) newline(level);
                first = false;
                ++k;
                continue;
            }
            const std::size_t last = statementEnd(k, end);
            newline(level);
            statement(k, last, level);
            first = false;
            k = last + 1;
        }
        blank_ = false;
    }

    std::size_t statementEnd(std::size_t a, std::size_t end) const {
        const bool isDo = word(a, {"do"});
        std::size_t last = a;
        std::size_t j = a;
        while (j < end) {
            if (items_[j].comment) {
                ++j;
                continue;
            }
            last = j;
            if (punct(j, ";")) return j;
            if (opener(j) && pair_[j] != npos && pair_[j] < end) {
                const std::size_t c = pair_[j];
                last = c;
                if (role_[j] == Role::block || enum_[j]) {
                    const std::size_t n = nextItem(c, end);
                    if (n == npos) return c;
                    const bool goesOn = word(n, {"else", "catch", "on", "finally"}) || (isDo && word(n, {"while"})) ||
                                        punct(n, ";") || punct(n, ",") || punct(n, ".") || punct(n, "?") ||
                                        punct(n, ":") || closer(n);
                    if (!goesOn) return c;
                }
                j = c + 1;
                continue;
            }
            ++j;
        }
        return last;
    }

    // An annotation from its `@`: a name, perhaps dotted, type arguments and arguments.
    std::size_t annotationEnd(std::size_t k, std::size_t last) const {
        std::size_t j = k + 1;
        if (!ident(j)) return k;
        while (j + 2 <= last && punct(j + 1, ".") && ident(j + 2)) j += 2;
        if (j + 1 <= last && tpair_[j + 1] != npos && punct(j + 1, "<")) j = tpair_[j + 1];
        if (j + 1 <= last && punct(j + 1, "(") && pair_[j + 1] != npos && pair_[j + 1] <= last) j = pair_[j + 1];
        return j;
    }

    void statement(std::size_t a, std::size_t last, int level) {
        std::size_t k = a;
        // Annotations written on lines of their own stay so.
        while (k <= last && punct(k, "@")) {
            const std::size_t end = annotationEnd(k, last);
            if (end >= last || items_[end + 1].newlines == 0) break;
            sequence(k, end, 0, level + 2);
            newline(level);
            k = end + 1;
        }
        sequence(k, last, 0, level + 2);
    }

    // ---- expressions ---------------------------------------------------------

    // Writes items [a, last] from the current line on; `tail` is what follows
    // `last` on its line, `cont` the level of a line that goes on after a comment.
    void sequence(std::size_t a, std::size_t last, std::size_t tail, int cont) {
        std::size_t k = a;
        while (k <= last) {
            const Item& it = items_[k];
            if (it.comment) {
                put(k, cont);
                ++k;
                continue;
            }
            if (depth_ < kMaxDepth) {
                if (const std::size_t next = chain(k, last, tail); next != npos) {
                    k = next;
                    continue;
                }
            }
            if (opener(k) && pair_[k] != npos && pair_[k] <= last &&
                (role_[k] == Role::list || role_[k] == Role::block)) {
                if (role_[k] == Role::block) block(k, cont);
                else list(k, last, tail, cont);
                k = pair_[k] + 1;
                continue;
            }
            put(k, cont);
            if (depth_ < kMaxDepth && (isAssignment(k) || (k >= 1 && isArrow(k - 1) && punct(k, ">"))))
                maybeBreakAfter(k, last, tail);
            ++k;
        }
    }

    // After `=` or `=>` at `k`: the line breaks there when what follows does
    // not fit the line but fits the next one whole, or when even the part
    // before its first list does not fit.
    void maybeBreakAfter(std::size_t k, std::size_t last, std::size_t tail) {
        const std::size_t from = k + 1;
        if (from > last || items_[from].comment) return;
        std::size_t end = std::min(stop_[from], last + 1);
        if (end == from) return;
        --end;
        const std::size_t after = rest(end + 1, last, tail);
        const std::size_t whole = space(from) + flatWidth(from, end) + after;
        const bool isHard = hard(from, end);
        if (!isHard && fits(whole)) return;
        const std::size_t nextLine = static_cast<std::size_t>(level() + 2) * 2 + flatWidth(from, end) + after;
        bool breaks = !isHard && nextLine <= width_;
        if (!breaks) {
            const std::size_t b = firstBreak_[from];
            const std::size_t head = b != npos && b <= end ? space(from) + flatWidth(from, b) : whole;
            breaks = !fits(head);
        }
        if (breaks) newline(level() + 2);
    }

    // A method chain from `k` (`a.b(x).c(y)`, two calls or more): when it does
    // not fit its line, each call goes on a line of its own. Returns the item
    // after the chain once written, or npos.
    std::size_t chain(std::size_t k, std::size_t last, std::size_t tail) {
        const std::size_t b = prevItem(k);
        if (b != npos && !(items_[b].kind == TokenKind::punctuation && !closer(b) && !punct(b, ".") &&
                                     !punct(b, "!") && !closesTypeArguments(b)) &&
            !(ident(b) && keyword(b)))
            return npos;
        std::size_t j = k;
        if (ident(k) && !keyword(k)) ++j;
        else if (opener(k) && pair_[k] != npos && role_[k] != Role::block) j = pair_[k] + 1;
        else if (!items_[k].comment && (items_[k].kind == TokenKind::string)) ++j;
        else return npos;
        std::vector<std::size_t> calls;
        while (j <= last) {
            if (items_[j].comment) break;
            if (punct(j, "!")) {
                ++j;
                continue;
            }
            std::size_t dot = npos;
            if (punct(j, ".") && !punct(j + 1, ".")) dot = j + 1;
            else if (punct(j, "?") && punct(j + 1, ".")) dot = j + 2;
            if (dot != npos) {
                if (dot > last || !ident(dot)) break;
                std::size_t m = dot + 1;
                if (m <= last && punct(m, "<") && tpair_[m] != npos) m = tpair_[m] + 1;
                if (m <= last && punct(m, "(") && pair_[m] != npos && pair_[m] <= last) {
                    calls.push_back(j);
                    j = pair_[m] + 1;
                } else {
                    j = dot + 1;
                }
                continue;
            }
            if (punct(j, "<") && tpair_[j] != npos) {
                j = tpair_[j] + 1;
                continue;
            }
            if ((punct(j, "(") || punct(j, "[")) && pair_[j] != npos && pair_[j] <= last) {
                j = pair_[j] + 1;
                continue;
            }
            break;
        }
        if (calls.size() < 2) return npos;
        const std::size_t end = j - 1;
        const std::size_t after = rest(end + 1, last, tail);
        if (!hard(k, end) && fits(leadWidth(k) + flatWidth(k, end) + after)) return npos;
        const int level = this->level();
        ++depth_;
        sequence(k, calls[0] - 1, 0, level + 2);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            newline(level + 2);
            const std::size_t segmentEnd = i + 1 < calls.size() ? calls[i + 1] - 1 : end;
            sequence(calls[i], segmentEnd, i + 1 < calls.size() ? 0 : after, level + 4);
        }
        --depth_;
        return end + 1;
    }

    void block(std::size_t k, int cont) {
        const std::size_t c = pair_[k];
        if (c == k + 1 || depth_ >= kMaxDepth) {
            flat(k, c, cont);
            return;
        }
        const int level = this->level();
        lead(k);
        write("{", 1);
        ++depth_;
        body(k + 1, c, level + 1);
        --depth_;
        newline(level);
        write("}", 1);
    }

    struct Part {
        std::size_t first, last;  // items, comments included; first > last when empty
    };

    // The items of the list opened at `k`, without the commas between them.
    std::vector<Part> partsOf(std::size_t k) const {
        std::vector<Part> parts;
        const std::size_t c = pair_[k];
        std::size_t start = k + 1;
        for (std::size_t j = k + 1; j < c; ++j) {
            if (opener(j) && pair_[j] != npos) j = pair_[j];
            else if (punct(j, "<") && tpair_[j] != npos) j = tpair_[j];
            else if (punct(j, ",")) {
                parts.push_back({start, j - 1});
                start = j + 1;
            }
        }
        if (start < c) parts.push_back({start, c - 1});
        return parts;
    }

    std::size_t firstToken(const Part& p) const {
        for (std::size_t j = p.first; j <= p.last && j < n_; ++j)
            if (!items_[j].comment) return j;
        return npos;
    }

    bool hasComment(std::size_t a, std::size_t b) const {
        for (std::size_t j = a; j <= b; ++j)
            if (items_[j].comment) return true;
        return false;
    }

    // Whether the brace or bracket list at `k` holds `key: value` entries.
    bool isMap(std::size_t k) const {
        const std::size_t c = pair_[k];
        for (std::size_t j = k + 1; j < c; ++j) {
            if (opener(j) && pair_[j] != npos) j = pair_[j];
            else if (punct(j, "<") && tpair_[j] != npos) j = tpair_[j];
            else if (punct(j, ":")) return true;
        }
        return false;
    }

    // The opener of the block or collection that ends the part `p` and can hug
    // its list (`() {`, `async {`, `const <int>[`), or npos.
    std::size_t huggingBody(const Part& p) const {
        const std::size_t f = firstToken(p);
        if (f == npos || f != p.first || hasComment(p.first, p.last)) return npos;
        std::size_t j = f;
        if (word(j, {"const"})) ++j;
        if (punct(j, "<") && tpair_[j] != npos) j = tpair_[j] + 1;
        if ((punct(j, "[") || punct(j, "{")) && role_[j] == Role::list && pair_[j] == p.last && p.last > j + 1)
            return j;
        if (j == f && punct(f, "(") && role_[f] == Role::list && pair_[f] != npos) {
            j = pair_[f] + 1;
            if (word(j, {"async", "sync"})) ++j;
            if (punct(j, "*")) ++j;
            if (punct(j, "{") && role_[j] == Role::block && pair_[j] == p.last && p.last > j + 1) return j;
        }
        return npos;
    }

    void list(std::size_t k, std::size_t last, std::size_t tail, int cont) {
        const std::size_t c = pair_[k];
        const std::size_t after = rest(c + 1, last, tail);
        const bool isHard = hard(k, c);
        if ((!isHard && fits(leadWidth(k) + flatWidth(k, c) + after)) || depth_ >= kMaxDepth || c == k + 1) {
            flat(k, c, cont);
            return;
        }
        const auto parts = partsOf(k);
        const int level = this->level();
        if (!parts.empty() && !trailingComma(k)) {
            const Part& lastPart = parts.back();
            const std::size_t f = firstToken(lastPart);
            // Named or optional parameters after the positional ones.
            if (punct(k, "(") && f == lastPart.first && (punct(f, "{") || punct(f, "[")) && role_[f] == Role::list &&
                pair_[f] == lastPart.last && !isMap(f)) {
                ++depth_;
                lead(k);
                write("(", 1);
                for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
                    listPart(parts[i], level + 1);
                    write(",", 1);
                }
                if (parts.size() > 1) write(" ", 1);
                write(items_[f].text, 1);
                partsWithCommas(partsOf(f), level + 1);
                newline(level);
                write(items_[pair_[f]].text, 1);
                write(")", 1);
                --depth_;
                return;
            }
            // A block or collection at the end hugs the list when the rest fits before it.
            const std::size_t hug = huggingBody(lastPart);
            if (hug != npos && !hard(k, hug - 1) && fits(leadWidth(k) + flatWidth(k, hug))) {
                flat(k, hug - 1, cont);
                ++depth_;
                if (role_[hug] == Role::block) {
                    block(hug, cont);
                } else {
                    lead(hug);
                    broken(hug, partsOf(hug), level);
                }
                --depth_;
                flat(pair_[hug] + 1, c, cont);
                return;
            }
        }
        ++depth_;
        lead(k);
        broken(k, parts, level);
        --depth_;
    }

    // The list at `k` with one item a line, each with its comma.
    void broken(std::size_t k, const std::vector<Part>& parts, int level) {
        write(items_[k].text, 1);
        partsWithCommas(parts, level + 1);
        newline(level);
        write(items_[pair_[k]].text, 1);
    }

    // Each item with the comma after it; a trailing comment ends the list without one.
    void partsWithCommas(const std::vector<Part>& parts, int level) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            listPart(parts[i], level);
            // Only a comment after the last comma takes none: an empty item stands before a comma.
            if (i + 1 < parts.size() || parts[i].first > parts[i].last || firstToken(parts[i]) != npos)
                write(",", 1);
        }
    }

    // One item of a broken list on its own line; comments before it stay
    // on the line they were on.
    void listPart(const Part& p, int level) {
        std::size_t j = p.first;
        for (; j <= p.last && items_[j].comment; ++j) {
            if (items_[j].newlines > 0) newline(level);
            put(j, level);
            if (!items_[j].lineComment && items_[j].newlines > 0) newline(level);
        }
        if (j > p.last) return;
        newline(level);
        sequence(j, p.last, 1, level + 2);
    }

    std::string_view s_;
    std::size_t width_;
    std::vector<Item> items_;
    std::size_t n_ = 0;
    std::vector<std::size_t> pair_;   // each bracket's partner
    std::vector<std::size_t> tpair_;  // each type-argument angle bracket's partner
    std::vector<Role> role_;
    std::vector<bool> enum_;  // enum bodies, which end their declaration as a block does
    std::vector<std::size_t> pre_;      // widths of the items before each, with their blanks
    std::vector<std::size_t> hardPre_;  // items that force a break, before each
    std::vector<std::size_t> stop_;     // the `,`, `;` or closer that ends the expression at each item
    std::vector<std::size_t> firstBreak_;

    std::string out_;
    std::size_t col_ = 0;
    int lineLevel_ = 0;
    bool pending_ = false;
    int pendingLevel_ = 0;
    bool blank_ = false;
    bool atStart_ = true;
    int depth_ = 0;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source) {
    std::vector<Token> out;
    Lexer(source).run(&out, false);
    return out;
}

std::string formatSource(std::string_view source, std::size_t pageWidth) {
    std::vector<Token> tokens;
    std::vector<Token> comments;
    Lexer(source, &comments).run(&tokens, false);
    return Printer(source, std::move(tokens), std::move(comments), pageWidth).run();
}

}  // namespace keystone::dart
