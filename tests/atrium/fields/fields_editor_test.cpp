// Fields placed as a panel places them, against the stateful test server:
// their reports take the edit road of the visual editor.

#include "atrium/editor/editor_edits.hpp"
#include "atrium/editor/editor_fixture.hpp"
#include "atrium/fields/element_edit.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/part_fields.hpp"
#include "atrium/fields/size_field.hpp"
#include "atrium/editor/editor_canvas.hpp"

#include "lumen/animation.hpp"
#include "lumen/fonts.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace atriumtest {
namespace {

using keystone::ElementPadding;
using keystone::toUnit;

// Closes the loop between a padding field and the store: the field's reports go out through
// elementEdit, and every change of the view hands the shown element's padding back with
// setValue(). A test first opens the project and the editor, then calls showPanel() with the id of
// an element that is already shown, and waits for the editing right before it expects edits to
// work.
class FieldsEditorTest : public EditorTest {
protected:
    // Owns the context, the padding field and the line edit below, whose plain pointers are valid
    // only until it is reset.
    std::unique_ptr<QWidget> window;
    FieldContext* fields = nullptr;
    PaddingField* padding = nullptr;
    QLineEdit* outside = nullptr;
    sprig::Subscription panelSub;

    void TearDown() override {
        // The order matters. The subscription ends first, so no change reaches a field on its way
        // out; then the focus leaves while the form can still take a last commit; the window goes
        // before the base fixture that its fields are bound to.
        panelSub = {};
        if (window && window->isVisible()) outside->setFocus();
        window.reset();
        EditorTest::TearDown();
    }

    // A panel of the element `id`: its padding field, rebuilt from the store.
    void showPanel(const std::string& id) {
        lumen::loadFonts();
        lumen::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(320, 240);
        auto* column = new QVBoxLayout(window.get());
        outside = new QLineEdit(window.get());
        column->addWidget(outside);
        fields = new FieldContext(window.get());
        // From here the editing right comes from the editor and may arrive later, which is why
        // tests wait on canEdit().
        fields->bindToEditor(*container, form->ids());
        const auto element = shown(id);
        // A failed assertion returns from this function only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(element);
        padding = new PaddingField(fields, element->properties.general->padding,
                                   elementEdit<ElementPadding>(form, id, [](keystone::ElementProperties& p,
                                                                            const ElementPadding& v) {
                                       p.general.mut().padding = v;
                                   }));
        // Ties text being typed to this element, so that it is not written into another one.
        padding->setSubject(QString::fromStdString(id));
        column->addWidget(padding);
        column->addStretch(1);
        // The subscription can outlive the field; the guarded pointer turns null when the field is
        // destroyed, and the callback then does nothing.
        QPointer<PaddingField> field(padding);
        panelSub = view->changes().subscribe([this, field, id](const PresentationViewModel::State&) {
            if (auto e = shown(id); e && field) field->setValue(e->properties.general->padding);
        });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    void click(QWidget* w) { QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centreOf(w)); }
    std::optional<ElementPadding> storedPadding(const std::string& id) {
        auto e = stored(id);
        return e ? std::optional(e->properties.general->padding) : std::nullopt;
    }
};

TEST_F(FieldsEditorTest, TypingGoesLiveToTheOtherMemberAndEnterThenLeavingCommitsOnce) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    const std::string id = waitForRoot();
    // The other member needs the element first, or the live edit would have nothing to change
    // there.
    ASSERT_TRUE(waitUntil([&] { return bobStore->element(project.id, id).has_value(); }));
    ASSERT_NO_FATAL_FAILURE(showPanel(id));
    ASSERT_TRUE(waitUntil([&] { return fields->canEdit(); }));

    const std::size_t sent = transactions().size();
    // The cast is unchecked and relies on a literal padding value being edited in a DoubleInput.
    auto* v = static_cast<DoubleInput*>(padding->combinedSlot(0)->literalEditor());
    click(v->field());
    // Typing replaces the selection; without it the digits would be added to the padding already
    // there.
    v->field()->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "12");
    ASSERT_TRUE(waitUntil([&] {
        auto e = bobStore->element(project.id, id);
        return e && e->properties.general->padding.top == toUnit(12.0);
    })) << "live edits reach the other member";
    EXPECT_EQ(transactions().size(), sent) << "and stay off the server";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    outside->setFocus();
    // A wrong second commit would arrive with a delay, so the count is read again only after a
    // pause.
    QTest::qWait(100);
    EXPECT_EQ(transactions().size(), sent + 1) << "leaving after Enter commits nothing more";
    const auto onServerNow = onServer(id);
    ASSERT_TRUE(onServerNow);
    EXPECT_EQ(onServerNow->properties.general->padding.top, toUnit(12.0));
    // One combined slot drives two sides: typing 12 once sets both top and bottom.
    EXPECT_EQ(onServerNow->properties.general->padding.bottom, toUnit(12.0));
}

TEST_F(FieldsEditorTest, PerSidePaddingCollapsesToCombinedInOneCommit) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    const std::string id = waitForRoot();
    ASSERT_TRUE(run(form->saveElementProperties(
        id, [](keystone::ElementProperties& p) { p.general.mut().padding = {toUnit(1.0), toUnit(2.0), toUnit(3.0), toUnit(4.0)}; },
        true)));
    // showPanel() reads the padding once when it builds the field, so the saved values must be
    // shown by then.
    ASSERT_TRUE(waitUntil([&] { return shown(id) && shown(id)->properties.general->padding.bottom == toUnit(3.0); }));
    ASSERT_NO_FATAL_FAILURE(showPanel(id));
    ASSERT_TRUE(waitUntil([&] { return fields->canEdit(); }));
    ASSERT_TRUE(padding->perPart());
    const std::size_t sent = transactions().size();
    click(padding->modeSelector());
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    QTest::qWait(100);
    EXPECT_EQ(transactions().size(), sent + 1);
    // The first value overwrites the third and the second overwrites the fourth, so 1, 2, 3, 4
    // becomes 1, 2, 1, 2 in a single transaction.
    EXPECT_EQ(onServer(id)->properties.general->padding, (ElementPadding{toUnit(1.0), toUnit(2.0), toUnit(1.0), toUnit(2.0)}));
    EXPECT_FALSE(padding->perPart());
}

TEST_F(FieldsEditorTest, FixedTakesTheSelectedElementsBoxFromTheCanvas) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    const std::string id = waitForRoot();
    ASSERT_NO_FATAL_FAILURE(showPanel(id));
    auto* canvas = new EditorCanvas(*container, form->ids());
    canvas->resize(800, 600);
    canvas->show();
    QPointer<EditorCanvas> owned(canvas);
    fields->followCanvas(canvas);
    auto* width = new SizeField(fields, "Width", shown(id)->properties.general->size.width, false,
                                elementEdit<keystone::ElementLength>(form, id, [](keystone::ElementProperties& p,
                                                                                  const keystone::ElementLength& v) {
                                    p.general.mut().size.width = v;
                                }));
    // The field is never laid out or clicked, as choose() is called directly; the parent is set so
    // that the window destroys it.
    width->setParent(window.get());
    form->selectElement(id);
    // The canvas has a box to offer only once the selected element is laid out, and Fixed takes
    // its number from there.
    ASSERT_TRUE(waitUntil([&] { return fields->canEdit() && canvas->selectedPageRect().has_value(); }));
    // Read before the mode changes, so it is the width that Fixed has to store.
    const double laidOut = canvas->selectedPageRect()->width();
    const std::size_t sent = transactions().size();
    width->choose(keystone::SizingMode::fill);
    width->choose(keystone::SizingMode::fixed);
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 2; }));
    EXPECT_EQ(onServer(id)->properties.general->size.width, keystone::ElementLength::empty(laidOut));
    delete owned.data();
}

TEST_F(FieldsEditorTest, AViewersClicksAndTypingSendNoRequestAndNoEvent) {
    boot();
    bob = peer("bob@example.com");
    project = await(bob->api->createProject({"Bob's"})).value();
    auto made = newLayoutSteps(project.id);
    // Both are read before the box is appended, while the home page is still the last step.
    // std::get throws if a step holds another type.
    layout = std::get<keystone::Layout>(made.front().layoutElement()->variant());
    home = std::get<keystone::Page>(made.back().layoutElement()->variant());
    Element box = newElement("ele_box", ElementType::container, layout.id, home.id, std::nullopt);
    box.properties.general.mut().padding = {toUnit(1.0), toUnit(2.0), toUnit(3.0), toUnit(4.0)};
    // The box names the layout and the page by id, so it follows the steps that save them.
    made.push_back(ProjectDataAction::save(box));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, made)));
    ASSERT_TRUE(await(bob->api->inviteNewMembers(project.id, {{me.email}, MemberRole::viewer})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(project.id)));
    projectVm = container->read(projectViewModelProvider, std::optional(project.id));
    openEditor();
    ASSERT_TRUE(waitUntil([&] { return view->state().value && shown(box.id); }));
    ASSERT_NO_FATAL_FAILURE(showPanel(box.id));
    // There is no change to wait for, since false is the expected result; the pause gives a
    // wrongly granted right time to show up.
    QTest::qWait(50);
    ASSERT_FALSE(fields->canEdit());
    const std::size_t before = transactions().size();
    // Live typing makes no transaction, so counting those alone would miss it; the realtime events
    // are counted too.
    const std::size_t changes = sent("realtime-change").size();

    click(padding->modeSelector());
    click(padding->partSlot(0)->literalEditor());
    QTest::keyClicks(QApplication::focusWidget(), "9");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    outside->setFocus();
    QTest::qWait(200);
    EXPECT_EQ(transactions().size(), before);
    EXPECT_EQ(sent("realtime-change").size(), changes);
    EXPECT_EQ(storedPadding(box.id), box.properties.general->padding);
}

}  // namespace
}  // namespace atriumtest
