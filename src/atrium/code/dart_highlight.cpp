#include "atrium/code/dart_highlight.hpp"

#include "keystone/core/name_rules.hpp"

#include <QTextDocument>

#include <algorithm>
#include <string>

namespace atrium {

namespace {

bool identStart(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
bool identPart(char16_t c) { return identStart(c) || (c >= '0' && c <= '9'); }
bool digit(char16_t c) { return c >= '0' && c <= '9'; }

bool isKeyword(QStringView word) {
    // Words are short and ASCII: compare as bytes.
    char buffer[16];
    if (word.size() >= static_cast<qsizetype>(sizeof buffer)) return false;
    for (qsizetype i = 0; i < word.size(); ++i) buffer[i] = static_cast<char>(word[i].unicode());
    const std::string_view w(buffer, static_cast<std::size_t>(word.size()));
    return keystone::dart::isReservedWord(w) || keystone::dart::isBuiltInWord(w) || w == "async";
}

bool isTypeWord(QStringView word) {
    const char16_t first = word.front().unicode();
    if (first >= 'A' && first <= 'Z') return true;
    if (first == '_' && word.size() > 1) {
        const char16_t second = word[1].unicode();
        return second >= 'A' && second <= 'Z';
    }
    return word == u"int" || word == u"double" || word == u"bool" || word == u"num";
}

class Scanner {
public:
    explicit Scanner(QStringView s) : s_(s), n_(static_cast<std::uint32_t>(s.size())) {}

    std::vector<HighlightSpan> run() {
        code(false);
        return std::move(out_);
    }

private:
    char16_t at(std::uint32_t i) const { return i < n_ ? s_[i].unicode() : 0; }
    void mark(std::uint32_t begin, std::uint32_t end, CodeStyle style) {
        if (end <= begin) return;
        // Adjacent spans of one style become one.
        if (!out_.empty() && out_.back().style == style && out_.back().begin + out_.back().length == begin)
            out_.back().length += end - begin;
        else
            out_.push_back({begin, end - begin, style});
    }

    // Code up to the end, or (inside an interpolation) up to its closing brace.
    void code(bool interpolation) {
        int depth = 0;
        while (i_ < n_) {
            const char16_t c = at(i_);
            if (c == '/' && at(i_ + 1) == '/') {
                std::uint32_t end = i_;
                while (end < n_ && at(end) != '\n') ++end;
                mark(i_, end, CodeStyle::comment);
                i_ = end;
            } else if (c == '/' && at(i_ + 1) == '*') {
                blockComment();
            } else if (c == '\'' || c == '"') {
                string(i_, false);
            } else if (c == 'r' && (at(i_ + 1) == '\'' || at(i_ + 1) == '"')) {
                string(i_, true);
            } else if (digit(c) || (c == '.' && digit(at(i_ + 1)))) {
                number();
            } else if (c == '@' && identStart(at(i_ + 1))) {
                std::uint32_t end = i_ + 1;
                while (end < n_ && (identPart(at(end)) || (at(end) == '.' && identStart(at(end + 1))))) ++end;
                mark(i_, end, CodeStyle::annotation);
                i_ = end;
            } else if (identStart(c)) {
                std::uint32_t end = i_ + 1;
                while (end < n_ && identPart(at(end))) ++end;
                const QStringView word = s_.sliced(i_, end - i_);
                if (isKeyword(word))
                    mark(i_, end, CodeStyle::keyword);
                else if (isTypeWord(word))
                    mark(i_, end, CodeStyle::typeName);
                i_ = end;
            } else if (interpolation && c == '{') {
                ++depth;
                ++i_;
            } else if (interpolation && c == '}') {
                if (depth == 0) return;
                --depth;
                ++i_;
            } else {
                ++i_;
            }
        }
    }

    void blockComment() {
        // Block comments nest in this language.
        const std::uint32_t begin = i_;
        int depth = 0;
        while (i_ < n_) {
            if (at(i_) == '/' && at(i_ + 1) == '*') {
                ++depth;
                i_ += 2;
            } else if (at(i_) == '*' && at(i_ + 1) == '/') {
                i_ += 2;
                if (--depth == 0) break;
            } else {
                ++i_;
            }
        }
        mark(begin, i_, CodeStyle::comment);
    }

    void number() {
        const std::uint32_t begin = i_;
        if (at(i_) == '0' && (at(i_ + 1) == 'x' || at(i_ + 1) == 'X')) {
            i_ += 2;
            while (i_ < n_ && (digit(at(i_)) || (at(i_) >= 'a' && at(i_) <= 'f') || (at(i_) >= 'A' && at(i_) <= 'F')))
                ++i_;
        } else {
            while (i_ < n_ && digit(at(i_))) ++i_;
            if (at(i_) == '.' && digit(at(i_ + 1))) {
                ++i_;
                while (i_ < n_ && digit(at(i_))) ++i_;
            }
            if ((at(i_) == 'e' || at(i_) == 'E') &&
                (digit(at(i_ + 1)) || ((at(i_ + 1) == '+' || at(i_ + 1) == '-') && digit(at(i_ + 2))))) {
                i_ += 2;
                while (i_ < n_ && digit(at(i_))) ++i_;
            }
        }
        mark(begin, i_, CodeStyle::number);
    }

    void string(std::uint32_t begin, bool raw) {
        i_ = begin + (raw ? 1 : 0);
        const char16_t quote = at(i_);
        const bool triple = at(i_ + 1) == quote && at(i_ + 2) == quote;
        i_ += triple ? 3 : 1;
        std::uint32_t runStart = begin;
        while (i_ < n_) {
            const char16_t c = at(i_);
            if (!triple && c == '\n') break;  // unterminated: the line ends it
            if (!raw && c == '\\') {
                i_ += 2;
                continue;
            }
            if (c == quote && (!triple || (at(i_ + 1) == quote && at(i_ + 2) == quote))) {
                i_ += triple ? 3 : 1;
                break;
            }
            if (!raw && c == '$' && at(i_ + 1) == '{') {
                mark(runStart, i_, CodeStyle::string);
                mark(i_, i_ + 2, CodeStyle::interpolation);
                i_ += 2;
                code(true);
                if (at(i_) == '}') {
                    mark(i_, i_ + 1, CodeStyle::interpolation);
                    ++i_;
                }
                runStart = i_;
                continue;
            }
            if (!raw && c == '$' && identStart(at(i_ + 1)) && at(i_ + 1) != '$') {
                mark(runStart, i_, CodeStyle::string);
                std::uint32_t end = i_ + 1;
                while (end < n_ && identPart(at(end)) && at(end) != '$') ++end;
                mark(i_, end, CodeStyle::interpolation);
                i_ = end;
                runStart = i_;
                continue;
            }
            ++i_;
        }
        mark(runStart, std::min(i_, n_), CodeStyle::string);
    }

    QStringView s_;
    std::uint32_t n_;
    std::uint32_t i_ = 0;
    std::vector<HighlightSpan> out_;
};

}  // namespace

std::vector<HighlightSpan> highlightDart(QStringView source) { return Scanner(source).run(); }

QColor CodeColors::of(CodeStyle style) const {
    switch (style) {
    case CodeStyle::keyword: return keyword;
    case CodeStyle::string: return string;
    case CodeStyle::interpolation: return interpolation;
    case CodeStyle::number: return number;
    case CodeStyle::annotation: return annotation;
    case CodeStyle::typeName: return typeName;
    case CodeStyle::comment: return comment;
    }
    return plain;
}

const CodeColors& CodeColors::light() {
    static const CodeColors colors{QColor(0x33, 0x33, 0x33), QColor(0x4B, 0x69, 0xC6), QColor(0x44, 0x8C, 0x27),
                                   QColor(0x77, 0x77, 0x77), QColor(0x9C, 0x5D, 0x27), QColor(0x7A, 0x3E, 0x9D),
                                   QColor(0x7A, 0x3E, 0x9D), QColor(0xAA, 0xAA, 0xAA)};
    return colors;
}

const CodeColors& CodeColors::dark() {
    static const CodeColors colors{QColor(0xD4, 0xD4, 0xD4), QColor(0x56, 0x9C, 0xD6), QColor(0xCE, 0x91, 0x78),
                                   QColor(0x9C, 0xDC, 0xFE), QColor(0xB5, 0xCE, 0xA8), QColor(0xDC, 0xDC, 0xAA),
                                   QColor(0x4E, 0xC9, 0xB0), QColor(0x6A, 0x99, 0x55)};
    return colors;
}

DartHighlighter::DartHighlighter(QTextDocument* document, bool dark) : QSyntaxHighlighter(document), dark_(dark) {}

void DartHighlighter::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    rehighlight();
}

void DartHighlighter::recompute() {
    spans_ = highlightDart(document()->toPlainText());
    revision_ = document()->revision();
}

void DartHighlighter::highlightBlock(const QString& text) {
    // The marks come from the whole text (strings and comments span lines);
    // each block takes the part that falls into it.
    if (revision_ != document()->revision() || currentBlock().blockNumber() == 0) recompute();
    const CodeColors& colors = dark_ ? CodeColors::dark() : CodeColors::light();
    const auto begin = static_cast<std::uint32_t>(currentBlock().position());
    const auto end = begin + static_cast<std::uint32_t>(text.size());
    auto it = std::ranges::lower_bound(spans_, begin, {}, [](const HighlightSpan& s) { return s.begin + s.length; });
    if (it != spans_.end() && it->begin + it->length == begin) ++it;
    for (; it != spans_.end() && it->begin < end; ++it) {
        const std::uint32_t from = std::max(it->begin, begin);
        const std::uint32_t to = std::min(it->begin + it->length, end);
        if (to <= from) continue;
        QTextCharFormat format;
        format.setForeground(colors.of(it->style));
        if (it->style == CodeStyle::comment) format.setFontItalic(true);
        setFormat(static_cast<int>(from - begin), static_cast<int>(to - from), format);
    }
}

}  // namespace atrium
