#pragma once
// The design system's buttons. LumenButton is the filled button of four
// colour schemes and three sizes; its static factories make the other kinds
// the screens use (outlined, icon, side-bar navigation and tab buttons), all
// on plinth::Button. LumenButton::text makes the link-like LumenTextButton on
// plinth::NoFocusButton.
//
// Controlled: the caller owns the values and sets them again (setLoading,
// setSelected, setEnabled...) when they change; taps are reported through
// onTap only.

#include "lumen/loading.hpp"
#include "lumen/widget_size.hpp"
#include "plinth/button.hpp"

#include <QColor>
#include <QPointer>
#include <QStaticText>
#include <QString>

#include <functional>
#include <optional>

namespace lumen {

class ColorTransition;
struct LumenColors;

// Colour schemes of the main button.
enum class ButtonType { basic, bland, properties, danger };

// Optional icons before and after a button's label.
struct ButtonSuffixPrefix {
    std::optional<char32_t> prefix = std::nullopt;
    std::optional<char32_t> suffix = std::nullopt;

    bool empty() const { return !prefix && !suffix; }
    bool operator==(const ButtonSuffixPrefix&) const = default;
};

class LumenTextButton;

struct LumenButtonOptions {
    bool enabled = true;
    std::function<void()> onTap = {};
    WidgetSize size = WidgetSize::medium;
    bool loading = false;
    bool expand = false;
    ButtonType type = ButtonType::basic;
    std::optional<qreal> progress = std::nullopt;  // 0 to 1; none is an endless spinner
    ButtonSuffixPrefix suffixPrefix = {};
};

struct TextButtonOptions {
    std::optional<QColor> color = std::nullopt;
    std::optional<char32_t> icon = std::nullopt;
    bool underline = false;
};

struct OutlineButtonOptions {
    bool enabled = true;
    std::function<void()> onTap = {};
    WidgetSize size = WidgetSize::medium;
    ButtonSuffixPrefix suffixPrefix = {};
};

struct IconButtonOptions {
    bool background = true;
    bool enabled = true;
    bool properties = false;  // the 30 x 30 button of property panels
};

struct NavigationButtonOptions {
    std::optional<QString> label = std::nullopt;
    WidgetSize size = WidgetSize::medium;
};

class LumenButton : public plinth::Button {
    Q_OBJECT

public:
    enum class Kind { main, outline, icon, iconOutline, navigation, tab, tabIcon, tabWidget };

    using Options = LumenButtonOptions;

    // The main form: a filled button with a label.
    explicit LumenButton(const QString& text, Options options, QWidget* parent = nullptr);
    explicit LumenButton(const QString& text, QWidget* parent = nullptr) : LumenButton(text, Options{}, parent) {}

    // --- Factories of the other kinds ---

    using TextOptions = TextButtonOptions;
    // A link-like label; reacts to clicks only, never focused.
    static LumenTextButton* text(const QString& text, std::function<void()> onTap, TextOptions options = {});

    using OutlineOptions = OutlineButtonOptions;
    // Full width, outlined, content centred.
    static LumenButton* outline(const QString& text, OutlineOptions options = {});

    using IconOptions = IconButtonOptions;
    // 36 x 36 (30 x 30 with properties); with background false a bare 16 px icon.
    static LumenButton* icon(char32_t icon, std::function<void()> onTap, IconOptions options = {});
    static LumenButton* iconOutline(char32_t icon, std::function<void()> onTap, WidgetSize size = WidgetSize::medium);

    using NavigationOptions = NavigationButtonOptions;
    // An entry of a side bar: highlighted while selected.
    static LumenButton* navigation(char32_t icon, bool selected, std::function<void()> onTap,
                                   NavigationOptions options = {});

    // Buttons of the tab bars; selected and filled decide the label colour.
    static LumenButton* tab(const QString& label, bool selected, bool enabled, bool filled,
                            std::function<void()> onTap, WidgetSize size, bool properties = false);
    static LumenButton* tabIcon(char32_t icon, bool selected, bool enabled, bool filled, std::function<void()> onTap,
                                WidgetSize size, bool properties = false);
    // The builder makes the content, given whether the pointer is over the button; it is built again when that changes.
    using HoverBuilder = std::function<QWidget*(bool hovered)>;
    static LumenButton* tabWidget(HoverBuilder builder, bool enabled, std::function<void()> onTap, WidgetSize size,
                                  bool properties = false);

    ~LumenButton() override;

    Kind kind() const { return kind_; }
    QString label() const { return text_; }
    void setLabel(const QString& text);
    WidgetSize size() const { return size_; }
    void setSize(WidgetSize size);
    ButtonType type() const { return type_; }
    void setType(ButtonType type);
    bool loading() const { return loading_; }
    // Shows the spinner in place of the label and stops taps while true.
    void setLoading(bool loading);
    std::optional<qreal> progress() const { return progress_; }
    void setProgress(std::optional<qreal> progress);
    bool expand() const { return expand_; }
    void setExpand(bool expand);
    void setSuffixPrefix(ButtonSuffixPrefix icons);
    char32_t iconCodePoint() const { return icon_; }
    void setIcon(char32_t icon);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    bool filled() const { return filled_; }
    void setFilled(bool filled);
    // Enabled and not loading: whether a tap acts.
    bool usable() const { return isEnabled(); }

    // The spinner while loading, else null.
    LumenSpinner* spinner() const { return spinner_; }
    // The content a tabWidget's builder made last.
    QWidget* content() const { return content_; }
    // The colours the button paints with now (their targets, before any transition).
    QColor fillColor() const;
    QColor borderColor() const;
    QColor foregroundColor() const;  // label and icons

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LumenButton(Kind kind, QWidget* parent);
    // A button of `kind` with what every factory sets.
    static LumenButton* make(Kind kind, WidgetSize size, bool enabled, std::function<void()> onTap);
    static LumenButton* makeTab(Kind kind, bool selected, bool enabled, bool filled, std::function<void()> onTap,
                                WidgetSize size, bool properties);

    const LumenColors& colors() const;
    QMarginsF contentPadding() const;
    qreal borderWidth() const;
    CornerRadii corners() const;
    TextStyle labelStyle() const;
    int glyphSize() const;
    QSizeF contentSize() const;
    QRectF contentRect() const;
    void applyEnabled();
    void syncChildren();
    void rebuildContent();
    void relayout();
    // A change of what the button shows that may change its size.
    void refit();

    Kind kind_;
    QString text_;
    WidgetSize size_ = WidgetSize::medium;
    ButtonType type_ = ButtonType::basic;
    bool loading_ = false;
    std::optional<qreal> progress_;
    bool expand_ = false;
    ButtonSuffixPrefix suffixPrefix_;
    char32_t icon_ = 0;
    bool selected_ = false;
    bool filled_ = false;
    bool properties_ = false;   // icon and tab kinds
    bool background_ = true;    // icon kind
    bool wantEnabled_ = true;   // what the caller asked, apart from loading
    bool syncingEnabled_ = false;
    HoverBuilder builder_;
    bool builtHovered_ = false;
    QPointer<QWidget> content_;
    QPointer<LumenSpinner> spinner_;
    ColorTransition* fill_;
    ColorTransition* border_;
    // The laid-out label, kept until the text or its font changes, so
    // hover repaints do not lay the text out again.
    mutable QStaticText staticLabel_;
    mutable QFont staticFont_;
};

// The link-like button: a label in textSmall, optionally underlined, with an
// optional leading icon (then padded 12 and filled under the pointer).
class LumenTextButton : public plinth::NoFocusButton {
    Q_OBJECT

public:
    LumenTextButton(const QString& text, std::function<void()> onTap, LumenButton::TextOptions options,
                    QWidget* parent = nullptr);

    QString label() const { return text_; }
    void setLabel(const QString& text);
    QColor foregroundColor() const;
    QColor iconColor() const;
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString text_;
    LumenButton::TextOptions options_;
    ColorTransition* fill_;
    mutable QStaticText staticLabel_;
    mutable QFont staticFont_;
};

}  // namespace lumen
