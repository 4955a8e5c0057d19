/*
 * Reads and writes a colour as text in hex, RGB or HSL notation, each with an alpha percentage.
 * The free functions turn one typed entry into a number plus its normalised text, falling back to
 * the current value when the text can't be read. The widget fills its entries from color_, and
 * submit() reads them back and reports an ARGB value. It leaves color_ alone: only setColor()
 * changes that after construction, so the owner has to pass the accepted colour back in. filled_
 * holds the last text written by code, which is how an edit is recognised.
 */
#include "atrium/fields/color_input.hpp"

#include "lumen/lumen.hpp"
#include "lumen/tokens.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace atrium {

// Takes fractions and an optional percent sign: "37.5%" gives 38 and "38%". Unreadable text keeps
// currentPercent.
EntryReading readAlphaEntry(const QString& text, int currentPercent) {
    QString rest = text;
    if (const auto at = rest.indexOf(QLatin1Char('%')); at >= 0) rest.remove(at, 1);
    bool ok = false;
    const double read = rest.trimmed().toDouble(&ok);
    int percent = currentPercent;
    if (ok && std::isfinite(read)) percent = int(std::clamp(std::round(read), 0.0, 100.0));
    return {QString::number(percent) + QLatin1Char('%'), percent};
}

namespace {

// The alpha entry's room beside its text: the field's padding (6 each side)
// and the line edit's own margins and cursor.
constexpr int kAlphaRoom = 12 + 8;

// The clamp keeps the narrowing to int lossless and still leaves out-of-range input visible to the
// callers' own limits. Fractions such as "12.5", and numbers too long for 64 bits, count as
// unreadable.
std::optional<int> readInteger(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return int(std::clamp<qlonglong>(n, -100000, 100000));
}

}  // namespace

EntryReading readChannelEntry(const QString& text, int current) {
    const int n = std::clamp(readInteger(text).value_or(current), 0, 255);
    return {QString::number(n), n};
}

// Out of range becomes 0 instead of the nearest limit: 360, 400 and -10 all give 0.
EntryReading readHueEntry(const QString& text, int current) {
    int n = readInteger(text).value_or(current);
    if (n >= 360 || n < 0) n = 0;
    return {QString::number(n), n};
}

EntryReading readPercentEntry(const QString& text, int current) {
    const int n = std::clamp(readInteger(text).value_or(current), 0, 100);
    return {QString::number(n), n};
}

// Shorthand is expanded to six digits: "a" gives "aaaaaa", "1f" gives "1f1f1f", "abc" gives
// "aabbcc". The letter case is kept as typed.
HexReading readHexEntry(const QString& text, const QString& currentHexText) {
    QString rest = text;
    if (const auto at = rest.indexOf(QLatin1Char('#')); at >= 0) rest.remove(at, 1);
    rest = rest.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9a-fA-F]{1,6}$"));
    // currentHexText must start with '#', since mid(1) drops its first character to get the
    // digits.
    if (!digits.match(rest).hasMatch()) return {currentHexText, currentHexText.mid(1)};
    QString six;
    switch (rest.size()) {
    case 1: six = rest.repeated(6); break;
    case 2: six = rest.repeated(3); break;
    case 6: six = rest; break;
    default:
        // Reached with three to five digits; those after the third are ignored, so "abcd" also
        // gives "aabbcc".
        for (int i = 0; i < 3; ++i) six += QString(2, rest[i]);
        break;
    }
    return {QLatin1Char('#') + six, six};
}

QString hexText(std::uint32_t argb) {
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

ColorInputField::ColorInputField(HsvColor color, std::function<void(std::uint32_t)> onChanged, QWidget* parent)
    : QWidget(parent), color_(color), onChanged_(std::move(onChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    group_ = new QWidget(this);
    auto* entries = new QHBoxLayout(group_);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(2);
    // The callbacks below may outlive this widget, so they hold a guarded pointer and do nothing
    // once it is gone.
    QPointer<ColorInputField> self(this);
    for (int i = 0; i < 8; ++i) {
        entries_[i] = new lumen::LumenTextField(
            nullptr,
            {.onFocusChange = [self](bool focused) { if (self && !focused) self->submit(); },
             .onFieldSubmitted = [self] { if (self) self->submit(); },
             .decoration = {.size = lumen::WidgetSize::small, .maxLines = 1},
             .properties = true},
            group_);
        entries_[i]->setObjectName(QStringLiteral("entry%1").arg(i));
    }
    row->addWidget(group_, 5);
    using Item = lumen::LumenSelectItem<int>;
    selector_ = new lumen::LumenSelect<int>({
        .items = {Item::single(QStringLiteral("HEX"), 0), Item::single(QStringLiteral("RGB"), 1),
                  Item::single(QStringLiteral("HSL"), 2)},
        .value = 0,
        .onChanged = [self](const int& v) { if (self) self->setNotation(Notation(v)); },
        .size = lumen::WidgetSize::small,
        .properties = true,
    });
    row->addWidget(selector_, 2);
    fill();
    relayout();
}

QString ColorInputField::text(Entry which) const { return entries_[which]->controller()->text(); }

// Code must write entries through here: a text that bypassed filled_ would look like a user's edit
// to submit().
void ColorInputField::setText(Entry which, const QString& text) {
    entries_[which]->controller()->setText(text);
    filled_[which] = text;
}

void ColorInputField::setColor(const HsvColor& color) {
    // An unchanged colour returns early, so text still being typed isn't overwritten.
    if (color == color_) return;
    color_ = color;
    fill();
}

std::vector<ColorInputField::Entry> ColorInputField::shownEntries() const {
    switch (notation_) {
    case Notation::hex: return {hex, alpha};
    case Notation::rgb: return {red, green, blue, alpha};
    case Notation::hsl: return {hue, saturation, lightness, alpha};
    }
    return {};
}

QString ColorInputField::filledText(Entry which) const {
    const std::uint32_t argb = color_.toArgb();
    switch (which) {
    case hex: return hexText(argb);
    // Rounded to whole percent, so it loses detail: alpha byte 128 is 50.2 and shows "50%".
    case alpha: return QString::number(int(std::round(double(argb >> 24) / 255.0 * 100))) + QLatin1Char('%');
    case red: return QString::number((argb >> 16) & 0xFF);
    case green: return QString::number((argb >> 8) & 0xFF);
    case blue: return QString::number(argb & 0xFF);
    // Hue, saturation and lightness are cut, not rounded: a hue of 359.7 shows 359, never 360.
    case hue: return QString::number(int(HslColor::fromArgb(argb).hue));
    case saturation: return QString::number(int(HslColor::fromArgb(argb).saturation * 100));
    case lightness: return QString::number(int(HslColor::fromArgb(argb).lightness * 100));
    }
    return {};
}

void ColorInputField::fill() {
    // A drag refills at every step: the entries of the other notations are
    // written when they are shown, not each time.
    stale_.fill(true);
    fillShown();
}

void ColorInputField::fillShown() {
    for (Entry e : shownEntries()) {
        if (!stale_[e]) continue;
        setText(e, filledText(e));
        stale_[e] = false;
    }
}

void ColorInputField::setNotation(Notation notation) {
    if (notation == notation_) return;
    // Set before the selector is updated, so a change reported back by the selector ends at the
    // check above. relayout() also needs the new value to fill the right entries.
    notation_ = notation;
    selector_->setValue(int(notation));
    relayout();
}

void ColorInputField::relayout() {
    // Deleting the layout items leaves the entries themselves alive, as group_ owns them; they are
    // added again below.
    auto* entries = static_cast<QHBoxLayout*>(group_->layout());
    while (entries->count() > 0) delete entries->takeAt(0);
    std::vector<Entry> shown;
    switch (notation_) {
    case Notation::hex: shown = {hex}; break;
    case Notation::rgb: shown = {red, green, blue}; break;
    case Notation::hsl: shown = {hue, saturation, lightness}; break;
    }
    fillShown();
    for (auto* e : entries_) e->hide();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto* e = entries_[shown[i]];
        auto decoration = e->decoration();
        // Only the outer corners are rounded: the first entry gets the left ones, alpha the right
        // ones.
        decoration.radius = i == 0 ? lumen::LumenRadius::lXS() : lumen::CornerRadii{};
        e->setDecoration(decoration);
        // The hex entry takes as much as the three of the other notations.
        entries->addWidget(e, notation_ == Notation::hex ? 15 : 5);
        e->show();
    }
    auto decoration = entries_[alpha]->decoration();
    decoration.radius = lumen::LumenRadius::rXS();
    entries_[alpha]->setDecoration(decoration);
    entries->addWidget(entries_[alpha], 6);
    // Never narrower than "100%" with its padding: a share of a narrow popup
    // (the new colour style's) would scroll the text to "00%".
    const QFontMetricsF metrics(lumen::Lumen::text(entries_[alpha]).textSmall.font);
    entries_[alpha]->setMinimumWidth(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("100%")))) + kAlphaRoom);
    entries_[alpha]->show();
}

void ColorInputField::submit() {
    std::vector<Entry> read;
    switch (notation_) {
    case Notation::hex: read = {hex, alpha}; break;
    case Notation::rgb: read = {red, green, blue, alpha}; break;
    case Notation::hsl: read = {alpha, hue, saturation, lightness}; break;
    }
    // Without this, merely leaving an entry could shift the colour: alpha byte 129 shows "51%",
    // which reads back as 130.05 of 255. One edited entry is enough for all the shown ones to be
    // read again.
    if (std::ranges::all_of(read, [&](Entry e) { return text(e) == filled_[e]; })) return;

    const std::uint32_t argb = color_.toArgb();
    const HslColor hsl = HslColor::fromArgb(argb);
    const int currentAlpha = int(std::round(double(argb >> 24) / 255.0 * 100));
    auto alphaByte = [&] {
        const auto a = readAlphaEntry(text(alpha), currentAlpha);
        setText(alpha, a.text);
        return std::uint32_t(channel255(a.number / 100.0));
    };
    std::uint32_t result = argb;
    switch (notation_) {
    case Notation::hex: {
        const auto h = readHexEntry(text(hex), hexText(argb));
        setText(hex, h.text);
        const std::uint32_t rgb = h.digits.toUInt(nullptr, 16) & 0xFFFFFF;
        result = alphaByte() << 24 | rgb;
        break;
    }
    case Notation::rgb: {
        const auto r = readChannelEntry(text(red), int((argb >> 16) & 0xFF));
        const auto g = readChannelEntry(text(green), int((argb >> 8) & 0xFF));
        const auto b = readChannelEntry(text(blue), int(argb & 0xFF));
        setText(red, r.text);
        setText(green, g.text);
        setText(blue, b.text);
        result = alphaByte() << 24 | std::uint32_t(r.number) << 16 | std::uint32_t(g.number) << 8 | std::uint32_t(b.number);
        break;
    }
    case Notation::hsl: {
        const double a = double(alphaByte()) / 255.0;
        // The fallback is the hue of color_, because a grey ARGB value no longer carries one.
        const auto h = readHueEntry(text(hue), int(color_.hue));
        const auto s = readPercentEntry(text(saturation), int(hsl.saturation * 100));
        const auto l = readPercentEntry(text(lightness), int(hsl.lightness * 100));
        setText(hue, h.text);
        setText(saturation, s.text);
        setText(lightness, l.text);
        result = HslColor{a, double(h.number), s.number / 100.0, l.number / 100.0}.toArgb();
        break;
    }
    }
    if (onChanged_) {
        // The callback may destroy this widget and onChanged_ with it; the local copy stays valid
        // until the call returns, and no member is used afterwards.
        auto fn = onChanged_;
        fn(result);
    }
}

}  // namespace atrium
