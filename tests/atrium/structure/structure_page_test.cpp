// The data-type tab end to end: the page, its side panel, tables and forms in
// a shown window, driven with real clicks, keys and drags, over the project
// state of the stateful test server.

#include "atrium/structure/structure_fixture.hpp"
#include "atrium/structure/structure_forms.hpp"
#include "atrium/structure/structure_page.hpp"

#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/animation.hpp"
#include "plinth/drag.hpp"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

namespace atriumtest {
namespace {

class StructurePageTest : public StructureTest {
protected:
    std::unique_ptr<QWidget> window;
    StructurePage* page = nullptr;

    void TearDown() override {
        window.reset();
        StructureTest::TearDown();
    }

    void showPage(std::optional<std::string> structureId = std::nullopt) {
        lumen::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        page = new StructurePage(*container, StructureIds{project.id, layout.id, std::move(structureId)}, window.get());
        page->setGeometry(window->rect());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitUntil([&] { return !page->showsLoading(); }));
        pump();
    }
    static void pump() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QPoint at(QWidget* w, QPoint local) const { return w->mapTo(window.get(), local); }
    QPoint centre(QWidget* w) const { return at(w, w->rect().center()); }
    void click(QWidget* w) {
        pump();
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(w));
        pump();
    }
    void choose(lumen::LumenPopupMenu* menu, const QString& title) {
        ASSERT_NE(menu, nullptr);
        click(menu->trigger());
        ASSERT_NE(menu->menu(), nullptr);
        for (auto* entry : menu->menu()->findChildren<lumen::LumenMenuEntry*>())
            if (entry->item().title() == title) return click(entry);
        FAIL() << "no entry " << title.toStdString();
    }
    std::vector<QString> entries(lumen::LumenPopupMenu* menu) {
        std::vector<QString> out;
        for (const auto& item : menu->items())
            if (!item.isDivider()) out.push_back(item.title());
        return out;
    }
    void typeInto(lumen::LumenTextField* field, const QString& text) {
        click(field->editor());
        QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->editor(), text);
        pump();
    }
    template <typename T>
    T* topForm() {
        pump();
        auto dialogs = openDialogs(window.get());
        if (dialogs.empty()) return nullptr;
        return dynamic_cast<T*>(dialogs.back()->content());
    }
    bool noSheetOpen() {
        pump();
        return openDialogs(window.get()).empty();
    }
    StructureForm* newForm(const QString& entry) {
        choose(page->sidePanel()->createMenu(), entry);
        return topForm<StructureForm>();
    }
    lumen::TreeRow* rowNamed(const QString& name) {
        for (auto* row : page->sidePanel()->findChildren<lumen::TreeRow*>())
            if (row->name() == name && row->isVisible()) return row;
        return nullptr;
    }
};

const char kOrderSample[] =
    R"({"id":7,"created_at":"2024-03-01T09:05:00Z","customer":{"name":"x"},"items":[{"sku":"s"}]})";

TEST_F(StructurePageTest, ASampleTypedIntoTheTypeFormSavesThreeTypesInOneTransaction) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    ASSERT_NO_FATAL_FAILURE(showPage());
    EXPECT_EQ(entries(page->sidePanel()->createMenu()),
              (std::vector<QString>{"New Type", "New Enum", "New Folder"}));
    auto* form = newForm("New Type");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->form()->submitButton()->label(), "Create");
    typeInto(form->nameField(), "Order");
    typeInto(form->sampleField(), kOrderSample);
    click(form->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return noSheetOpen(); }))
        << "error " << vm->state().isError << " name " << form->copy().name << " sample "
        << form->sampleError().toStdString() << " sent " << sentSince().size();

    ASSERT_EQ(sentSince().size(), 1u);
    const auto structures = serverLayout().structures;
    ASSERT_EQ(structures.size(), 3u);
    EXPECT_EQ(structures[0].name, "Order");
    EXPECT_EQ(structures[1].name, "OrderCustomer");
    EXPECT_EQ(structures[2].name, "OrderItems");
    const TypeField& createdAt = structures[0].properties.type()->fields.at(1);
    EXPECT_EQ(createdAt.name, "createdAt");
    EXPECT_EQ(createdAt.jsonKey, "created_at");
    EXPECT_EQ(createdAt.type, keystone::TypeDetails::empty(keystone::ValueType::dateTime));  // required
    // The side panel lists them.
    ASSERT_TRUE(waitUntil([&] { return rowNamed("OrderItems") != nullptr; }));
}

TEST_F(StructurePageTest, ARefusedNameOrSampleKeepsTheSheetOpenAndSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    ASSERT_NO_FATAL_FAILURE(showPage());
    auto* form = newForm("New Type");
    ASSERT_NE(form, nullptr);
    typeInto(form->nameField(), "productOrder");
    EXPECT_EQ(form->nameField()->errorText(), std::nullopt);  // not before a submit
    click(form->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return vm->state().isError; }));
    pump();
    EXPECT_EQ(form->nameField()->errorText(), "Structure name must be in PascalCase");

    typeInto(form->nameField(), "Order");
    typeInto(form->sampleField(), "[1,2]");
    click(form->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return !form->sampleError().isEmpty(); }));
    EXPECT_EQ(form->sampleError(), "Sample data must be a JSON object");
    EXPECT_EQ(form->nameField()->errorText(), std::nullopt);
    EXPECT_EQ(topForm<StructureForm>(), form);
    settle();
    EXPECT_TRUE(sentSince().empty());
}

TEST_F(StructurePageTest, AnEnumNeedsAValueBeforeItIsCreated) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    ASSERT_NO_FATAL_FAILURE(showPage());
    auto* form = newForm("New Enum");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->sampleField(), nullptr);  // no sample for enums
    typeInto(form->nameField(), "Role");
    click(form->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return form->valuesError() == "Enter at least one value"; }));

    click(form->addButton());
    auto* valueForm = topForm<EnumValueForm>();
    ASSERT_NE(valueForm, nullptr);
    typeInto(valueForm->nameField(), "an admin");
    click(valueForm->form()->submitButton());
    EXPECT_EQ(valueForm->nameField()->errorText(), "Value name cannot contain spaces");
    typeInto(valueForm->nameField(), "admin");
    click(valueForm->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return topForm<StructureForm>() == form && form->rows().size() == 1; }));
    EXPECT_TRUE(sentSince().empty());  // the value went into the form's copy only

    click(form->form()->submitButton());
    ASSERT_TRUE(waitUntil([&] { return noSheetOpen(); }));
    const auto stored = serverLayout().structures;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].type, StructureType::enums);
    ASSERT_EQ(stored[0].properties.enums()->values.size(), 1u);
    EXPECT_EQ(stored[0].properties.enums()->values[0].name, "admin");
}

TEST_F(StructurePageTest, ADataTypeInUseShowsWhyItCannotBeDeleted) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const Structure address = type("Address");
    const Structure user = type("User", {fieldOf("home", refersTo(address))});
    ASSERT_NO_FATAL_FAILURE(seed({address.save(), user.save()}));
    ASSERT_NO_FATAL_FAILURE(showPage(address.id));
    EXPECT_EQ(page->headerName()->text(), "Address");
    EXPECT_FALSE(page->headerDescription()->isVisibleTo(page));
    EXPECT_EQ(entries(page->headerMenu()), (std::vector<QString>{"Edit", "Duplicate", "Delete"}));
    choose(page->headerMenu(), "Delete");
    auto* dialog = topForm<DeleteDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bodyText(), "The type Address cannot be deleted because it is currently in use. Please make "
                                  "sure to delete all references to it before trying again.");
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());
    click(dialog->cancelButton());
    EXPECT_TRUE(sentSince().empty());
}

TEST_F(StructurePageTest, TheFieldTableShowsKeysAndTypesAndDeletesAfterConfirmation) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    Structure gone = type("Gone");
    gone.id = "struct_gone";
    TypeField keyed = fieldOf("firstName", keystone::TypeDetails::empty(keystone::ValueType::string));
    keyed.jsonKey = "first_name";
    keyed.description = "Given name";
    TypeField dangling = fieldOf("ref", keystone::NormalTypeDetails{.type = keystone::ValueType::type,
                                                                   .isRequired = false,
                                                                   .structureId = gone.id});
    const Structure user = type("User", {keyed, dangling});
    ASSERT_NO_FATAL_FAILURE(seed({user.save()}));
    ASSERT_NO_FATAL_FAILURE(showPage(user.id));
    std::vector<QString> texts;
    for (auto* label : page->details()->findChildren<lumen::LumenText*>()) texts.push_back(label->text());
    for (const char* shown : {"first_name", "ref", "Unknown?", "String", "Given name", "No description"})
        EXPECT_NE(std::ranges::find(texts, QString(shown)), texts.end()) << shown;

    auto menus = page->details()->findChildren<lumen::LumenPopupMenu*>();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(entries(menus[1]), (std::vector<QString>{"Edit", "Delete"}));
    choose(menus[1], "Delete");
    auto* dialog = topForm<DeleteDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Delete Type Field");
    click(dialog->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return sentSince().size() == 1 && !vm->state().isLoading; }));
    const auto fields = keystone::findStructure(serverLayout().structures, user.id)->properties.type()->fields;
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "firstName");
}

TEST_F(StructurePageTest, RowsAreRenamedInPlaceAndDraggedIntoFoldersButNeverIntoTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(openTypes());
    const keystone::Folder outer = typesFolder("Outer");
    const keystone::Folder inner = typesFolder("Inner", outer.id);
    const Structure user = type("User");
    ASSERT_NO_FATAL_FAILURE(seed({outer.save(), inner.save(), user.save()}));
    ASSERT_NO_FATAL_FAILURE(showPage());

    // A double click renames in place; Enter saves.
    auto* userRow = rowNamed("User");
    ASSERT_NE(userRow, nullptr);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, centre(userRow));
    pump();
    ASSERT_TRUE(userRow->isRenaming());
    QTest::keyClick(userRow->renameField()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(userRow->renameField()->lineEdit(), "Member");
    QTest::keyClick(userRow->renameField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return storedType(user.id) && storedType(user.id)->name == "Member"; }));
    ASSERT_TRUE(waitUntil([&] { return rowNamed("Member") != nullptr; }));
    // The server's answer rebuilds the rows; a drag must start on the rows that stay.
    ASSERT_TRUE(waitUntil([&] {
        const keystone::Layout onServer = serverLayout();
        const auto* renamed = keystone::findStructure(onServer.structures, user.id);
        return renamed && renamed->name == "Member";
    }));
    settle();

    // Dragged onto a folder row: moved into it.
    auto drag = [&](QWidget* from, QPoint to) {
        const QPoint grab = centre(from);
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, grab);
        QTest::mouseMove(window->windowHandle(), grab + QPoint(0, 30));
        ASSERT_TRUE(plinth::Drag::active());
        pump();
        QTest::mouseMove(window->windowHandle(), to);
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, to);
        pump();
    };
    ASSERT_NO_FATAL_FAILURE(drag(rowNamed("Member"), centre(rowNamed("Outer"))));
    ASSERT_TRUE(waitUntil([&] { return storedType(user.id)->folderId == outer.id; }));
    // The store shows the move before the server has it; count from when it does.
    ASSERT_TRUE(waitUntil([&] {
        const keystone::Layout onServer = serverLayout();
        const auto* moved = keystone::findStructure(onServer.structures, user.id);
        return moved && moved->folderId == outer.id;
    }));
    const std::size_t sent = sentSince().size();

    // The outer folder, open, dragged where its child's row was: its subtree
    // is out of the tree during the drag, so it never lands inside itself.
    click(rowNamed("Outer"));
    auto* innerRow = rowNamed("Inner");
    ASSERT_NE(innerRow, nullptr);
    const QPoint innerAt = centre(innerRow);
    ASSERT_NO_FATAL_FAILURE(drag(rowNamed("Outer"), innerAt));
    settle();
    EXPECT_EQ(storedFolder(outer.id)->folderId, std::nullopt);
    EXPECT_EQ(storedFolder(inner.id)->folderId, outer.id);
    EXPECT_EQ(sentSince().size(), sent);

    // Dropped on free space: the data type goes back to the top level.
    ASSERT_NO_FATAL_FAILURE(drag(rowNamed("Member"), at(page->sidePanel(), QPoint(130, 700))));
    ASSERT_TRUE(waitUntil([&] { return storedType(user.id)->folderId == std::nullopt; }));
}

TEST_F(StructurePageTest, AViewerSelectsButChangesNothing) {
    boot("bob@example.com");
    auto ada = peer("ada@example.com");
    auto made = await(ada->api->createProject({"Shop"}));
    ASSERT_TRUE(made.has_value());
    project = *made;
    auto steps = newLayoutSteps(project.id);
    layout = std::get<keystone::Layout>(steps.front().layoutElement()->variant());
    const Structure user = type("User", {fieldOf("name", keystone::TypeDetails::empty(keystone::ValueType::string))});
    steps.push_back(user.save());
    ASSERT_TRUE(await(ada->api->projectDataTransaction(project.id, steps)));
    ASSERT_TRUE(await(ada->api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::viewer})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(project.id)));
    auto mine = await(api->getProjects()).value();
    ASSERT_TRUE(await(projects->local->saveProjects(mine)));
    ASSERT_NO_FATAL_FAILURE(showPage(user.id));
    EXPECT_EQ(page->sidePanel()->createMenu(), nullptr);
    EXPECT_EQ(page->headerMenu(), nullptr);
    EXPECT_TRUE(page->details()->findChildren<lumen::LumenPopupMenu*>().empty());
    auto* row = rowNamed("User");
    ASSERT_NE(row, nullptr);
    click(row);
    EXPECT_EQ(router->current, (StructureRoute{project.id, layout.id, user.id}.location()));
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, centre(row));
    pump();
    EXPECT_FALSE(row->isRenaming());
}

}  // namespace
}  // namespace atriumtest
