#include "keystone/preview/text_node.hpp"

#include "keystone/preview/layer.hpp"

#include "sprig/util/prefetch.hpp"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

// Text is laid out against a fixed 96 dpi device, so a font size in logical
// pixels means the same everywhere, fractions included.
constexpr double kLayoutDpi = 96.0;

QPaintDevice* layoutDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(int(std::lround(kLayoutDpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(kLayoutDpi / 0.0254)));
        return image;
    }();
    return &device;
}

double finiteOr(std::optional<double> value, double fallback) {
    return value && std::isfinite(*value) ? *value : fallback;
}

Qt::Alignment qtAlignment(TextAlign align) {
    switch (align) {
    case TextAlign::left: return Qt::AlignLeft;
    case TextAlign::center: return Qt::AlignHCenter;
    case TextAlign::right: return Qt::AlignRight;
    case TextAlign::justify: return Qt::AlignJustify;
    }
    return Qt::AlignLeft;
}

QTextOption optionFor(TextAlign align) {
    QTextOption option(qtAlignment(align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    return option;
}

// Line height and the shift of the baseline within it. A line height given as
// a multiple of the font size grows ascent and descent in proportion.
struct LineMetrics {
    double height = 0;
    double shift = 0;
};

LineMetrics lineMetrics(const QTextLine& line, const TextStyle& style) {
    const double natural = line.ascent() + line.descent();
    if (!style.height || !std::isfinite(*style.height) || *style.height <= 0 || natural <= 0)
        return {natural, 0};
    const double height = *style.height * style.size;
    return {height, line.ascent() * height / natural - line.ascent()};
}

// The font as text layout uses it: at the layout device's resolution, which
// a layout would otherwise set on a copy of its own.
QFont layoutFont(const TextStyle& style) { return QFont(fontFor(style), layoutDevice()); }

// The fields `fontFor` reads.
bool sameFont(const TextStyle& a, const TextStyle& b) {
    return a.size == b.size && a.weight == b.weight && a.italic == b.italic && a.letterSpacing == b.letterSpacing &&
           a.wordSpacing == b.wordSpacing && a.family == b.family;
}

// A size that cannot be drawn is taken as the default one.
void normaliseSize(TextStyle& style) {
    if (!std::isfinite(style.size) || style.size <= 0) style.size = 14;
}

std::shared_ptr<const StyledFont> ownLook(TextStyle style) {
    normaliseSize(style);
    QFont font = layoutFont(style);
    return std::make_shared<const StyledFont>(StyledFont{std::move(style), std::move(font)});
}

QString laidOutText(const QString& text) {
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return laidOut;
}

}  // namespace

std::shared_ptr<const StyledFont> TextFonts::look(TextStyle style) {
    normaliseSize(style);
    for (const auto& look : looks_)
        if (look->style == style) return look;
    auto look = std::make_shared<const StyledFont>(StyledFont{style, font(style)});
    // A page with more looks than this makes the rest one by one.
    constexpr std::size_t kMaxLooks = 32;
    if (looks_.size() < kMaxLooks) looks_.push_back(look);
    return look;
}

QFont TextFonts::font(const TextStyle& style) {
    for (const Entry& entry : entries_)
        if (sameFont(entry.style, style)) return entry.font;
    QFont font = layoutFont(style);
    // A page with more looks than this makes the rest one by one.
    constexpr std::size_t kMaxLooks = 32;
    if (entries_.size() < kMaxLooks) entries_.push_back({style, font});
    return font;
}

QFont fontFor(const TextStyle& style) {
    QFont font(style.family);
    const double size = std::isfinite(style.size) && style.size > 0 ? style.size : 14.0;
    font.setPointSizeF(size * 72.0 / kLayoutDpi);
    font.setWeight(QFont::Weight(std::clamp(style.weight, 100, 900)));
    font.setItalic(style.italic);
    if (auto spacing = finiteOr(style.letterSpacing, 0); spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    if (auto spacing = finiteOr(style.wordSpacing, 0); spacing != 0) font.setWordSpacing(spacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TextNode::TextNode(QString text, TextStyle style, TextAlign align, std::optional<int> maxLines, TextOverflow overflow,
                   TextFonts* fonts)
    : text_(std::move(text)),
      align_(align),
      overflow_(overflow),
      look_(fonts ? fonts->look(std::move(style)) : ownLook(std::move(style))),
      layout_(laidOutText(text_), look_->font, layoutDevice()) {
    if (maxLines && *maxLines > 0) maxLines_ = maxLines;
    layout_.setCacheEnabled(true);
}

TextNode::~TextNode() = default;

void TextNode::prefetchContent() const {
    // The layout's engine and the characters it lays out.
    constexpr std::size_t kEngineBytes = 256;
    sprig::prefetch(layout_.engine(), kEngineBytes);
    sprig::prefetch(text_.constData(), std::size_t(text_.size()) * sizeof(QChar));
}

double TextNode::buildLines(double width) {
    // Most texts take a line or a few: their heights stay on this frame.
    QVarLengthArray<double, 8> heights;
    double y = 0;
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(width);
        const LineMetrics metrics = lineMetrics(line, look_->style);
        line.setPosition(QPointF(0, y + metrics.shift));
        y += metrics.height;
        heights.push_back(metrics.height);
    }

    const int count = layout_.lineCount();
    shownLines_ = count;
    truncated_ = false;
    if (maxLines_ && count > *maxLines_) {
        shownLines_ = *maxLines_;
        truncated_ = true;
    } else if (overflow_ == TextOverflow::ellipsis && !maxLines_) {
        const QString& laidOut = layout_.text();
        for (int i = 0; i + 1 < count; ++i) {
            const QTextLine line = layout_.lineAt(i);
            const int last = line.textStart() + line.textLength() - 1;
            if (last >= 0 && laidOut.at(last) != QChar::LineSeparator) {
                shownLines_ = i + 1;
                truncated_ = true;
                break;
            }
        }
    }
    double height = 0;
    for (int i = 0; i < shownLines_; ++i) height += heights[i];
    return height;
}

QSizeF TextNode::performLayout(const BoxConstraints& constraints) {
    // Unbounded text is measured on one very long line per paragraph.
    constexpr double kOpenWidth = 1e7;
    const double available = constraints.hasBoundedWidth() ? constraints.maxWidth : kOpenWidth;
    layout_.setTextOption(optionFor(align_));
    layout_.beginLayout();
    double height = buildLines(available);
    double longest = 0;
    for (int i = 0; i < shownLines_; ++i) longest = std::max(longest, layout_.lineAt(i).naturalTextWidth());
    const double width = constraints.constrainWidth(std::ceil(longest));
    // Lines are laid out again at the final width, so alignment works within
    // it. They are placed anew within the same layout pass, which keeps the
    // text's runs and shaped glyphs: a new pass would shape the text again.
    if (width != available) {
        layout_.clearLayout();
        height = buildLines(width);
    }
    // A text that shrank drops its shaped glyphs once its lines are placed:
    // the lines keep their measures, and the first paint shapes the text again
    // and keeps it, so a long list holds no glyphs for items never painted.
    layout_.setCacheEnabled(width == available);
    layout_.endLayout();
    layout_.setCacheEnabled(true);
    contentHeight_ = height;

    ellipsisLine_.reset();
    if (truncated_ && overflow_ == TextOverflow::ellipsis && shownLines_ > 0) {
        const QTextLine last = layout_.lineAt(shownLines_ - 1);
        QString rest = layout_.text().mid(last.textStart());
        rest.replace(QChar::LineSeparator, QLatin1Char(' '));
        const QString elided = QFontMetricsF(look_->font, layoutDevice()).elidedText(rest, Qt::ElideRight, width);
        ellipsisLine_ = std::make_unique<QTextLayout>(elided, look_->font, layoutDevice());
        QTextOption option = optionFor(align_ == TextAlign::justify ? TextAlign::left : align_);
        option.setWrapMode(QTextOption::NoWrap);
        ellipsisLine_->setTextOption(option);
        ellipsisLine_->beginLayout();
        QTextLine line = ellipsisLine_->createLine();
        if (line.isValid()) {
            line.setLineWidth(width);
            line.setPosition(last.position());
        }
        ellipsisLine_->endLayout();
    }
    const QSizeF size = constraints.constrain({width, contentHeight_});
    overflowed_ = truncated_ || contentHeight_ > size.height() + 0.5 || longest > size.width() + 0.5;
    return size;
}

void TextNode::performPaint(QPainter& painter) const {
    const QRectF box(QPointF(), size());
    if (!overflowed_) {
        paintText(painter);
        return;
    }
    if (overflow_ != TextOverflow::fade) {
        painter.setClipRect(box, Qt::IntersectClip);
        paintText(painter);
        return;
    }
    paintThroughLayer(painter, box, 1.0, [&](QPainter& layer) {
        layer.setClipRect(box, Qt::IntersectClip);
        paintText(layer);
        // Fade out the last shown line downwards, or the right edge of a line too long.
        const double fadeHeight = shownLines_ > 0 ? lineMetrics(layout_.lineAt(shownLines_ - 1), look_->style).height : 0;
        const bool vertical = truncated_ || contentHeight_ > box.height() + 0.5;
        QLinearGradient fade = vertical ? QLinearGradient(0, std::max(0.0, box.height() - fadeHeight), 0, box.height())
                                        : QLinearGradient(std::max(0.0, box.width() - look_->style.size * 2), 0,
                                                          box.width(), 0);
        fade.setColorAt(0, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layer.fillRect(box, fade);
    });
}

void TextNode::paintText(QPainter& painter) const {
    const QColor color = look_->style.color.value_or(QColor::fromRgba(kDefaultTextColor));
    painter.setPen(color);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < shownLines_; ++i) {
        const bool elided = ellipsisLine_ && i == shownLines_ - 1 && ellipsisLine_->lineCount() > 0;
        const QTextLine line = elided ? ellipsisLine_->lineAt(0) : layout_.lineAt(i);
        line.draw(&painter, QPointF());
        if (look_->style.decoration != TextDecorationLine::none)
            paintDecoration(painter, line.naturalTextRect(), line.y() + line.ascent());
    }
}

void TextNode::paintDecoration(QPainter& painter, const QRectF& line, double baseline) const {
    if (line.width() <= 0) return;
    const QFontMetricsF metrics(look_->font, layoutDevice());
    const double multiplier =
        std::isfinite(look_->style.decorationThickness) && look_->style.decorationThickness > 0 ? look_->style.decorationThickness : 1.0;
    const double thickness = std::max(0.5, metrics.lineWidth()) * multiplier;
    double y = baseline;
    switch (look_->style.decoration) {
    case TextDecorationLine::none: return;
    case TextDecorationLine::underline: y = baseline + metrics.underlinePos(); break;
    case TextDecorationLine::overline: y = baseline - metrics.overlinePos(); break;
    case TextDecorationLine::lineThrough: y = baseline - metrics.strikeOutPos(); break;
    }
    const QColor color = look_->style.color.value_or(QColor::fromRgba(kDefaultTextColor));
    QPen pen(color, thickness);
    pen.setCapStyle(Qt::FlatCap);
    switch (look_->style.decorationStyle) {
    case TextDecorationStyle::solid:
    case TextDecorationStyle::doubled:
    case TextDecorationStyle::wavy: break;
    case TextDecorationStyle::dotted: pen.setStyle(Qt::DotLine); break;
    case TextDecorationStyle::dashed: pen.setStyle(Qt::DashLine); break;
    }
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (look_->style.decorationStyle == TextDecorationStyle::wavy) {
        const double amplitude = thickness * 1.5;
        const double wavelength = thickness * 6;
        QPainterPath wave(QPointF(line.left(), y));
        for (double x = line.left(); x < line.right(); x += wavelength / 2) {
            const double next = std::min(line.right(), x + wavelength / 2);
            const double direction = std::fmod((x - line.left()) / (wavelength / 2), 2.0) < 1 ? -1 : 1;
            wave.quadTo(QPointF((x + next) / 2, y + direction * amplitude * 2), QPointF(next, y));
        }
        painter.drawPath(wave);
    } else {
        painter.drawLine(QPointF(line.left(), y), QPointF(line.right(), y));
        if (look_->style.decorationStyle == TextDecorationStyle::doubled)
            painter.drawLine(QPointF(line.left(), y + thickness * 2), QPointF(line.right(), y + thickness * 2));
    }
    painter.restore();
}

}  // namespace keystone::preview
