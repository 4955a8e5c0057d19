/*
 * Implements the text inputs: a decorated field with affixes, formatters and validation, and a
 * bare one for renaming in place. Both wrap a Qt editor and keep it in step with a TextController:
 * user edits go from the editor to the controller, program changes come back through textChanged,
 * and syncing_ stops one direction from setting off the other. In LumenTextField an edit passes
 * the formatters, then the controller, the validator and onChanged, in that order. Its height
 * depends on the wrapped text and the error message, so changes to either end in relayout.
 * RenameTextField takes the focus when shown and reports once, on Return or when the focus leaves.
 */
#include "lumen/components/text_field.hpp"

#include "lumen/animation.hpp"
#include "lumen/lumen.hpp"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

constexpr int kAffixGap = 4;  // between a prefix or suffix and the text
constexpr int kErrorGap = 4;  // between the box and its error
constexpr int kDefaultWidth = 200;

// Qt draws the text cursor in the text colour; the inputs here draw their own
// in the primary colour, so Qt's is made zero wide.
class NoCursorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* noCursorStyle() {
    // One style object serves all the line edits, since setStyle does not take ownership. It is a
    // child of the application, and the QPointer turns null when that goes, so a later application
    // gets a new one.
    static QPointer<QStyle> style;
    if (!style) {
        style = new NoCursorStyle;
        style->setParent(qApp);
    }
    return style;
}

// Blinks the cursor of an input while it has focus (steady with animations off).
class CursorBlink {
public:
    // The timer is a child of the owner and goes with it. The owner must be the widget the cursor
    // is painted on, because that is the one update() repaints.
    explicit CursorBlink(QWidget* owner) : timer_(new QTimer(owner)) {
        QObject::connect(timer_, &QTimer::timeout, owner, [this, owner] {
            on_ = !on_;
            owner->update();
        });
    }
    void restart(bool focused) {
        // Starting from the visible phase keeps the cursor in sight while it moves or the user
        // types. The flash time is a whole cycle, so 1000 ms toggles it each 500 ms; with zero or
        // less the timer stops and the cursor stays on.
        on_ = true;
        const int flash = QApplication::cursorFlashTime();
        if (focused && animationsEnabled() && flash > 0) timer_->start(flash / 2);
        else timer_->stop();
    }
    bool on() const { return on_; }

private:
    QTimer* timer_;
    bool on_ = true;
};

class FieldLineEdit : public QLineEdit {
public:
    explicit FieldLineEdit(QWidget* parent) : QLineEdit(parent), blink_(this) {
        setStyle(noCursorStyle());
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        // A style sheet anywhere above (a page's scroll area has one) hands the
        // input to Qt's style-sheet style, which paints an opaque base whatever
        // the palette says; the field's own fill has to show through.
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] { blink_.restart(hasFocus()); });
    }
    std::function<QColor()> cursorColor;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        // The cursor is drawn over the text Qt has just painted, and left out for a read-only
        // input even when it has the focus.
        if (!hasFocus() || !blink_.on() || !cursorColor || isReadOnly()) return;
        QPainter p(this);
        const QRect r = cursorRect();
        const QFontMetrics fm(font());
        // The line is one pixel wide at the middle of cursorRect() and as high as the font,
        // centred on that rectangle, whatever the rectangle's own size.
        const int top = r.center().y() - fm.height() / 2;
        p.fillRect(QRect(r.center().x(), top, 1, fm.height()), cursorColor());
    }
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        blink_.restart(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        blink_.restart(false);
    }

private:
    CursorBlink blink_;
};

class FieldTextEdit : public QPlainTextEdit {
public:
    // The text is painted on the viewport, not on the edit itself, so the blink timer has to
    // repaint the viewport.
    explicit FieldTextEdit(QWidget* parent) : QPlainTextEdit(parent), blink_(viewport()) {
        setCursorWidth(0);
        setFrameShape(QFrame::NoFrame);
        // Without a document margin the text is exactly its lines high, which is what relayout
        // reckons with when it sizes the input.
        document()->setDocumentMargin(0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab moves on to the next widget instead of putting a tab character into the text.
        setTabChangesFocus(true);
        viewport()->setAutoFillBackground(false);
        connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { blink_.restart(hasFocus()); });
    }
    std::function<QColor()> cursorColor;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPlainTextEdit::paintEvent(event);
        if (!hasFocus() || !blink_.on() || !cursorColor || isReadOnly()) return;
        QPainter p(viewport());
        const QRect r = cursorRect();
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), cursorColor());
    }
    void focusInEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusInEvent(event);
        blink_.restart(true);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        blink_.restart(false);
    }

private:
    CursorBlink blink_;
};

Qt::InputMethodHints hintsFor(KeyboardType type) {
    switch (type) {
    case KeyboardType::emailAddress: return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case KeyboardType::number: return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::text: break;
    }
    return Qt::ImhNone;
}

QString keepMatching(const QString& text, const QRegularExpression& re, bool keep) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // The pattern sees one UTF-16 unit at a time, so it must describe a single character; one
        // that needs a sequence never matches. With [0-9], "a1b2" gives "12" when keep is true and
        // "ab" when it is false.
        const bool match = re.match(QString(ch)).hasMatch();
        if (match == keep) out += ch;
    }
    return out;
}

// The palette of an input: text primary (tertiary when disabled), hint
// secondary (tertiary), no background of its own, primary selection.
QPalette inputPalette(QPalette palette, const LumenColors& c) {
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Text, disabled ? c.text.tertiary : c.text.primary);
        palette.setColor(group, QPalette::PlaceholderText, disabled ? c.text.tertiary : c.text.secondary);
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Window, Qt::transparent);
        palette.setColor(group, QPalette::Highlight, c.primary.base);
        palette.setColor(group, QPalette::HighlightedText, c.text.onPrimary);
    }
    return palette;
}

}  // namespace

// --- TextController ---

void TextController::setText(const QString& text) {
    // Setting an equal text emits nothing, so listeners that write the text back to the controller
    // do not go round in circles.
    if (text_ == text) return;
    text_ = text;
    emit textChanged(text_);
}

// --- Decoration and formatters ---

LumenFieldDecoration LumenFieldDecoration::copyWith() const {
    // Works on a copy: size and fill are forced to the small filled look, and the other settings
    // are carried over unchanged.
    LumenFieldDecoration d = *this;
    d.size = WidgetSize::small;
    d.filled = true;
    return d;
}

namespace input_formatters {

InputFormatter allow(QRegularExpression allowed) {
    return [re = std::move(allowed)](const QString&, const QString& after) { return keepMatching(after, re, true); };
}

InputFormatter deny(QRegularExpression denied) {
    return [re = std::move(denied)](const QString&, const QString& after) { return keepMatching(after, re, false); };
}

InputFormatter digitsOnly() { return allow(QRegularExpression("[0-9]")); }

InputFormatter lengthLimit(int max) {
    // With max 5, typing "!" after "hello" gives back "hello", so the edit is refused and not
    // trimmed at the end. Only when the earlier text was already too long, as a controller may set
    // it, is the new one cut to its first 5 characters.
    return [max](const QString& before, const QString& after) {
        if (after.size() <= max) return after;
        return before.size() <= max ? before : after.left(max);
    };
}

}  // namespace input_formatters

// --- LumenTextField ---

LumenTextField::LumenTextField(TextController* controller, Options options, QWidget* parent)
    : QWidget(parent),
      controller_(controller ? controller : new TextController(this)),
      options_(std::move(options)),
      border_(new ColorTransition(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height follows from the width because an error message wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    // The input is born in the field's typeface: laid out first in the
    // application's font, it would load that font only to drop it.
    setFont(textStyle(options_.decoration.size, this).font);

    prefixLabel_ = new QLabel(this);
    suffixLabel_ = new QLabel(this);
    errorLabel_ = new QLabel(this);
    for (QLabel* l : {prefixLabel_, suffixLabel_, errorLabel_}) {
        l->setTextFormat(Qt::PlainText);
        // Clicks on a label go through to the field beneath it.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->hide();
    }
    errorLabel_->setWordWrap(true);
    errorLabel_->setObjectName("error");

    buildEditor();
    // Disabling sends a change event that runs restyle at once, so the labels and the editor must
    // exist by now.
    setEnabled(options_.enabled);
    connect(controller_, &TextController::textChanged, this, &LumenTextField::controllerChanged);
    connect(&Theme::instance(), &Theme::changed, this, &LumenTextField::restyle);
    restyle();
    if (options_.autovalidate) validate();
}

LumenTextField::~LumenTextField() = default;

// Replaces the editor by the kind that maxLines asks for and fills it from the controller, so the
// text outlives the switch. The cursor position and the focus do not; setDecoration gives the
// focus back itself.
void LumenTextField::buildEditor() {
    const QString text = controller_ ? controller_->text() : QString();
    delete line_;
    delete plain_;
    line_ = nullptr;
    plain_ = nullptr;
    const auto cursor = [self = QPointer<LumenTextField>(this)] { return self ? self->cursorColor() : QColor(); };
    QWidget* input = nullptr;
    // An absent maxLines is not equal to 1, so it gives the multi-line editor.
    if (options_.decoration.maxLines == 1) {
        auto* line = new FieldLineEdit(this);
        line->cursorColor = cursor;
        line_ = line;
        line_->setText(text);
        // textEdited is sent for the user's edits and not for setText, so no guard is needed here.
        // QPlainTextEdit has no such signal: its textChanged also follows program changes, hence
        // the syncing_ test in the other branch.
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& after) { userEdited(shownText_, after); });
        connect(line_, &QLineEdit::returnPressed, this, [this] {
            if (options_.onFieldSubmitted) options_.onFieldSubmitted();
        });
        input = line_;
    } else {
        auto* plain = new FieldTextEdit(this);
        plain->cursorColor = cursor;
        plain_ = plain;
        plain_->setPlainText(text);
        connect(plain_, &QPlainTextEdit::textChanged, this, [this] {
            if (syncing_) return;
            userEdited(shownText_, plain_->toPlainText());
        });
        input = plain_;
    }
    shownText_ = text;
    // Focus given to the field lands in the input. The event filter then tells the field about
    // focus changes that it would not receive itself.
    setFocusProxy(input);
    input->installEventFilter(this);
    input->setInputMethodHints(hintsFor(options_.decoration.keyboardType));
    // A child created under a parent that is already visible starts hidden, as happens when
    // setDecoration swaps the editor.
    input->show();
}

QWidget* LumenTextField::editor() const { return line_ ? static_cast<QWidget*>(line_) : plain_; }

bool LumenTextField::isEditing() const { return editor() && editor()->hasFocus(); }

void LumenTextField::focusInput() {
    if (editor()) editor()->setFocus(Qt::OtherFocusReason);
}

QString LumenTextField::editorText() const { return line_ ? line_->text() : plain_ ? plain_->toPlainText() : QString(); }

void LumenTextField::setEditorText(const QString& text) {
    // An equal text is not written again, since that would move the cursor and drop the undo
    // history.
    if (editorText() == text) {
        shownText_ = text;
        return;
    }
    syncing_ = true;
    if (line_) {
        line_->setText(text);
    } else if (plain_) {
        plain_->setPlainText(text);
        // QLineEdit puts the cursor at the end after setText; this makes the multi-line editor do
        // the same.
        plain_->moveCursor(QTextCursor::End);
    }
    syncing_ = false;
    shownText_ = text;
}

void LumenTextField::userEdited(QString before, const QString& after) {
    // `before` is a copy: shownText_ changes below.
    QString kept = after;
    // The formatters form a chain: each gets the result of the one before it, but all see the same
    // text from before the edit.
    for (const InputFormatter& f : options_.inputFormatters) kept = f(before, kept);
    if (kept != after) {
        // Put the cursor where the edit left it, less what was taken out.
        const int cursor = line_ ? line_->cursorPosition() : plain_->textCursor().position();
        const int removed = int(after.size() - kept.size());
        setEditorText(kept);
        const int at = std::clamp(cursor - std::max(removed, 0), 0, int(kept.size()));
        if (line_) {
            line_->setCursorPosition(at);
        } else {
            QTextCursor c = plain_->textCursor();
            c.setPosition(at);
            plain_->setTextCursor(c);
        }
    }
    shownText_ = kept;
    // When the formatters undid the whole edit, the controller, the validator and onChanged hear
    // nothing.
    if (kept == before) return;
    // A listener on the controller may delete this field, so no member is touched after setText
    // until self has been tested. While syncing_ is set, controllerChanged ignores the echo of
    // this edit.
    QPointer<LumenTextField> self(this);
    syncing_ = true;
    if (controller_) controller_->setText(kept);
    if (!self) return;
    syncing_ = false;
    if (plain_) relayout();
    // Validation comes before onChanged, so the callback finds the error state already brought up
    // to date.
    if (options_.autovalidate) validate();
    if (options_.onChanged) options_.onChanged();
}

void LumenTextField::controllerChanged(const QString& text) {
    // Text set by the program is shown as it is: it skips the formatters and does not call
    // onChanged.
    if (syncing_) return;
    setEditorText(text);
    if (plain_) relayout();
    if (options_.autovalidate) validate();
}

void LumenTextField::setDecoration(const LumenFieldDecoration& decoration) {
    if (options_.decoration == decoration) return;
    // The editor is replaced just when the limit changes to or from 1. Going from 3 lines to 5
    // keeps it, along with its cursor and undo history.
    const bool rebuild = (options_.decoration.maxLines == 1) != (decoration.maxLines == 1);
    // This must be read before buildEditor deletes the focused input.
    const bool hadFocus = isEditing();
    options_.decoration = decoration;
    if (rebuild) {
        buildEditor();
        if (hadFocus) focusInput();
    }
    editor()->setInputMethodHints(hintsFor(decoration.keyboardType));
    restyle();
}

void LumenTextField::setProperties(bool properties) {
    if (options_.properties == properties) return;
    options_.properties = properties;
    restyle();
}

void LumenTextField::setValidator(Validator validator) {
    options_.validator = std::move(validator);
    if (options_.autovalidate) validate();
}

void LumenTextField::setAutovalidate(bool on) {
    // Switching this off leaves a shown error in place until validate or resetValidation is
    // called.
    options_.autovalidate = on;
    if (on) validate();
}

bool LumenTextField::validate() {
    // A field without a validator is valid. Whether there is an error depends on the optional
    // holding a string, so an empty string still counts as one.
    std::optional<QString> error = options_.validator ? options_.validator() : std::nullopt;
    const bool ok = !error.has_value();
    showError(std::move(error));
    return ok;
}

void LumenTextField::resetValidation() { showError(std::nullopt); }

void LumenTextField::showError(std::optional<QString> error) {
    // The same message again costs no new layout or repaint.
    if (error_ == error) return;
    error_ = std::move(error);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    updateGeometry();
    relayout();
    update();
}

QMarginsF LumenTextField::contentPadding() const {
    const bool small = options_.decoration.size == WidgetSize::small;
    // A property row's controls are all 30 high (selects, colour and type boxes):
    // the small input in that look is too, so label and text share one line.
    if (options_.properties) return small ? QMarginsF(6, 6, 6, 6) : QMarginsF(16, 14, 16, 14);
    return small ? QMarginsF(8, 12.5, 8, 12.5) : QMarginsF(16, 16.5, 16, 16.5);
}

qreal LumenTextField::lineHeight() const {
    // Rounded up to whole pixels, so the conversion to int in relayout loses nothing: a spacing of
    // 17.2 becomes 18.
    return std::ceil(QFontMetricsF(textStyle(options_.decoration.size, this).font).lineSpacing());
}

CornerRadii LumenTextField::corners() const { return options_.decoration.radius.value_or(radius(options_.decoration.size)); }

int LumenTextField::lineCount() const {
    if (line_) return 1;
    if (!plain_) return 1;
    // Counts lines as wrapped on screen. A block not laid out yet counts as one. Paragraphs
    // wrapped onto 3 and 2 lines give 5, which a maxLines of 4 cuts to 4; without maxLines the box
    // grows with the text.
    int lines = 0;
    for (QTextBlock b = plain_->document()->firstBlock(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::max(lines, 1);
    if (options_.decoration.maxLines) lines = std::min(lines, std::max(1, *options_.decoration.maxLines));
    return lines;
}

int LumenTextField::boxHeight(int) const {
    const QMarginsF pad = contentPadding();
    // With a line height of 18, the small field is 12.5 + 12.5 + 18 = 43 high, and 61 with two
    // lines; in the properties look one line gives 6 + 6 + 18 = 30.
    return int(std::round(pad.top() + pad.bottom() + lineHeight() * lineCount()));
}

int LumenTextField::errorHeight(int width) const {
    if (!error_) return 0;
    // The message is inset by the left padding on both sides: at width 200 and padding 16 it wraps
    // at 168. relayout must use the same width, or the space reserved here would not fit the
    // wrapped text.
    const int w = std::max(1, width - int(contentPadding().left()) * 2);
    return kErrorGap + errorLabel_->heightForWidth(w);
}

int LumenTextField::heightForWidth(int width) const { return boxHeight(width) + errorHeight(width); }

// The height at the width the field has once laid out: its height is fixed to
// the hint, and a message wraps to more lines in a narrow row than at the
// default width.
int LumenTextField::hintHeight() const {
    return heightForWidth(testAttribute(Qt::WA_Resized) ? width() : kDefaultWidth);
}

QSize LumenTextField::sizeHint() const { return {kDefaultWidth, hintHeight()}; }

QSize LumenTextField::minimumSizeHint() const { return {int(contentPadding().left() * 2) + 24, hintHeight()}; }

QRect LumenTextField::boxRect() const { return {0, 0, width(), boxHeight(width())}; }

QColor LumenTextField::fillColor() const {
    const LumenColors& c = Lumen::colors(this);
    if (!options_.decoration.filled) return Qt::transparent;
    // A disabled field and a property field share the widget colour; the plain background is for
    // enabled fields outside property rows.
    return isEnabled() && !options_.properties ? c.background : c.widget.base;
}

QColor LumenTextField::outlineColor() const {
    const LumenColors& c = Lumen::colors(this);
    if (!options_.decoration.filled || !options_.decoration.bordered || options_.properties) return Qt::transparent;
    // Focus wins over an error, so the outline of a field being edited is primary even while its
    // message is shown; the red appears once the focus leaves.
    if (isEditing()) return c.primary.base;
    if (error_) return c.basic.red;
    return c.border.base;
}

QColor LumenTextField::textColor() const {
    const LumenColors& c = Lumen::colors(this);
    return isEnabled() ? c.text.primary : c.text.tertiary;
}

QColor LumenTextField::hintColor() const {
    const LumenColors& c = Lumen::colors(this);
    return isEnabled() ? c.text.secondary : c.text.tertiary;
}

QColor LumenTextField::cursorColor() const { return Lumen::colors(this).primary.base; }

void LumenTextField::restyle() {
    const LumenColors& c = Lumen::colors(this);
    const LumenFieldDecoration& d = options_.decoration;
    const TextStyle style = textStyle(d.size, this);
    if (QWidget* input = editor()) {
        input->setFont(style.font);
        input->setPalette(inputPalette(input->palette(), c));
        if (line_) line_->setPlaceholderText(d.hint);
        if (plain_) {
            plain_->setPlaceholderText(d.hint);
            // The viewport is a widget with a palette of its own, and it is the one the text is
            // painted on.
            plain_->viewport()->setPalette(inputPalette(plain_->viewport()->palette(), c));
        }
    }
    const auto setLabel = [](QLabel* label, const QString& text, const TextStyle& s, const QColor& color) {
        label->setText(text);
        label->setFont(s.font);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
        label->setVisible(!text.isEmpty());
    };
    const QColor affix = isEnabled() ? c.text.secondary : c.text.tertiary;
    setLabel(prefixLabel_, d.prefix, Lumen::text(this).textTiny, affix);
    setLabel(suffixLabel_, d.suffix, style, affix);
    const TextStyle errorStyle = d.size == WidgetSize::large ? Lumen::text(this).textMedium : Lumen::text(this).textSmall;
    setLabel(errorLabel_, error_.value_or(QString()), errorStyle, c.basic.red);
    // setLabel hides a label with an empty text, but the error label follows error_ alone, as in
    // showError.
    errorLabel_->setVisible(error_.has_value());
    updateGeometry();
    relayout();
    update();
}

// Places the children from the outside in: the affixes take their width from the two ends and the
// input gets what is left. It runs after changes to the size, style, text or error, and may ask
// for a new height at its end.
void LumenTextField::relayout() {
    QWidget* input = editor();
    if (!input) return;
    const QMarginsF pad = contentPadding();
    const QRect box = boxRect();
    int left = int(std::round(pad.left()));
    int right = box.width() - int(std::round(pad.right()));
    const int lines = lineCount();
    const int lh = int(lineHeight());
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // window is not shown yet, and the affixes would get no room.
    if (!prefixLabel_->isHidden()) {
        const int w = prefixLabel_->sizeHint().width();
        prefixLabel_->setGeometry(left, 0, w, box.height());
        // At width 300 with padding 16, a prefix 20 wide moves the text's start to 16 + 20 + 4 =
        // 40, and a suffix 30 wide moves its end to 284 - 30 - 4 = 250, which leaves the input
        // 210.
        left += w + kAffixGap;
    }
    if (!suffixLabel_->isHidden()) {
        const int w = suffixLabel_->sizeHint().width();
        suffixLabel_->setGeometry(right - w, 0, w, box.height());
        right -= w + kAffixGap;
    }
    if (line_) {
        // QLineEdit keeps a 1 px margin above and below its text.
        const int h = lh + 2;
        line_->setGeometry(left, (box.height() - h) / 2, std::max(0, right - left), h);
    } else {
        const int h = lh * lines;
        plain_->setGeometry(left, (box.height() - h) / 2, std::max(0, right - left), h);
    }
    if (error_) {
        const int x = int(pad.left());
        const int w = std::max(1, width() - 2 * x);
        errorLabel_->setGeometry(x, box.height() + kErrorGap, w, errorLabel_->heightForWidth(w));
    }
    // The new geometry may have wrapped the text differently, so the height is reckoned again and
    // compared with the box measured at the start.
    if (plain_ && box.height() != boxHeight(width())) updateGeometry();
    // A field without a parent has no layout to answer updateGeometry, so it resizes itself. That
    // brings it back here through resizeEvent, and it stops once the height fits.
    if (height() != heightForWidth(width()) && parentWidget() == nullptr) resize(width(), heightForWidth(width()));
    else if (height() != heightForWidth(width())) updateGeometry();
}

void LumenTextField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels, and keeps it inside the
    // widget.
    const QPainterPath path = corners().path(QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor fill = fillColor();
    if (fill.alpha() > 0) p.fillPath(path, fill);
    const QColor outline = border_->follow(outlineColor());
    if (outline.alpha() > 0) {
        p.setPen(QPen(outline, 1));
        p.drawPath(path);
    }
}

void LumenTextField::resizeEvent(QResizeEvent*) { relayout(); }

void LumenTextField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        restyle();
        // The flag is cleared before the focus is tested, so the field gets one chance at being
        // enabled again. It stands back when another widget in the window holds the focus.
        if (isEnabled() && refocus_) {
            refocus_ = false;
            QWidget* holder = window()->focusWidget();
            if (isVisible() && (!holder || holder == window())) editor()->setFocus(Qt::OtherFocusReason);
        }
    }
    QWidget::changeEvent(event);
}

void LumenTextField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
    // Autofocus happens at the first showing only; hiding and showing the field later does not
    // pull the focus back to it.
    if (options_.autofocus && !autofocusDone_) {
        autofocusDone_ = true;
        focusInput();
    }
}

bool LumenTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn) {
            // The outline depends on the focus, which is the input's and not the field's, so the
            // field has to be repainted from here.
            update();
        } else if (event->type() == QEvent::FocusOut) {
            update();
            // Disabled while it had the focus (a request under way): it takes the
            // focus back when enabled again, unless something else took it meanwhile.
            refocus_ = !editor()->isEnabled();
            if (options_.onFocusChange) {
                // Called from a copy, so that the callback may replace the stored one.
                auto fn = options_.onFocusChange;
                fn(false);
            }
        } else if (event->type() == QEvent::Resize && plain_) {
            // A new width may wrap the text onto more or fewer lines.
            QTimer::singleShot(0, this, [self = QPointer<LumenTextField>(this)] {
                if (self) self->relayout();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- RenameTextField ---

RenameTextField::RenameTextField(TextController* controller, std::function<void()> onSubmit, WidgetSize size,
                                 QWidget* parent)
    : QWidget(parent),
      controller_(controller ? controller : new TextController(this)),
      onSubmit_(std::move(onSubmit)),
      size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* line = new FieldLineEdit(this);
    line->cursorColor = [self = QPointer<RenameTextField>(this)] {
        return self ? Lumen::colors(self).primary.base : QColor();
    };
    line_ = line;
    line_->setText(controller_->text());
    line_->setTextMargins(-2, 0, 0, 0);  // the text lines up with the name it replaces
    setFocusProxy(line_);
    line_->installEventFilter(this);
    connect(line_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!controller_) return;
        syncing_ = true;
        controller_->setText(text);
        syncing_ = false;
    });
    connect(controller_, &TextController::textChanged, this, [this](const QString& text) {
        // Writing an equal text again would move the user's cursor to the end.
        if (!syncing_ && line_->text() != text) line_->setText(text);
    });
    connect(line_, &QLineEdit::returnPressed, this, &RenameTextField::submit);
    connect(&Theme::instance(), &Theme::changed, this, &RenameTextField::restyle);
    restyle();
}

RenameTextField::~RenameTextField() = default;

void RenameTextField::restyle() {
    const TextStyle style = textStyle(size_, this);
    line_->setFont(style.font);
    line_->setPalette(inputPalette(line_->palette(), Lumen::colors(this)));
    updateGeometry();
}

QSize RenameTextField::sizeHint() const {
    // The 2 extra pixels are QLineEdit's margins of 1 above and below the text.
    return {80, int(std::ceil(QFontMetricsF(textStyle(size_, this).font).lineSpacing())) + 2};
}

void RenameTextField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    line_->setFocus(Qt::OtherFocusReason);
    // With the whole name selected, typing replaces it, while an arrow key keeps it for a small
    // correction.
    line_->selectAll();
}

void RenameTextField::resizeEvent(QResizeEvent*) { line_->setGeometry(rect()); }

bool RenameTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line_ && event->type() == QEvent::FocusOut) {
        // A popup opening over the field (a menu, the window losing focus for
        // another one) is not the user leaving it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) submit();
    }
    return QWidget::eventFilter(watched, event);
}

void RenameTextField::submit() {
    if (submitted_) return;
    // Set before the callback, which may hide or close the field: the focus loss that follows
    // calls submit again and must not report twice. It is not reset here, so a field object serves
    // one rename.
    submitted_ = true;
    if (onSubmit_) {
        auto fn = onSubmit_;
        fn();
    }
}

}  // namespace lumen
