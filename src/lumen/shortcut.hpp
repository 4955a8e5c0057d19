#pragma once
// Keyboard shortcut hints: one key cap (LumenShortcut) or a key sequence as
// one line of text (LumenShortcuts). Shortcuts use the platform's command key
// (Qt::ControlModifier); off macOS it is shown as "Ctrl" and the option key as
// "Alt", and key caps grow to fit such words.

#include <QList>
#include <QString>
#include <QWidget>

namespace lumen {

enum class ShortcutLetter {
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    add, minus,
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
    cmd, option, shift, backspace, enter,
};

inline constexpr int kShortcutLetterCount = 43;

QString toString(ShortcutLetter letter);  // "ShortcutLetter.cmd"

// The text on the key: "A", "+", "⇧", and for the command and option keys
// "⌘" and "⌥" on macOS, "Ctrl" and "Alt" elsewhere.
QString shortcutGlyph(ShortcutLetter letter);
inline constexpr int shortcutLetterWidth(ShortcutLetter) { return 24; }  // the narrowest a cap gets
inline constexpr bool shortcutLetterCentered(ShortcutLetter) { return true; }

// The glyphs of a sequence joined by single spaces: "Ctrl C".
QString shortcutText(const QList<ShortcutLetter>& letters);

// One key cap: 24 high, at least the letter's width, padding 2, corners 4.
// Filled: widget.disabled and no border; else a 1-pixel border.base. The glyph
// in textSmall, text.tertiary when dimmed, text.primary otherwise.
class LumenShortcut : public QWidget {
public:
    explicit LumenShortcut(ShortcutLetter letter, bool dimmed = false, bool filled = false, QWidget* parent = nullptr);

    ShortcutLetter letter() const { return letter_; }
    bool dimmed() const { return dimmed_; }
    bool filled() const { return filled_; }
    QString text() const { return shortcutGlyph(letter_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShortcutLetter letter_;
    bool dimmed_;
    bool filled_;
};

// A key sequence as one line of text in textSmall, text.tertiary.
class LumenShortcuts : public QWidget {
public:
    explicit LumenShortcuts(QList<ShortcutLetter> letters, QWidget* parent = nullptr);

    const QList<ShortcutLetter>& letters() const { return letters_; }
    QString text() const { return shortcutText(letters_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ShortcutLetter> letters_;
};

}  // namespace lumen
