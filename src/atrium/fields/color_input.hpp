#pragma once
// The row of text entries under a picker: the colour as hex, RGB or HSL
// beside its alpha percentage, and the notation selector. Typing reports
// nothing; Enter or leaving an entry reads the entries of the notation shown,
// corrects what cannot be read (clamps, falls back to the current value),
// rewrites the entries and reports the ARGB colour. Entries left as they
// were filled report nothing, so leaving them never moves the colour.

#include "atrium/fields/color_models.hpp"

#include "lumen/components/select.hpp"
#include "lumen/components/text_field.hpp"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace atrium {

// The readers of the entries: each gives the number and the text the entry
// then shows.
struct EntryReading {
    QString text;
    int number = 0;
};
// "50.6" gives 51 ("51%"), "150%" 100; text that reads as no finite number the current percentage.
EntryReading readAlphaEntry(const QString& text, int currentPercent);
// A channel 0..255; text that is no integer gives the current channel.
EntryReading readChannelEntry(const QString& text, int current);
// A hue: 360 and above, and below 0, become 0.
EntryReading readHueEntry(const QString& text, int current);
// A percentage 0..100 (saturation, lightness).
EntryReading readPercentEntry(const QString& text, int current);
// One to six hex digits (an optional leading "#") expanded to six; anything
// else gives the current colour's "#RRGGBB". `digits` holds the six digits.
struct HexReading {
    QString text;
    QString digits;
};
HexReading readHexEntry(const QString& text, const QString& currentHexText);

// "#RRGGBB" of a colour, upper case, without its alpha.
QString hexText(std::uint32_t argb);

class ColorInputField : public QWidget {
    Q_OBJECT
public:
    enum class Notation { hex, rgb, hsl };
    enum Entry { hex, alpha, red, green, blue, hue, saturation, lightness };

    ColorInputField(HsvColor color, std::function<void(std::uint32_t)> onChanged, QWidget* parent = nullptr);

    // The owner's colour; a different one refills every entry.
    void setColor(const HsvColor& color);
    void setNotation(Notation notation);
    Notation notation() const { return notation_; }
    lumen::LumenTextField* entry(Entry which) const { return entries_[which]; }
    lumen::LumenSelect<int>* selector() const { return selector_; }

    QSize sizeHint() const override { return {220, 30}; }

private:
    void fill();
    void fillShown();
    std::vector<Entry> shownEntries() const;
    QString filledText(Entry which) const;
    void relayout();
    void submit();
    QString text(Entry which) const;
    void setText(Entry which, const QString& text);

    HsvColor color_;
    std::function<void(std::uint32_t)> onChanged_;
    Notation notation_ = Notation::hex;
    std::array<lumen::LumenTextField*, 8> entries_{};
    std::array<QString, 8> filled_{};  // what each entry showed after the last fill or report
    std::array<bool, 8> stale_{};      // not yet showing the colour: filled when its notation is chosen
    lumen::LumenSelect<int>* selector_ = nullptr;
    QWidget* group_ = nullptr;
};

}  // namespace atrium
