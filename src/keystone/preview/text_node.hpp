#pragma once
// A run of text laid out with QTextLayout.
#include "keystone/preview/render_node.hpp"

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>

#include <vector>

namespace keystone::preview {

// Text drawn without a colour of its own.
inline constexpr QRgb kDefaultTextColor = 0xFF000000;

enum class TextAlign { left, center, right, justify };
enum class TextDecorationLine { none, underline, overline, lineThrough };
enum class TextDecorationStyle { solid, doubled, dotted, dashed, wavy };
// `clip` cuts text at the box, `fade` fades the cut edge out, `ellipsis` ends
// the last shown line with "…".
enum class TextOverflow { clip, fade, ellipsis };

struct TextStyle {
    QString family = QStringLiteral("Roboto");
    double size = 14;
    // 100 (thin) to 900 (black).
    int weight = 400;
    bool italic = false;
    std::optional<QColor> color;
    TextDecorationLine decoration = TextDecorationLine::none;
    TextDecorationStyle decorationStyle = TextDecorationStyle::solid;
    // A multiple of the font's own line thickness.
    double decorationThickness = 1;
    // Line height as a multiple of the font size; none uses the font's.
    std::optional<double> height;
    std::optional<double> letterSpacing;
    std::optional<double> wordSpacing;

    bool operator==(const TextStyle&) const = default;
};

// A style with the font made from it, shared by the texts drawn in that look.
struct StyledFont {
    TextStyle style;
    QFont font;
};

// The font a style asks for, in logical pixels.
QFont fontFor(const TextStyle& style);

// The fonts of the text styles met, one per look, shared by the nodes made
// with them: making a font takes several allocations, and the texts of a page
// share a few looks.
class TextFonts {
public:
    // As `fontFor`, prepared for text layout.
    QFont font(const TextStyle& style);
    // The look of a style (its size made drawable), shared with the texts of
    // the same style met before: the texts of a long list keep one between them.
    std::shared_ptr<const StyledFont> look(TextStyle style);

private:
    struct Entry {
        TextStyle style;
        QFont font;
    };
    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<const StyledFont>> looks_;
};

// Wraps at the width it is given and shrinks to its longest line. With
// `maxLines` the rest is cut; an ellipsis overflow without `maxLines` ends the
// text at the first line that had to wrap.
class TextNode final : public RenderNode {
public:
    // With `fonts`, the node takes its font from there.
    TextNode(QString text, TextStyle style, TextAlign align = TextAlign::left, std::optional<int> maxLines = std::nullopt,
             TextOverflow overflow = TextOverflow::clip, TextFonts* fonts = nullptr);
    ~TextNode() override;

    const QString& text() const { return text_; }
    const TextStyle& style() const { return look_->style; }
    // Lines shown after the last layout.
    int lineCount() const { return shownLines_; }
    // Whether text was left out or cut after the last layout.
    bool didOverflow() const { return overflowed_; }
    void prefetchContent() const override;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    // Lays the lines out at `width` within a layout pass begun by the caller;
    // returns the height of the shown lines.
    double buildLines(double width);
    void paintText(QPainter& painter) const;
    void paintDecoration(QPainter& painter, const QRectF& line, double baseline) const;

    QString text_;
    TextAlign align_;
    std::optional<int> maxLines_;
    TextOverflow overflow_;
    std::shared_ptr<const StyledFont> look_;

    QTextLayout layout_;
    std::unique_ptr<QTextLayout> ellipsisLine_;
    int shownLines_ = 0;
    bool truncated_ = false;
    bool overflowed_ = false;
    double contentHeight_ = 0;
};

}  // namespace keystone::preview
