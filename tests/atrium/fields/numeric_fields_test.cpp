/*
 * Checks how number fields turn typing, arrow keys, slider drags and step buttons into live
 * reports and commits. The text and arithmetic helpers are tested alone; the other tests drive
 * fields in a shown window. doubleField() wires the recorder to pass each report back into the
 * field, as an owner of the value would, and a test clears that echo when it needs a silent owner.
 * Arrow key steps wait on the fake clock, so nothing happens until a test advances it.
 */
#include "atrium/fields/numeric_fields.hpp"

#include "field_harness.hpp"

#include <chrono>
#include <limits>

namespace fieldstest {
namespace {

using namespace atrium;
using namespace std::chrono_literals;
using keystone::toUnit;

TEST(NumberText, FiltersKeepTheLeadingMatchAndReadingsRefuseWhatDoesNotFit) {
    // Every part of the pattern is optional, so it matches the empty string as well: "ab" keeps
    // nothing instead of failing.
    const QRegularExpression decimal(QStringLiteral("\\d*\\.?\\d*"));
    const QRegularExpression signedDecimal(QStringLiteral("-?\\d*\\.?\\d*"));
    struct Case {
        const QRegularExpression* pattern;
        QString typed;
        QString kept;
    } cases[] = {
        {&decimal, "1.2.", "1.2"},     {&decimal, "1.2.3", "1.2"},   {&decimal, "-5", ""},
        {&decimal, "5-", "5"},         {&signedDecimal, "-5", "-5"}, {&signedDecimal, "5-", "5"},
        {&signedDecimal, "50%x", "50"}, {&decimal, "ab", ""},
    };
    // For "1.2.3" the match takes 1, the single dot it allows and 2, then stops at the second dot,
    // leaving "1.2".
    for (const auto& c : cases) EXPECT_EQ(leadingMatch(c.typed, *c.pattern), c.kept) << c.typed.toStdString();

    EXPECT_EQ(readDecimal("50%", "%"), 50.0);
    EXPECT_EQ(readDecimal("-.", ""), std::nullopt);
    // 400 nines are far above the largest double, about 1.8e308, so the reading would be infinite.
    EXPECT_EQ(readDecimal(QString(400, '9'), ""), std::nullopt) << "not finite: the value stays";
    EXPECT_EQ(readWhole("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(readWhole("9223372036854775808"), std::nullopt) << "overflow: the value stays";
    EXPECT_EQ(saturatingAdd(std::numeric_limits<std::int64_t>::max(), 1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturatingAdd(std::numeric_limits<std::int64_t>::min(), -1), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(standardText(12.0), "12");
    EXPECT_EQ(standardText(0.35), "0.35");
}

class NumericFieldTest : public FieldTest {
protected:
    DoubleField* doubleField(double v, DoubleFieldOptions options = {}) {
        auto* f = place(new DoubleField(context, "Opacity", toUnit(v), rec.sink(), true, options));
        // The echo captures this one field, so a second call in the same test would send all later
        // reports to the newer field.
        rec.echo = [f](const keystone::Unit& u) { f->setValue(u); };
        return f;
    }
    Recorder<keystone::Unit> rec;
};

TEST_F(NumericFieldTest, TypingReportsLiveAndEnterThenFocusLossCommitOnce) {
    auto* f = doubleField(0.5);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(f->input()->field());
    f->input()->field()->lineEdit()->selectAll();
    type("12");
    key(Qt::Key_Return);
    leave();
    // Each key reports at once: 1 and 12 arrive live, Enter commits 12, and leaving adds nothing
    // because that text is already committed.
    ASSERT_EQ(rec.reports.size(), 3u);
    EXPECT_EQ(asDouble(rec.reports[0].first), 1.0);
    EXPECT_FALSE(rec.reports[0].second);
    EXPECT_EQ(asDouble(rec.reports[1].first), 12.0);
    EXPECT_FALSE(rec.reports[1].second);
    EXPECT_EQ(asDouble(rec.reports[2].first), 12.0);
    EXPECT_TRUE(rec.reports[2].second);
    EXPECT_EQ(rec.reports[2].first.kind, keystone::ValueKind::double_);

    // Passing through without typing commits nothing; typing and leaving commits once.
    click(f->input()->field());
    leave();
    EXPECT_EQ(rec.reports.size(), 3u);
    click(f->input()->field());
    f->input()->field()->lineEdit()->selectAll();
    type("3");
    leave();
    // One commit came from Enter and one from leaving with new text.
    EXPECT_EQ(rec.commits(), 2u);
    EXPECT_EQ(asDouble(rec.last().first), 3.0);
}

TEST_F(NumericFieldTest, ArrowKeysStepOnTheClockAfterTheLastKeyAndTheTextFollows) {
    auto* f = doubleField(2, {.negative = true});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    click(f->input()->field());
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Up);
    clock.advance(60ms);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Up);  // restarts the wait
    clock.advance(60ms);
    EXPECT_TRUE(rec.reports.empty());
    // The release at 60 ms restarted the wait, so at 120 ms nothing had happened; now 100 ms have
    // passed since the release and the step comes, from 2 to 3.
    clock.advance(40ms);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(asDouble(rec.last().first), 3.0);
    EXPECT_FALSE(rec.last().second);
    EXPECT_EQ(f->input()->text(), "3");
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Both key presses fall into one wait, so the value goes from 3 to 2 and not to 1.
    clock.advance(100ms);
    EXPECT_EQ(asDouble(rec.last().first), 2.0) << "one step per burst of key events";
    key(Qt::Key_Return);
    EXPECT_EQ(rec.commits(), 1u);
    EXPECT_EQ(asDouble(rec.last().first), 2.0);
}

TEST_F(NumericFieldTest, ASliderDragReportsLiveThenOneCommitAndAPlainClickCommits) {
    auto* f = doubleField(0);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    FieldSlider* s = f->slider();
    ASSERT_NE(s, nullptr);
    const int y = s->height() / 2;
    // Rounds to a whole pixel, so the mouse is not exactly at the fraction given.
    const auto at = [&](double fraction) { return s->mapTo(window.get(), QPoint(int(std::lround(fraction * s->width())), y)); };
    QTest::mousePress(handle(), Qt::LeftButton, {}, at(0.1));
    QTest::mouseMove(handle(), at(0.3));
    QTest::mouseMove(handle(), at(0.456));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, at(0.456));
    // Only a lower bound, as the number of live reports during the drag is not fixed; the number
    // of commits is.
    ASSERT_GE(rec.reports.size(), 3u);
    EXPECT_EQ(rec.commits(), 1u);
    EXPECT_TRUE(rec.last().second);
    // The expected value is worked out from the rounded pixel. valueAt() takes a position inside
    // the slider, hence the slider's own offset is subtracted.
    EXPECT_NEAR(asDouble(rec.last().first), s->valueAt(at(0.456).x() - s->mapTo(window.get(), QPoint()).x()), 1e-12);
    EXPECT_EQ(s->valueAt(0.456 * s->width()), 0.46) << "steps of 0.01, exact";

    rec.reports.clear();
    QTest::mouseClick(handle(), Qt::LeftButton, {}, at(0.8));
    ASSERT_EQ(rec.reports.size(), 2u);
    EXPECT_FALSE(rec.reports[0].second);
    EXPECT_TRUE(rec.reports[1].second) << "a click that never dragged commits too";
    EXPECT_EQ(asDouble(rec.reports[1].first), 0.8);
}

TEST_F(NumericFieldTest, SliderStepsFollowMaxAndDivisions) {
    // 48 divisions up to 48 make steps of 1. A fraction of 0.37 would be 17.76 without them, so a
    // whole number shows that the value was snapped.
    DoubleField* f = doubleField(0, {.divisions = 48, .max = 48});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    for (double fraction : {0.0, 0.013, 0.37, 0.5, 0.991, 1.0}) {
        const double v = f->slider()->valueAt(fraction * f->slider()->width());
        EXPECT_EQ(v, std::round(v)) << fraction;
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 48);
    }
}

TEST_F(NumericFieldTest, MinusAndPlusStepWholeNumbersAndSaturate) {
    auto& ints = recorder<keystone::Unit>();
    // The cast makes this an integer value; a plain 0.0 would be a double.
    auto* plain = place(new IntegerField(context, "Lines", toUnit(std::int64_t(0)), ints.sink(), false));
    auto* huge = place(new IntegerField(context, "Max", toUnit(std::numeric_limits<std::int64_t>::max()), ints.sink(),
                                        false, {.negative = true}));
    auto* d = doubleField(2.5, {.negative = true});
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_FALSE(plain->steps()->minus()->isEnabled()) << "no negatives: minus stops at 0";
    click(plain->steps()->minus());
    EXPECT_TRUE(ints.reports.empty());
    click(plain->steps()->plus());
    click(huge->steps()->plus());
    ASSERT_EQ(ints.reports.size(), 2u);
    EXPECT_EQ(asInt(ints.reports[0].first), 1);
    EXPECT_TRUE(ints.reports[0].second);
    // The largest value plus one stays where it is instead of wrapping to a negative number, and
    // the click is still reported.
    EXPECT_EQ(asInt(ints.reports[1].first), std::numeric_limits<std::int64_t>::max());

    click(d->steps()->minus());
    // The value is rounded before the step, so 2.5 gives 3 - 1 = 2.
    EXPECT_EQ(asDouble(rec.last().first), 2.0) << "2.5 rounds to 3";
    rec.echo = {};
    d->setValue(toUnit(-2.5));
    click(d->steps()->minus());
    // Halves round away from zero: -2.5 becomes -3, and one less is -4. Rounding up would have
    // given -3.
    EXPECT_EQ(asDouble(rec.last().first), -4.0);
}

TEST_F(NumericFieldTest, TheTextBelongsToTheElementItEdits) {
    auto* f = doubleField(10);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    f->setSubject("ele_a");
    click(f->input()->field());
    f->input()->field()->lineEdit()->selectAll();
    rec.echo = {};  // the owner has not answered yet
    type("77");
    const std::size_t before = rec.reports.size();
    // Another element is selected and shown in the same field.
    f->setSubject("ele_b");
    // The subject changes before the value. That order tells the field that its unsaved "77"
    // belongs to another element, so it shows 3 although it still has the focus.
    f->setValue(toUnit(3.0));
    EXPECT_EQ(f->input()->text(), "3");
    // Focus loss normally commits typed text, so this is the moment when "77" could reach the
    // second element.
    leave();
    EXPECT_EQ(rec.reports.size(), before) << "the first element's text is not written into the second";
}

}  // namespace
}  // namespace fieldstest
