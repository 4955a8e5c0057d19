// The text, text-field, grid, page-view and page panels against the stateful
// test server, driven by real input events.

#include "panel_fixture.hpp"

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/text_fields.hpp"
#include "atrium/fields/unit_value_forms.hpp"
#include "atrium/fields/value_fields.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/properties/page_panel.hpp"
#include "atrium/properties/text_style_module.hpp"

#include "keystone/core/error_handler.hpp"
#include "keystone/layout/layout_element.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/lumen.hpp"

#include <QFontMetricsF>
#include <QScrollBar>

#include <cmath>
#include <functional>

namespace atriumtest {
namespace {

using keystone::toUnit;
using keystone::Unit;

// Follows edits through three places: the rows of the column, the local store and the server. An
// edit shows in the store first and reaches the server later as a transaction, so tests count the
// transactions before they act and wait for that number to rise before they read the server. The
// helpers script a refusal, bring in a second page past the form, and step through the panels with
// the longest labels for the layout checks.
class PanelsTest : public PanelTest {
protected:
    lumen::LumenButton* button(const QString& name) const {
        for (auto* b : column->findChildren<lumen::LumenButton*>())
            if (b->isVisibleTo(column) && b->accessibleName() == name) return b;
        return nullptr;
    }
    void refuseNextTransaction() {
        // Serves the next transaction only, through `times`: after this one 403 the server answers
        // as usual, so a test can repeat the same click and see it succeed.
        server.scriptJson(Json{{"method", "POST"},
                               {"path", "/projects/" + project.id + "/data"},
                               {"status", 403},
                               {"body", "editor_access_required"},
                               {"times", 1}});
    }
    // The project's data as the server has it, stored here again.
    void refetch() {
        auto data = await(projectData->remote->getProjectData(project.id));
        ASSERT_TRUE(data.has_value());
        EXPECT_TRUE(await(projectData->local->saveProjectData(*data)).has_value());
    }
    bool toastShown(const std::string& text) {
        // Toast texts begin with their kind, so the message "x" is looked for as "error: x". It
        // looks just once; callers poll it.
        const auto texts = toastTexts();
        return std::ranges::find(texts, "error: " + text) != texts.end();
    }
    // A second page of the layout, opened in the editor.
    keystone::Page openOtherPage() {
        // A copy of the home page under its own id, name and route. Parameters and variables are
        // emptied so that the copy does not repeat the ids of the home page's.
        keystone::Page page = home;
        page.id = "page_other";
        page.name = "Other";
        page.route = "/other";
        page.properties.parameters.clear();
        page.properties.variables.clear();
        EXPECT_TRUE(await(api->projectDataTransaction(project.id, {keystone::ProjectDataAction::save(
                                                                     keystone::LayoutElement(page))})));
        // The page went straight to the server through the API. Fetching the data puts it into the
        // local store as well, so the caller can open it in the editor at once.
        refetch();
        return page;
    }
    std::optional<keystone::Page> storedPage(const std::string& id) {
        // Searches the first layout only. An empty result means that it has no page with this id,
        // and not that the read failed.
        auto data = await(projectData->local->getProjectData(project.id)).value();
        for (const auto& p : data->layouts.front().pages)
            if (p.id == id) return p;
        return std::nullopt;
    }
    // Opens the editor with its column shown and selects, in turn, the kinds
    // whose panels hold the longest labels and the most rows (in one grid, as
    // a page holds a single root), running `check` over each panel.
    void eachLongestPanel(const std::function<void()>& check) {
        ASSERT_NO_FATAL_FAILURE(openShared(false));
        openEditor();
        ASSERT_NO_FATAL_FAILURE(showColumn());
        const std::string grid = add(ElementType::grid);
        for (ElementType kind : {ElementType::textField, ElementType::container, ElementType::text}) {
            SCOPED_TRACE(static_cast<int>(kind));
            const std::string id = add(kind, grid);
            ASSERT_NO_FATAL_FAILURE(select(id));
            ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
            // The checks measure sizes and positions, so the rows get another moment to be laid
            // out after editing becomes possible.
            QTest::qWait(30);
            // A failed ASSERT inside `check` ends that call alone, so the panels of the remaining
            // kinds are still looked at.
            check();
        }
    }
};

TEST_F(PanelsTest, ANewTextShowsTheDefaultStyleAndTheFontListPicksAFamily) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::text);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    EXPECT_EQ(labels(), (std::vector<QString>{"Width", "Height", "Content", "Color", "Style", "Font", "Size", "Weight",
                                              "Italic", "Align"}));
    auto* module = column->findChild<TextStyleModule*>();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->fontButton()->text(), "Roboto");
    EXPECT_EQ(field<DoubleField>("Size")->input()->field()->lineEdit()->text(), "14");
    EXPECT_EQ(field<SelectField<keystone::TextWeight>>("Weight")->select()->value(), keystone::TextWeight::normal);
    EXPECT_EQ(field<SelectField<keystone::TextWeight>>("Weight")->select()->items()[3].asSingle()->label, "Regular");
    EXPECT_EQ(field<BooleanField>("Italic")->tabs()->value(), QVariant(false));

    click(module->fontButton());
    auto* list = qobject_cast<FontList*>(module->fontButton()->dialogContent());
    ASSERT_NE(list, nullptr);
    // The keys below go to whichever widget has the focus, so the search must hold it before the
    // typing starts.
    ASSERT_TRUE(waitUntil([&] { return list->search()->isEditing(); })) << "the search has the focus";
    EXPECT_EQ(list->listed().size(), 4u) << "an empty search lists the first four families";
    QTest::keyClicks(QApplication::focusWidget(), "ABE");
    // The search ignores both case and spaces: "abe" begins "abeezee" as well as "abel".
    EXPECT_EQ(list->listed(), (std::vector<QString>{"A Bee Zee", "Abel"}));
    const std::size_t commits = transactions().size();
    // Entry 1 is the second of the two listed families, "Abel".
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      list->entry(1)->mapTo(window.get(), list->entry(1)->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    const auto text = storedCore<keystone::TextElementProperties>(id);
    EXPECT_EQ(text->style.styleData.font, keystone::Font::abel);
    // The font goes into the element's own style data, and no text style is referenced by id.
    EXPECT_FALSE(text->style.textStyleId);
    ASSERT_TRUE(waitUntil([&] { return module->fontButton()->text() == "Abel"; }));
}

TEST_F(PanelsTest, StyleRowsComeAndGoOneByOneInStoredOrder) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::text);
    ASSERT_NO_FATAL_FAILURE(select(id));
    // Kept as a pointer, to be compared after the rows have changed.
    auto* size = field<DoubleField>("Size");
    // One edit brings four rows: the spacing adds "Letter", and the decoration adds itself, its
    // style and its thickness, so ten rows become fourteen.
    change(id, [](keystone::ElementProperties& p) {
        auto& d = std::get<keystone::TextElementProperties>(p.core).mutableRecord().style.styleData;
        d.letterSpacing = toUnit(0.5);
        d.decoration = keystone::TextElementDecoration::underline;
    });
    const std::vector<QString> decorated{"Width", "Height", "Content", "Color", "Style", "Font", "Size", "Weight", "Italic", "Letter",
                                         "Decoration", "Decoration Style", "Thickness", "Align"};
    ASSERT_TRUE(waitUntil([&] { return labels() == decorated; }));
    EXPECT_EQ(field<DoubleField>("Size"), size) << "the rows that stay are not built again";
    // Clearing the decoration takes its three rows away together while "Letter" stays, so fourteen
    // rows become eleven.
    change(id, [](keystone::ElementProperties& p) {
        std::get<keystone::TextElementProperties>(p.core).mutableRecord().style.styleData.decoration.reset();
    });
    ASSERT_TRUE(waitUntil([&] { return !field("Decoration"); }));
    EXPECT_EQ(labels(), (std::vector<QString>{"Width", "Height", "Content", "Color", "Style", "Font", "Size", "Weight", "Italic", "Letter",
                                              "Align"}));
}

TEST_F(PanelsTest, HintPlusOpensTheSectionAndMinusRemovesOnlyTheText) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::textField);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    EXPECT_EQ(field("Hint"), nullptr);
    EXPECT_EQ(field<IntegerField>("Max Lines")->input()->field()->lineEdit()->text(), "1");
    // With no minimum stored, the row holds a null editor in place of a number input. Its class is
    // compared by the meta-object's name, which includes the namespace.
    EXPECT_EQ(field("Min Lines")->editor()->metaObject()->className(), QByteArray("atrium::NullField"));
    // Taken while there is no hint, so that the comparison at the end asks for the very same
    // record after adding and removing one.
    const auto before = *storedCore<keystone::TextFieldElementProperties>(id);
    const std::size_t commits = transactions().size();
    click(button("Add Hint"));
    ASSERT_TRUE(waitUntil([&] { return field("Hint") != nullptr; }));
    // The section shows from the local store; the commit reaches the server after.
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    auto now = *storedCore<keystone::TextFieldElementProperties>(id);
    // Adding stores an empty text, which is not the same as no hint: the section shows because a
    // hint is present, whatever its length. The label must not appear along with it.
    EXPECT_EQ(now.hint, std::optional(toUnit("")));
    EXPECT_FALSE(now.label);
    click(button("Remove Hint"));
    ASSERT_TRUE(waitUntil([&] { return field("Hint") == nullptr; }));
    // Compared as a whole, so the hint must be absent again and not merely an empty text.
    now = *storedCore<keystone::TextFieldElementProperties>(id);
    EXPECT_EQ(now, before) << "the hint's colour and style stay stored";
}

TEST_F(PanelsTest, TheBorderTypeNoneHidesTheBorderRowsAndKeepsTheirValues) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string id = add(ElementType::textField);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    ASSERT_NE(field("Width", 1), nullptr) << "the border's width after the size's";
    auto* type = field<SelectField<keystone::TextFieldBorderType>>("Type");
    // Row 0 of the select is the type without a border.
    ASSERT_NO_FATAL_FAILURE(choose(type->select(), 0));
    // Two rows are labelled "Width". The one for the element's size remains as number 0, so no
    // second match means that the border's row is gone.
    ASSERT_TRUE(waitUntil([&] { return field("Width", 1) == nullptr; }));
    // The width was not touched in this test, so it must still equal the default even though its
    // row is hidden.
    EXPECT_EQ(storedCore<keystone::TextFieldElementProperties>(id)->borderWidth,
              keystone::TextFieldProperties::empty().borderWidth);
}

TEST_F(PanelsTest, TheGridBuilderSwitchesOnAndOffKeepingTheRest) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    const std::string grid = add(ElementType::grid);
    // These two children are what the "Child" select has to offer once the builder is on.
    const std::string card = add(ElementType::container, grid);
    const std::string badge = add(ElementType::text, grid);
    ASSERT_NO_FATAL_FAILURE(select(grid));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    EXPECT_EQ(field("Variable"), nullptr);
    EXPECT_EQ(field<IntegerField>("Columns")->input()->field()->lineEdit()->text(), "3");
    click(button("Add Builder"));
    ASSERT_TRUE(waitUntil([&] { return field("Child") != nullptr; }));
    auto p = *storedCore<keystone::GridElementProperties>(grid);
    EXPECT_EQ(p.type, keystone::TypeDetails::empty(keystone::ValueType::string));
    // The list is there but holds nothing: the outer optional says that the grid has a list, and
    // the unit inside carries an empty vector. A grid without a builder has no list at all.
    EXPECT_EQ(p.list, std::optional(toUnit(std::optional<std::vector<Unit>>(std::vector<Unit>{}))));
    EXPECT_FALSE(p.childId);
    auto* child = field<SelectField<std::string>>("Child");
    std::vector<std::string> choices;
    for (const auto& item : child->select()->items()) choices.push_back(item.asSingle()->value);
    // The empty id comes first and stands for no child; the grid's children follow in the order
    // they were added.
    EXPECT_EQ(choices, (std::vector<std::string>{"", card, badge}));
    // Row 2 is `badge`, after the empty choice at 0 and `card` at 1.
    ASSERT_NO_FATAL_FAILURE(choose(child->select(), 2));
    ASSERT_TRUE(waitUntil([&] { return storedCore<keystone::GridElementProperties>(grid)->childId == badge; }));
    // The second tab makes the grid horizontal, after which its count is labelled "Rows" and no
    // longer "Columns".
    click(field<TabField>("Direction")->tabs()->tab(1));
    ASSERT_TRUE(waitUntil([&] { return field("Rows") != nullptr; }));
    click(button("Remove Builder"));
    ASSERT_TRUE(waitUntil([&] { return field("Child") == nullptr; }));
    // Switching off clears the type, the list and the child together. The variable's name and the
    // direction chosen while the builder was on are kept.
    p = *storedCore<keystone::GridElementProperties>(grid);
    EXPECT_FALSE(p.type);
    EXPECT_FALSE(p.list);
    EXPECT_FALSE(p.childId);
    EXPECT_EQ(p.varName, "Value");
    EXPECT_FALSE(p.vertical);
}

TEST_F(PanelsTest, TheBuilderListFormKeepsABoundItemAndItsUpdateIsOneCommit) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    using keystone::TypeDetails;
    using keystone::ValueType;
    // Saved before the grid refers to it, since the form's chip shows the name "title" for the id
    // "var_title".
    ASSERT_TRUE(run(form->saveVariable({.id = "var_title",
                                        .name = "title",
                                        .description = std::nullopt,
                                        .type = TypeDetails::empty(ValueType::string),
                                        .value = toUnit("Hi")},
                                       true)));
    const std::string grid = add(ElementType::grid);
    const Unit bound = Unit::ofVariable("var_title");
    ASSERT_NO_FATAL_FAILURE(change(grid, [&](keystone::ElementProperties& p) {
        // The list has a single item, which is a reference to the variable and not a text.
        auto& q = std::get<keystone::GridElementProperties>(p.core).mutableRecord();
        q.type = TypeDetails::empty(ValueType::string);
        q.list = toUnit(std::vector<Unit>{bound});
    }));
    ASSERT_NO_FATAL_FAILURE(select(grid));
    ValueField* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* v : column->findChildren<ValueField*>())
            if (v->isVisibleTo(column) && v->box()) list = v;
        return list && column->fields()->canEdit();
    }));
    const std::size_t before = transactions().size();
    click(list->box());
    UnitListValueForm* sheet = nullptr;
    // The form opens in a dialog over the window, so it is searched from the window and kept in
    // `sheet` as soon as it is found and visible.
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<UnitListValueForm*>()) && sheet->isVisible(); }));
    ASSERT_EQ(sheet->fields().size(), 1u);
    ASSERT_NE(sheet->fields()[0]->chip(), nullptr);
    EXPECT_EQ(sheet->fields()[0]->chip()->name(), "title");
    // The new item is left as it comes, an empty text to match the list's type, and is submitted
    // together with the bound one.
    click(sheet->addButton());
    click(sheet->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == before + 1; }));
    // Gives a second commit time to show up, since the wait above ends at the first one.
    QTest::qWait(200);
    EXPECT_EQ(transactions().size(), before + 1);
    const auto kept = std::get<keystone::GridElementProperties>(onServer(grid)->properties.core).record().list;
    // The list, its value unit and the value in it can each be absent, for instance when the whole
    // list is bound to a variable, so they are checked in that order before being read.
    ASSERT_TRUE(kept && kept->valueUnit() && kept->valueUnit()->value);
    const auto& items = kept->valueUnit()->value->unitListValue();
    ASSERT_EQ(items.size(), 2u);
    // The item must come back as the reference itself and not as "Hi", the value that the variable
    // has now.
    EXPECT_EQ(items[0], bound);
    EXPECT_EQ(items[1].valueUnit()->value, std::optional<keystone::Value>(keystone::StringValue{""}));
}

TEST_F(PanelsTest, AddAndDeletePageLeaveNoDanglingReferenceOnTheServer) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    auto details = container->read(presentationDetailsModelProvider);
    const std::string pages = add(ElementType::pageView);
    ASSERT_NO_FATAL_FAILURE(select(pages));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));
    EXPECT_FALSE(button("Delete Page")->isEnabled()) << "one page stays";
    click(button("Add Page"));
    // `pageChild` has one entry per page, empty for a page without an element, so its size is the
    // number of pages.
    ASSERT_TRUE(waitUntil([&] {
        auto p = storedCore<keystone::PageViewElementProperties>(pages);
        return p && p->pageChild.size() == 2;
    }));
    // The previewed page is kept in the shared UI state as text under the element's id and counts
    // from zero, so "1" is the page just added.
    EXPECT_EQ(details->state().uiState.at(pages), "1");
    ASSERT_TRUE(waitUntil([&] {
        return field<SelectField<int>>("Page")->select()->value() == 1 && button("Delete Page")->isEnabled();
    }));
    const std::string box = add(ElementType::container, pages);
    // Puts the box on the second page, so that deleting this page has an element to take with it.
    change(pages, [box](keystone::ElementProperties& p) {
        std::get<keystone::PageViewElementProperties>(p.core).mutableRecord().pageChild.at(1) = box;
    });
    // Selects the page view again, because its panel holds the button to be clicked next.
    form->selectElement(pages);
    ASSERT_TRUE(waitUntil([&] { return button("Delete Page") && button("Delete Page")->isEnabled(); }));
    const std::size_t commits = transactions().size();
    click(button("Delete Page"));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    refetch();
    const auto onServerNow = onServer(pages);
    const auto& p = std::get<keystone::PageViewElementProperties>(onServerNow->properties.core).record();
    // Of the entries {none, box} the first is left. The box must be gone from the children and
    // from the layout too, or one of them would name an element that no longer exists.
    EXPECT_EQ(p.pageChild, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(onServerNow->children.empty());
    EXPECT_FALSE(onServer(box)) << "the page's element went in the same transaction";
    EXPECT_EQ(details->state().uiState.at(pages), "1") << "the previewed index stays";
    ASSERT_TRUE(waitUntil([&] { return field<SelectField<int>>("Page")->select()->value() == 0; }))
        << "past the end shows the first page";
}

TEST_F(PanelsTest, APreviewedPageIndexBelowZeroCountsAsTheFirst) {
    // With three pages the usable indices are 0 to 2. "-1" lies below them, "7" past the end, "x"
    // is no number and "none" has no entry, so these four give 0, while "2" is kept as the last
    // valid index.
    const keystone::UiState ui{{"pv", "-1"}, {"far", "7"}, {"junk", "x"}, {"two", "2"}};
    EXPECT_EQ(previewedPage(ui, "pv", 3), 0u);
    EXPECT_EQ(previewedPage(ui, "far", 3), 0u);
    EXPECT_EQ(previewedPage(ui, "junk", 3), 0u);
    EXPECT_EQ(previewedPage(ui, "none", 3), 0u);
    EXPECT_EQ(previewedPage(ui, "two", 3), 2u);
}

TEST_F(PanelsTest, ARouteIsStoredNormalisedWithItsParameterAndARouteWithASpaceIsRefused) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    ASSERT_TRUE(waitUntil([&] { return column->pagePanel() && column->fields()->canEdit(); }));
    auto* route = field<ContentField>("Route");
    ASSERT_NE(route, nullptr);
    // The click puts the focus on the editor inside the field, so the keys go to the focused
    // widget. Ctrl+A makes the new text replace the old route, and Return commits it.
    auto type = [&](const char* text) {
        click(route->input()->field());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    const std::size_t commits = transactions().size();
    // The slash at the start is added and the one at the end dropped, which makes "/profile/{id}".
    // The part in braces becomes a parameter named "id" of type string.
    type("profile/{id}/");
    ASSERT_TRUE(waitUntil([&] { return storedPage(home.id)->route == "/profile/{id}"; }));
    const auto page = *storedPage(home.id);
    ASSERT_FALSE(page.properties.parameters.empty());
    EXPECT_EQ(page.properties.parameters.front().name, "id");
    EXPECT_EQ(page.properties.parameters.front().type, keystone::TypeDetails::empty(keystone::ValueType::string));
    // The store shows the edit before the server has it.
    EXPECT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));

    type("a b");
    ASSERT_TRUE(waitUntil([&] { return toastShown("Page route cannot contain spaces"); }));
    // The toast alone does not prove that nothing was saved, so a late write gets time to appear
    // before the page and the count are compared.
    QTest::qWait(100);
    EXPECT_EQ(storedPage(home.id), page);
    EXPECT_EQ(transactions().size(), commits + 1);
}

TEST_F(PanelsTest, ANewParameterOpensItsFormOnlyOnceTheServerTookIt) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    // This page starts without parameters, so the sizes 0 and 1 below count only what the button
    // added.
    const auto other = openOtherPage();
    openEditor(other.id);
    ASSERT_NO_FATAL_FAILURE(showColumn());
    ASSERT_TRUE(waitUntil([&] { return column->pagePanel() && column->pagePanel()->addParameterButton(); }));
    auto* panel = column->pagePanel();
    refuseNextTransaction();
    click(panel->addParameterButton());
    // The server answers with a code, and the error handler gives the text that the toast shows
    // for it.
    ASSERT_TRUE(waitUntil([&] { return toastShown(keystone::ErrorHandler::project("editor_access_required")); }));
    QTest::qWait(100);
    EXPECT_FALSE(panel->editedId()) << "a refused save opens nothing";
    // The store must not keep the refused parameter either, although other edits show there before
    // the server has them.
    EXPECT_TRUE(storedPage(other.id)->properties.parameters.empty());

    click(panel->addParameterButton());
    ASSERT_TRUE(waitUntil([&] { return panel->editedId().has_value(); }));
    // A copy, since editedId() is empty again once the form closes.
    const std::string id = *panel->editedId();
    EXPECT_EQ(storedPage(other.id)->properties.parameters.size(), 1u);
    // The name saves at every keystroke and commits on Enter.
    auto* name = field<ContentField>("Name");
    click(name->input()->field());
    const std::size_t commits = transactions().size();
    QTest::keyClicks(QApplication::focusWidget(), "user");
    ASSERT_TRUE(waitUntil([&] { return storedPage(other.id)->properties.parameters.front().name == "user"; }));
    // By now four keystrokes have changed the stored name, yet none of them has made a
    // transaction.
    EXPECT_EQ(transactions().size(), commits);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == commits + 1; }));
    // Another member deletes it: the form closes.
    ASSERT_TRUE(run(form->deleteVariable(id)));
    // With the edited parameter gone from the page, the panel drops its id and goes back to the
    // overview.
    ASSERT_TRUE(waitUntil([&] { return !panel->editedId(); }));
    EXPECT_TRUE(panel->overview()->isVisible());
}

}  // namespace
}  // namespace atriumtest

namespace atriumtest {
namespace {

// The open dialogs of the window whose content is the variables dialog.
std::vector<Dialog*> variablesDialogs(QWidget* window) {
    std::vector<Dialog*> out;
    // A dialog that has begun to close no longer counts, so waiting for an empty list ends without
    // waiting for its widget to be destroyed.
    for (Dialog* d : openDialogs(window))
        if (!d->closing() && qobject_cast<VariablesDialog*>(d->content())) out.push_back(d);
    return out;
}

TEST_F(PanelsTest, TheVariableButtonOpensTheVariablesDialogAtItsWidthAndEscapeClosesIt) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    // The fixture's window is 300 wide, too narrow for the dialogs of 760 and 960 measured below.
    window->resize(1400, 900);
    const std::string id = add(ElementType::container);
    ASSERT_NO_FATAL_FAILURE(select(id));
    ASSERT_TRUE(waitUntil([&] { return column->fields()->canEdit(); }));

    // One bindable part: the button opens the dialog at once, 760 wide.
    PropertyField* width = field("Width");
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(waitUntil([&] { return width->label()->variableButton() != nullptr; }));
    click(width->label()->variableButton());
    ASSERT_TRUE(waitUntil([&] { return variablesDialogs(window.get()).size() == 1; }));
    EXPECT_EQ(variablesDialogs(window.get()).front()->width(), 760);
    // Sent to the window and not to the dialog, so Escape takes the usual way through the widget
    // with the focus.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return variablesDialogs(window.get()).empty(); }));

    // Several parts: a menu of them first, then the dialog 960 wide.
    PropertyField* padding = field("Padding");
    ASSERT_NE(padding, nullptr);
    click(padding->label()->variableButton());
    // Found by title among the visible entries, as the window may still hold entries that are not
    // on screen.
    lumen::LumenMenuEntry* entry = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* e : window->findChildren<lumen::LumenMenuEntry*>())
            if (e->isVisible() && e->item().title() == "Set Vertical Padding") entry = e;
        return entry != nullptr;
    }));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at(entry, entry->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return variablesDialogs(window.get()).size() == 1; }));
    EXPECT_EQ(variablesDialogs(window.get()).front()->width(), 960);
}

TEST_F(PanelsTest, ANewlySelectedElementsPanelStartsAtItsTop) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showColumn());
    // At a height of 400 the container's rows do not fit, which gives the scroll bar the range
    // that this test needs.
    window->resize(300, 400);
    const std::string first = add(ElementType::container);
    const std::string second = add(ElementType::container, first);
    ASSERT_NO_FATAL_FAILURE(select(first));
    QScrollBar* bar = column->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 100; }));
    // Scrolled to the very end, so that an offset carried over to the next panel would show as a
    // value other than 0.
    bar->setValue(bar->maximum());
    ASSERT_NO_FATAL_FAILURE(select(second));
    QTest::qWait(30);
    EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace atriumtest

namespace atriumtest {
namespace {

// Every label of the panels whose labels run longest reads whole in the
// 260-wide column: none is cut to an ellipsis.
TEST_F(PanelsTest, NoFieldLabelOfTheColumnIsCut) {
    eachLongestPanel([&] {
        int checked = 0;
        for (auto* f : column->findChildren<PropertyField*>()) {
            if (!f->isVisibleTo(column)) continue;
            // The text is a widget of its own inside the label. The label can hold a variable
            // button too, so its full width would not tell how much room the text has.
            auto* text = f->label()->findChild<QWidget*>(QStringLiteral("fieldLabelText"));
            ASSERT_NE(text, nullptr);
            const QFont font = lumen::Lumen::text(text).textSmall.font;
            // The measured width is rounded up to whole pixels: a text of 41.2 needs 42 and would
            // be cut at 41.
            EXPECT_LE(std::ceil(QFontMetricsF(font).horizontalAdvance(f->label()->text())), text->width())
                << f->label()->text().toStdString();
            ++checked;
        }
        // A loop that finds no rows would pass without having measured anything, so each panel
        // must yield more than three.
        EXPECT_GT(checked, 3);
    });
}

}  // namespace
}  // namespace atriumtest

namespace atriumtest {
namespace {

// Every one-line input and every select of a property row is one control
// high, and the row's label sits on the line of its first control's text.
TEST_F(PanelsTest, EachPropertyControlIsOneHeightWithItsLabelOnItsTextLine) {
    eachLongestPanel([&] {
        int inputs = 0;
        int selects = 0;
        for (auto* f : column->findChildren<PropertyField*>()) {
            if (!f->isVisibleTo(column) || !f->editor()) continue;
            const std::string name = f->label()->text().toStdString();
            std::vector<QWidget*> controls;
            // Inputs with several lines are higher by nature and are left out, as are rows that do
            // not show.
            for (auto* input : f->editor()->findChildren<lumen::LumenTextField*>())
                if (input->isVisibleTo(column) && input->lineCount() == 1) {
                    controls.push_back(input);
                    ++inputs;
                }
            for (auto* box : f->editor()->findChildren<lumen::SelectControl*>())
                if (box->isVisibleTo(column)) {
                    controls.push_back(box);
                    ++selects;
                }
            for (QWidget* c : controls) EXPECT_EQ(c->height(), 30) << name << " " << c->metaObject()->className();
            // The heights are checked by now. What follows compares the label with a control, so
            // it needs both a control and a label that has text.
            if (controls.empty() || f->label()->text().isEmpty()) continue;
            auto* text = f->label()->findChild<QWidget*>(QStringLiteral("fieldLabelText"));
            ASSERT_NE(text, nullptr);
            // The topmost control counts as the first, whatever order the search returned: of
            // controls at y = 40 and y = 78 the one at 40 is taken. Positions are mapped to the
            // column, since the controls can have different parents.
            QWidget* first = *std::ranges::min_element(
                controls, {}, [&](QWidget* c) { return c->mapTo(column, QPoint()).y(); });
            // Side by side: the label's middle on the first control's.
            if (first->mapTo(column, QPoint()).y() > text->mapTo(column, QPoint(0, text->height())).y()) continue;
            // Controls that start below the label's bottom edge were skipped, as they are stacked
            // under it. For the others the middles count: a label at y = 107 and 16 high has its
            // middle at 115, as does a control at 100 and 30 high. The 1.5 pixels allowed leave
            // room for rounding.
            const double labelMiddle = text->mapTo(column, QPoint()).y() + text->height() / 2.0;
            const double controlMiddle = first->mapTo(column, QPoint()).y() + first->height() / 2.0;
            EXPECT_LE(std::abs(labelMiddle - controlMiddle), 1.5) << name;
        }
        // Guards against a panel in which nothing was found to measure, which would otherwise
        // pass.
        EXPECT_GT(inputs + selects, 3);
    });
}

}  // namespace
}  // namespace atriumtest
