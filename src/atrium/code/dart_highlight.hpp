#pragma once
// A small highlighter of our own for the exported language: one pass over the
// text marks keywords (the generators' reserved and built-in words), strings
// with their interpolations, numbers, annotations, type names and comments.
// It never fails: text it cannot read (an unterminated string) is marked as
// far as it goes.
//
// `DartHighlighter` applies the marks to a QTextDocument in the light or the
// dark colour table, and recolours when the theme changes.

#include <QColor>
#include <QStringView>
#include <QSyntaxHighlighter>

#include <cstdint>
#include <vector>

namespace atrium {

enum class CodeStyle : std::uint8_t { keyword, string, interpolation, number, annotation, typeName, comment };

struct HighlightSpan {
    std::uint32_t begin;  // in UTF-16 units
    std::uint32_t length;
    CodeStyle style;
    bool operator==(const HighlightSpan&) const = default;
};

// The marked spans, in order and without overlap; unmarked text is plain.
std::vector<HighlightSpan> highlightDart(QStringView source);

struct CodeColors {
    QColor plain;
    QColor keyword;
    QColor string;
    QColor interpolation;
    QColor number;
    QColor annotation;
    QColor typeName;
    QColor comment;

    QColor of(CodeStyle style) const;
    static const CodeColors& light();
    static const CodeColors& dark();
};

class DartHighlighter : public QSyntaxHighlighter {
public:
    DartHighlighter(QTextDocument* document, bool dark);
    void setDark(bool dark);
    bool dark() const { return dark_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    void recompute();

    bool dark_;
    std::vector<HighlightSpan> spans_;
    int revision_ = -1;
};

}  // namespace atrium
