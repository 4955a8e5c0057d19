/*
 * Checks what text, duration, date-time and size fields show, report while being edited and
 * commit. A field gets its value from its owner through setValue and sends changes to a recorder
 * as a unit or length with a commit flag. Where no echo is installed, the field keeps working from
 * the last value it was given, which several expectations here depend on. Size fields also ask the
 * context for the selected element's laid-out box when a fixed size is chosen.
 */
#include "atrium/fields/size_field.hpp"
#include "atrium/fields/text_fields.hpp"

#include "field_harness.hpp"

#include "lumen/components/date_time.hpp"

namespace fieldstest {
namespace {

using namespace atrium;
using keystone::DurationData;
using keystone::DurationUnit;
using keystone::SizingMode;
using keystone::toUnit;
using keystone::Unit;

// Durations count microseconds: 3,600 seconds times 1,000,000. A day is 24 of these.
constexpr std::int64_t kHour = 3'600'000'000;
constexpr std::int64_t kDay = 86'400'000'000;

class TextFieldsTest : public FieldTest {};

TEST_F(TextFieldsTest, ContentReportsEachLetterAndCommitsOnEnterAndOnlyRealLeaves) {
    auto& rec = recorder<Unit>();
    auto* f = place(new ContentField(context, "Text", toUnit(""), rec.sink(), true, {.maxLines = 5}));
    // The echo returns each report to the field at once, as an owner that stores the edit would,
    // so Enter and leaving are judged against the latest text.
    rec.echo = [f](const Unit& u) { f->setValue(u); };
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(f->input()->field());
    type("abc");
    key(Qt::Key_Return);
    // Three letters give "a", "ab" and "abc" uncommitted, and Enter adds "abc" once more as the
    // commit.
    ASSERT_EQ(rec.reports.size(), 4u);
    EXPECT_EQ(rec.reports[0].first, toUnit("a"));
    EXPECT_FALSE(rec.reports[2].second);
    EXPECT_EQ(rec.last().first, toUnit("abc"));
    EXPECT_TRUE(rec.last().second);
    EXPECT_EQ(f->input()->text(), "abc") << "Enter breaks no line";
    leave();
    EXPECT_EQ(rec.commits(), 1u) << "nothing changed since Enter";
    click(f->input()->field());
    // Entering and leaving without typing is no edit, so the commit count stays at one.
    leave();
    EXPECT_EQ(rec.commits(), 1u);
}

TEST_F(TextFieldsTest, ContentFollowsItsValueUntilTheUserIsInItAndBelongsToItsElement) {
    auto& rec = recorder<Unit>();
    auto* f = place(new ContentField(context, "Text", toUnit("one"), rec.sink(), false));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // The subject names the element the following values belong to, so it is set before the value.
    f->setSubject("ele_a");
    f->setValue(toUnit("two"));  // another member's edit
    EXPECT_EQ(f->input()->text(), "two");
    click(f->input()->field());
    type("!");
    f->setValue(toUnit("three"));
    EXPECT_EQ(f->input()->text(), "two!") << "not replaced under the user's hands";
    const std::size_t before = rec.reports.size();
    // The same subject held "three" back, but a new subject lets "other" replace the text under
    // edit. The order matters: the value must arrive already knowing its element.
    f->setSubject("ele_b");
    f->setValue(toUnit("other"));
    leave();
    EXPECT_EQ(f->input()->text(), "other");
    // The uncommitted "two!" is dropped with its element; leaving must not send it as an edit of
    // the new one.
    EXPECT_EQ(rec.reports.size(), before) << "element a's text is never written into element b";
}

TEST_F(TextFieldsTest, DurationsShowInTheirUnitAndKeepTheValueWhenANumberCannotBeHeld) {
    auto& rec = recorder<Unit>();
    auto* day = place(new DurationField(context, "Time", toUnit(DurationData{kDay, DurationUnit::hours}), rec.sink(),
                                        false));
    // 1.5 seconds is shown as a whole number of its unit, so the field reads 1 and the half is not
    // visible.
    auto* ms = place(new DurationField(context, "Delay", toUnit(DurationData{1'500'000, DurationUnit::seconds}),
                                       rec.sink(), false));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(day->input()->text(), "24");
    EXPECT_EQ(ms->input()->text(), "1");
    click(day->input()->field());
    day->input()->field()->lineEdit()->selectAll();
    type("2");
    key(Qt::Key_Return);
    EXPECT_EQ(rec.last().first, toUnit(DurationData{2 * kHour, DurationUnit::hours}));
    EXPECT_TRUE(rec.last().second);

    day->input()->field()->lineEdit()->selectAll();
    type("999999999999");  // hours beyond 64 bits of microseconds
    key(Qt::Key_Return);
    // That many hours would be about 3.6e21 microseconds, far over the 64-bit limit of about
    // 9.2e18. The commit carries 24 hours, not 2, because the earlier report was never set back
    // into the field.
    EXPECT_EQ(rec.last().first, toUnit(DurationData{kDay, DurationUnit::hours})) << "the duration stays";

    // A new unit keeps the duration; the number follows.
    ms->setValue(toUnit(DurationData{90'000'000, DurationUnit::seconds}));
    EXPECT_EQ(ms->input()->text(), "90");
    click(ms->unitSelect());
    ASSERT_TRUE(ms->unitSelect()->isOpen());
    auto* list = ms->unitSelect()->list();
    clickAt(list, list->rowRect(3).center());  // "min"
    EXPECT_EQ(rec.last().first, toUnit(DurationData{90'000'000, DurationUnit::minutes}));
    EXPECT_TRUE(rec.last().second);
    ms->setValue(rec.last().first);
    // 90 seconds are 1.5 minutes; only the shown number is cut to 1, while the stored length stays
    // 90,000,000.
    EXPECT_EQ(ms->input()->text(), "1");
}

TEST_F(TextFieldsTest, TheDateTimeFieldShowsTheWallClockAndCommitsEachPick) {
    auto& rec = recorder<Unit>();
    const sprig::DateTime when = sprig::DateTime::fromCivil({2024, 3, 1, 9, 5, 0, 0}, false);
    auto* f = place(new DateTimeField(context, "Due", toUnit(when), rec.sink(), false, {.nullable = true}));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NE(f->control(), nullptr);
    EXPECT_EQ(f->control()->value(), QDateTime(QDate(2024, 3, 1), QTime(9, 5)));
    // The control works on Qt's type, so a conversion that loses anything would alter a date
    // merely by passing through it.
    EXPECT_EQ(fromQDateTime(toQDateTime(when), false), when);
    click(f->clearButton());
    // Clearing keeps the kind: the null still says it belongs to a date-time.
    EXPECT_EQ(rec.last().first, keystone::nullUnit(keystone::ValueKind::dateTime));
    context->setCanEdit(false);
    EXPECT_FALSE(f->control()->isEnabled());
    EXPECT_FALSE(f->clearButton()->isEnabled());
}

// With no entries each mode is allowed. Entries that are false take away just the modes they name,
// while true entries form a complete list: in the third case fill is refused although nothing
// names it.
TEST(SizeModes, TrueEntriesListTheAllowedAndFalseEntriesTheForbidden) {
    struct Case {
        SizingModes modes;
        bool fixed, fit, fill;
    } cases[] = {
        {{}, true, true, true},
        {{{SizingMode::fill, false}}, true, true, false},
        {{{SizingMode::fitContent, true}, {SizingMode::fixed, true}}, true, true, false},
        {{{SizingMode::fitContent, true}, {SizingMode::fixed, true}, {SizingMode::fill, true}}, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modeAllowed(c.modes, SizingMode::fixed), c.fixed);
        EXPECT_EQ(modeAllowed(c.modes, SizingMode::fitContent), c.fit);
        EXPECT_EQ(modeAllowed(c.modes, SizingMode::fill), c.fill);
    }
}

TEST_F(TextFieldsTest, ChoosingAModeRewritesTheSizeAndFixedTakesTheLaidOutBox) {
    auto& rec = recorder<keystone::ElementLength>();
    std::optional<QSizeF> box = QSizeF(123.5, 80.25);
    // The lambda reads box by reference, so the reset further down changes what both fields find
    // when they next ask.
    context->selectedBox = [&] { return box; };
    auto* width = place(new SizeField(context, "Width", keystone::ElementLength::empty(200.0), false, rec.sink(),
                                      {{SizingMode::fitContent, true}, {SizingMode::fixed, true}}));
    auto* height = place(new SizeField(context, "Height",
                                       {Unit::ofVariable("var_h", {}, keystone::ValueKind::double_), SizingMode::fill},
                                       true, rec.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_EQ(width->input()->text(), "200");
    width->choose(SizingMode::fill);
    EXPECT_TRUE(rec.reports.empty()) << "Fill is not allowed here";
    width->choose(SizingMode::fitContent);
    ASSERT_EQ(rec.reports.size(), 1u);
    // Fit has no number of its own, so the 200 gives way to a null that keeps the double kind.
    EXPECT_EQ(rec.last().first, (keystone::ElementLength{keystone::nullUnit(keystone::ValueKind::double_),
                                                        SizingMode::fitContent}));
    width->setValue(rec.last().first);
    EXPECT_EQ(width->placeholder(), "Fit");
    width->choose(SizingMode::fixed);
    EXPECT_EQ(rec.last().first, keystone::ElementLength::empty(123.5));
    height->choose(SizingMode::fixed);
    EXPECT_EQ(rec.last().first, keystone::ElementLength::empty(80.25)) << "the height, and the binding is gone";
    box.reset();
    const std::size_t before = rec.reports.size();
    height->choose(SizingMode::fixed);
    EXPECT_EQ(rec.reports.size(), before) << "nothing laid out: nothing to take";

    // None of the height's reports was set back, so it still holds its variable in fill mode;
    // unlinking swaps the variable for 0 and leaves the mode alone.
    click(height->chip()->unlinkButton());
    EXPECT_EQ(rec.last().first, (keystone::ElementLength{toUnit(0.0), SizingMode::fill}));
    EXPECT_TRUE(rec.last().second);

    // Typing reports the length with its mode unchanged.
    width->setValue(keystone::ElementLength::empty(123.5));
    click(width->input()->field());
    width->input()->field()->lineEdit()->selectAll();
    type("5");
    EXPECT_EQ(rec.last().first, keystone::ElementLength::empty(5.0));
    EXPECT_FALSE(rec.last().second);
    // The right to edit is withdrawn after the fields were built, and they have to follow it
    // without being rebuilt.
    context->setCanEdit(false);
    EXPECT_FALSE(width->modeSelect()->isEnabled());
    EXPECT_FALSE(width->input()->field()->isEnabled());
}

}  // namespace
}  // namespace fieldstest
