#include "atrium/properties/element_panels.hpp"

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"

#include "lumen/icons.hpp"

namespace atrium {

using keystone::ElementTree;
using keystone::Unit;
using Sec = Section<ElementTree>;

namespace {

std::string previewedBreakpoint(const PresentationDetailsModel& details) {
    const auto& ui = details.state().uiState;
    auto it = ui.find("breakpoint");
    return it == ui.end() ? std::string("mobile") : it->second;
}

}  // namespace

BreakpointPropertiesPanel::BreakpointPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    auto details = this->env().details;
    auto tabs = std::make_shared<QPointer<TabField>>();
    section({}, [this, details, tabs](Sec& s, const ElementTree&) {
        s.title(QStringLiteral("Breakpoint"));
        *tabs = s.row(new TabField(
            this->env().fields, QStringLiteral("Type"), QString::fromStdString(previewedBreakpoint(*details)),
            {lumen::LumenTabItem::icon(QStringLiteral("mobile"), lumen::icons::mobile),
             lumen::LumenTabItem::icon(QStringLiteral("tablet"), lumen::icons::tablet),
             lumen::LumenTabItem::icon(QStringLiteral("desktop"), lumen::icons::desktop)},
            [details](const QVariant& v, bool) { details->updateUiState("breakpoint", v.toString().toStdString()); }));
    });
    follow(node);
    detailsSub_ = details->changes().subscribe([tabs, details](const PresentationDetailsState&) {
        if (*tabs) (*tabs)->setValue(QString::fromStdString(previewedBreakpoint(*details)));
    });
}

AnimationPropertiesPanel::AnimationPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using keystone::AnimationControlType;
    using K = keystone::AnimationElementProperties;
    section({}, [this](Sec& s, const ElementTree& n) {
        s.title(QStringLiteral("Animation"));
        std::vector<lumen::LumenSelectItem<AnimationControlType>> items;
        for (std::size_t i = 0; i < keystone::kAnimationControlTypeNames.names.size(); ++i)
            items.push_back(lumen::LumenSelectItem<AnimationControlType>::single(
                titleCase(keystone::kAnimationControlTypeNames.names[i]), AnimationControlType(i)));
        s.row(new SelectField<AnimationControlType>(
                  this->env().fields, QStringLiteral("Control"), coreOf<K>(n).initialControl, std::move(items),
                  editCore<K, AnimationControlType>(
                      [](keystone::AnimationProperties& p, const AnimationControlType& v) { p.initialControl = v; })),
              std::function([](SelectField<AnimationControlType>* f, const ElementTree& m) {
                  f->setValue(coreOf<K>(m).initialControl);
              }));
    });
    follow(node);
}

FormPropertiesPanel::FormPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using K = keystone::FormElementProperties;
    section({}, [this](Sec& s, const ElementTree& n) {
        s.title(QStringLiteral("Form"));
        s.row(new BooleanField(this->env().fields, QStringLiteral("Validate"), coreOf<K>(n).validate,
                               editCore<K, Unit>([](keystone::FormProperties& p, const Unit& v) { p.validate = v; }),
                               true),
              std::function([](BooleanField* f, const ElementTree& m) { f->setValue(coreOf<K>(m).validate); }));
    });
    follow(node);
}

DividerPropertiesPanel::DividerPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using K = keystone::DividerElementProperties;
    using P = keystone::DividerProperties;
    section({}, [this](Sec& s, const ElementTree& n) {
        s.title(QStringLiteral("Layout"));
        s.row(new TabField(this->env().fields, QStringLiteral("Type"), coreOf<K>(n).vertical,
                           {lumen::LumenTabItem::icon(false, lumen::icons::dividerHorizontal),
                            lumen::LumenTabItem::icon(true, lumen::icons::dividerVertical)},
                           editCore<K, QVariant>([](P& p, const QVariant& v) { p.vertical = v.toBool(); })),
              std::function([](TabField* f, const ElementTree& m) { f->setValue(coreOf<K>(m).vertical); }));
        addColorRow<K>(*this, s, n, QStringLiteral("Color"), &P::color);
        s.row(new DoubleField(this->env().fields, QStringLiteral("Thickness"), coreOf<K>(n).thickness,
                              editCore<K, Unit>([](P& p, const Unit& v) { p.thickness = v; }), true,
                              {.divisions = 5, .max = 5.0}),
              std::function([](DoubleField* f, const ElementTree& m) { f->setValue(coreOf<K>(m).thickness); }));
    });
    follow(node);
}

namespace {

// A linear indicator has no square cap: it shows butt for anything but round.
keystone::IndicatorStrokeCap shownCap(const keystone::LoadingProperties& p) {
    using keystone::IndicatorStrokeCap;
    if (p.type == keystone::IndicatorType::linear && p.strokeCap != IndicatorStrokeCap::round)
        return IndicatorStrokeCap::butt;
    return p.strokeCap;
}

}  // namespace

LoadingPropertiesPanel::LoadingPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using K = keystone::LoadingElementProperties;
    using P = keystone::LoadingProperties;
    using keystone::IndicatorStrokeCap;
    using keystone::IndicatorType;
    // The cap tabs depend on the indicator's type.
    auto shape = [](const ElementTree& n) { return std::to_string(int(coreOf<K>(n).type)); };
    section(shape, [this](Sec& s, const ElementTree& n) {
        const P& p = coreOf<K>(n);
        s.title(QStringLiteral("Layout"));
        s.row(new TabField(this->env().fields, QStringLiteral("Type"), int(p.type),
                           {lumen::LumenTabItem::label(int(IndicatorType::circular), QStringLiteral("Circular")),
                            lumen::LumenTabItem::label(int(IndicatorType::linear), QStringLiteral("Linear"))},
                           editCore<K, QVariant>([](P& q, const QVariant& v) { q.type = IndicatorType(v.toInt()); })),
              std::function([](TabField* f, const ElementTree& m) { f->setValue(int(coreOf<K>(m).type)); }));
        std::vector<lumen::LumenTabItem> caps{
            lumen::LumenTabItem::icon(int(IndicatorStrokeCap::butt), lumen::icons::strokeCapButt)};
        if (p.type == IndicatorType::circular)
            caps.push_back(lumen::LumenTabItem::icon(int(IndicatorStrokeCap::square), lumen::icons::strokeCapSquare));
        caps.push_back(lumen::LumenTabItem::icon(int(IndicatorStrokeCap::round), lumen::icons::strokeCapRound));
        s.row(new TabField(this->env().fields, QStringLiteral("Type"), int(shownCap(p)), std::move(caps),
                           editCore<K, QVariant>(
                               [](P& q, const QVariant& v) { q.strokeCap = IndicatorStrokeCap(v.toInt()); })),
              std::function([](TabField* f, const ElementTree& m) { f->setValue(int(shownCap(coreOf<K>(m)))); }));
        s.row(new DoubleField(this->env().fields, QStringLiteral("Value"), p.value,
                              editCore<K, Unit>([](P& q, const Unit& v) { q.value = v; }), true, {.nullable = true}),
              std::function([](DoubleField* f, const ElementTree& m) { f->setValue(coreOf<K>(m).value); }));
        addColorRow<K>(*this, s, n, QStringLiteral("Color"), &P::color);
        addColorRow<K>(*this, s, n, QStringLiteral("Background"), &P::backgroundColor);
        s.row(new DoubleField(this->env().fields, QStringLiteral("Thickness"), p.strokeWidth,
                              editCore<K, Unit>([](P& q, const Unit& v) { q.strokeWidth = v; }), true),
              std::function([](DoubleField* f, const ElementTree& m) { f->setValue(coreOf<K>(m).strokeWidth); }));
    });
    follow(node);
}

ElementPanel* makeElementPanel(PanelEnv env, const keystone::ElementTree& node, QWidget* parent) {
    using keystone::ElementType;
    switch (node.element->type) {
    case ElementType::container: return new ContainerPropertiesPanel(std::move(env), node, parent);
    case ElementType::breakpoint: return new BreakpointPropertiesPanel(std::move(env), node, parent);
    case ElementType::animation: return new AnimationPropertiesPanel(std::move(env), node, parent);
    case ElementType::form: return new FormPropertiesPanel(std::move(env), node, parent);
    case ElementType::divider: return new DividerPropertiesPanel(std::move(env), node, parent);
    case ElementType::loading: return new LoadingPropertiesPanel(std::move(env), node, parent);
    case ElementType::grid: return new GridPropertiesPanel(std::move(env), node, parent);
    case ElementType::pageView: return new PageViewPropertiesPanel(std::move(env), node, parent);
    case ElementType::text: return new TextPropertiesPanel(std::move(env), node, parent);
    case ElementType::textField: return new TextFieldPropertiesPanel(std::move(env), node, parent);
    default: return nullptr;
    }
}

}  // namespace atrium
