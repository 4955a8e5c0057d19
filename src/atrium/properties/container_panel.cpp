/*
 * Builds a container's property panel in two sections, Layout and Decoration. A row shows one
 * value, writes edits back through a callback and takes later values from a newer element tree
 * through its setter. Each section's key covers the settings that decide which rows exist or how
 * they are labelled, so it must change along with the conditions in the builder. Most edits go to
 * the container's own record, those of the stack through a small wrapper, while padding and
 * opacity go to the general properties. The constructor adds both sections and then calls follow.
 */
#include "atrium/properties/element_panels.hpp"

#include "atrium/fields/background_field.hpp"
#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/decoration_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/part_fields.hpp"

#include "lumen/icons.hpp"

namespace atrium {

using keystone::ElementTree;
using keystone::Unit;
using Sec = Section<ElementTree>;

namespace {

using K = keystone::ContainerElementProperties;
using P = keystone::ContainerProperties;

// True just for a literal boolean that is true. A missing value, a value of another type or a unit
// that isn't a value unit counts as off, so the result always fits a plain bool.
bool literalOn(const Unit& unit) {
    const auto* v = unit.valueUnit();
    const auto* b = v && v->value ? v->value->getIf<keystone::BooleanValue>() : nullptr;
    return b && b->value;
}

// Used for both Distribute and Wrap Align, so the two rows offer the same choices under the same
// names.
std::vector<lumen::LumenSelectItem<keystone::MainAlignment>> distributeChoices() {
    using keystone::MainAlignment;
    using Item = lumen::LumenSelectItem<MainAlignment>;
    return {Item::single("Start", MainAlignment::start),
            Item::single("Center", MainAlignment::center),
            Item::single("End", MainAlignment::end),
            Item::single("Space Between", MainAlignment::spaceBetween),
            Item::single("Space Around", MainAlignment::spaceAround),
            Item::single("Space Evenly", MainAlignment::spaceEvenly)};
}

// Which layout rows show: the stack type, and the flags that open more rows.
std::string layoutShape(const ElementTree& n) {
    // The key must name everything the Layout builder branches on. A type without flags gives its
    // number alone. If vertical had the number 1, a wrapping vertical stack would give "1w" and a
    // plain one "1-". The scrollable flag of a vertical or horizontal stack is left out, as no
    // further row depends on it there.
    const auto& stack = coreOf<K>(n).stack;
    std::string key = std::to_string(int(stack.type));
    if (stack.type == keystone::StackType::none) key += stack.scrollable ? "s" : "-";
    if (stack.type == keystone::StackType::vertical || stack.type == keystone::StackType::horizontal)
        key += stack.wrap ? "w" : "-";
    return key;
}

}  // namespace

// The order of the section calls, and of the rows within them, is the order in which the settings
// are presented.
ContainerPropertiesPanel::ContainerPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using keystone::StackType;
    // Lets a row describe its edit in terms of the stack alone; the wrapper applies it to the
    // stack inside the container's record. T can't be deduced from a lambda passed as a
    // std::function, so each call names it through template operator(). The function is captured
    // by value because the edit runs after this call has returned.
    auto stackEdit = [this]<typename T>(std::function<void(keystone::ElementStack&, const T&)> put) {
        return editCore<K, T>([put](P& p, const T& v) { put(p.stack, v); });
    };
    // The wrapper is captured by copy, since the builder can run again after the constructor's
    // locals are gone.
    section(layoutShape, [this, stackEdit](Sec& s, const ElementTree& n) {
        const auto& stack = coreOf<K>(n).stack;
        FieldContext* f = this->env().fields;
        const QString subject = QString::fromStdString(n.element->id);
        s.title(QStringLiteral("Layout"));
        // Tab values travel as QVariant, so the enumerator is stored as an int and cast back on
        // edit. An edit sets the type alone: gaps, alignments and flags of the former type stay in
        // the record and show again when the user returns to it.
        s.row(new TabField(f, QStringLiteral("Type"), int(stack.type),
                           {lumen::LumenTabItem::icon(int(StackType::none), 0xE83D),
                            lumen::LumenTabItem::icon(int(StackType::vertical), 0xE83A),
                            lumen::LumenTabItem::icon(int(StackType::horizontal), 0xE853),
                            lumen::LumenTabItem::icon(int(StackType::height), 0xE806)},
                           stackEdit.template operator()<QVariant>(
                               [](keystone::ElementStack& st, const QVariant& v) { st.type = StackType(v.toInt()); })),
              std::function([](TabField* w, const ElementTree& m) { w->setValue(int(coreOf<K>(m).stack.type)); }));
        // The yes/no flags of the stack: plain booleans, no binding.
        auto flag = [&](const char* label, bool keystone::ElementStack::*member) {
            // BooleanField works with units while these flags are plain bools, so the value is
            // wrapped on the way in and unwrapped by literalOn on the way out. The helper itself
            // captures by reference and is for use during the build; the callbacks it creates copy
            // the member pointer and stay valid later.
            s.row(new BooleanField(f, QString::fromLatin1(label), keystone::toUnit(stack.*member),
                                   stackEdit.template operator()<Unit>([member](keystone::ElementStack& st, const Unit& v) {
                                       st.*member = literalOn(v);
                                   }),
                                   false),
                  std::function([member](BooleanField* w, const ElementTree& m) {
                      w->setValue(keystone::toUnit(coreOf<K>(m).stack.*member));
                  }));
        };
        // Vertical and horizontal stacks share the rows for distribution, alignment, wrapping and
        // gaps. The two remaining types get none of these.
        const bool linear = stack.type == StackType::vertical || stack.type == StackType::horizontal;
        if (stack.type == StackType::none) {
            flag("Scrollable", &keystone::ElementStack::scrollable);
            // The scroll direction has meaning only once scrolling is on. It is kept in the
            // stack's vertical flag, which is separate from the stack type of the same name.
            // Switching scrolling off hides the row and leaves the stored direction as it was.
            if (stack.scrollable)
                s.row(new TabField(f, QStringLiteral("Direction"), stack.vertical,
                                   {lumen::LumenTabItem::label(true, QStringLiteral("Vertical")),
                                    lumen::LumenTabItem::label(false, QStringLiteral("Horizontal"))},
                                   stackEdit.template operator()<QVariant>(
                                       [](keystone::ElementStack& st, const QVariant& v) { st.vertical = v.toBool(); })),
                      std::function([](TabField* w, const ElementTree& m) { w->setValue(coreOf<K>(m).stack.vertical); }));
        }
        if (linear) {
            // Places the children along the stack's main direction: down a vertical stack, across
            // a horizontal one.
            s.row(new SelectField<keystone::MainAlignment>(
                      f, QStringLiteral("Distribute"), stack.mainAlignment, distributeChoices(),
                      stackEdit.template operator()<keystone::MainAlignment>(
                          [](keystone::ElementStack& st, const keystone::MainAlignment& v) { st.mainAlignment = v; })),
                  std::function([](SelectField<keystone::MainAlignment>* w, const ElementTree& m) {
                      w->setValue(coreOf<K>(m).stack.mainAlignment);
                  }));
            // Alignment works across the stack, so start means the left or leading side in a
            // vertical stack and the top in a horizontal one. The icons follow that while the
            // stored values stay the same. They are picked at build time, which is one reason the
            // key tells the two types apart.
            const bool vertical = stack.type == StackType::vertical;
            using keystone::CrossAlignment;
            s.row(new TabField(f, QStringLiteral("Align"), int(stack.crossAlignment),
                               {lumen::LumenTabItem::icon(int(CrossAlignment::start), vertical ? 0xE82F : 0xE831),
                                lumen::LumenTabItem::icon(int(CrossAlignment::center), vertical ? 0xE82E : 0xE832),
                                lumen::LumenTabItem::icon(int(CrossAlignment::end), vertical ? 0xE830 : 0xE82D)},
                               stackEdit.template operator()<QVariant>([](keystone::ElementStack& st, const QVariant& v) {
                                   st.crossAlignment = CrossAlignment(v.toInt());
                               })),
                  std::function([](TabField* w, const ElementTree& m) {
                      w->setValue(int(coreOf<K>(m).stack.crossAlignment));
                  }));
            // Unlike for the type none, this flag opens no direction row here.
            flag("Scrollable", &keystone::ElementStack::scrollable);
            // Flipping this changes the section's key, because it swaps the rows below: wrapping
            // shows an alignment and two gaps, otherwise there is a single gap.
            flag("Wrap", &keystone::ElementStack::wrap);
            if (stack.wrap) {
                // Stored apart from the main distribution, so changing either row leaves the other
                // alone.
                s.row(new SelectField<keystone::MainAlignment>(
                          f, QStringLiteral("Wrap Align"), stack.wrapAlignment, distributeChoices(),
                          stackEdit.template operator()<keystone::MainAlignment>(
                              [](keystone::ElementStack& st, const keystone::MainAlignment& v) { st.wrapAlignment = v; })),
                      std::function([](SelectField<keystone::MainAlignment>* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).stack.wrapAlignment);
                      }));
                // A wrapping stack has space between its children and between its runs, so this
                // field edits the whole gap with both parts.
                auto* spacing = new GapField(f, stack.gap,
                                             stackEdit.template operator()<keystone::ElementGap>(
                                                 [](keystone::ElementStack& st, const keystone::ElementGap& v) { st.gap = v; }));
                spacing->setSubject(subject);
                s.row(spacing, std::function([](GapField* w, const ElementTree& m) { w->setValue(coreOf<K>(m).stack.gap); }));
            } else {
                // One gap along the stack; the cross gap only counts while wrapping.
                auto* gap = new DoubleField(f, QStringLiteral("Gap"), stack.gap.main,
                                            stackEdit.template operator()<Unit>([](keystone::ElementStack& st, const Unit& v) {
                                                // An edit replaces the whole gap and sets the cross
                                                // part to zero. A gap of 8 along and 4 across,
                                                // edited here to 12, becomes 12 and 0, so the 4 is
                                                // gone if wrapping is switched on later. Without an
                                                // edit the cross part stays.
                                                st.gap = keystone::ElementGap{v, keystone::toUnit(0.0)};
                                            }),
                                            true, {.max = 100.0});
                gap->setSubject(subject);
                s.row(gap, std::function([](DoubleField* w, const ElementTree& m) {
                          // Shows the main part alone; a cross gap left from wrapping does not
                          // appear in this row.
                          w->setValue(coreOf<K>(m).stack.gap.main);
                      }));
            }
        }
        // Padding belongs to the general properties of an element and not to the container's
        // record. It is therefore written with edit, which hands over the full properties, where
        // editCore would give just the record. The row appears for all stack types.
        auto* padding = new PaddingField(f, n.element->properties.general->padding,
                                         edit<keystone::ElementPadding>(
                                             [](keystone::ElementProperties& p, const keystone::ElementPadding& v) {
                                                 // The general part is read through the arrow
                                                 // operator, but changing it takes mut().
                                                 p.general.mut().padding = v;
                                             }));
        padding->setSubject(subject);
        s.row(padding, std::function([](PaddingField* w, const ElementTree& m) {
                  w->setValue(m.element->properties.general->padding);
              }));
        // The safe area is part of the stack, so it goes through the stack wrapper again. Like the
        // padding, it sits outside the type conditions and shows for all of them.
        auto* safeArea = new SafeAreaField(f, stack.safeArea,
                                           stackEdit.template operator()<keystone::ElementSafeArea>(
                                               [](keystone::ElementStack& st, const keystone::ElementSafeArea& v) {
                                                   st.safeArea = v;
                                               }));
        safeArea->setSubject(subject);
        s.row(safeArea, std::function([](SafeAreaField* w, const ElementTree& m) {
                  w->setValue(coreOf<K>(m).stack.safeArea);
              }));
    });

    // The circle is the one shape that changes the rows, so any other shape shares the key "rect",
    // matching the condition on the radius row.
    section([](const ElementTree& n) {
        return coreOf<K>(n).decoration.shape == keystone::ContainerShape::circle ? "circle" : "rect";
    },
            [this](Sec& s, const ElementTree& n) {
                const P& p = coreOf<K>(n);
                FieldContext* f = this->env().fields;
                const QString subject = QString::fromStdString(n.element->id);
                s.title(QStringLiteral("Decoration"));
                // Opacity is kept in the general transform and not in the container's decoration,
                // although it is shown here. Its edit therefore takes the same route as the
                // padding's.
                auto* opacity = new DoubleField(f, QStringLiteral("Opacity"), n.element->properties.general->transform.opacity,
                                                edit<Unit>([](keystone::ElementProperties& q, const Unit& v) {
                                                    q.general.mut().transform.opacity = v;
                                                }),
                                                true);
                opacity->setSubject(subject);
                s.row(opacity, std::function([](DoubleField* w, const ElementTree& m) {
                          w->setValue(m.element->properties.general->transform.opacity);
                      }));
                using keystone::ContainerShape;
                s.row(new TabField(f, QStringLiteral("Shape"), int(p.decoration.shape),
                                   {lumen::LumenTabItem::label(int(ContainerShape::rectangle), QStringLiteral("Rect")),
                                    lumen::LumenTabItem::label(int(ContainerShape::circle), QStringLiteral("Circle"))},
                                   editCore<K, QVariant>([](P& q, const QVariant& v) {
                                       // Sets the shape and nothing else. A corner radius chosen
                                       // for a rectangle stays in the record while the shape is a
                                       // circle and shows again after switching back.
                                       q.decoration.shape = ContainerShape(v.toInt());
                                   })),
                      std::function([](TabField* w, const ElementTree& m) {
                          w->setValue(int(coreOf<K>(m).decoration.shape));
                      }));
                // The field's own Value type is used for the edit, so the background is replaced
                // as a whole, whatever part of it the user changed.
                auto* fill = new ContainerBackgroundField(
                    f, p.decoration.background,
                    editCore<K, ContainerBackgroundField::Value>(
                        [](P& q, const ContainerBackgroundField::Value& v) { q.decoration.background = v; }));
                fill->setSubject(subject);
                s.row(fill, std::function([](ContainerBackgroundField* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).decoration.background);
                      }));
                // A circle has no corners to round, so the row is left out. This test and the
                // section's key must agree: if one learned of a new shape and the other did not,
                // the radius row could be wrongly kept or missing.
                if (p.decoration.shape != ContainerShape::circle) {
                    auto* radius = new RadiusField(f, p.decoration.radius,
                                                   editCore<K, keystone::ElementRadius>(
                                                       [](P& q, const keystone::ElementRadius& v) { q.decoration.radius = v; }));
                    radius->setSubject(subject);
                    s.row(radius, std::function([](RadiusField* w, const ElementTree& m) {
                              w->setValue(coreOf<K>(m).decoration.radius);
                          }));
                }
                // Clip is stored as a unit and is passed through unchanged, unlike the stack's
                // flags, which literalOn reduces to plain bools. What the field delivers is kept
                // even when it isn't a literal.
                s.row(new BooleanField(f, QStringLiteral("Clip"), p.clip,
                                       editCore<K, Unit>([](P& q, const Unit& v) { q.clip = v; }), true),
                      std::function([](BooleanField* w, const ElementTree& m) { w->setValue(coreOf<K>(m).clip); }));
                // Offered for both shapes, as are the shadows below.
                auto* border = new BorderField(f, p.decoration.border,
                                               editCore<K, BorderField::Value>(
                                                   [](P& q, const BorderField::Value& v) { q.decoration.border = v; }));
                border->setSubject(subject);
                s.row(border, std::function([](BorderField* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).decoration.border);
                      }));
                // An edit hands back the complete shadow value, which replaces the stored one;
                // nothing is merged here.
                auto* shadows = new ShadowField(f, p.decoration.shadow,
                                                editCore<K, ShadowField::Value>(
                                                    [](P& q, const ShadowField::Value& v) { q.decoration.shadow = v; }));
                shadows->setSubject(subject);
                s.row(shadows, std::function([](ShadowField* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).decoration.shadow);
                      }));
            });
    // Called once both sections are in place, so that neither misses what the panel does on
    // starting to follow the node.
    follow(node);
}

}  // namespace atrium
