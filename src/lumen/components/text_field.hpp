#pragma once
// Text inputs of the design system.
//
// LumenTextField is the form field: one line (maxLines 1) or a box that grows
// line by line, filled and outlined or bare, with an optional prefix and
// suffix, a validator whose error shows under the box, and callbacks that take
// no text (the owner reads its TextController). RenameTextField is the
// borderless inline editor of tree rows: focused when shown, it commits once,
// on Enter or when the focus leaves it.
//
//     auto* name = new lumen::TextController("Home", this);
//     auto* field = new lumen::LumenTextField(name, {
//         .validator = [name] { return name->text().isEmpty() ? std::optional<QString>("Required") : std::nullopt; },
//         .onFieldSubmitted = [this] { save(); },
//         .decoration = {.size = lumen::WidgetSize::small, .hint = "Name"},
//     });

#include "lumen/tokens.hpp"
#include "lumen/widget_size.hpp"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace lumen {

class ColorTransition;

// The text of one or more fields, owned by the caller. Fields show it and
// write the user's edits back; setText from the owner is shown at once.
class TextController : public QObject {
    Q_OBJECT

public:
    explicit TextController(QString text = {}, QObject* parent = nullptr) : QObject(parent), text_(std::move(text)) {}
    explicit TextController(QObject* parent) : TextController(QString(), parent) {}

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void clear() { setText(QString()); }

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

// What the field expects; sets the input method hints.
enum class KeyboardType { text, emailAddress, number };

struct LumenFieldDecoration {
    WidgetSize size = WidgetSize::medium;
    // Corner shape; the radius of `size` when absent. LumenRadius::lXS() and
    // rXS() round one side, CornerRadii{} is square.
    std::optional<CornerRadii> radius = std::nullopt;
    // 1 for one line; absent lets the field grow line by line.
    std::optional<int> maxLines = 1;
    QString hint = {};
    KeyboardType keyboardType = KeyboardType::text;
    QString prefix = {};  // before the text, in textTiny
    QString suffix = {};  // at the end, in the text style of `size`
    // Fill and outline; false gives a bare input (no fill, no outline).
    bool filled = true;
    // The outline of a filled field; false keeps the fill alone.
    bool bordered = true;

    // The compact variant: small and filled, keeping every other field.
    LumenFieldDecoration copyWith() const;

    bool operator==(const LumenFieldDecoration&) const = default;
};

// Decides the text after an edit: given the text before and after, returns
// what the field keeps (the text before rejects the edit).
using InputFormatter = std::function<QString(const QString& before, const QString& after)>;

namespace input_formatters {
// Keeps only the characters (matched one by one) that `allowed` matches.
InputFormatter allow(QRegularExpression allowed);
// Drops the characters (matched one by one) that `denied` matches.
InputFormatter deny(QRegularExpression denied);
InputFormatter digitsOnly();
// Refuses an edit that makes the text longer than `max` characters.
InputFormatter lengthLimit(int max);
}  // namespace input_formatters

using Validator = std::function<std::optional<QString>()>;

struct LumenTextFieldOptions {
    bool enabled = true;
    Validator validator = {};
    std::function<void()> onChanged = {};           // after each edit by the user
    std::function<void(bool)> onFocusChange = {};   // with false when the field loses focus (never on gaining it)
    std::function<void()> onFieldSubmitted = {};    // Enter in a one-line field
    LumenFieldDecoration decoration = {};
    bool autovalidate = false;                      // validate at all times, also before any typing
    std::vector<InputFormatter> inputFormatters = {};
    bool properties = false;                        // the compact look of property panels: no visible outline
    bool autofocus = false;
};

class LumenTextField : public QWidget {
    Q_OBJECT

public:
    using Options = LumenTextFieldOptions;

    // With a null controller the field makes its own (see controller()).
    explicit LumenTextField(TextController* controller, Options options = {}, QWidget* parent = nullptr);
    ~LumenTextField() override;

    TextController* controller() const { return controller_; }
    const LumenFieldDecoration& decoration() const { return options_.decoration; }
    void setDecoration(const LumenFieldDecoration& decoration);
    bool properties() const { return options_.properties; }
    void setProperties(bool properties);
    void setValidator(Validator validator);
    void setAutovalidate(bool on);
    void setOnChanged(std::function<void()> fn) { options_.onChanged = std::move(fn); }
    void setOnFocusChange(std::function<void(bool)> fn) { options_.onFocusChange = std::move(fn); }
    void setOnFieldSubmitted(std::function<void()> fn) { options_.onFieldSubmitted = std::move(fn); }
    void setInputFormatters(std::vector<InputFormatter> formatters) { options_.inputFormatters = std::move(formatters); }

    // Runs the validator and shows its error (what a form does on submit);
    // true when there is none. Without autovalidate the error stays until the
    // next validate() or resetValidation().
    bool validate();
    void resetValidation();
    std::optional<QString> errorText() const { return error_; }

    // The input that takes focus and keys: a QLineEdit for one line, else a QPlainTextEdit.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return plain_; }
    bool isEditing() const;  // the input has focus
    void focusInput();

    // What the field paints now (targets, before any transition).
    QColor fillColor() const;     // transparent when there is no fill
    QColor outlineColor() const;  // transparent when there is no outline
    QColor textColor() const;
    QColor hintColor() const;
    QColor cursorColor() const;
    // The box around the input (the error text sits below it).
    QRect boxRect() const;
    // Visible lines of the input.
    int lineCount() const;
    QLabel* errorLabel() const { return errorLabel_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditor();
    void restyle();
    void relayout();
    void showError(std::optional<QString> error);
    void userEdited(QString before, const QString& after);
    void controllerChanged(const QString& text);
    QString editorText() const;
    void setEditorText(const QString& text);
    QMarginsF contentPadding() const;
    qreal lineHeight() const;
    int boxHeight(int width) const;
    int errorHeight(int width) const;
    int hintHeight() const;
    CornerRadii corners() const;

    QPointer<TextController> controller_;
    Options options_;
    std::optional<QString> error_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    QLabel* prefixLabel_ = nullptr;
    QLabel* suffixLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QString shownText_;  // the editor's text before the last edit, for formatters
    bool syncing_ = false;
    bool autofocusDone_ = false;
    bool refocus_ = false;  // lost the focus by being disabled
    ColorTransition* border_;
};

// The inline rename editor of tree rows: small text, no box. Takes focus when
// shown; Enter or the focus leaving runs onSubmit, once for the life of the
// field (Enter and the focus loss that follows are one commit). There is no
// cancel: every way out commits. The row removes the field when its rename
// has finished.
class RenameTextField : public QWidget {
    Q_OBJECT

public:
    RenameTextField(TextController* controller, std::function<void()> onSubmit,
                    WidgetSize size = WidgetSize::small, QWidget* parent = nullptr);
    ~RenameTextField() override;

    QLineEdit* lineEdit() const { return line_; }
    bool submitted() const { return submitted_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    void restyle();

    QPointer<TextController> controller_;
    std::function<void()> onSubmit_;
    WidgetSize size_;
    QLineEdit* line_;
    bool submitted_ = false;
    bool syncing_ = false;
};

}  // namespace lumen
