#pragma once
// Small display controls: a label beside or above a field (LumenLabel), a
// coloured badge with a tooltip (LumenIndicator), an avatar with initials
// (ProfileImage), the card of a layout and the card that adds one (LumenCard,
// LumenCard::add), a framed empty-state panel (LumenEmptyState), and a
// read-only value with a copy button (LumenCopyField, CopyButton).
//
// Text from other people (names, titles, ids) is drawn as plain text.

#include "lumen/components/button.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/typography.hpp"
#include "lumen/widget_size.hpp"
#include "plinth/button.hpp"
#include "sprig/clock.hpp"
#include "sprig/stream.hpp"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace keystone::preview {
class ImageCache;
}

namespace lumen {

class ColorTransition;
class LumenTooltip;
class LumenPopupMenu;
struct LumenColors;

// A plain-text label in a text style of the theme, restyled when the theme
// changes. `style` picks the style (and its colour) for the label.
class LumenText : public QLabel {
public:
    using Style = std::function<TextStyle(const QWidget*)>;
    LumenText(const QString& text, Style style, QWidget* parent = nullptr);
    void restyle();

protected:
    void showEvent(QShowEvent* event) override;
    // QFrame resets the contents margins to its frame width when it is
    // polished while smaller than them (before its first layout): the
    // margins a caller set are the label's padding and are kept.
    bool event(QEvent* event) override;

private:
    Style style_;
};

// --- LumenLabel ---

struct LumenLabelOptions {
    WidgetSize size = WidgetSize::small;
    bool horizontal = false;  // label left (2 shares), child right (3 shares); else above
    std::optional<QString> hint = std::nullopt;  // behind an info icon, in a tooltip
    bool spaced = false;  // stacked: 4 more between label, gap and child
};

class LumenLabel : public QWidget {
public:
    LumenLabel(const QString& name, QWidget* child, LumenLabelOptions options = {}, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    QLabel* nameLabel() const { return name_; }
    // The info icon of the hint, else null.
    QWidget* hintIcon() const { return hintIcon_; }

private:
    QPointer<QWidget> child_;
    LumenText* name_;
    QWidget* hintIcon_ = nullptr;
};

// --- LumenIndicator ---

// A badge: `text` in labelTiny coloured `color`, on `color` at 20 % with a
// 1-pixel `color` border, padding 12 x 2, corners 4; `message` in a tooltip.
class LumenIndicator : public QWidget {
public:
    LumenIndicator(QString text, QString message, QColor color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    LumenTooltip* tooltip() const { return tooltip_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    LumenTooltip* tooltip_;
};

// --- ProfileImage ---

// An avatar sized by its parent (the side is the smaller of width and
// height): the picture at `imageUrl`, or the upper-cased initials of `name`
// on primary.base, in a circle (users) or a rounded square (projects).
// Pictures come through the image cache (network loader), which must outlive
// the avatar; while one loads a person glyph shows, and one that fails gives
// the initials.
class ProfileImage : public QWidget {
public:
    enum class Shown { initials, loading, picture };

    ProfileImage(QString name, std::optional<QString> imageUrl = std::nullopt, bool circle = true,
                 keystone::preview::ImageCache* pictures = nullptr, QWidget* parent = nullptr);

    // The first grapheme of each of the first two words, upper case ("sea blue sky" gives "SB").
    static QString initials(const QString& name);

    QString text() const { return initials(name_); }
    Shown shown() const;
    // What the box's side makes of the 36-pixel design: side / 36.
    qreal scale() const;
    // The initials box's padding and, for squares, its corner radius at the current size.
    qreal initialsPadding() const;
    qreal cornerRadius() const;

    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF square() const;
    void paintInitials(QPainter& p, const QRectF& box) const;

    QString name_;
    std::optional<QString> imageUrl_;
    bool circle_;
    keystone::preview::ImageCache* pictures_;
    sprig::Subscription settled_;
};

// --- LumenCard ---

struct LumenCardPopupMenu {
    LumenMenuItems items;
    bool enabled = true;
};

class LumenAddCard;

// The card of a layout: the preview above (framed, corners 12; the frame
// border.strong with focus, border.medium under the pointer), then the title
// in textMedium, "Last edited <5 minutes ago> by <name>" in textSmall
// text.secondary, and a framed more-actions menu. A secondary click or long
// press opens the same entries at the pointer.
class LumenCard : public LumenContextMenu {
    Q_OBJECT

public:
    LumenCard(QString title, sprig::TimePoint lastEdited, QString editedBy, std::function<void()> onTap,
              LumenCardPopupMenu menu, QWidget* preview, QWidget* parent = nullptr);

    // The card that adds a layout: an add glyph and "Add Layout".
    static LumenAddCard* add(std::function<void()> onTap);

    plinth::Button* button() const { return button_; }
    LumenPopupMenu* menuButton() const { return menuButton_; }
    QString editedText() const;
    QColor frameColor() const;

private:
    plinth::Button* button_;
    LumenPopupMenu* menuButton_;
};

class LumenAddCard : public plinth::Button {
    Q_OBJECT

public:
    explicit LumenAddCard(std::function<void()> onTap, QWidget* parent = nullptr);

    QColor borderColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorTransition* border_;
};

// --- LumenEmptyState ---

struct EmptyStateButton {
    QString label;
    std::function<void()> onTap;
};

enum class LumenExpand { none, width };

struct LumenEmptyStateOptions {
    std::optional<char32_t> icon = std::nullopt;
    QString title;
    QString text;
    std::optional<EmptyStateButton> button = std::nullopt;
    LumenExpand expand = LumenExpand::width;
};

// A framed panel (padding 32, surface, border.base, corners 8) holding a
// centred column: an optional framed icon, the title (textLarge with an icon,
// labelSmall without), the text (textSmall, text.secondary, at most 400
// wide) and an optional small basic button. Its parts are named
// "empty_state_icon", "empty_state_title", "empty_state_subtitle" and
// "empty_state_button".
class LumenEmptyState : public QWidget {
public:
    explicit LumenEmptyState(LumenEmptyStateOptions options, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// --- LumenCopyField, CopyButton ---

// An icon button that copies `text` to the clipboard; it shows a check for
// 2 s (on the clock) after a tap turned it on.
class CopyButton : public QWidget {
    Q_OBJECT

public:
    explicit CopyButton(QString text, QWidget* parent = nullptr);
    ~CopyButton() override;

    const QString& text() const { return text_; }
    void setText(QString text) { text_ = std::move(text); }
    bool copied() const { return copied_; }
    LumenButton* button() const { return button_; }

private:
    void copy();

    QString text_;
    bool copied_ = false;
    LumenButton* button_;
    std::unique_ptr<sprig::TimerHandle> reset_;
};

// A framed row (padding 10 left, 2 elsewhere; background fill; corners 8;
// border.base): `label` in labelSmall, 4, `value` in textSmall text.secondary
// (elided), 2, and a CopyButton for the value.
class LumenCopyField : public QWidget {
public:
    LumenCopyField(QString label, QString value, QWidget* parent = nullptr);

    CopyButton* copyButton() const { return copy_; }
    QString shownValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString value_;
    LumenText* valueLabel_;
    CopyButton* copy_;
};

}  // namespace lumen
