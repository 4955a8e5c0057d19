/*
 * Builds the property panels of a grid and a page view out of sections of rows, where a row pairs
 * a field showing one value of the element's record with a callback that writes an edit back. Rows
 * that show the record also carry a function that sets the field from a newer element tree. A
 * section's key names the set of rows its builder makes. Both constructors add the shared builder
 * section, then their own, and call follow last. The page view also shares a slot count and weak
 * widget pointers between callbacks, because the previewed page lives in the UI state and can
 * change without the element.
 */
#include "atrium/properties/element_panels.hpp"

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/part_fields.hpp"
#include "atrium/fields/text_fields.hpp"
#include "atrium/fields/value_fields.hpp"

#include "lumen/components/button.hpp"
#include "lumen/icons.hpp"

#include <QHBoxLayout>

namespace atrium {

using keystone::ElementTree;
using keystone::Unit;
using Sec = Section<ElementTree>;

namespace {

// Yields the text only when the unit is a value unit holding a string. Another kind of unit, a
// missing value or a value of another type gives an empty string, so callers can't tell those
// cases from a literal empty text.
QString plainString(const Unit& unit) {
    const auto* v = unit.valueUnit();
    const auto* s = v && v->value ? v->value->getIf<keystone::StringValue>() : nullptr;
    return s ? QString::fromStdString(s->value) : QString();
}

// An engaged optional around a vector of no units: a list that exists but has no entries. The
// difference matters because the builder counts as on when the record's list is set, however few
// items it holds.
Unit emptyUnitList() { return keystone::toUnit(std::optional<std::vector<Unit>>(std::vector<Unit>{})); }

// The record stores the type of one item, while the List field edits the whole list, so the item
// type is wrapped before it reaches that field.
keystone::TypeDetails listOf(const keystone::TypeDetails& item) {
    return keystone::TypeDetails(keystone::ListTypeDetails{keystone::Box<keystone::TypeDetails>(item), true});
}

// Puts a blank entry with an empty id in front of the element's direct children, standing for no
// child chosen. Two children therefore give three items, and an element without children still
// offers the blank one.
std::vector<lumen::LumenSelectItem<std::string>> childChoices(const ElementTree& n) {
    std::vector<lumen::LumenSelectItem<std::string>> items{lumen::LumenSelectItem<std::string>::single("", "")};
    for (const auto& child : n.children)
        items.push_back(lumen::LumenSelectItem<std::string>::single(QString::fromStdString(child.element->name),
                                                                    child.element->id));
    return items;
}

// Turns each position in the name table into the enumerator with the same number. This holds only
// while the table lists the names in enumerator order, starting at zero without gaps.
std::vector<lumen::LumenSelectItem<keystone::ScrollType>> physicsChoices() {
    std::vector<lumen::LumenSelectItem<keystone::ScrollType>> items;
    for (std::size_t i = 0; i < keystone::kScrollTypeNames.names.size(); ++i)
        items.push_back(lumen::LumenSelectItem<keystone::ScrollType>::single(
            titleCase(keystone::kScrollTypeNames.names[i]), keystone::ScrollType(i)));
    return items;
}

// The "Builder" section of a grid or a page view (`P` its record, `K` its
// kind): the switch on the heading line, and while a list is set the rows
// that edit the repeated template.
template <typename K>
void addBuilderSection(ElementPanel& panel) {
    using P = typename K::Record;
    // The callbacks below run long after this function has returned, so they copy this pointer.
    // The panel has to exist for as long as they can be called.
    const ElementPanel* at = &panel;
    // The presence of the list alone decides the key. Changing the item type or the list's
    // contents keeps it at "on", and the rows' own setters carry such changes into the fields.
    panel.section([](const ElementTree& n) { return coreOf<K>(n).list ? "on" : "off"; },
                  [at](Sec& s, const ElementTree& n) {
                      const P& p = coreOf<K>(n);
                      const bool on = p.list.has_value();
                      FieldContext* f = at->env().fields;
                      // The callback captures the state from when the button was built and
                      // switches to the opposite. That fits because a change of state also changes
                      // the section's key.
                      auto* button = headerButton(f, on, [at, on] {
                          at->commitCore<K>([on](P& q) {
                              if (on) {
                                  // Type and list are cleared together, so no item type remains
                                  // without a list. The variable name stays in the record and
                                  // shows again when the builder is switched back on.
                                  q.type.reset();
                                  q.list.reset();
                              } else {
                                  // A new builder starts with string items and an empty list.
                                  // Setting the list is what turns the section on; the type tells
                                  // the List field what its items are.
                                  q.type = keystone::TypeDetails::empty(keystone::ValueType::string);
                                  q.list = emptyUnitList();
                              }
                              // Cleared in both directions, so a child picked for an earlier
                              // builder does not carry over to a new one.
                              q.childId.reset();
                          });
                      });
                      button->setAccessibleName(on ? QStringLiteral("Remove Builder") : QStringLiteral("Add Builder"));
                      s.title(QStringLiteral("Builder"), button);
                      // While off, the section consists of its heading and button. Everything
                      // below may rely on the list being set, including the dereference of p.list.
                      if (!on) return;
                      const QString subject = QString::fromStdString(n.element->id);
                      // The record keeps the variable name as a plain string, while the field
                      // speaks in units. The name is wrapped for display and unwrapped by
                      // plainString on edit, so a unit that isn't a literal string stores an empty
                      // name.
                      auto* variable = new ContentField(
                          f, QStringLiteral("Variable"), keystone::toUnit(p.varName),
                          at->editCore<K, Unit>([](P& q, const Unit& v) { q.varName = plainString(v).toStdString(); }),
                          false);
                      variable->setSubject(subject);
                      s.row(variable, std::function([](ContentField* w, const ElementTree& m) {
                                w->setValue(keystone::toUnit(coreOf<K>(m).varName));
                            }));
                      // A record can have a list but no item type; its items are then treated as
                      // strings, the same type a newly added builder gets.
                      const auto itemType = p.type.value_or(keystone::TypeDetails::empty(keystone::ValueType::string));
                      s.row(new TypeField(f, itemType, true, true,
                                          at->editCore<K, keystone::TypeDetails>([](P& q, const keystone::TypeDetails& t) {
                                              // A new item type also empties the list, since the
                                              // entries were made for the former type. Both
                                              // changes go into the record in one edit, so old
                                              // values are not left under the new type.
                                              q.type = t;
                                              q.list = emptyUnitList();
                                          })),
                            std::function([](TypeField* w, const ElementTree& m) {
                                if (const auto& t = coreOf<K>(m).type) w->setValue(*t);
                            }));
                      // Built with the list form of the item type: for string items, the field is
                      // told it edits a list of strings.
                      auto* list = new ValueField(
                          f, QStringLiteral("List"), *p.list, listOf(itemType),
                          at->editCore<K, Unit>([](P& q, const Unit& v) { q.list = keystone::toUnitListUnit(v); }), true);
                      list->setSubject(subject);
                      s.row(list, std::function([](ValueField* w, const ElementTree& m) {
                                const P& q = coreOf<K>(m);
                                // The type goes in before the value, so that the field reads the
                                // new list under the type it belongs to. Both are checked because
                                // this setter may be handed a tree whose builder has just been
                                // switched off.
                                if (q.type) w->setType(listOf(*q.type));
                                if (q.list) w->setValue(*q.list);
                            }));
                      auto* child = new SelectField<std::string>(
                          f, QStringLiteral("Child"), p.childId.value_or(""), childChoices(n),
                          at->editCore<K, std::string>([](P& q, const std::string& id) {
                              // The blank choice's empty id becomes an unset childId, mirroring
                              // the value_or("") used for display. An empty string is thus not
                              // stored as if it were an id.
                              q.childId = id.empty() ? std::nullopt : std::optional(id);
                          }));
                      s.row(child, std::function([](SelectField<std::string>* w, const ElementTree& m) {
                                // The choices are made afresh from the newer tree, since children
                                // may have been added, removed or renamed. They are set before the
                                // value so that the chosen id can be found among them.
                                w->setItems(childChoices(m));
                                w->setValue(coreOf<K>(m).childId.value_or(""));
                            }));
                  });
}

// The tab's value is the bool itself, so the Direction rows can compare it with the record's
// vertical flag and read it back with toBool.
lumen::LumenTabItem directionTab(bool vertical) {
    return lumen::LumenTabItem::icon(vertical, vertical ? lumen::icons::stackVertical : lumen::icons::stackHorizontal);
}

}  // namespace

// Finds which page slot is being previewed from the element's entry in the UI state. A missing
// entry, one that doesn't parse and one out of range all mean page 0. With three slots, a parsed 2
// gives 2 while 3 gives 0. With no slots the result is still 0, which then is not a valid index.
std::size_t previewedPage(const keystone::UiState& uiState, const std::string& elementId, std::size_t slotCount) {
    auto it = uiState.find(elementId);
    const auto index = it == uiState.end() ? std::optional<std::int64_t>(0) : keystone::parseUiIndex(it->second);
    // A negative index counts as the first page, as one past the end does.
    if (!index || *index < 0 || std::uint64_t(*index) >= slotCount) return 0;
    return std::size_t(*index);
}

// Adds the shared builder section ahead of the grid's own, which sets their order in the panel.
GridPropertiesPanel::GridPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using K = keystone::GridElementProperties;
    using P = keystone::GridProperties;
    addBuilderSection<K>(*this);
    // The direction is the key because the count row's label depends on it and is fixed when the
    // row is built; the row's setter updates just the number.
    section([](const ElementTree& n) { return coreOf<K>(n).vertical ? "columns" : "rows"; },
            [this](Sec& s, const ElementTree& n) {
                const P& p = coreOf<K>(n);
                FieldContext* f = this->env().fields;
                const QString subject = QString::fromStdString(n.element->id);
                s.title(QStringLiteral("Grid"));
                s.row(new TabField(f, QStringLiteral("Direction"), p.vertical, {directionTab(true), directionTab(false)},
                                   editCore<K, QVariant>([](P& q, const QVariant& v) { q.vertical = v.toBool(); })),
                      std::function([](TabField* w, const ElementTree& m) { w->setValue(coreOf<K>(m).vertical); }));
                s.row(new SelectField<keystone::ScrollType>(
                          f, QStringLiteral("Physics"), p.scrollType, physicsChoices(),
                          editCore<K, keystone::ScrollType>([](P& q, const keystone::ScrollType& v) { q.scrollType = v; })),
                      std::function([](SelectField<keystone::ScrollType>* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).scrollType);
                      }));
                s.row(new BooleanField(f, QStringLiteral("Reverse"), p.reverse,
                                       editCore<K, Unit>([](P& q, const Unit& v) { q.reverse = v; }), true),
                      std::function([](BooleanField* w, const ElementTree& m) { w->setValue(coreOf<K>(m).reverse); }));
                // A vertical grid scrolls downwards, so its cross axis runs sideways and the count
                // means columns. In a horizontal grid the same crossAxisCount means rows, so
                // switching direction keeps the number and changes its meaning.
                auto* count = new IntegerField(f, p.vertical ? QStringLiteral("Columns") : QStringLiteral("Rows"),
                                               p.crossAxisCount,
                                               editCore<K, Unit>([](P& q, const Unit& v) { q.crossAxisCount = v; }), true);
                count->setSubject(subject);
                s.row(count, std::function([](IntegerField* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).crossAxisCount);
                      }));
                auto* ratio = new DoubleField(f, QStringLiteral("Ratio"), p.childAspectRatio,
                                              editCore<K, Unit>([](P& q, const Unit& v) { q.childAspectRatio = v; }), true);
                ratio->setSubject(subject);
                s.row(ratio, std::function([](DoubleField* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).childAspectRatio);
                      }));
                auto* gap = new GapField(f, p.gap, editCore<K, keystone::ElementGap>(
                                                       [](P& q, const keystone::ElementGap& v) { q.gap = v; }));
                gap->setSubject(subject);
                s.row(gap, std::function([](GapField* w, const ElementTree& m) { w->setValue(coreOf<K>(m).gap); }));
            });
    // Comes after the sections have been added, so that they are all in place when the panel
    // starts following the node.
    follow(node);
}

// Beyond the usual rows, this panel lets the user pick the previewed page and add or delete pages.
// Those controls depend on three things that change separately: the number of slots, the previewed
// index and the right to edit.
PageViewPropertiesPanel::PageViewPropertiesPanel(PanelEnv env, const Node& node, QWidget* parent)
    : ElementPanel(std::move(env), node, parent) {
    using K = keystone::PageViewElementProperties;
    using P = keystone::PageViewProperties;
    addBuilderSection<K>(*this);
    auto details = this->env().details;
    auto form = this->env().form;
    // Copied because the callbacks outlive the constructor's node argument.
    const std::string id = node.element->id;
    // The slotCount as last pushed, for the buttons and the preview's changes.
    auto slotCount = std::make_shared<std::size_t>(coreOf<K>(node).pageChild.size());
    // Labels count from one and values from zero: three pages give "Page 1" to "Page 3" with the
    // values 0 to 2.
    auto pageItems = [](std::size_t count) {
        std::vector<lumen::LumenSelectItem<int>> items;
        for (std::size_t i = 0; i < count; ++i)
            items.push_back(lumen::LumenSelectItem<int>::single(QStringLiteral("Page %1").arg(i + 1), int(i)));
        return items;
    };
    // These are filled when the section is built, after restate has already captured them, hence
    // the shared holder. The QPointer inside turns null once Qt destroys the widget, so restate
    // skips widgets that are gone, as when a builder replaces the pages.
    auto page = std::make_shared<QPointer<SelectField<int>>>();
    auto remove = std::make_shared<QPointer<lumen::LumenButton>>();
    // Brings the page picker and the delete button in line with the current state. It reads
    // slotCount and does not compute it, so whoever learns of a new count must store it before
    // calling.
    auto restate = [this, details, id, slotCount, page, remove, pageItems] {
        if (*page) {
            (*page)->setItems(pageItems(*slotCount));
            (*page)->setValue(int(previewedPage(details->state().uiState, id, *slotCount)));
        }
        // The last remaining page can't be deleted, hence more than one.
        if (*remove) (*remove)->setEnabled(this->env().canEdit() && *slotCount > 1);
    };
    // With a builder the pages come from the template, so the rows for single pages are left out
    // and the key differs.
    section([](const ElementTree& n) { return coreOf<K>(n).list ? "builder" : "pages"; },
            [this, details, form, id, slotCount, page, remove, pageItems, restate](Sec& s, const ElementTree& n) {
                const P& p = coreOf<K>(n);
                FieldContext* f = this->env().fields;
                *slotCount = p.pageChild.size();
                s.title(QStringLiteral("Page View"));
                if (!p.list) {
                    *page = s.row(new SelectField<int>(
                        f, QStringLiteral("Page"), int(previewedPage(details->state().uiState, id, *slotCount)),
                        pageItems(*slotCount), [details, id](const int& index, bool) {
                            // Picking a page changes the preview and not the element: the index
                            // goes to the UI state as text, where previewedPage looks it up again.
                            details->updateUiState(id, std::to_string(index));
                        }));
                    auto* buttons = new QWidget;
                    auto* row = new QHBoxLayout(buttons);
                    row->setContentsMargins(0, 0, 0, 0);
                    row->setSpacing(8);
                    const ElementPanel* at = this;
                    *remove = new lumen::LumenButton(
                        QStringLiteral("Delete Page"),
                        {.enabled = this->env().canEdit() && *slotCount > 1,
                         .onTap =
                             [at, form, details, id, slotCount] {
                                 // Checked again at the tap, since the right to edit and the count
                                 // may have changed after the button was built.
                                 if (!at->env().canEdit() || *slotCount < 2) return;
                                 // The index is worked out at the tap from the current UI state
                                 // and count, so the page deleted is the one being previewed then.
                                 launchEdit(form->deletePageViewSlot(
                                     id, previewedPage(details->state().uiState, id, *slotCount)));
                             },
                         .size = lumen::WidgetSize::small,
                         .expand = true,
                         .type = lumen::ButtonType::bland});
                    auto* add = new lumen::LumenButton(
                        QStringLiteral("Add Page"),
                        {.enabled = this->env().canEdit(),
                         .onTap =
                             [at, details, id, slotCount] {
                                 if (!at->env().canEdit()) return;
                                 // Read before the commit, because a commit that leads to a new
                                 // tree makes onFollow overwrite the count. With three pages this
                                 // holds 3, which is the index of the slot about to be appended,
                                 // shown as "Page 4".
                                 const std::size_t last = *slotCount;
                                 // The new page is an empty slot with no child in it. Once it
                                 // exists, the preview moves to it.
                                 at->commitCore<K>([](P& q) { q.pageChild.push_back(std::nullopt); });
                                 details->updateUiState(id, std::to_string(last));
                             },
                         .size = lumen::WidgetSize::small,
                         .expand = true,
                         .type = lumen::ButtonType::bland});
                    QPointer<lumen::LumenButton> addAt(add);
                    // Adding depends on the right to edit alone, so the signal's value can be used
                    // directly.
                    QObject::connect(f, &FieldContext::canEditChanged, add, [addAt](bool can) {
                        if (addAt) addAt->setEnabled(can);
                    });
                    // Deleting also needs a second page, so this goes through restate instead of
                    // taking the signal's value; regained edit rights must not enable the button
                    // for a single page.
                    QObject::connect(f, &FieldContext::canEditChanged, remove->data(), [restate](bool) { restate(); });
                    (*remove)->setAccessibleName(QStringLiteral("Delete Page"));
                    add->setAccessibleName(QStringLiteral("Add Page"));
                    row->addWidget(*remove, 1);
                    row->addWidget(add, 1);
                    s.row(buttons);
                }
                // Stores the count first, as restate sizes the picker from it. In builder mode the
                // count is still kept up to date, though restate then finds no widgets.
                s.onFollow([slotCount, restate](const ElementTree& m) {
                    *slotCount = coreOf<K>(m).pageChild.size();
                    restate();
                });
                s.row(new TabField(f, QStringLiteral("Direction"), p.vertical, {directionTab(true), directionTab(false)},
                                   editCore<K, QVariant>([](P& q, const QVariant& v) { q.vertical = v.toBool(); })),
                      std::function([](TabField* w, const ElementTree& m) { w->setValue(coreOf<K>(m).vertical); }));
                s.row(new SelectField<keystone::ScrollType>(
                          f, QStringLiteral("Physics"), p.scrollType, physicsChoices(),
                          editCore<K, keystone::ScrollType>([](P& q, const keystone::ScrollType& v) { q.scrollType = v; })),
                      std::function([](SelectField<keystone::ScrollType>* w, const ElementTree& m) {
                          w->setValue(coreOf<K>(m).scrollType);
                      }));
                using Member = Unit P::*;
                // Three rows that differ only in label and field. The member pointer is captured
                // by value, so each row's edit and setter keep using their own field after the
                // loop has ended.
                for (auto [label, member] : {std::pair<const char*, Member>{"Reverse", &P::reverse},
                                             std::pair<const char*, Member>{"Snap", &P::pageSnapping},
                                             std::pair<const char*, Member>{"Clip", &P::clip}})
                    s.row(new BooleanField(f, QString::fromLatin1(label), p.*member,
                                           editCore<K, Unit>([member](P& q, const Unit& v) { q.*member = v; }), true),
                          std::function([member](BooleanField* w, const ElementTree& m) {
                              w->setValue(coreOf<K>(m).*member);
                          }));
            });
    follow(node);
    // The previewed page can change without any change to the element, for instance by an
    // updateUiState from elsewhere. The setters run by follow would miss that, so the picker is
    // also refreshed on changes to the details.
    detailsSub_ = details->changes().subscribe([restate](const PresentationDetailsState&) { restate(); });
}

}  // namespace atrium
