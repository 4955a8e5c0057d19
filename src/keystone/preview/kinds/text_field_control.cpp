/*
 * Draws a still picture of a text input out of a painted box and up to four text nodes: the text
 * or its hint, the label, the helper and the counter. The constructor decides which of these nodes
 * exist, and the later steps test their pointers for null instead of reading the settings again.
 * Layout measures the nodes, places them and stores the box. Painting reads that box and the
 * label's place, so it needs a finished layout.
 */
#include "keystone/preview/kinds/text_field_control.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <climits>
#include <cmath>

namespace keystone::preview {
namespace {

constexpr double kLabelTop = 8;
constexpr double kLabelBelow = 4;
constexpr double kSubtextGap = 8;

// Clamps before narrowing to int, so a huge 64-bit limit cannot wrap to a negative one; 0 and -3
// both become 1.
int lineLimit(std::int64_t lines) { return int(std::clamp<std::int64_t>(lines, 1, INT_MAX / 2)); }

// Negative, infinite and NaN lengths give the fallback, while 0 is kept as a valid length.
double sideLength(double value, double fallback) { return std::isfinite(value) && value >= 0 ? value : fallback; }

}  // namespace

TextFieldNode::TextFieldNode(TextFieldDecoration decoration, TextFieldContent content)
    : decoration_(std::move(decoration)), content_(std::move(content)) {
    // One obscuring character per character (code point) of the text.
    shown_ = content_.obscure ? QString(qsizetype(content_.text.toUcs4().size()), kObscuringCharacter) : content_.text;

    // A line limit below 1 counts as 1; an obscured input has one line.
    std::optional<int> maxLines;
    if (content_.maxLines) maxLines = lineLimit(*content_.maxLines);
    if (content_.obscure) maxLines = 1;
    // Text and hint exclude each other: with any text the hint's node is never made, and with
    // neither both pointers stay null.
    if (!shown_.isEmpty()) text_ = &adopt(std::make_unique<TextNode>(shown_, decoration_.style, TextAlign::left, maxLines));
    else if (decoration_.hint && !decoration_.hint->isEmpty())
        hint_ = &adopt(std::make_unique<TextNode>(*decoration_.hint, decoration_.hintStyle, TextAlign::left, maxLines));
    if (decoration_.label && !decoration_.label->isEmpty()) {
        // Scales a copy, so decoration() still reports the unscaled label style; a size of 16 is
        // drawn at 12.
        TextStyle floated = decoration_.labelStyle;
        floated.size *= kLabelScale;
        label_ = &adopt(std::make_unique<TextNode>(*decoration_.label, floated, TextAlign::left, 1, TextOverflow::ellipsis));
    }
    helper_ = adoptText(decoration_.helper, decoration_.helperStyle);
    const QString counter = counterText();
    if (!counter.isEmpty()) counter_ = &adopt(std::make_unique<TextNode>(counter, decoration_.helperStyle));
    // The probe is not adopted, so it is no child of this node. It gives layout a line height even
    // when there is neither text nor hint to measure.
    probe_ = std::make_unique<TextNode>(QStringLiteral("M"), decoration_.style, TextAlign::left, 1);
}

QString TextFieldNode::counterText() const {
    // A negative limit is no limit, and shows no counter.
    if (!content_.maxLength || *content_.maxLength < 0) return {};
    // Counts code points, as the obscured text does, so a character stored as a surrogate pair
    // counts once.
    return QStringLiteral("%1/%2").arg(content_.text.toUcs4().size()).arg(*content_.maxLength);
}

QRectF TextFieldNode::rectOf(const RenderNode* node) {
    return node ? QRectF(node->offset(), node->size()) : QRectF();
}

QRectF TextFieldNode::labelRect() const { return rectOf(label_); }
QRectF TextFieldNode::hintRect() const { return rectOf(hint_); }
QRectF TextFieldNode::helperRect() const { return rectOf(helper_); }
QRectF TextFieldNode::counterRect() const { return rectOf(counter_); }

QSizeF TextFieldNode::performLayout(const BoxConstraints& constraints) {
    const double width = constraints.hasBoundedWidth() ? constraints.maxWidth
                                                       : std::max(constraints.minWidth, kNaturalWidth);
    // Stops at 0 for a narrow box: a width of 20 would otherwise leave -4 for the text.
    const double inner = std::max(0.0, width - 2 * kPaddingX);
    const double lineHeight = probe_->layout(BoxConstraints{}).height();

    // How many lines the input is tall: its text's, at least the minimum and
    // at most the maximum. Without a minimum the maximum sets the height.
    std::optional<int> maxLines;
    if (content_.maxLines) maxLines = lineLimit(*content_.maxLines);
    if (content_.obscure) maxLines = 1;
    // With a maximum of 4 and no minimum the input is 4 lines tall even for one line of text. With
    // a minimum of 2 as well, 3 lines of text make it 3 tall. A minimum of 6 is cut to the maximum
    // of 4.
    int minLines = content_.minLines ? lineLimit(*content_.minLines) : maxLines.value_or(1);
    if (content_.obscure) minLines = 1;
    if (maxLines) minLines = std::min(minLines, *maxLines);
    RenderNode* shown = text_ ? text_ : hint_;
    int textLines = 0;
    if (shown) {
        shown->layout(BoxConstraints{0, inner, 0, kUnbounded});
        // The cast holds because the constructor assigns only TextNode objects to the text and
        // hint pointers.
        textLines = static_cast<const TextNode*>(shown)->lineCount();
    }
    lines_ = std::max(textLines, minLines);
    if (maxLines) lines_ = std::min(lines_, *maxLines);
    const double content = lines_ * lineHeight;

    double labelHeight = 0;
    if (label_) labelHeight = label_->layout(BoxConstraints{0, std::max(0.0, inner - 2 * kLabelGap), 0, kUnbounded}).height();
    double boxTop = 0, textTop = kPaddingY;
    if (label_) {
        // For a label 16 high, an outlined box starts at 8, so its top edge runs through the
        // label's middle, and the text starts at 24. With the other border types the box starts at
        // 0 and the text at 8 + 16 + 4 = 28.
        if (decoration_.borderType == TextFieldBorderType::outline) {
            // The label sits on the top line, in a gap of it.
            boxTop = labelHeight / 2;
            textTop = boxTop + kPaddingY;
            label_->setOffset({kPaddingX, 0});
        } else {
            label_->setOffset({kPaddingX, kLabelTop});
            textTop = kLabelTop + labelHeight + kLabelBelow;
        }
    }
    if (shown) shown->setOffset({kPaddingX, textTop});
    box_ = QRectF(0, boxTop, width, textTop - boxTop + content + kPaddingY);

    double height = box_.bottom();
    if (helper_ || counter_) {
        const double y = height + kSubtextGap;
        double counterWidth = 0;
        // The counter is laid out before the helper because its width limits the helper's room:
        // with 176 inside and a counter 30 wide, the helper gets 176 - 30 - 24 = 122. Both start
        // at the same y, so the taller one sets the height.
        if (counter_) {
            const QSizeF size = counter_->layout(BoxConstraints{0, inner, 0, kUnbounded});
            counterWidth = size.width();
            counter_->setOffset({width - kPaddingX - counterWidth, y});
            height = std::max(height, y + size.height());
        }
        if (helper_) {
            const double room = std::max(0.0, inner - (counter_ ? counterWidth + 2 * kPaddingX : 0));
            const QSizeF size = helper_->layout(BoxConstraints{0, room, 0, kUnbounded});
            helper_->setOffset({kPaddingX, y});
            height = std::max(height, y + size.height());
        }
    }
    return constraints.constrain({width, height});
}

void TextFieldNode::paintBackground(QPainter& painter) const {
    const CornerRadii& r = decoration_.radii;
    const QPainterPath outline = roundedRectPath(box_, {r.topLeft, r.topLeft}, {r.topRight, r.topRight},
                                                 {r.bottomRight, r.bottomRight}, {r.bottomLeft, r.bottomLeft});
    // The save and restore pair keeps the clips and pen set below from reaching whatever is
    // painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (decoration_.fill) painter.fillPath(outline, *decoration_.fill);

    const double borderWidth = sideLength(decoration_.borderWidth, 1);
    switch (decoration_.borderType) {
    case TextFieldBorderType::none: break;
    case TextFieldBorderType::outline: {
        if (label_) {
            // Leave the label's gap out of the top line.
            const QRectF label = labelRect();
            // The region reaches one unit beyond the node on each side, so the clip leaves room
            // for antialiased edges. It is set after the fill, which therefore still shows behind
            // the label.
            QRegion keep(QRect(QPoint(-1, -1), (QSizeF(size()) + QSizeF(2, 2)).toSize()));
            // With a border 1 wide and the box top at 8, the gap runs from y 6 to 10, and 4 beyond
            // the label on either side.
            keep -= QRect(QPointF(label.left() - kLabelGap, box_.top() - borderWidth - 1).toPoint(),
                          QSizeF(label.width() + 2 * kLabelGap, 2 * borderWidth + 2).toSize());
            painter.setClipRegion(keep, Qt::IntersectClip);
        }
        // A pen is centred on its path, so moving the path in by half the width keeps the stroke
        // inside the box. For a border of 2 the path moves in by 1 and a radius of 8 becomes 7,
        // which leaves the outer edge at 8.
        const double inset = borderWidth / 2;
        const QRectF line = box_.adjusted(inset, inset, -inset, -inset);
        const auto corner = [inset](double radius) {
            const double inner = std::max(0.0, radius - inset);
            return QSizeF(inner, inner);
        };
        painter.setPen(QPen(decoration_.borderColor, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedRectPath(line, corner(r.topLeft), corner(r.topRight), corner(r.bottomRight),
                                         corner(r.bottomLeft)));
        break;
    }
    case TextFieldBorderType::underline: {
        // The bottom strip of the box's shape, so the radii round its ends.
        painter.setClipPath(outline, Qt::IntersectClip);
        // A width of 0 still gives an underline 1 thick.
        const double thickness = borderWidth > 0 ? borderWidth : 1;
        painter.fillRect(QRectF(box_.left(), box_.bottom() - thickness, box_.width(), thickness),
                         decoration_.borderColor);
        break;
    }
    }
    painter.restore();
}

}  // namespace keystone::preview
