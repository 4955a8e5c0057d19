#include "atrium/properties/element_panels.hpp"
#include "atrium/properties/text_style_module.hpp"

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/part_fields.hpp"
#include "atrium/fields/text_fields.hpp"
#include "atrium/fields/text_style_field.hpp"

#include "lumen/icons.hpp"

namespace atrium {

using keystone::ElementTree;
using keystone::TextElementStyle;
using keystone::Unit;
using Sec = Section<ElementTree>;

namespace {

// The rows of a text style: the "Style" field that links a layout style or
// detaches it, then the module of its own data while no layout style is
// linked. `style` picks the style out of the kind's record.
template <typename K>
void addStyleRows(ElementPanel& panel, Sec& s, const ElementTree& n,
                  TextElementStyle K::Record::*style) {
    const TextElementStyle& current = coreOf<K>(n).*style;
    s.row(new TextStyleField(panel.env().fields, current,
                             panel.editCore<K, TextElementStyle>(
                                 [style](typename K::Record& p, const TextElementStyle& v) { p.*style = v; })),
          std::function([style](TextStyleField* f, const ElementTree& node) { f->setValue(coreOf<K>(node).*style); }));
    if (current.textStyleId) return;
    const ElementPanel* at = &panel;
    s.row(new TextStyleModule(
              panel.env(), current.styleData,
              [at, style](const StyleChange& change, bool done) {
                  at->applyCore<K>([change, style](auto& p) { change((p.*style).styleData); }, done);
              },
              true),
          std::function([style](TextStyleModule* m, const ElementTree& node) {
              m->setData((coreOf<K>(node).*style).styleData);
          }));
}

template <typename K>
std::string linkShape(const ElementTree& n, TextElementStyle K::Record::*style) {
    return (coreOf<K>(n).*style).textStyleId ? "linked" : "own";
}

}  // namespace

TextPropertiesPanel::TextPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using K = keystone::TextElementProperties;
    using P = keystone::TextProperties;
    using keystone::TextElementAlign;
    section({}, [this](Sec& s, const ElementTree& n) {
        s.title(QStringLiteral("Text"));
        auto* content = new ContentField(this->env().fields, QStringLiteral("Content"), coreOf<K>(n).content,
                                         editCore<K, Unit>([](P& p, const Unit& v) { p.content = v; }), true,
                                         {.maxLines = 5});
        content->setSubject(QString::fromStdString(n.element->id));
        s.row(content, std::function([](ContentField* f, const ElementTree& m) { f->setValue(coreOf<K>(m).content); }));
    });
    section([](const ElementTree& n) { return linkShape<K>(n, &P::style); },
            [this](Sec& s, const ElementTree& n) {
                s.title(QStringLiteral("Style"));
                addColorRow<K>(*this, s, n, QStringLiteral("Color"), &P::color);
                addStyleRows<K>(*this, s, n, &P::style);
                s.row(new TabField(this->env().fields, QStringLiteral("Align"), int(coreOf<K>(n).align),
                                   {lumen::LumenTabItem::icon(int(TextElementAlign::left), lumen::icons::textAlignLeft),
                                    lumen::LumenTabItem::icon(int(TextElementAlign::center), lumen::icons::textAlignCenter),
                                    lumen::LumenTabItem::icon(int(TextElementAlign::right), lumen::icons::textAlignRight),
                                    lumen::LumenTabItem::icon(int(TextElementAlign::justify), lumen::icons::textJustify)},
                                   editCore<K, QVariant>(
                                       [](P& p, const QVariant& v) { p.align = TextElementAlign(v.toInt()); })),
                      std::function([](TabField* f, const ElementTree& m) { f->setValue(int(coreOf<K>(m).align)); }));
            });
    follow(node);
}

TextFieldPropertiesPanel::TextFieldPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using K = keystone::TextFieldElementProperties;
    using P = keystone::TextFieldProperties;
    using keystone::TextFieldBorderType;
    const QString subject = QString::fromStdString(node.element->id);
    using UnitMember = Unit P::*;
    // A bindable row of the record: pushed in place.
    auto unitRow = [](Sec& s, PropertyField* field, UnitMember member) {
        s.row(static_cast<UnitField*>(field), std::function([member](UnitField* f, const ElementTree& m) {
                  f->setValue(coreOf<K>(m).*member);
              }));
    };
    auto put = [this](UnitMember member) {
        return editCore<K, Unit>([member](P& p, const Unit& v) { p.*member = v; });
    };

    section({}, [this, subject, unitRow, put](Sec& s, const ElementTree& n) {
        const P& p = coreOf<K>(n);
        FieldContext* f = this->env().fields;
        s.title(QStringLiteral("Text Field"));
        auto* initial = new ContentField(f, QStringLiteral("Initial"), p.initialValue, put(&P::initialValue), true);
        initial->setSubject(subject);
        unitRow(s, initial, &P::initialValue);
        unitRow(s, new BooleanField(f, QStringLiteral("Enabled"), p.enabled, put(&P::enabled), true), &P::enabled);
        unitRow(s,
                new BooleanField(f, QStringLiteral("Obscured"), p.obscure, put(&P::obscure), true,
                                 {.hint = QStringLiteral("When enabled, the text field will hide the actual text.")}),
                &P::obscure);
        addColorRow<K>(*this, s, n, QStringLiteral("Fill"), &P::fill);
        addColorRow<K>(*this, s, n, QStringLiteral("Cursor"), &P::cursorColor);
        for (auto [label, member] : {std::pair{"Min Lines", &P::minLines}, std::pair{"Max Lines", &P::maxLines},
                                     std::pair{"Max Length", &P::maxLength}}) {
            auto* field = new IntegerField(f, QString::fromLatin1(label), p.*member, put(member), true);
            field->setSubject(subject);
            unitRow(s, field, member);
        }
    });
    section([](const ElementTree& n) { return linkShape<K>(n, &P::style); },
            [this](Sec& s, const ElementTree& n) {
                s.title(QStringLiteral("Text"));
                addColorRow<K>(*this, s, n, QStringLiteral("Color"), &P::color);
                addStyleRows<K>(*this, s, n, &P::style);
            });

    // Label, hint and helper: a button adds or removes the part; its colour
    // and style stay stored while it is gone.
    using PartMember = std::optional<Unit> P::*;
    struct Part {
        const char* title;
        PartMember text;
        UnitMember color;
        TextElementStyle P::*style;
    };
    for (const Part part : {Part{"Label", &P::label, &P::labelColor, &P::labelStyle},
                            Part{"Hint", &P::hint, &P::hintColor, &P::hintStyle},
                            Part{"Helper", &P::helper, &P::helperColor, &P::helperStyle}}) {
        auto shape = [part](const ElementTree& n) {
            const P& p = coreOf<K>(n);
            return std::string((p.*part.text) ? "on" : "off") + linkShape<K>(n, part.style);
        };
        section(shape, [this, part, subject](Sec& s, const ElementTree& n) {
            const P& p = coreOf<K>(n);
            const bool present = (p.*part.text).has_value();
            const ElementPanel* at = this;
            auto* button = headerButton(this->env().fields, present, [at, part, present] {
                at->applyCore<K>(
                    [part, present](P& q) {
                        if (present) q.*part.text = std::nullopt;
                        else q.*part.text = keystone::toUnit("");
                    },
                    true);
            });
            button->setAccessibleName((present ? QStringLiteral("Remove ") : QStringLiteral("Add ")) +
                                      QString::fromLatin1(part.title));
            s.title(QString::fromLatin1(part.title), button);
            if (!present) return;
            auto* text = new ContentField(
                this->env().fields, QString::fromLatin1(part.title), *(p.*part.text),
                editCore<K, Unit>([part](P& q, const Unit& v) { q.*part.text = v; }), true);
            text->setSubject(subject);
            s.row(text, std::function([part](ContentField* f, const ElementTree& m) {
                      if (const auto& u = coreOf<K>(m).*part.text) f->setValue(*u);
                  }));
            addColorRow<K>(*this, s, n, QStringLiteral("Color"), part.color);
            addStyleRows<K>(*this, s, n, part.style);
        });
    }

    section([](const ElementTree& n) { return coreOf<K>(n).borderType == TextFieldBorderType::none ? "none" : "shown"; },
            [this, put](Sec& s, const ElementTree& n) {
                const P& p = coreOf<K>(n);
                FieldContext* f = this->env().fields;
                s.title(QStringLiteral("Border"));
                std::vector<lumen::LumenSelectItem<TextFieldBorderType>> items;
                for (std::size_t i = 0; i < keystone::kTextFieldBorderTypeNames.names.size(); ++i)
                    items.push_back(lumen::LumenSelectItem<TextFieldBorderType>::single(
                        titleCase(keystone::kTextFieldBorderTypeNames.names[i]), TextFieldBorderType(i)));
                s.row(new SelectField<TextFieldBorderType>(
                          f, QStringLiteral("Type"), p.borderType, std::move(items),
                          editCore<K, TextFieldBorderType>([](P& q, const TextFieldBorderType& v) { q.borderType = v; })),
                      std::function([](SelectField<TextFieldBorderType>* field, const ElementTree& m) {
                          field->setValue(coreOf<K>(m).borderType);
                      }));
                if (p.borderType == TextFieldBorderType::none) return;
                s.row(new DoubleField(f, QStringLiteral("Width"), p.borderWidth, put(&P::borderWidth), true),
                      std::function([](DoubleField* field, const ElementTree& m) {
                          field->setValue(coreOf<K>(m).borderWidth);
                      }));
                s.row(new RadiusField(f, p.borderRadius,
                                      editCore<K, keystone::ElementRadius>(
                                          [](P& q, const keystone::ElementRadius& v) { q.borderRadius = v; })),
                      std::function([](RadiusField* field, const ElementTree& m) {
                          field->setValue(coreOf<K>(m).borderRadius);
                      }));
                // The border's colour in each state of the input.
                for (auto [label, member] : {std::pair{"Enabled", &P::borderColor},
                                             std::pair{"Disabled", &P::disabledBorderColor},
                                             std::pair{"Focused", &P::focusedBorderColor},
                                             std::pair{"Error", &P::errorBorderColor}})
                    addColorRow<K>(*this, s, n, QString::fromLatin1(label), member);
            });
    follow(node);
}

}  // namespace atrium
