/*
 * Drives the editors of records made of several parts (padding, corner radius, safe area,
 * alignment, gap) with clicks and keys and checks the records they report. A test builds a field
 * on a starting record with a recorder's sink, shows the window, then works the combined editors,
 * the mode selector or a variable's chip. A report pairs the whole record, not just the changed
 * part, with a flag that is false while typing and true for a commit. A report reaches the field
 * again only where the test hands it back with setValue.
 */
#include "atrium/fields/part_fields.hpp"

#include "field_harness.hpp"

#include "lumen/components/tabs.hpp"

namespace fieldstest {
namespace {

using namespace atrium;
using keystone::ElementPadding;
using keystone::toUnit;
using keystone::Unit;

// The order is top, right, bottom, left, so padding(1, 2, 3, 4) has 3 at the bottom and 4 on the
// left.
ElementPadding padding(double t, double r, double b, double l) {
    return {toUnit(t), toUnit(r), toUnit(b), toUnit(l)};
}

class PartFieldTest : public FieldTest {};

TEST_F(PartFieldTest, PaddingOpensPerSideOnlyWhenNotSymmetric) {
    auto& rec = recorder<ElementPadding>();
    auto* even = place(new PaddingField(context, padding(8, 16, 8, 16), rec.sink()));
    auto* odd = place(new PaddingField(context, padding(8, 16, 4, 16), rec.sink()));
    // A fatal assertion inside showWindow returns only from that function; this macro is what ends
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_FALSE(even->perPart());
    EXPECT_FALSE(even->perPartBlock()->isVisible());
    EXPECT_EQ(static_cast<DoubleInput*>(even->combinedSlot(0)->literalEditor())->text(), "8");
    EXPECT_EQ(static_cast<DoubleInput*>(even->combinedSlot(1)->literalEditor())->text(), "16");
    EXPECT_TRUE(odd->perPart());
    EXPECT_TRUE(odd->perPartBlock()->isVisible());
    // Top 8 and bottom 4 share no number, and their common editor is disabled; right and left
    // agree on 16, which the second editor still shows.
    EXPECT_FALSE(static_cast<DoubleInput*>(odd->combinedSlot(0)->literalEditor())->field()->isEnabled());
    EXPECT_EQ(static_cast<DoubleInput*>(odd->combinedSlot(1)->literalEditor())->text(), "16");
}

TEST_F(PartFieldTest, BackToCombinedCommitsTheCollapsedRecordOnceAndBackToPerSideNothing) {
    auto& rec = recorder<ElementPadding>();
    auto* f = place(new PaddingField(context, padding(1, 2, 3, 4), rec.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(f->perPart());
    click(f->modeSelector());
    ASSERT_EQ(rec.reports.size(), 1u);
    // Collapsing keeps the top for the vertical pair and the right for the horizontal one: 1, 2,
    // 3, 4 becomes 1, 2, 1, 2, and the old bottom 3 and left 4 are dropped.
    EXPECT_EQ(rec.last().first, padding(1, 2, 1, 2));
    EXPECT_TRUE(rec.last().second);
    // The test plays the owner here and gives the field its new record, so the next switch starts
    // from a symmetric value.
    f->setValue(rec.last().first);
    click(f->modeSelector());
    EXPECT_TRUE(f->perPart());
    EXPECT_EQ(rec.reports.size(), 1u);
}

TEST_F(PartFieldTest, TypingInTheVerticalEditorWritesTopAndBottomWithUnitsThatCompareEqual) {
    // Read from stored JSON, as the panel gets it.
    const ElementPadding stored = ElementPadding::fromJson(padding(4, 16, 4, 16).toJson());
    auto& rec = recorder<ElementPadding>();
    auto* f = place(new PaddingField(context, stored, rec.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* v = static_cast<DoubleInput*>(f->combinedSlot(0)->literalEditor());
    click(v->field());
    // Without the selection the digits would join the stored 4 instead of replacing it.
    v->field()->lineEdit()->selectAll();
    type("12");
    key(Qt::Key_Return);
    ASSERT_FALSE(rec.reports.empty());
    // The first key already reports, uncommitted; Return then sends the commit that the last
    // report holds.
    EXPECT_FALSE(rec.reports.front().second);
    const ElementPadding written = rec.last().first;
    EXPECT_TRUE(rec.last().second);
    EXPECT_EQ(written.top, toUnit(12.0));
    EXPECT_EQ(written.bottom, toUnit(12.0));
    EXPECT_EQ(written.right, stored.right);
    EXPECT_EQ(written.left, stored.left);
    // Written and stored parts alike carry the double kind, so the record still reads as symmetric.
    const ElementPadding mixed{written.top, stored.right, ElementPadding::fromJson(written.toJson()).bottom, stored.left};
    EXPECT_TRUE(mixed.isSymmetric());
    // The mode follows from the record the field is built with, so it can be read without a click.
    auto* again = place(new PaddingField(context, mixed, rec.sink()));
    EXPECT_FALSE(again->perPart());
}

TEST_F(PartFieldTest, UnlinkingAVariableEditorWritesZeroToEveryPartItStandsFor) {
    auto& rec = recorder<ElementPadding>();
    const Unit bound = Unit::ofVariable("var_pad", {}, keystone::ValueKind::double_);
    // The bound top differs from the literal bottom 5, and right 2 differs from left 4, so neither
    // pair can be shown as one.
    ElementPadding p{bound, toUnit(2.0), toUnit(5.0), toUnit(4.0)};
    auto* f = place(new PaddingField(context, p, rec.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(f->perPart());
    ASSERT_NE(f->combinedSlot(0)->chip(), nullptr);
    click(f->combinedSlot(0)->chip()->unlinkButton());
    ASSERT_EQ(rec.reports.size(), 1u);
    // The chip showed only the top's variable, yet the literal 5 at the bottom becomes 0 too,
    // because the editor stands for both sides. Right and left keep 2 and 4.
    EXPECT_EQ(rec.last().first, (ElementPadding{toUnit(0.0), toUnit(2.0), toUnit(0.0), toUnit(4.0)}));
    EXPECT_TRUE(rec.last().second);
}

TEST_F(PartFieldTest, RadiusOfOneBindingOpensCombinedAndPerCornerSwitchesCollapseTheBinding) {
    auto& rec = recorder<keystone::ElementRadius>();
    const Unit bound = Unit::ofVariable("var_r", {}, keystone::ValueKind::double_);
    auto* same = place(new RadiusField(context, keystone::ElementRadius::same(bound), rec.sink()));
    // One bound corner beside three literal ones is a mixture, even though the three agree.
    auto* mixed = place(new RadiusField(context, {bound, toUnit(4.0), toUnit(4.0), toUnit(4.0)}, rec.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_FALSE(same->perPart());
    EXPECT_NE(same->combinedSlot(0)->chip(), nullptr);
    EXPECT_TRUE(mixed->perPart());
    click(mixed->modeSelector());
    ASSERT_EQ(rec.reports.size(), 1u);
    // The first corner wins the collapse, so its variable replaces the three literal 4s.
    EXPECT_EQ(rec.last().first, keystone::ElementRadius::same(bound));
}

TEST_F(PartFieldTest, SafeAreaTogglesOneSideAndTheCombinedTabsWriteAllFour) {
    auto& rec = recorder<keystone::ElementSafeArea>();
    auto* top = place(new SafeAreaField(context, {toUnit(true), toUnit(false), toUnit(false), toUnit(false)}, rec.sink()));
    auto* all = place(new SafeAreaField(context, keystone::ElementSafeArea::same(toUnit(true)), rec.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_TRUE(top->perPart());
    click(top->partSlot(2)->literalEditor());  // "B"
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.last().first,
              (keystone::ElementSafeArea{toUnit(true), toUnit(false), toUnit(true), toUnit(false)}));
    EXPECT_TRUE(rec.last().second);

    // Nothing checks this cast at run time: it holds only while the combined safe area editor is a
    // LumenTabs.
    auto* tabs = static_cast<lumen::LumenTabs*>(all->combinedSlot(0)->literalEditor());
    click(tabs->tab(1));  // "No"
    // Both fields report to the same recorder, so the last report has to be read right after the
    // click that caused it.
    EXPECT_EQ(rec.last().first, keystone::ElementSafeArea::same(toUnit(false)));
    EXPECT_TRUE(rec.last().second);
}

TEST_F(PartFieldTest, TwoPartFieldsKeepTheOtherPartAndShowTheirSuffix) {
    auto& al = recorder<keystone::ElementAlignment>();
    auto& gaps = recorder<keystone::ElementGap>();
    const Unit boundY = Unit::ofVariable("var_y", {}, keystone::ValueKind::double_);
    auto* align = place(new AlignmentField(context, {toUnit(50.0), boundY}, al.sink()));
    auto* gap = place(new GapField(context, {Unit::ofVariable("var_m", {}, keystone::ValueKind::double_), toUnit(3.0)},
                                   gaps.sink()));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    auto* x = static_cast<DoubleInput*>(align->combinedSlot(0)->literalEditor());
    EXPECT_EQ(x->text(), "50%");
    click(x->field());
    x->field()->lineEdit()->selectAll();
    type("-7");
    key(Qt::Key_Return);
    EXPECT_EQ(al.last().first.x, toUnit(-7.0)) << "alignment takes negatives";
    // Editing x sends the whole alignment, and y must come back as the variable, not as a number
    // it resolves to.
    EXPECT_EQ(al.last().first.y, boundY);

    click(gap->combinedSlot(0)->chip()->unlinkButton());
    EXPECT_EQ(gaps.last().first.main, toUnit(0.0));
    EXPECT_EQ(gaps.last().first.cross, toUnit(3.0));
    auto* c = static_cast<DoubleInput*>(gap->combinedSlot(1)->literalEditor());
    click(c->field());
    c->field()->lineEdit()->selectAll();
    type("-");
    // The key first removes the selected 3 and is then refused, so the editor ends up empty rather
    // than back at 3.
    EXPECT_EQ(c->text(), "") << "spacing refuses a minus";
}

}  // namespace
}  // namespace fieldstest
