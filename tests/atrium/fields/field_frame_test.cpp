/*
 * Puts fields into a shown window, works them with mouse and keys, and checks what surrounds their
 * values: editing rights, chips of bound variables, the null display, clear buttons and the
 * variable menu. A test sets the context, places its fields, calls showWindow() and only then
 * acts, since clicks need an active window with a settled layout. Fields answer through a Recorder
 * sink, which keeps each report as a value and a flag that is true for a commit. A refused action
 * is therefore seen as an empty report list.
 */
#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/part_fields.hpp"
#include "atrium/fields/text_fields.hpp"

#include "field_harness.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/lumen.hpp"

namespace fieldstest {
namespace {

using namespace atrium;
using keystone::toUnit;
using keystone::Unit;

// The id is what Unit::ofVariable() refers to, while the name is what a chip shows, so the tests
// keep the two different ("var_size" and "size").
keystone::VarData parameter(std::string id, std::string name, keystone::ValueType type) {
    keystone::Variable v = keystone::Variable::empty(std::move(name));
    v.id = std::move(id);
    v.type = keystone::TypeDetails::empty(type);
    return keystone::VarData::parameter(std::move(v));
}

class FrameTest : public FieldTest {
protected:
    // The sinks hold this recorder's address. It outlives the fields because TearDown() destroys
    // the window before the fixture's members go.
    Recorder<Unit> rec;
};

TEST_F(FrameTest, AMemberWhoMayNotEditSeesTheValuesAndSendsNothing) {
    context->setCanEdit(false);
    // The chip finds its name through the scope; a variable id that is not in it would show as
    // "Unknown".
    context->setScope({parameter("var_size", "size", keystone::ValueType::double_)});
    auto* number = place(new DoubleField(context, "Opacity", toUnit(0.5), rec.sink(), true, {.nullable = true}));
    auto* flag = place(new BooleanField(context, "Clip", toUnit(true), rec.sink(), true));
    auto* bound = place(new DoubleField(context, "Width", Unit::ofVariable("var_size", {}, keystone::ValueKind::double_),
                                        rec.sink(), true));
    auto* words = place(new ContentField(context, "Text", toUnit("hi"), rec.sink(), true));
    auto& pads = recorder<keystone::ElementPadding>();
    // The four sides differ, so the field opens with one slot per side. A click on the mode
    // selector that got through would collapse them, which perPart() reveals below.
    auto* padding = place(new PaddingField(context, {toUnit(1.0), toUnit(2.0), toUnit(3.0), toUnit(4.0)}, pads.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());

    EXPECT_EQ(number->input()->text(), "0.5") << "the value still shows";
    EXPECT_FALSE(number->input()->field()->isEnabled());
    EXPECT_EQ(number->label()->variableButton(), nullptr);
    EXPECT_FALSE(number->clearButton()->isEnabled());
    EXPECT_FALSE(bound->chip()->editable());
    EXPECT_FALSE(bound->chip()->unlinkButton()->isVisible());
    EXPECT_EQ(bound->chip()->name(), "size");

    // Keys go to whichever widget has the focus, and a disabled field cannot take it. The test
    // thus relies on no report arriving, not on where the text lands.
    click(number->input()->field());
    type("9");
    click(number->slider());
    click(number->clearButton());
    click(flag->tabs()->tab(1));
    click(words->input()->field());
    type("x");
    key(Qt::Key_Return);
    click(padding->modeSelector());
    click(padding->partSlot(0)->literalEditor());
    type("7");
    // Leaving commits typed text, so the focus has to move before the empty lists prove anything.
    leave();
    EXPECT_TRUE(rec.reports.empty());
    EXPECT_TRUE(pads.reports.empty());
    EXPECT_TRUE(padding->perPart()) << "the mode selector is greyed too";
    EXPECT_EQ(padding->modeSelector()->iconColor(), lumen::Lumen::colors(padding).text.tertiary);

    // The right is followed live.
    context->setCanEdit(true);
    EXPECT_TRUE(number->input()->field()->isEnabled());
    EXPECT_NE(number->label()->variableButton(), nullptr);
    EXPECT_TRUE(bound->chip()->unlinkButton()->isVisible());
    // The flag still holds true, as the earlier click on this same tab was refused. Now it gives
    // exactly one report, so the refused clicks were not kept for later.
    click(flag->tabs()->tab(1));
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.last().first, toUnit(false));
    EXPECT_TRUE(rec.last().second);
}

TEST_F(FrameTest, TheEnabledOptionAloneAlsoStopsEveryControl) {
    // SetUp() has granted the editing right, so the option is the only thing that holds the
    // control back here.
    auto* flag = place(new BooleanField(context, "Clip", toUnit(true), rec.sink(), true, {.enabled = false}));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(flag->tabs()->tab(1));
    EXPECT_TRUE(rec.reports.empty());
    EXPECT_EQ(flag->label()->variableButton(), nullptr);
}

TEST_F(FrameTest, ABoundValueShowsItsChipAndUnlinkingCommitsTheDefault) {
    // Only var_on is in scope. var_gone is left out on purpose, to get a chip whose variable
    // cannot be found.
    context->setScope({parameter("var_on", "visible", keystone::ValueType::boolean)});
    auto* known = place(new BooleanField(context, "Visible", Unit::ofVariable("var_on", {}, keystone::ValueKind::boolean),
                                         rec.sink(), false));
    auto* gone = place(new DoubleField(context, "Width", Unit::ofVariable("var_gone", {}, keystone::ValueKind::double_),
                                       rec.sink(), true));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(known->chip()->name(), "visible");
    EXPECT_EQ(known->label()->variableButton(), nullptr) << "no variables offered, the chip still unlinks";
    EXPECT_EQ(gone->chip()->name(), "Unknown");
    EXPECT_FALSE(gone->chip()->found());
    const QImage image = window->grab().toImage();
    // The point is halfway across the chip and 3 pixels below its top edge, mapped to the window
    // because the image shows the whole window. Using it directly as an image pixel presumes a
    // device pixel ratio of 1.
    const QPoint inChip = gone->chip()->mapTo(window.get(), QPoint(gone->chip()->width() / 2, 3));
    EXPECT_EQ(image.pixelColor(inChip), QColor::fromRgba(0xFFF94144));

    click(known->chip()->unlinkButton());
    click(gone->chip()->unlinkButton());
    ASSERT_EQ(rec.reports.size(), 2u);
    // Each type falls back to its own default, false for the boolean and 0.0 for the double, even
    // when the variable was not found.
    EXPECT_EQ(rec.reports[0].first, toUnit(false));
    EXPECT_EQ(rec.reports[1].first, toUnit(0.0));
    EXPECT_TRUE(rec.reports[0].second && rec.reports[1].second);
}

TEST_F(FrameTest, NullShowsNullAndTheClearButtonCommitsTheNullLiteral) {
    auto* empty = place(new BooleanField(context, "Clip", keystone::nullUnit(keystone::ValueKind::boolean), rec.sink(),
                                         false, {.nullable = true}));
    auto* notNullable = place(new DoubleField(context, "Size", keystone::nullUnit(keystone::ValueKind::double_),
                                              rec.sink(), false));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // A null value brings up a NullField whether or not the field is nullable. The option only
    // decides whether there is a clear button.
    EXPECT_NE(qobject_cast<NullField*>(empty->editor()), nullptr);
    EXPECT_NE(qobject_cast<NullField*>(notNullable->editor()), nullptr);
    EXPECT_EQ(notNullable->clearButton(), nullptr);
    // The value is null already, yet the click still commits, and the null keeps its boolean kind.
    click(empty->clearButton());
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.last().first, keystone::nullUnit(keystone::ValueKind::boolean));
    EXPECT_TRUE(rec.last().second);
}

TEST_F(FrameTest, TheVariableButtonOpensTheDialogOrAMenuOfParts) {
    std::vector<int> widths;
    // The callback stands in for the real dialog and records the width asked for, so one click
    // must leave exactly one entry.
    context->forms.variablesDialog = [&](int w) { widths.push_back(w); };
    auto* one = place(new DoubleField(context, "Opacity", toUnit(0.5), rec.sink(), true));
    auto* none = place(new DoubleField(context, "Scale", toUnit(0.5), rec.sink(), false));
    auto& al = recorder<keystone::ElementAlignment>();
    auto* two = place(new AlignmentField(context, keystone::ElementAlignment::center(), al.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(none->label()->variableButton(), nullptr);
    ASSERT_NE(one->label()->variableButton(), nullptr);
    click(one->label()->variableButton());
    EXPECT_EQ(widths, std::vector<int>{760});
    const auto& parts = two->label()->variableFields();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].label, "Set X Alignment");
    EXPECT_EQ(parts[1].label, "Set Y Alignment");
    // A part's set callback binds it and commits the record, the other part kept.
    parts[1].set(Unit::ofVariable("var_y"));
    ASSERT_EQ(al.reports.size(), 1u);
    EXPECT_EQ(al.last().first.x, keystone::ElementAlignment::center().x);
    // The callback was handed var_y without a kind; the committed unit has to equal one of kind
    // double_.
    EXPECT_EQ(al.last().first.y, Unit::ofVariable("var_y", {}, keystone::ValueKind::double_));
    EXPECT_TRUE(al.last().second);
}

TEST_F(FrameTest, TheVariablesDialogFocusesItsSearchAndTakesItsWidth) {
    auto* dialog = place(new VariablesDialog(960));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // The hint is compared, not the actual size, because the window itself is only resized to 420
    // pixels.
    EXPECT_EQ(dialog->sizeHint(), QSize(960, 480));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focus may sit on a child inside the search box, so ancestry is tested instead of
    // identity.
    EXPECT_TRUE(dialog->search()->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(FrameTest, ExtraMenuItemsCommitWhatTheyPass) {
    auto& picks = recorder<std::optional<int>>();
    using Item = lumen::LumenSelectItem<std::optional<int>>;
    auto* select = place(new SelectField<std::optional<int>>(
        context, "Style", std::optional<int>(2),
        {Item::group("Sizes", {{std::optional<int>(1), "One"}, {std::optional<int>(2), "Two"}})}, picks.sink(),
        {.extraMenuItems = [](std::function<void(const std::optional<int>&)> change) {
             // The item copies the callback because it runs on a later click, after this builder
             // has returned and its parameter is gone.
             return lumen::LumenMenuItems{lumen::LumenContextMenuItem::single("Remove", [change] { change(std::nullopt); })};
         },
         .nullable = true}));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NE(select->label()->menu(), nullptr);
    click(select->label()->menu()->trigger());
    ASSERT_TRUE(select->label()->menu()->isOpen());
    auto* box = dynamic_cast<lumen::LumenMenuBox*>(select->label()->menu()->menu());
    ASSERT_NE(box, nullptr);
    click(box->entries().front());
    click(select->clearButton());
    ASSERT_EQ(picks.reports.size(), 2u);
    // No option in the list holds nullopt, so it can only have come from the extra item.
    EXPECT_EQ(picks.reports[0].first, std::nullopt);
    EXPECT_EQ(picks.reports[1].first, std::optional<int>(1)) << "cleared to the first value of the first group";
    EXPECT_TRUE(picks.reports[0].second && picks.reports[1].second);
}

}  // namespace
}  // namespace fieldstest
