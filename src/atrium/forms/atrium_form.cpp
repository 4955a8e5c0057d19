/*
 * Lays out the common form, its titled groups and the delete dialog. AtriumForm keeps its children
 * in a scrolling column above a fixed divider and button row; submitting runs the async handler if
 * there is one, else the plain one, and further submits are ignored while it is busy. DeleteDialog
 * uses one callback both as the action and as the sign that deletion is possible, and chooses its
 * text and button state from it. Button handlers hold guarded pointers and copy a callback before
 * calling it, since closing a dialog may destroy the widget that owns it.
 */
#include "atrium/forms/atrium_form.hpp"

#include "atrium/forms/dialogs.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace atrium {
namespace {

const QColor kNoteGrey(0x99, 0x99, 0x99);

// A wrapped paragraph of plain text in which some spans are set in medium
// weight; names of other people's items stay plain text.
class SpanParagraph : public QWidget {
public:
    // Spans are joined with nothing between them, so each brings its own spaces and punctuation.
    struct Span {
        QString text;
        bool strong = false;
    };
    explicit SpanParagraph(std::vector<Span> spans, QWidget* parent = nullptr) : QWidget(parent), spans_(std::move(spans)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    QString text() const {
        QString out;
        for (const auto& s : spans_) out += s.text;
        return out;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(layoutFor(width, nullptr))); }
    // 176 is the text width inside the delete dialog: 200 wide less a margin of 12 on each side.
    QSize sizeHint() const override { return {176, heightForWidth(176)}; }
    QSize minimumSizeHint() const override { return {40, heightForWidth(width() > 0 ? width() : 176)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        layoutFor(width(), &p);
    }
    // A new width wraps the text differently and so changes the height needed; the parent layout
    // has to ask again.
    void resizeEvent(QResizeEvent*) override { updateGeometry(); }

private:
    // Lays the text out at `width`; paints it when given a painter. Returns the height.
    qreal layoutFor(int width, QPainter* p) const {
        const lumen::TextStyle regular = lumen::Lumen::text(this).textSmall;
        QFont strong = regular.font;
        strong.setWeight(QFont::Medium);
        QTextLayout layout(text(), regular.font);
        QList<QTextLayout::FormatRange> formats;
        // Format ranges count characters from the start of the joined text. For the kind "field"
        // and the name "Total", the first span is 30 characters long, so the name's range starts
        // at 30 with length 5 and the next span begins at 35.
        int at = 0;
        for (const auto& s : spans_) {
            if (s.strong) {
                QTextLayout::FormatRange range;
                range.start = at;
                range.length = int(s.text.size());
                range.format.setFont(strong);
                formats.push_back(range);
            }
            at += int(s.text.size());
        }
        layout.setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        // Lines advance by the regular font's height even where they hold medium-weight text, so
        // spacing is even and three lines measure exactly three heights.
        const qreal lineHeight = QFontMetricsF(regular.font).height();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The lower bound of 1 keeps the line width positive when the widget has no width yet.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += lineHeight;
        }
        layout.endLayout();
        if (p) {
            p->setPen(kNoteGrey);
            layout.draw(p, QPointF(0, 0));
        }
        return y;
    }

    std::vector<Span> spans_;
};

}  // namespace

// ---- FormDivider ----

FormDivider::FormDivider(int inset, QWidget* parent) : QWidget(parent), inset_(inset) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FormDivider::paintEvent(QPaintEvent*) {
    // The inset applies to both ends: 200 wide with an inset of 12 draws a line of 176.
    QPainter(this).fillRect(rect().adjusted(inset_, 0, -inset_, 0), lumen::Lumen::colors(this).border.base);
}

// ---- AtriumForm ----

AtriumForm::AtriumForm(Options options, std::vector<QWidget*> children, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    scroll_ = lumen::transparentScrollArea(this);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(12, 0, 12, 0);
    column_->setSpacing(0);
    column_->setAlignment(Qt::AlignTop);
    for (QWidget* child : children) column_->addWidget(child);
    // The stretch has to stay the last entry of the column, because addChild counts on it when it
    // works out where to insert.
    column_->addStretch(1);
    scroll_->setWidget(inner);
    outer->addWidget(scroll_, 1);

    // Divider and buttons belong to the outer layout, so they stay in view while the column
    // scrolls.
    outer->addWidget(new FormDivider(12, this));

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(12, 16, 12, 16);
    buttons->setSpacing(12);
    QPointer<AtriumForm> self = this;
    cancel_ = new lumen::LumenButton(QStringLiteral("Cancel"),
                                     {.onTap = [self] {
                                          if (self) closeDialog(self);
                                      },
                                      .size = lumen::WidgetSize::small,
                                      .expand = true,
                                      .type = lumen::ButtonType::bland});
    submit_ = new lumen::LumenButton(options_.submitLabel,
                                     {.onTap = [self] {
                                          if (self) self->submit();
                                      },
                                      .size = lumen::WidgetSize::small,
                                      .expand = true,
                                      .type = lumen::ButtonType::basic});
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(submit_, 1);
    outer->addLayout(buttons);
    // Called once submit_ exists, so a form created with loading set shows it from the start.
    refreshButton();
}

void AtriumForm::addChild(QWidget* child) {
    // With three children the column counts four entries, so the new one goes in at index 3.
    column_->insertWidget(column_->count() - 1, child);  // before the stretch
    applyAutovalidate();
}

void AtriumForm::setLoading(bool loading) {
    options_.loading = loading;
    refreshButton();
}

// Two independent causes are combined: the owner's loading flag and a handler still running.
// Calling setLoading(false) during a run therefore leaves the form busy.
bool AtriumForm::busy() const { return options_.loading || running_; }

void AtriumForm::refreshButton() { submit_->setLoading(busy()); }

void AtriumForm::submit() {
    if (busy()) return;
    if (options_.onSubmitAsync) {
        // The returned task is not kept: a QCoro coroutine starts at once and carries on after its
        // task object is dropped.
        runAsync();
        return;
    }
    if (options_.onSubmit) {
        // The handler often closes the form, which could destroy options_ during the call; the
        // copy outlives it.
        auto fn = options_.onSubmit;
        fn();
    }
}

QCoro::Task<void> AtriumForm::runAsync() {
    QPointer<AtriumForm> self = this;
    // Set before the handler starts, so a second tap while it is suspended is stopped by busy.
    running_ = true;
    refreshButton();
    // The copy lives in the coroutine's frame, so a handler that is itself a lambda coroutine
    // keeps its captures until it ends, even if the form is destroyed.
    auto fn = options_.onSubmitAsync;
    co_await fn();
    // The form may have gone during the wait, and from here on members are touched again.
    if (!self) co_return;
    running_ = false;
    refreshButton();
}

bool AtriumForm::validate() {
    bool ok = true;
    // The loop does not stop at the first failure, so each text field gets to show its own error.
    // The search is recursive and reaches fields nested in modules.
    for (auto* field : findChildren<lumen::LumenTextField*>())
        if (!field->validate()) ok = false;
    return ok;
}

void AtriumForm::applyAutovalidate() {
    // In the other modes nothing is switched off; the fields keep the setting they have.
    if (options_.autovalidate != AutovalidateMode::always) return;
    for (auto* field : findChildren<lumen::LumenTextField*>()) field->setAutovalidate(true);
}

void AtriumForm::showEvent(QShowEvent* event) {
    // Text fields may have been put into a module after the form was built, without passing
    // through addChild; showing the form catches them.
    applyAutovalidate();
    QWidget::showEvent(event);
}

// ---- AtriumModule ----

AtriumModule::AtriumModule(const QString& title, std::vector<QWidget*> children, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 4);
    outer->setSpacing(16);
    title_ = new lumen::LumenText(title, [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, this);
    outer->addWidget(title_);
    // The fields have a layout of their own, so they sit 12 apart while the title keeps its gap of
    // 16, and addField can simply append.
    fields_ = new QVBoxLayout();
    fields_->setContentsMargins(0, 0, 0, 0);
    fields_->setSpacing(12);
    for (QWidget* child : children) fields_->addWidget(child);
    outer->addLayout(fields_);
}

void AtriumModule::addField(QWidget* field) { fields_->addWidget(field); }

// ---- DeleteDialog ----

QString titleCase(const QString& text) {
    // Only the first character after whitespace is raised and the rest is kept: "data type"
    // becomes "Data Type" and "API key" becomes "API Key".
    QString out = text;
    bool start = true;
    for (auto& ch : out) {
        if (ch.isSpace()) {
            start = true;
        } else if (start) {
            ch = ch.toUpper();
            start = false;
        }
    }
    return out;
}

DeleteDialog::DeleteDialog(QString kind, QString name, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), kind_(std::move(kind)), name_(std::move(name)), onDelete_(std::move(onDelete)) {
    setFixedWidth(200);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(12, 12, 12, 12);
    auto* titleLabel =
        new lumen::LumenText(title(), [](const QWidget* w) { return lumen::Lumen::text(w).labelMedium; }, this);
    header->addWidget(titleLabel, 1);
    QPointer<DeleteDialog> self = this;
    close_ = lumen::LumenButton::icon(
        lumen::icons::close,
        [self] {
            if (self) closeDialog(self);
        },
        {.background = false});
    header->addWidget(close_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new FormDivider(0, this));

    auto* body = new QVBoxLayout();
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(16);
    std::vector<SpanParagraph::Span> spans;
    // An empty callback means the item is still in use: the text explains why and the Delete
    // button below is created disabled.
    if (onDelete_) {
        spans = {{QStringLiteral("You are about to delete ") + kind_ + QLatin1Char(' ')},
                 {name_, true},
                 {QStringLiteral(". Deleting will permanently remove it from the layout.")}};
    } else {
        spans = {{QStringLiteral("The ") + kind_ + QLatin1Char(' ')},
                 {name_, true},
                 {QStringLiteral(" cannot be deleted because it is currently in use. Please make sure to delete all "
                                 "references to it before trying again.")}};
    }
    auto* paragraph = new SpanParagraph(std::move(spans), this);
    // The joined text is kept because the paragraph's type is local to this source and cannot be
    // named outside it.
    body_ = paragraph->text();
    paragraph->setObjectName(QStringLiteral("delete_dialog_text"));
    body->addWidget(paragraph);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    cancel_ = new lumen::LumenButton(QStringLiteral("Cancel"), {.onTap = [self] {
                                                                     if (self) closeDialog(self);
                                                                 },
                                                                 .size = lumen::WidgetSize::small,
                                                                 .expand = true,
                                                                 .type = lumen::ButtonType::bland});
    delete_ = new lumen::LumenButton(QStringLiteral("Delete"), {.enabled = bool(onDelete_),
                                                                 .onTap = [self] {
                                                                     if (!self || !self->onDelete_) return;
                                                                     // The order matters: the copy is taken before the
                                                                     // member is cleared, and after closeDialog only the
                                                                     // local copy is used, as the dialog may no longer
                                                                     // exist.
                                                                     auto fn = self->onDelete_;
                                                                     // One deletion: the dialog is on its way out.
                                                                     self->onDelete_ = nullptr;
                                                                     self->delete_->setEnabled(false);
                                                                     closeDialog(self);
                                                                     fn();
                                                                 },
                                                                 .size = lumen::WidgetSize::small,
                                                                 .expand = true,
                                                                 .type = lumen::ButtonType::danger});
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(delete_, 1);
    body->addLayout(buttons);
    column->addLayout(body);
}

QString DeleteDialog::title() const { return QStringLiteral("Delete ") + titleCase(kind_); }


QSize DeleteDialog::sizeHint() const { return {200, heightForWidth(200)}; }

int DeleteDialog::heightForWidth(int width) const {
    (void)width;
    // The width asked for is ignored because the dialog is fixed at 200; the layout's answer
    // includes its margins and the wrapped paragraph.
    return layout()->totalHeightForWidth(200);
}

Dialog* showDeleteDialog(QWidget* anchor, QString kind, QString name, std::function<void()> onDelete) {
    // Passing an empty onDelete is how a caller shows the "in use" variant instead of the
    // question.
    return showNormalDialog(anchor, new DeleteDialog(std::move(kind), std::move(name), std::move(onDelete)));
}

}  // namespace atrium
