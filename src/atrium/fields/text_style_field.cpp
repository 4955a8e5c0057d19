#include "atrium/fields/text_style_field.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

namespace {

void paintAg(QPainter& p, const QRectF& r, const QColor& fill, const QColor& ink, const QWidget* w) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 2, 2);
    p.setPen(ink);
    p.setFont(lumen::Lumen::text(w).labelTiny.font);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Ag"));
    p.restore();
}

class TextStyleRow : public plinth::NoFocusButton {
public:
    TextStyleRow(QString name, QWidget* parent) : plinth::NoFocusButton(parent), name_(std::move(name)) {
        setFixedHeight(30);
        setObjectName(name_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintStyleRow(p, this, name_, 34, [this](QPainter& painter) {
            const auto& c = lumen::Lumen::colors(this);
            paintAg(painter, QRectF(4, 4, 22, 22), c.widget.base, c.text.primary, this);
        });
    }

private:
    QString name_;
};

QWidget* rule(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, lumen::Lumen::colors(parent).border.base);
    line->setPalette(palette);
    return line;
}

}  // namespace

std::vector<keystone::LayoutTextStyle> filterTextStyles(const std::vector<keystone::LayoutTextStyle>& styles,
                                                        const QString& search) {
    const QString needle = search.toLower();
    std::vector<keystone::LayoutTextStyle> out;
    for (const auto& s : styles)
        if (QString::fromStdString(s.name).toLower().contains(needle)) out.push_back(s);
    return out;
}

// ---------------------------------------------------------------- button

TextStyleButton::TextStyleButton(FieldContext* context, std::function<void()> onDetach, QWidget* parent)
    : plinth::NoFocusButton(parent), context_(context) {
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    detach_ = new IconTap(lumen::icons::unlink, 12, std::move(onDetach), this);
    detach_->setObjectName(QStringLiteral("detach"));
    detach_->setColor(toQColor(kMutedGrey));
    detach_->hide();
}

void TextStyleButton::setStyle(const keystone::TextElementStyle& style, bool editable) {
    if (!style.textStyleId) {
        state_ = State::unlinked;
        text_ = QStringLiteral("Select...");
    } else {
        const auto& styles = context_->textStyles();
        auto at = std::ranges::find(styles, *style.textStyleId, &keystone::LayoutTextStyle::id);
        state_ = at == styles.end() ? State::missing : State::linked;
        text_ = at == styles.end() ? QStringLiteral("Unknown") : QString::fromStdString(at->name);
    }
    detach_->setVisible(state_ == State::linked && editable);
    update();
}

void TextStyleButton::resizeEvent(QResizeEvent* event) {
    plinth::NoFocusButton::resizeEvent(event);
    detach_->move(width() - 8 - detach_->width() + 2, (height() - detach_->height()) / 2);
}

void TextStyleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = lumen::Lumen::colors(this);
    QColor fill = c.widget.base, ink = toQColor(kMutedGrey), swatch = c.widget.disabled, swatchInk = c.text.tertiary;
    if (state_ == State::linked) {
        fill = c.primary.base;
        ink = c.text.onPrimary;
        swatch = c.text.onPrimary;
        swatchInk = c.primary.base;
    } else if (state_ == State::missing) {
        fill = toQColor(kErrorRed);
        ink = Qt::white;
        swatch = Qt::white;
        swatchInk = QColor(0x24, 0x24, 0x24);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    paintAg(p, QRectF(4, 4, 22, 22), swatch, swatchInk, this);
    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    p.setPen(ink);
    const double right = detach_->isVisible() ? detach_->width() + 8 : 8;
    const QRectF box(34, 0, width() - 34 - right, height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(style.font).elidedText(text_, Qt::ElideRight, box.width()));
}

// ---------------------------------------------------------------- menu

TextStylesMenu::TextStylesMenu(FieldContext* context, std::function<void(const keystone::LayoutTextStyle&)> onPick,
                               QWidget* parent)
    : QWidget(parent), context_(context), onPick_(std::move(onPick)) {
    setMaximumHeight(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 8);
    column->setSpacing(8);
    auto* title = new lumen::LumenText(QStringLiteral("Style"), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, this);
    title->setTextFormat(Qt::PlainText);
    title->setContentsMargins(12, 0, 12, 0);
    column->addWidget(title);
    if (context_->textStyles().empty()) {
        notice_ = new QWidget(this);
        auto* box = new QVBoxLayout(notice_);
        box->setContentsMargins(12, 8, 12, 8);
        auto* head = new lumen::LumenText(QStringLiteral("No text styles"), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, notice_);
        head->setTextFormat(Qt::PlainText);
        head->setAlignment(Qt::AlignCenter);
        auto* body = new lumen::LumenText(QStringLiteral("These help you to reuse text styles across your design."),
                                          [](const QWidget* w) { return lumen::Lumen::text(w).textSmall.withColor(toQColor(kMutedGrey)); },
                                          notice_);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setAlignment(Qt::AlignCenter);
        box->addWidget(head);
        box->addWidget(body);
        column->addWidget(notice_);
        return;
    }
    column->addWidget(rule(this));
    QPointer<TextStylesMenu> self(this);
    search_ = addSearchRow(this, column, {12, 0, 12, 0}, [self] {
        if (self) self->refilter();
    });
    column->addWidget(rule(this));
    auto* scroll = lumen::transparentScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(0);
    rows->addStretch(1);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);
    connect(context_, &FieldContext::stylesChanged, this, [this] { refilter(); });
    refilter();
}

std::vector<plinth::NoFocusButton*> TextStylesMenu::rows() const {
    std::vector<plinth::NoFocusButton*> out;
    if (!list_) return out;
    auto* rows = list_->layout();
    for (int i = 0; i < rows->count(); ++i)
        if (auto* row = qobject_cast<plinth::NoFocusButton*>(rows->itemAt(i)->widget())) out.push_back(row);
    return out;
}

void TextStylesMenu::refilter() {
    if (!list_) return;
    auto* rows = static_cast<QVBoxLayout*>(list_->layout());
    for (auto* row : this->rows()) {
        rows->removeWidget(row);
        discard(row);
    }
    int at = 0;
    for (const auto& style : filterTextStyles(context_->textStyles(), search_->controller()->text())) {
        auto* row = new TextStyleRow(QString::fromStdString(style.name), list_);
        QPointer<TextStylesMenu> self(this);
        row->setOnTap([self, style] {
            if (self && self->onPick_) {
                auto fn = self->onPick_;
                fn(style);
            }
        });
        rows->insertWidget(at++, row);
    }
    const int height = std::min(400 - 100, at * 30 + 4);
    if (auto* scroll = qobject_cast<QScrollArea*>(list_->parentWidget()->parentWidget())) scroll->setFixedHeight(height);
}

// ---------------------------------------------------------------- field

TextStyleField::TextStyleField(FieldContext* context, keystone::TextElementStyle value,
                               OnChanged<keystone::TextElementStyle> onChanged, QWidget* parent)
    : PropertyField(context, QStringLiteral("Style"), {}, parent), value_(std::move(value)),
      onChanged_(std::move(onChanged)) {
    QPointer<TextStyleField> self(this);
    popup_ = colorPopup(
        [self](std::function<void()> toggle) -> QWidget* {
            auto* button = new TextStyleButton(self->context(), [self] {
                if (!self) return;
                auto next = self->value_;
                next.textStyleId.reset();
                self->report(next);
            });
            button->setOnTap(std::move(toggle));
            self->button_ = button;
            return button;
        },
        [self](std::function<void()> close) -> QWidget* {
            if (!self) return nullptr;
            self->menu_ = new TextStylesMenu(self->context(), [self, close](const keystone::LayoutTextStyle& style) {
                if (!self) return;
                auto next = self->value_;
                next.textStyleId = style.id;
                self->report(next);
                if (self && self->popup_->isOpen()) close();
            });
            return self->menu_;
        },
        context->canEdit());
    setEditor(popup_);
    connect(context, &FieldContext::stylesChanged, this, [this] { resync(); });
    resync();
}

void TextStyleField::report(const keystone::TextElementStyle& value) {
    if (!onChanged_ || !context()->canEdit()) return;
    auto fn = onChanged_;
    fn(value, true);
}

void TextStyleField::setValue(const keystone::TextElementStyle& value) {
    if (value == value_) return;
    value_ = value;
    resync();
}

void TextStyleField::sync() {
    const bool can = context()->canEdit();
    button_->setStyle(value_, can);
    popup_->popup()->setEnabled(can);
}

}  // namespace atrium
