// The properties column and the small element panels against the stateful
// test server, driven by real input events.

#include "panel_fixture.hpp"

#include "atrium/editor/editor_edits.hpp"
#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/size_field.hpp"
#include "atrium/fields/unit_value_forms.hpp"
#include "atrium/fields/value_fields.hpp"
#include "atrium/properties/page_panel.hpp"

#include "lumen/components/button.hpp"

namespace atriumtest {
namespace {

using keystone::toUnit;
using keystone::Unit;

// The tests below share one order of calls: open the project and editor, show the column, add
// elements, select one, then act on its fields. Elements have to be added before they are
// selected, because the column builds its panel from the selection. The class adds no state of its
// own.
class SmallPanelsTest : public PanelTest {};

TEST_F(SmallPanelsTest, TheColumnShowsThePanelOfTheSelectedKindAndNoneForKindsWithout) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string root = add(ElementType::container);
    const std::string divider = add(ElementType::divider, root);
    const std::string icon = add(ElementType::icon, root);
    ASSERT_NO_FATAL_FAILURE(select(divider));
    EXPECT_NE(dynamic_cast<DividerPropertiesPanel*>(column->elementPanel()), nullptr);
    EXPECT_EQ(labels(), (std::vector<QString>{"Width", "Height", "Type", "Color", "Thickness"}));
    // The wait is for panel() to become null, so leftovers of the divider's panel would fail the
    // test as much as a wrong new one.
    form->selectElement(icon);
    ASSERT_TRUE(waitUntil([&] { return column->panel() == nullptr; })) << "an icon has no panel, not even a size";
}

TEST_F(SmallPanelsTest, ADividerThicknessDragIsLiveAndCommitsOnceAtTheRelease) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string root = add(ElementType::container);
    const std::string id = add(ElementType::divider, root);
    ASSERT_NO_FATAL_FAILURE(select(id));
    // Input waits until the fields accept edits; a drag started earlier could be ignored and the
    // counts below would never move.
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    auto* thickness = field<DoubleField>("Thickness");
    ASSERT_NE(thickness, nullptr);
    FieldSlider* s = thickness->slider();
    ASSERT_NE(s, nullptr);
    // The mouse events go to the native window and reach a widget by position alone, so the slider
    // has to be scrolled into view before its coordinates are worked out.
    column->scrollArea()->ensureWidgetVisible(s);
    // Both baselines are taken after the setup, whose own adds must not count towards the drag.
    const std::size_t commits = transactions().size();
    const std::size_t live = sent("realtime-change").size();
    // Maps a fraction of the slider's width to a point at half its height. It is evaluated at each
    // call, so it follows the slider's current place and size.
    const auto x = [&](double f) { return at(s, QPoint(int(f * s->width()), s->height() / 2)); };
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, x(0.05));
    QTest::mouseMove(window->windowHandle(), x(0.3));
    QTest::mouseMove(window->windowHandle(), x(0.61));
    // Two moves must give at least two broadcasts. The bound is open above because the press may
    // broadcast as well.
    ASSERT_TRUE(waitUntil([&] { return sent("realtime-change").size() >= live + 2; })) << "the drag is broadcast";
    EXPECT_EQ(transactions().size(), commits) << "and not sent while it goes on";
    // The release is at the point of the last move, so the committed value is the one the drag
    // ended on.
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, x(0.61));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    // The wait above ends at the first commit. This pause gives a second one time to appear, which
    // the next check would then catch.
    QTest::qWait(100);
    EXPECT_EQ(transactions().size(), commits + 1);
    const auto done = onServer(id);
    ASSERT_TRUE(done);
    const auto& p = std::get<keystone::DividerElementProperties>(done->properties.core).record();
    // The release at 0.61 of the width is about 0.61 * 5 = 3.05, and with steps of 1 that snaps to
    // 3.
    EXPECT_EQ(p.thickness, toUnit(3.0)) << "five divisions up to 5";
    EXPECT_EQ(p.color, keystone::DividerProperties::empty().color) << "the rest of the record is kept";
}

TEST_F(SmallPanelsTest, TheTabletTabChangesOnlyTheCanvasFrame) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::breakpoint);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    auto details = container->read(presentationDetailsModelProvider);
    auto* type = field<TabField>("Type");
    ASSERT_NE(type, nullptr);
    const std::size_t commits = transactions().size();
    const std::size_t live = sent("realtime-change").size();
    // Taken before the click as the reference for the comparison at the end: the stored element
    // must be equal to it, not merely unsent.
    const auto element = stored(id);
    // Tab 1 is the tablet. The preview state is checked straight after the click with no wait, so
    // the tab has to update it synchronously.
    click(type->tabs()->tab(1));
    EXPECT_EQ(details->state().uiState.at("breakpoint"), "tablet");
    EXPECT_EQ(details->state().pageSize, QSizeF(1133, 744));
    // An unwanted commit or broadcast could go out with a delay, so the counts are compared only
    // after a pause.
    QTest::qWait(150);
    EXPECT_EQ(transactions().size(), commits);
    EXPECT_EQ(sent("realtime-change").size(), live);
    EXPECT_EQ(stored(id), element);
    // The opposite direction: the state is changed without touching the tabs, and they have to
    // follow at once.
    details->updateUiState("breakpoint", "desktop");
    EXPECT_EQ(type->tabs()->value(), QVariant(QStringLiteral("desktop"))) << "the tabs follow the preview";
}

TEST_F(SmallPanelsTest, FillIsOfferedOnlyAlongAnAxisTheElementMayExpand) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string root = add(ElementType::container);
    const std::string child = add(ElementType::divider, root);
    // Makes the root a fixed 300 by 200 row that scrolls sideways and does not wrap. A child then
    // has no bounded width to fill, while its height is bounded by the 200.
    change(root, [](keystone::ElementProperties& p) {
        auto& stack = std::get<keystone::ContainerElementProperties>(p.core).mutableRecord().stack;
        stack.type = keystone::StackType::horizontal;
        stack.scrollable = true;
        stack.wrap = false;
        p.general.mut().size = keystone::ElementSize::fromSides(300, 200);
    });
    // Looks the field up again at each call, since a new selection brings a new panel. Items that
    // are not single choices are skipped. A missing Fill is recorded as a failure, because the
    // returned false alone would satisfy the EXPECT_FALSE below.
    const auto fillEnabled = [&](const QString& label) {
        for (const auto& item : field<SizeField>(label)->modeSelect()->items())
            if (const auto* single = item.asSingle(); single && single->value == keystone::SizingMode::fill)
                return single->enabled;
        ADD_FAILURE() << "no Fill";
        return false;
    };
    // What counts is where the element sits, not what it holds: the root's own scrolling and fixed
    // size leave both of its axes free to fill.
    ASSERT_NO_FATAL_FAILURE(select(root));
    EXPECT_TRUE(fillEnabled("Width")) << "on the page";
    EXPECT_TRUE(fillEnabled("Height"));
    ASSERT_NO_FATAL_FAILURE(select(child));
    EXPECT_FALSE(fillEnabled("Width")) << "inside a row that scrolls";
    EXPECT_TRUE(fillEnabled("Height")) << "the row has a fixed height";
    // The row stops scrolling: the same panel offers Fill at once.
    auto* panel = column->elementPanel();
    change(root, [](keystone::ElementProperties& p) {
        std::get<keystone::ContainerElementProperties>(p.core).mutableRecord().stack.scrollable = false;
    });
    ASSERT_TRUE(waitUntil([&] { return fillEnabled("Width"); }));
    // The same pointer shows that the option was enabled in the existing panel, not by building a
    // new one.
    EXPECT_EQ(column->elementPanel(), panel);
}

// Section 0 holds the size and section 1 the indicator's layout; builds() tells how often each was
// built. Two fields are labelled Type: the first picks circular or linear, and index 1 picks the
// stroke cap.
TEST_F(SmallPanelsTest, PanelsUpdateInPlaceAndRebuildOnlyASectionWhoseShapeChanged) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::loading);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    auto* panel = column->elementPanel();
    auto* size = panel->sections().at(0);
    auto* layout = panel->sections().at(1);
    EXPECT_EQ(field<TabField>("Type", 1)->tabs()->count(), 3) << "a circular indicator has three caps";
    // Typing in Thickness while another edit arrives: the input stays and keeps the text.
    auto* thickness = field<DoubleField>("Thickness");
    auto* input = thickness->input();
    click(input->field());
    // Selecting the old text makes the typed 2.5 replace it instead of being added to it.
    input->field()->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "2.5");
    change(id, [](keystone::ElementProperties& p) {
        std::get<keystone::LoadingElementProperties>(p.core).mutableRecord().strokeCap = keystone::IndicatorStrokeCap::round;
    });
    // Waits until the panel shows the new cap. Before that, the checks below would pass without
    // the update having reached the panel at all.
    ASSERT_TRUE(waitUntil([&] { return field<TabField>("Type", 1)->tabs()->value() == QVariant(int(keystone::IndicatorStrokeCap::round)); }));
    // Pointers are compared, not values: a rebuilt field could show the same number but would have
    // lost focus and the unfinished text.
    EXPECT_EQ(field<DoubleField>("Thickness"), thickness);
    EXPECT_EQ(thickness->input(), input);
    EXPECT_TRUE(input->field()->isEditing());
    EXPECT_EQ(input->field()->lineEdit()->text(), "2.5");
    // Return commits the text. The width has to be applied to the current record: one copied when
    // typing began would put the old cap back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        auto p = storedCore<keystone::LoadingElementProperties>(id);
        return p && p->strokeWidth == toUnit(2.5);
    }));
    auto p = storedCore<keystone::LoadingElementProperties>(id);
    EXPECT_EQ(p->strokeCap, keystone::IndicatorStrokeCap::round) << "the other member's edit is kept";
    // The layout section's count is kept as a baseline so that only the rebuild caused by the next
    // click is measured, while the size section must stay at its first build throughout.
    const int layoutBuilds = layout->builds();
    EXPECT_EQ(size->builds(), 1);

    // Linear: the cap tabs change shape, so that section alone is rebuilt.
    click(field<TabField>("Type")->tabs()->tab(1));
    // The field is looked up at each poll because the rebuild replaces it, and the null check
    // covers a moment when it is absent.
    ASSERT_TRUE(waitUntil([&] { return field<TabField>("Type", 1) && field<TabField>("Type", 1)->tabs()->count() == 2; }));
    EXPECT_EQ(layout->builds(), layoutBuilds + 1);
    EXPECT_EQ(size->builds(), 1);
    EXPECT_EQ(column->elementPanel(), panel);
}

// The substitution is for display only. Square is not among the two caps of a linear indicator, so
// butt is shown while the record keeps square, which returns when the type is circular again.
TEST_F(SmallPanelsTest, ALinearIndicatorShowsButtForASquareCapUntilItIsCircularAgain) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::loading);
    change(id, [](keystone::ElementProperties& p) {
        auto& l = std::get<keystone::LoadingElementProperties>(p.core).mutableRecord();
        l.type = keystone::IndicatorType::linear;
        l.strokeCap = keystone::IndicatorStrokeCap::square;
    });
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    EXPECT_EQ(field<TabField>("Type", 1)->tabs()->value(), QVariant(int(keystone::IndicatorStrokeCap::butt)));
    // The editor is recognised by its meta-object class name. Wrapping the expected name in
    // QByteArray compares the characters instead of two pointers.
    EXPECT_EQ(field<DoubleField>("Value")->editor()->metaObject()->className(), QByteArray("atrium::NullField"))
        << "a new indicator runs without end";
    click(field<TabField>("Type")->tabs()->tab(0));
    ASSERT_TRUE(waitUntil([&] { return field<TabField>("Type", 1)->tabs()->count() == 3; }));
    EXPECT_EQ(field<TabField>("Type", 1)->tabs()->value(), QVariant(int(keystone::IndicatorStrokeCap::square)));
    // The stored cap is still square after both displays, so showing butt never wrote it back.
    EXPECT_EQ(storedCore<keystone::LoadingElementProperties>(id)->strokeCap, keystone::IndicatorStrokeCap::square);
}

TEST_F(SmallPanelsTest, AChoiceOfControlCommitsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::animation);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    auto* control = field<SelectField<keystone::AnimationControlType>>("Control");
    ASSERT_NE(control, nullptr);
    std::vector<QString> names;
    // The labels are collected in list order, so the comparison fixes the order as well as the
    // wording, and index 6 below depends on it.
    for (const auto& item : control->select()->items()) names.push_back(item.asSingle()->label);
    EXPECT_EQ(names, (std::vector<QString>{"Stop", "Play", "Play Reverse", "Play From Start", "Play Reverse From End",
                                           "Loop", "Mirror"}));
    const std::size_t commits = transactions().size();
    // Indexes start at 0, so 6 is the seventh entry, Mirror.
    ASSERT_NO_FATAL_FAILURE(choose(control->select(), 6));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    // Read from the server, so the choice is shown to have arrived there and not just to have
    // changed locally.
    EXPECT_EQ(std::get<keystone::AnimationElementProperties>(onServer(id)->properties.core).record().initialControl,
              keystone::AnimationControlType::mirror);
}

}  // namespace
}  // namespace atriumtest

namespace atriumtest {
namespace {

// Bob's project, in which Ada is a viewer: one element of every kind with a panel.
class ViewerPanelsTest : public PanelTest {};

// Bob builds and owns the project, then invites the test's own user as a viewer. The counts and
// preview state are taken once the editor is ready, every panel is clicked through, and at the end
// nothing may have changed.
TEST_F(ViewerPanelsTest, AViewersClicksOnEveryPanelSendNothing) {
    boot();
    bob = peer("bob@example.com");
    project = await(bob->api->createProject({"Bob's"})).value();
    // The steps begin with the layout and end with its page. Both are read out because the new
    // elements need their ids, and the steps stay in the list so that everything is sent as one
    // transaction.
    auto made = newLayoutSteps(project.id);
    layout = std::get<keystone::Layout>(made.front().layoutElement()->variant());
    home = std::get<keystone::Page>(made.back().layoutElement()->variant());
    const std::vector<ElementType> kinds{ElementType::container, ElementType::breakpoint, ElementType::animation,
                                         ElementType::form,      ElementType::divider,    ElementType::loading,
                                         ElementType::text,      ElementType::textField,  ElementType::grid,
                                         ElementType::pageView};
    Element root = newElement("ele_root", ElementType::container, layout.id, home.id, std::nullopt);
    std::vector<std::string> ids{root.id};
    // Starts at 1 because kind 0 is the container already made as the root. The others become its
    // children, ele_1 to ele_9.
    for (std::size_t i = 1; i < kinds.size(); ++i) {
        Element e = newElement("ele_" + std::to_string(i), kinds[i], layout.id, home.id, root.id);
        if (kinds[i] == ElementType::grid) {
            // A builder whose list holds a binding: its box stays shut for a viewer.
            auto& grid = std::get<keystone::GridElementProperties>(e.properties.core).mutableRecord();
            grid.type = keystone::TypeDetails::empty(keystone::ValueType::string);
            // The list has a single entry, bound to a variable that is not declared in this test,
            // so the box has a binding to show without any real data.
            grid.list = keystone::toUnit(std::vector<keystone::Unit>{keystone::Unit::ofVariable("var_gone")});
        }
        // The link is kept on both sides: the child was made with the root as its parent, and the
        // root lists the child.
        root.children.push_back(e.id);
        ids.push_back(e.id);
        made.push_back(ProjectDataAction::save(e));
    }
    // The root is saved after the loop, when its list of children is complete; saved earlier, it
    // would be stored without them.
    made.push_back(ProjectDataAction::save(root));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, made)));
    // Bob sends the invitation and the test's own user accepts it, so it has to exist first. The
    // view model is read for the project only after that.
    ASSERT_TRUE(await(bob->api->inviteNewMembers(project.id, {{me.email}, MemberRole::viewer})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(project.id)));
    projectVm = container->read(projectViewModelProvider, std::optional(project.id));
    openEditor();
    // Waiting for the last element made means the tree is on screen before any selection.
    ASSERT_TRUE(waitUntil([&] { return view->state().value && shown(ids.back()); }));
    ASSERT_NO_FATAL_FAILURE(showColumn());
    auto details = container->read(presentationDetailsModelProvider);
    const std::size_t before = transactions().size();
    const std::size_t live = sent("realtime-change").size();
    const auto frame = details->state();
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        ASSERT_NO_FATAL_FAILURE(select(id));
        // Confirms the viewer's role is in force; with editing allowed, the clicks below would
        // prove nothing.
        ASSERT_FALSE(column->fields()->canEdit());
        // Every tab, every button of the panel.
        for (auto* b : column->elementPanel()->findChildren<lumen::LumenButton*>())
            if (b->isVisibleTo(column)) click(b);
        // Searched after the buttons were clicked, so the list holds the boxes present at that
        // point. Those hidden within the column are skipped, but ones merely scrolled out of view
        // still count.
        for (auto* b : column->elementPanel()->findChildren<FormBox*>())
            if (b->isVisibleTo(column)) click(b);
        QTest::qWait(20);
    }
    // The search covers the whole window, since a form may open outside the column.
    EXPECT_EQ(window->findChild<UnitListValueForm*>(), nullptr) << "no form opens for a viewer";
    // With nothing selected the column shows the page's panel, whose buttons get the same
    // treatment.
    form->selectElement(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return column->pagePanel() != nullptr; }));
    for (auto* b : column->pagePanel()->findChildren<plinth::NoFocusButton*>())
        if (b->isVisibleTo(column)) click(b);
    // A last pause lets anything sent late be counted before the totals are compared.
    QTest::qWait(200);
    EXPECT_EQ(transactions().size(), before);
    EXPECT_EQ(sent("realtime-change").size(), live);
    EXPECT_EQ(details->state().uiState, frame.uiState) << "not even the previewed breakpoint or page";
}

}  // namespace
}  // namespace atriumtest
