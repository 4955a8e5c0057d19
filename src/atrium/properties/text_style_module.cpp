#include "atrium/properties/text_style_module.hpp"

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/value_fields.hpp"
#include "atrium/forms/dialogs.hpp"

#include "keystone/fonts/font.hpp"

#include "lumen/components/text_field.hpp"
#include "lumen/lumen.hpp"

#include <QPainter>
#include <QLabel>
#include <QPainterPath>
#include <QVBoxLayout>

namespace atrium {

using keystone::TextElementStyleData;
using keystone::Unit;

namespace {

QString familyTitle(keystone::Font font) { return titleCase(keystone::fontName(font)); }

bool holdsNumber(const Unit& unit) {
    const auto* v = unit.valueUnit();
    return v && v->value &&
           (v->value->getIf<keystone::DoubleValue>() || v->value->getIf<keystone::IntegerValue>());
}

bool literalTrue(const Unit& unit) {
    const auto* v = unit.valueUnit();
    const auto* b = v && v->value ? v->value->getIf<keystone::BooleanValue>() : nullptr;
    return b && b->value;
}

QFont sampleFont(const PanelEnv& env, keystone::Font font) {
    const auto style = keystone::getFont(font, 400);
    const QString family = QString::fromUtf8(style.family.data(), qsizetype(style.family.size()));
    QFont f = env.hooks->fonts ? env.hooks->fonts(family, style.weight) : QFont(family);
    f.setPixelSize(18);
    f.setWeight(QFont::Weight(style.weight));
    return f;
}

// One family of the list: its name and a sentence in its typeface.
class FontEntry : public plinth::NoFocusButton {
public:
    FontEntry(QString name, QFont sample, QWidget* parent = nullptr)
        : plinth::NoFocusButton(parent), name_(std::move(name)), sample_(std::move(sample)) {
        setAccessibleName(name_);
        setFixedHeight(64);
    }
    const QString& name() const { return name_; }
    const QFont& sample() const { return sample_; }
    void setSample(const QFont& sample) {
        if (sample == sample_) return;
        sample_ = sample;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        const auto text = lumen::Lumen::text(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered()) {
            QPainterPath box;
            box.addRoundedRect(QRectF(rect()), 4, 4);
            p.fillPath(box, c.widget.hover);
        } else {
            p.fillRect(QRect(0, height() - 1, width(), 1), c.border.base);
        }
        p.setFont(text.labelSmall.font);
        p.setPen(text.labelSmall.color);
        p.drawText(QRect(12, 8, width() - 24, 18), Qt::AlignLeft | Qt::AlignVCenter, name_);
        p.setFont(sample_);
        p.setPen(c.text.primary);
        const QFontMetrics m(sample_);
        p.drawText(QRect(12, 28, width() - 24, height() - 32), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(QStringLiteral("Whereas disregard and contempt for human rights have resulted"),
                                Qt::ElideRight, width() - 24));
    }

private:
    QString name_;
    QFont sample_;
};

// The footer's link: grey and underlined, primary text under the pointer.
class LinkText : public plinth::NoFocusButton {
public:
    explicit LinkText(QString text, QWidget* parent = nullptr) : plinth::NoFocusButton(parent), text_(std::move(text)) {
        setAccessibleName(text_);
    }
    QSize sizeHint() const override {
        return {QFontMetrics(lumen::Lumen::text(this).labelSmall.font).horizontalAdvance(text_) + 2, 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f = lumen::Lumen::text(this).labelSmall.font;
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(hovered() ? lumen::Lumen::colors(this).text.primary : QColor(0xFF999999));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

class FooterLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), lumen::Lumen::colors(this).background);
    }
};

}  // namespace

// ---- FontButton ----

FontButton::FontButton(PanelEnv env, keystone::Font font, std::function<void(keystone::Font)> onPick, QWidget* parent)
    : plinth::NoFocusButton(parent), env_(std::move(env)), font_(font), onPick_(std::move(onPick)) {
    setAccessibleName(text());
    setOnTap([this] { open(); });
}

void FontButton::setFont(keystone::Font font) {
    if (font == font_) return;
    font_ = font;
    setAccessibleName(text());
    update();
}

QString FontButton::text() const { return familyTitle(font_); }

void FontButton::open() {
    if (!isEnabled() || !env_.canEdit()) return;
    QPointer<FontButton> self(this);
    auto* list = new FontList(env_, [self](keystone::Font font) {
        if (!self) return;
        if (self->content_) closeDialog(self->content_);
        if (self->onPick_) self->onPick_(font);
    });
    content_ = list;
    showHelperDialog(this, list);
    list->search()->focusInput();
}

void FontButton::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    const auto text = lumen::Lumen::text(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(box, hovered() && isEnabled() ? c.widget.hover : c.widget.base);
    p.setFont(text.labelSmall.font);
    p.setPen(isEnabled() ? c.text.primary : c.text.tertiary);
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(text.labelSmall.font).elidedText(this->text(), Qt::ElideRight, width() - 16));
}

// ---- FontList ----

FontList::FontList(PanelEnv env, std::function<void(keystone::Font)> onPick, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), onPick_(std::move(onPick)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    text_ = new lumen::TextController(this);
    search_ = new lumen::LumenTextField(text_, {.decoration = {.size = lumen::WidgetSize::medium,
                                                               .hint = QStringLiteral("Search"),
                                                               .filled = false},
                                                .autofocus = true});
    auto* searchBox = new QWidget(this);
    auto* searchRow = new QVBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(search_);
    column->addWidget(searchBox);
    column->addWidget(makePanelDivider(this));
    list_ = new QWidget(this);
    auto* entries = new QVBoxLayout(list_);
    entries->setContentsMargins(12, 8, 12, 8);
    entries->setSpacing(0);
    column->addWidget(list_, 1);
    column->addWidget(makePanelDivider(this));
    auto* footer = new FooterLine(this);
    footer->setFixedHeight(40);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 0, 12, 0);
    footerRow->setSpacing(0);
    auto* lead = new QLabel(QStringLiteral("These fonts are a collection of fonts that are available on "), footer);
    lead->setTextFormat(Qt::PlainText);
    lead->setFont(lumen::Lumen::text(this).labelSmall.font);
    lead->setStyleSheet(QStringLiteral("color: #999999"));
    footerRow->addWidget(lead);
    auto* link = new LinkText(QString::fromLatin1(kFontCatalogueUrl), footer);
    const PanelEnv* e = &env_;
    link->setOnTap([e] {
        if (e->hooks->openUrl) e->hooks->openUrl(QUrl(QString::fromLatin1(kFontCatalogueUrl)));
    });
    link_ = link;
    footerRow->addWidget(link);
    footerRow->addStretch(1);
    column->addWidget(footer);
    connect(text_, &lumen::TextController::textChanged, this, [this] { relist(); });
    // A family drawn in a stand-in font until its file arrives is drawn again then.
    QPointer<FontList> self(this);
    arrivals_ = env_.hooks->fontArrived.stream().subscribe([self](const QString&) {
        if (!self) return;
        for (std::size_t i = 0; i < self->entries_.size() && i < self->fonts_.size(); ++i)
            static_cast<FontEntry*>(self->entries_[i])->setSample(sampleFont(self->env_, self->fonts_[i]));
    });
    relist();
}

void FontList::relist() {
    for (auto* e : entries_) discard(e);
    entries_.clear();
    fonts_.clear();
    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    for (keystone::Font font : keystone::searchFonts(text_->text().toStdString(), 4)) {
        auto* entry = new FontEntry(familyTitle(font), sampleFont(env_, font), list_);
        QPointer<FontList> self(this);
        entry->setOnTap([self, font] {
            if (self && self->onPick_) self->onPick_(font);
        });
        layout->addWidget(entry);
        entries_.push_back(entry);
        fonts_.push_back(font);
    }
    layout->addStretch(1);
}

std::vector<QString> FontList::listed() const {
    std::vector<QString> out;
    for (auto* e : entries_) out.push_back(static_cast<FontEntry*>(e)->name());
    return out;
}

QFont FontList::sample(int index) const {
    auto* e = static_cast<FontEntry*>(entry(index));
    return e ? e->sample() : QFont();
}

QWidget* FontList::entry(int index) const {
    return index >= 0 && std::size_t(index) < entries_.size() ? entries_[std::size_t(index)] : nullptr;
}

// ---- TextStyleModule ----

TextStyleModule::TextStyleModule(PanelEnv env, TextElementStyleData data, OnStyleChanged onChanged, bool allowVariable,
                                 QWidget* parent)
    : QWidget(parent), env_(std::move(env)), data_(std::move(data)), onChanged_(std::move(onChanged)),
      allowVariable_(allowVariable) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    FieldContext* fields = env_.fields;
    QPointer<TextStyleModule> self(this);
    auto report = [self](StyleChange change, bool done) {
        if (self && self->onChanged_) {
            auto fn = self->onChanged_;
            fn(change, done);
        }
    };
    auto always = [](const TextElementStyleData&) { return true; };

    rows_.push_back({always,
                     [this, fields, report] {
                         auto* row = new EditorRow(fields, QStringLiteral("Font"), {});
                         font_ = new FontButton(env_, data_.font, [report](keystone::Font font) {
                             report([font](TextElementStyleData& d) { d.font = font; }, true);
                         });
                         row->setEditor(font_);
                         QPointer<EditorRow> r(row);
                         QPointer<FontButton> b(font_);
                         row->setOnSync([r, b] {
                             if (r && b) b->setEnabled(r->editable());
                         });
                         row->start();
                         return row;
                     },
                     [](QWidget* w, const TextElementStyleData& d) {
                         if (auto* b = w->findChild<FontButton*>()) b->setFont(d.font);
                     },
                     {}});
    rows_.push_back({always,
                     [this, fields, report] {
                         return new DoubleField(
                             fields, QStringLiteral("Size"), data_.size,
                             [report](const Unit& u, bool done) {
                                 report([u](TextElementStyleData& d) { d.size = u; }, done);
                             },
                             allowVariable_, {.divisions = 48, .max = 48});
                     },
                     [](QWidget* w, const TextElementStyleData& d) { static_cast<DoubleField*>(w)->setValue(d.size); },
                     {}});
    rows_.push_back({always,
                     [this, fields, report] {
                         using keystone::TextWeight;
                         static const char* labels[] = {"Thin", "Extra Light", "Light", "Regular", "Medium",
                                                        "Semi Bold", "Bold", "Extra Bold", "Black"};
                         std::vector<lumen::LumenSelectItem<TextWeight>> items;
                         for (int i = 0; i < 9; ++i)
                             items.push_back(lumen::LumenSelectItem<TextWeight>::single(labels[i], TextWeight(i)));
                         return new SelectField<TextWeight>(fields, QStringLiteral("Weight"), data_.weight,
                                                            std::move(items), [report](const TextWeight& w, bool) {
                                                                report([w](TextElementStyleData& d) { d.weight = w; },
                                                                       true);
                                                            });
                     },
                     [](QWidget* w, const TextElementStyleData& d) {
                         static_cast<SelectField<keystone::TextWeight>*>(w)->setValue(d.weight);
                     },
                     {}});
    rows_.push_back({always,
                     [this, fields, report] {
                         return new BooleanField(
                             fields, QStringLiteral("Italic"), keystone::toUnit(data_.italic),
                             [report](const Unit& u, bool done) {
                                 const bool on = literalTrue(u);
                                 report([on](TextElementStyleData& d) { d.italic = on; }, done);
                             },
                             allowVariable_);
                     },
                     [](QWidget* w, const TextElementStyleData& d) {
                         static_cast<BooleanField*>(w)->setValue(keystone::toUnit(d.italic));
                     },
                     {}});
    // Spacings: shown while they hold a number; "Remove" empties them.
    using Member = Unit TextElementStyleData::*;
    const std::pair<const char*, Member> spacings[] = {{"Letter", &TextElementStyleData::letterSpacing},
                                                       {"Word", &TextElementStyleData::wordSpacing},
                                                       {"Line", &TextElementStyleData::height}};
    for (const auto& [label, member] : spacings)
        rows_.push_back(
            {[member](const TextElementStyleData& d) { return holdsNumber(d.*member); },
             [this, fields, report, label, member] {
                 return new DoubleField(
                     fields, QString::fromLatin1(label), data_.*member,
                     [report, member](const Unit& u, bool done) {
                         report([u, member](TextElementStyleData& d) { d.*member = u; }, done);
                     },
                     allowVariable_,
                     {.extraMenuItems = [report, member](std::function<void(const Unit&)>) {
                         return lumen::LumenMenuItems{lumen::LumenContextMenuItem::single(QStringLiteral("Remove"), [report, member] {
                             report([member](TextElementStyleData& d) { d.*member = keystone::nullUnit(keystone::ValueKind::double_); },
                                    true);
                         })};
                     }});
             },
             [member](QWidget* w, const TextElementStyleData& d) { static_cast<DoubleField*>(w)->setValue(d.*member); },
             {}});
    rows_.push_back(
        {[](const TextElementStyleData& d) { return d.overflow.has_value(); },
         [this, fields, report] {
             using keystone::TextElementOverflow;
             std::vector<lumen::LumenSelectItem<TextElementOverflow>> items;
             for (std::size_t i = 0; i < keystone::kTextElementOverflowNames.names.size(); ++i)
                 items.push_back(lumen::LumenSelectItem<TextElementOverflow>::single(
                     titleCase(keystone::kTextElementOverflowNames.names[i]), TextElementOverflow(i)));
             return new SelectField<TextElementOverflow>(
                 fields, QStringLiteral("Overflow"), data_.overflow.value_or(TextElementOverflow::clip), std::move(items),
                 [report](const TextElementOverflow& o, bool) {
                     report([o](TextElementStyleData& d) { d.overflow = o; }, true);
                 },
                 {.extraMenuItems = [report](std::function<void(const TextElementOverflow&)>) {
                     return lumen::LumenMenuItems{lumen::LumenContextMenuItem::single(QStringLiteral("Remove"), [report] {
                         report([](TextElementStyleData& d) { d.overflow.reset(); }, true);
                     })};
                 }});
         },
         [](QWidget* w, const TextElementStyleData& d) {
             if (d.overflow) static_cast<SelectField<keystone::TextElementOverflow>*>(w)->setValue(*d.overflow);
         },
         {}});
    auto decorated = [](const TextElementStyleData& d) { return d.decoration.has_value(); };
    rows_.push_back(
        {decorated,
         [this, fields, report] {
             using keystone::TextElementDecoration;
             using Item = lumen::LumenSelectItem<TextElementDecoration>;
             return new SelectField<TextElementDecoration>(
                 fields, QStringLiteral("Decoration"), data_.decoration.value_or(TextElementDecoration::underline),
                 {Item::single("Underline", TextElementDecoration::underline),
                  Item::single("Overline", TextElementDecoration::overline),
                  Item::single("Strike Through", TextElementDecoration::lineThrough)},
                 [report](const TextElementDecoration& v, bool) {
                     report([v](TextElementStyleData& d) { d.decoration = v; }, true);
                 },
                 {.extraMenuItems = [report](std::function<void(const TextElementDecoration&)>) {
                     return lumen::LumenMenuItems{lumen::LumenContextMenuItem::single(QStringLiteral("Remove"), [report] {
                         report([](TextElementStyleData& d) { d.decoration.reset(); }, true);
                     })};
                 }});
         },
         [](QWidget* w, const TextElementStyleData& d) {
             if (d.decoration) static_cast<SelectField<keystone::TextElementDecoration>*>(w)->setValue(*d.decoration);
         },
         {}});
    rows_.push_back(
        {decorated,
         [this, fields, report] {
             using keystone::TextElementDecorationStyle;
             std::vector<lumen::LumenSelectItem<TextElementDecorationStyle>> items;
             for (std::size_t i = 0; i < keystone::kTextElementDecorationStyleNames.names.size(); ++i)
                 items.push_back(lumen::LumenSelectItem<TextElementDecorationStyle>::single(
                     titleCase(keystone::kTextElementDecorationStyleNames.names[i]), TextElementDecorationStyle(i)));
             return new SelectField<TextElementDecorationStyle>(
                 fields, QStringLiteral("Decoration Style"), data_.decorationStyle, std::move(items),
                 [report](const TextElementDecorationStyle& v, bool) {
                     report([v](TextElementStyleData& d) { d.decorationStyle = v; }, true);
                 });
         },
         [](QWidget* w, const TextElementStyleData& d) {
             static_cast<SelectField<keystone::TextElementDecorationStyle>*>(w)->setValue(d.decorationStyle);
         },
         {}});
    rows_.push_back({decorated,
                     [this, fields, report] {
                         return new DoubleField(
                             fields, QStringLiteral("Thickness"), data_.decorationThickness,
                             [report](const Unit& u, bool done) {
                                 report([u](TextElementStyleData& d) { d.decorationThickness = u; }, done);
                             },
                             allowVariable_);
                     },
                     [](QWidget* w, const TextElementStyleData& d) {
                         static_cast<DoubleField*>(w)->setValue(d.decorationThickness);
                     },
                     {}});
    sync();
}

void TextStyleModule::setData(const TextElementStyleData& data) {
    data_ = data;
    sync();
}

void TextStyleModule::sync() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    int index = 0;
    for (auto& row : rows_) {
        const bool shown = row.shown(data_);
        if (shown && !row.widget) {
            row.widget = row.make();
            row.widget->setParent(this);
            column->insertWidget(index, row.widget);
            if (isVisible()) row.widget->show();
        } else if (shown) {
            row.push(row.widget, data_);
        } else if (row.widget) {
            discard(row.widget);
            row.widget = nullptr;
        }
        if (shown) ++index;
    }
}

}  // namespace atrium
