/*
 * Turns shortcut keys into text and paints them, either as one key cap or as a plain line. Both
 * widgets derive their text from the stored keys at each call, and use it for measuring as well as
 * painting, so size and content cannot drift apart. Sizes are fixed to the hints, while colours
 * are looked up at paint time.
 */
#include "lumen/shortcut.hpp"

#include "lumen/lumen.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>

namespace lumen {

namespace {

constexpr int kCapHeight = 24;
constexpr qreal kCapPadding = 2;
// Room either side of a word ("Ctrl") on a cap that grew to fit it.
constexpr qreal kWordPadding = 6;

// Indexed by the enum's value, so the order must match ShortcutLetter exactly. A key added there
// needs its name at the same place here and a higher kShortcutLetterCount.
constexpr std::array<const char*, kShortcutLetterCount> kNames{
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v",
    "w", "x", "y", "z", "add", "minus", "digit0", "digit1", "digit2", "digit3", "digit4", "digit5", "digit6",
    "digit7", "digit8", "digit9", "cmd", "option", "shift", "backspace", "enter"};

constexpr bool kMacKeys =
#ifdef Q_OS_MACOS
    true;
#else
    false;
#endif

}  // namespace

QString toString(ShortcutLetter letter) {
    return QStringLiteral("ShortcutLetter.") + QLatin1String(kNames[static_cast<std::size_t>(letter)]);
}

// Letters and digits are computed from their place in the enum, which relies on a to z coming
// first from 0 and on the digits being consecutive: c is 2, giving 'A' + 2 = "C", and digit3 is
// 31, giving '0' + (31 - 28) = "3". Reordering the enum would silently change the glyphs.
QString shortcutGlyph(ShortcutLetter letter) {
    const int index = static_cast<int>(letter);
    if (letter <= ShortcutLetter::z) return QString(QChar(u'A' + index));
    if (letter >= ShortcutLetter::digit0 && letter <= ShortcutLetter::digit9) {
        return QString(QChar(u'0' + (index - static_cast<int>(ShortcutLetter::digit0))));
    }
    switch (letter) {
        case ShortcutLetter::add: return QStringLiteral("+");
        case ShortcutLetter::minus: return QStringLiteral("-");
        case ShortcutLetter::cmd: return kMacKeys ? QStringLiteral("\u2318") : QStringLiteral("Ctrl");
        case ShortcutLetter::option: return kMacKeys ? QStringLiteral("\u2325") : QStringLiteral("Alt");
        case ShortcutLetter::shift: return QStringLiteral("\u21E7");
        case ShortcutLetter::backspace: return QStringLiteral("\u232B");
        case ShortcutLetter::enter: return QStringLiteral("\u21B5");
        // Letters and digits have returned above; a value outside the enum yields an empty string.
        default: return {};
    }
}

QString shortcutText(const QList<ShortcutLetter>& letters) {
    QStringList glyphs;
    glyphs.reserve(letters.size());
    for (ShortcutLetter letter : letters) glyphs.append(shortcutGlyph(letter));
    return glyphs.join(u' ');
}

LumenShortcut::LumenShortcut(ShortcutLetter letter, bool dimmed, bool filled, QWidget* parent)
    : QWidget(parent), letter_(letter), dimmed_(dimmed), filled_(filled) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures with lumenFont(12, 400) while paintEvent draws with textSmall, so the two fonts must
// stay alike for a word to fit its cap.
QSize LumenShortcut::sizeHint() const {
    const QString glyph = text();
    const qreal advance = QFontMetricsF(lumenFont(12, 400)).horizontalAdvance(glyph);
    // Length tells words from symbols: "Ctrl" and "Alt" get the wider padding, while "⌘" is a
    // single UTF-16 unit and counts as one character.
    const qreal padding = glyph.size() > 1 ? kWordPadding : kCapPadding;
    // A word 20.3 wide needs 20.3 + 12 = 32.3, rounded up to 33 so that its edge is not cut; a
    // glyph 10 wide needs only 14 and gets the minimum of 24.
    const int width = std::max(shortcutLetterWidth(letter_), int(std::ceil(advance + 2 * padding)));
    return {width, kCapHeight};
}

void LumenShortcut::paintEvent(QPaintEvent*) {
    const LumenColors& colors = Lumen::colors(this);
    const TextStyle style = Lumen::text(this).textSmall;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (filled_) {
        painter.fillPath(LumenRadius::xs().path(box), colors.widget.disabled);
    } else {
        painter.setPen(QPen(colors.border.base, 1));
        // The half-pixel inset puts the centre of the 1-pixel line on pixel centres, which keeps
        // the border sharp and inside the widget.
        painter.drawPath(LumenRadius::xs().path(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    painter.setFont(style.font);
    painter.setPen(dimmed_ ? colors.text.tertiary : colors.text.primary);
    const Qt::Alignment align = shortcutLetterCentered(letter_) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    painter.drawText(box.marginsRemoved(LumenPadding::xxs()), align, text());
}

LumenShortcuts::LumenShortcuts(QList<ShortcutLetter> letters, QWidget* parent)
    : QWidget(parent), letters_(std::move(letters)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An empty sequence has width 0 but still the height of one line.
QSize LumenShortcuts::sizeHint() const {
    const QFontMetricsF metrics(lumenFont(12, 400));
    return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height()))};
}

void LumenShortcuts::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(Lumen::text(this).textSmall.font);
    painter.setPen(Lumen::colors(this).text.tertiary);
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace lumen
