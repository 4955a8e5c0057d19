#pragma once
// The frame of every side-sheet form (AtriumForm): the caller's groups in a
// scrolling column, a divider, then "Cancel" (closes the sheet) and the submit
// button sharing the width. AtriumModule is a titled group of fields inside
// it. DeleteDialog is the confirmation shown (with showNormalDialog) before
// something of a layout is deleted; without a delete action it only says why
// the item, still in use, cannot be deleted.
//
// A submit that takes time (its action returns a task) keeps the button in
// its loading state until it ends; taps meanwhile do nothing, so one press
// never runs the action twice.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace lumen {
class LumenButton;
class LumenText;
}  // namespace lumen

namespace atrium {

// A 1-pixel rule in the base border colour, across the width.
class FormDivider : public QWidget {
public:
    explicit FormDivider(int inset = 0, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int inset_;
};

// When the fields of a form show their validation messages.
enum class AutovalidateMode { disabled, always };

struct AtriumFormOptions {
    AutovalidateMode autovalidate = AutovalidateMode::disabled;
    QString submitLabel = QStringLiteral("Update");
    // Runs on a tap of the submit button; it decides itself whether to
    // validate and whether to close the sheet.
    std::function<void()> onSubmit = {};
    // The same for work that takes time: the button stays busy until it ends.
    std::function<QCoro::Task<void>()> onSubmitAsync = {};
    bool loading = false;
};

class AtriumForm : public QWidget {
    Q_OBJECT

public:
    using Options = AtriumFormOptions;

    AtriumForm(Options options, std::vector<QWidget*> children, QWidget* parent = nullptr);

    // The caller's busy flag (a view model's loading state).
    void setLoading(bool loading);
    bool busy() const;
    void setOnSubmit(std::function<void()> fn) { options_.onSubmit = std::move(fn); }
    // The column the children are in; callers may add more.
    QVBoxLayout* column() const { return column_; }
    void addChild(QWidget* child);

    // Asks every text field's validator; true when none has a message.
    bool validate();

    lumen::LumenButton* cancelButton() const { return cancel_; }
    lumen::LumenButton* submitButton() const { return submit_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    QCoro::Task<void> runAsync();
    void refreshButton();
    void applyAutovalidate();

    Options options_;
    bool running_ = false;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    lumen::LumenButton* cancel_;
    lumen::LumenButton* submit_;
};

// The title in 12-pixel medium text with 16 above and below, then the
// children 12 apart, then 4 more.
class AtriumModule : public QWidget {
public:
    AtriumModule(const QString& title, std::vector<QWidget*> children, QWidget* parent = nullptr);
    QVBoxLayout* fields() const { return fields_; }
    void addField(QWidget* field);
    lumen::LumenText* titleLabel() const { return title_; }

private:
    lumen::LumenText* title_;
    QVBoxLayout* fields_;
};

// "text style" -> "Text Style".
QString titleCase(const QString& text);

class DeleteDialog : public QWidget {
public:
    // `kind` names what is deleted ("page", "text style"); without `onDelete`
    // the item is in use and cannot be deleted.
    DeleteDialog(QString kind, QString name, std::function<void()> onDelete, QWidget* parent = nullptr);

    QString title() const;
    const QString& bodyText() const { return body_; }  // the paragraph, as plain text
    lumen::LumenButton* cancelButton() const { return cancel_; }
    lumen::LumenButton* deleteButton() const { return delete_; }
    lumen::LumenButton* closeButton() const { return close_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QString kind_;
    QString name_;
    QString body_;
    std::function<void()> onDelete_;
    lumen::LumenButton* cancel_;
    lumen::LumenButton* delete_;
    lumen::LumenButton* close_;
};

// Opens the delete confirmation over `anchor`'s window.
class Dialog;
Dialog* showDeleteDialog(QWidget* anchor, QString kind, QString name, std::function<void()> onDelete);

}  // namespace atrium
