// The editor page driven by real input events in a shown, active window,
// against the stateful test server, with Bob following from his own store.
#include "atrium/editor/editor_canvas.hpp"
#include "atrium/editor/editor_edits.hpp"
#include "atrium/editor/editor_fixture.hpp"
#include "atrium/editor/editor_panels.hpp"
#include "atrium/editor/presentation_page.hpp"
#include "atrium/fields/text_fields.hpp"
#include "atrium/properties/properties_column.hpp"

#include "atrium/state/file_picker_provider.hpp"

#include "keystone/core/error_handler.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/fonts.hpp"
#include "platform/file_picker.hpp"
#include "platform/image_loader.hpp"
#include "plinth/drag.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace atriumtest;

namespace {

class EditorCanvasTest : public EditorTest {
protected:
    std::unique_ptr<QWidget> window;
    PresentationPage* page = nullptr;
    std::shared_ptr<PresentationDetailsModel> details;

    void TearDown() override {
        window.reset();
        details.reset();
        EditorTest::TearDown();
    }

    void showPage() {
        lumen::loadFonts();
        // Menus open and close at once, also when this suite runs alone.
        lumen::setAnimationsEnabled(false);
        details = container->read(presentationDetailsModelProvider);
        window = std::make_unique<QWidget>();
        window->resize(1440, 900);
        page = new PresentationPage(*container, form->ids(), window.get());
        page->setGeometry(window->rect());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading() && label() == "73%"; })) << label().toStdString();
        QTest::mouseMove(handle(), QPoint(1439, 899));
    }

    EditorCanvas* canvas() const { return page->canvas(); }
    QString label() const {
        auto* l = page->toolsPanel()->scaleLabel();
        return l ? l->text() : QString();
    }
    QWindow* handle() const { return window->windowHandle(); }
    QPoint at(QWidget* w, QPointF p) const { return w->mapTo(window.get(), p.toPoint()); }
    QPoint onCanvas(QPointF p) const { return at(canvas(), p); }
    void key(int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(canvas(), Qt::Key(k), m); }
    void move(QPoint p) { QTest::mouseMove(handle(), p); }
    void press(QPoint p) { QTest::mousePress(handle(), Qt::LeftButton, {}, p); }
    void release(QPoint p) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, p); }
    void click(QPoint p) { QTest::mouseClick(handle(), Qt::LeftButton, {}, p); }

    // Drags the insert tile `label` to a point of the canvas, in steps.
    void dragTile(const QString& label, QPointF to) {
        if (!page->insertPanel()->isVisible()) key(Qt::Key_I);
        InsertTile* tile = page->insertPanel()->tile(label);
        ASSERT_NE(tile, nullptr);
        ASSERT_TRUE(tile->isVisible());
        const QPoint from = at(tile, tile->rect().center());
        move(from);
        press(from);
        move(from + QPoint(10, 0));
        ASSERT_TRUE(plinth::Drag::active());
        const QPoint target = onCanvas(to);
        move((from + target) / 2);
        move(target);
        release(target);
        EXPECT_FALSE(plinth::Drag::active());
    }

    std::vector<ProjectDataAction> lastTransaction() {
        return keystone::projectDataActionsFromJson(transactions().back());
    }
    static std::vector<Element> savedElements(const std::vector<ProjectDataAction>& actions) {
        std::vector<Element> out;
        for (const auto& a : actions)
            if (std::string(a.action()) == "save")
                if (const auto* e = std::get_if<Element>(&a.layoutElement()->variant())) out.push_back(*e);
        return out;
    }
};

TEST_F(EditorCanvasTest, ShortcutsZoomTheCanvasAndSpaceHoldsTheHand) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_TRUE(canvas()->hasFocus());

    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        const char* label;
    };
    const Step steps[] = {
        {Qt::Key_1, Qt::ControlModifier, "74%"},
        {Qt::Key_Equal, Qt::ControlModifier, "147%"},
        {Qt::Key_0, Qt::ControlModifier, "100%"},
        {Qt::Key_Minus, Qt::ControlModifier, "50%"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "100%"},
        {Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier, "50%"},
        {Qt::Key_2, Qt::ControlModifier, "50%"},  // nothing selected: nothing happens
        {Qt::Key_Equal, Qt::NoModifier, "50%"},   // not without the command key
    };
    for (const auto& s : steps) {
        key(s.key, s.mods);
        EXPECT_EQ(label(), s.label) << s.key;
    }

    // The scale menu above the label: "Zoom to Selection" fits the frame when nothing is selected.
    const QPoint trigger = at(page->toolsPanel()->scaleMenu(), page->toolsPanel()->scaleMenu()->rect().center());
    move(trigger);
    click(trigger);
    ASSERT_TRUE(page->toolsPanel()->scaleMenu()->isOpen());
    lumen::LumenMenuEntry* zoomToSelection = nullptr;
    QStringList titles;
    for (auto* e : page->toolsPanel()->scaleMenu()->menu()->findChildren<lumen::LumenMenuEntry*>()) {
        titles << e->item().title();
        if (e->item().title() == "Zoom to Selection") zoomToSelection = e;
    }
    EXPECT_EQ(titles, (QStringList{"Zoom In", "Zoom Out", "Zoom to 100%", "Zoom to Fit", "Zoom to Selection"}));
    ASSERT_NE(zoomToSelection, nullptr);
    const QPoint entry = at(zoomToSelection, zoomToSelection->rect().center());
    EXPECT_LT(entry.y(), trigger.y());  // the menu opens above the label
    move(entry);
    click(entry);
    EXPECT_EQ(label(), "73%");
    ASSERT_TRUE(waitUntil([&] { return !page->toolsPanel()->scaleMenu()->isOpen(); }));
    key(Qt::Key_1, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    ASSERT_EQ(label(), "37%");
    key(Qt::Key_0, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    ASSERT_EQ(label(), "50%");

    // The frame's corner stays put while zooming with the keys.
    const QPointF corner = canvas()->frameRect().topLeft();
    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(canvas()->frameRect().topLeft(), corner);
    EXPECT_EQ(canvas()->frameRect().size(), QSizeF(430, 932));

    // The widgets tab of the files column is the breakpoints panel; the insert
    // tool takes its place and the select tool brings it back.
    details->changeFileTab(FileTab::widgets);
    ASSERT_TRUE(page->breakpointsPanel()->isVisible());
    QStringList headings;
    for (auto* w : page->breakpointsPanel()->findChildren<QWidget*>())
        if (w->isVisible() && !w->accessibleName().isEmpty()) headings << w->accessibleName();
    EXPECT_EQ(headings, QStringList{"Breakpoints"});
    key(Qt::Key_I);
    EXPECT_FALSE(page->breakpointsPanel()->isVisible());
    key(Qt::Key_V);
    EXPECT_TRUE(page->breakpointsPanel()->isVisible());
    details->changeFileTab(FileTab::pages);
    EXPECT_FALSE(page->breakpointsPanel()->isVisible());

    // I opens the insert panel; holding Space shows the hand, a drag pans with
    // the closed hand, and the release always returns to the select tool.
    key(Qt::Key_I);
    EXPECT_TRUE(page->insertPanel()->isVisible());
    QTest::keyPress(canvas(), Qt::Key_Space);
    EXPECT_EQ(details->state().cursor, CursorType::drag);
    EXPECT_EQ(canvas()->cursor().shape(), Qt::OpenHandCursor);
    const QPoint start = onCanvas({300, 300});
    press(start);
    move(start + QPoint(40, 25));
    EXPECT_TRUE(details->state().dragging);
    EXPECT_EQ(canvas()->cursor().shape(), Qt::ClosedHandCursor);
    release(start + QPoint(40, 25));
    EXPECT_FALSE(details->state().dragging);
    EXPECT_EQ(canvas()->frameRect().topLeft(), corner + QPointF(40, 25));
    QTest::keyRelease(canvas(), Qt::Key_Space);
    EXPECT_EQ(details->state().cursor, CursorType::cursor);
    EXPECT_FALSE(page->insertPanel()->isVisible());
    EXPECT_NE(canvas()->cursor().shape(), Qt::OpenHandCursor);

    // Ctrl+wheel zooms about the pointer; the plain wheel pans.
    const double before = details->state().scale();
    const QPointF pointer = canvas()->frameRect().center();
    const QPointF pagePoint = details->state().transform.inverted().map(pointer);
    QWheelEvent zoom(pointer, canvas()->mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas(), &zoom);
    EXPECT_GT(details->state().scale(), before);
    const QPointF still = details->state().transform.map(pagePoint);
    EXPECT_NEAR(still.x(), pointer.x(), 1e-6);
    EXPECT_NEAR(still.y(), pointer.y(), 1e-6);
    const QPointF topLeft = canvas()->frameRect().topLeft();
    QWheelEvent pan(pointer, canvas()->mapToGlobal(pointer), QPoint(0, -30), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas(), &pan);
    EXPECT_EQ(canvas()->frameRect().topLeft(), topLeft + QPointF(0, -30));

    // Another breakpoint gives the frame its device size (at once while animations are off).
    details->updateUiState("breakpoint", "tablet");
    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(canvas()->frameRect().size(), QSizeF(1133, 744));
}

TEST_F(EditorCanvasTest, ABadgeShowsWhileTheConnectionIsBeingReestablished) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    QWidget* badge = page->offlineIndicator();
    EXPECT_FALSE(badge->isVisible());

    server.disconnectAll();  // the server ends the connection
    ASSERT_TRUE(waitUntil([&] { return badge->isVisible(); }));
    // At the canvas's top right, above it.
    const QRect onCanvas(canvas()->mapFrom(badge->parentWidget(), badge->pos()), badge->size());  // siblings
    EXPECT_TRUE(canvas()->rect().contains(onCanvas));
    EXPECT_LT(onCanvas.top(), 40);
    EXPECT_GT(onCanvas.left(), canvas()->width() / 2);
    EXPECT_EQ(badge->parentWidget()->childAt(badge->geometry().center()), badge);  // not under the canvas

    ASSERT_TRUE(waitUntil([&] {
        clock.advance(sprig::Millis(500));
        return warden->socket().connected();
    }));
    EXPECT_FALSE(badge->isVisible());
}

TEST_F(EditorCanvasTest, DraggedKindsBecomeElementsThatReachTheOtherMember) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const std::size_t before = transactions().size();

    // A container dropped on the empty page is its root: one transaction, one save.
    ASSERT_NO_FATAL_FAILURE(dragTile("Container", canvas()->frameRect().center()));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == before + 1; }));
    auto saved = savedElements(lastTransaction());
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(lastTransaction().size(), 1u);
    const Element root = saved.front();
    EXPECT_EQ(root.type, ElementType::container);
    EXPECT_EQ(root.usageId, home.id);
    EXPECT_FALSE(root.elementId);
    EXPECT_TRUE(hasWidth(root, 100));
    EXPECT_TRUE(hasHeight(root, 100));
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(root.id).has_value(); }));
    EXPECT_EQ(canvas()->elementPageRect(root.id)->size(), QSizeF(100, 100));
    ASSERT_TRUE(waitUntil([&] { return bobStore->element(project.id, root.id).has_value(); }));

    // Text dropped on the container goes inside it: the text and its parent.
    ASSERT_NO_FATAL_FAILURE(dragTile("Text", canvas()->elementScreenRect(root.id)->center()));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == before + 2; }));
    saved = savedElements(lastTransaction());
    ASSERT_EQ(saved.size(), 2u);
    const auto text = std::ranges::find_if(saved, [](const Element& e) { return e.type == ElementType::text; });
    ASSERT_NE(text, saved.end());
    EXPECT_EQ(text->elementId, root.id);
    ASSERT_TRUE(waitUntil([&] {
        auto r = bobStore->element(project.id, root.id);
        return r && r->children == std::vector{text->id};
    }));

    // Hover outlines the innermost element; a tap selects it, one outside the frame clears.
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(text->id).has_value(); }));
    const QPoint onText = onCanvas(canvas()->elementScreenRect(text->id)->center());
    move(onText);
    EXPECT_EQ(form->state().value.hoveredElementId(), text->id);
    EXPECT_EQ(form->state().value.hoverIds, (std::vector{root.id, text->id}));
    click(onText);
    ASSERT_TRUE(form->state().value.element);
    EXPECT_EQ(form->state().value.element->element->id, text->id);
    click(onCanvas({5, 5}));
    EXPECT_FALSE(form->state().value.element);

    // And back: Bob's element, sent and broadcast as his editor does, shows on Ada's canvas.
    Element bobs = newElement("ele_bob", ElementType::container, layout.id, home.id, root.id);
    Element parent = *bobStore->element(project.id, root.id);
    parent.children.push_back(bobs.id);
    const std::vector<ProjectDataAction> bobEdit{ProjectDataAction::save(bobs), ProjectDataAction::save(parent)};
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, bobEdit)));
    bob->send("realtime-change", Json{{"projectId", project.id}, {"userId", bob->userId}, {"data", toJson(bobEdit)}});
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(bobs.id).has_value(); }));
    EXPECT_EQ(canvas()->elementPageRect(bobs.id)->size(), QSizeF(100, 100));
    EXPECT_EQ(transactions().size(), before + 3);  // Bob's own; nothing sent back
}

TEST_F(EditorCanvasTest, AHandleDragSendsLiveEditsAndOneCommit) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    const std::string id = waitForRoot();
    ASSERT_TRUE(waitUntil([&] { return bobStore->element(project.id, id).has_value(); }));
    key(Qt::Key_0, Qt::ControlModifier);  // 100%: screen pixels are page pixels
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(id).has_value(); }));
    const QRectF box = *canvas()->elementScreenRect(id);
    click(onCanvas(box.center()));
    ASSERT_TRUE(form->state().value.element);

    const std::size_t sent = transactions().size();
    const std::size_t heard = heardEdits();
    const QPoint handle = onCanvas(QPointF(box.right(), box.center().y()));
    move(handle);
    EXPECT_EQ(canvas()->cursor().shape(), Qt::SizeHorCursor);
    press(handle);
    for (int dx : {10, 20, 30}) move(handle + QPoint(dx, 0));
    ASSERT_TRUE(waitUntil([&] { return hasWidth(bobStore->element(project.id, id), 130); }));
    EXPECT_EQ(transactions().size(), sent);  // live edits stay off the server
    release(handle + QPoint(30, 0));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    const auto saved = savedElements(lastTransaction());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(hasWidth(saved.front(), 130));
    EXPECT_TRUE(hasHeight(saved.front(), 100));
    ASSERT_TRUE(waitUntil([&] { return heardEdits() == heard + 4; }));  // three live edits, then the commit
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementPageRect(id)->width() == 130; }));

    // The left handle grows the element when dragged left and shrinks it, never below zero, dragged right.
    const QRectF wide = *canvas()->elementScreenRect(id);
    const QPoint left = onCanvas(QPointF(wide.left(), wide.center().y()));
    press(left);
    move(left + QPoint(200, 0));
    release(left + QPoint(200, 0));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 2; }));
    EXPECT_TRUE(hasWidth(savedElements(lastTransaction()).front(), 0));
}

TEST_F(EditorCanvasTest, BracketsMoveTheSelectedElementAmongItsSiblingsAndArrowsKeepTheFocus) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    const std::string root = waitForRoot();
    ASSERT_TRUE(run(form->createElement(ElementType::container, root)));
    ASSERT_TRUE(waitUntil([&] { return shown(root) && shown(root)->children.size() == 1; }));
    ASSERT_TRUE(run(form->createElement(ElementType::text, root)));
    ASSERT_TRUE(waitUntil([&] { return shown(root) && shown(root)->children.size() == 2; }));
    const auto children = shown(root)->children;
    const std::string first = children[0], second = children[1];
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(first).has_value(); }));
    click(onCanvas(canvas()->elementScreenRect(first)->center()));
    ASSERT_TRUE(form->state().value.element);
    ASSERT_EQ(form->state().value.element->element->id, first);

    // [ moves it one place later, ] one earlier; at either end nothing is sent.
    struct Step {
        int key;
        std::vector<std::string> order;
        bool sends;
    };
    const Step steps[] = {
        {Qt::Key_BracketLeft, {second, first}, true},
        {Qt::Key_BracketLeft, {second, first}, false},  // already last
        {Qt::Key_BracketRight, {first, second}, true},
        {Qt::Key_BracketRight, {first, second}, false},  // already first
    };
    for (const auto& s : steps) {
        const std::size_t before = transactions().size();
        key(s.key);
        if (s.sends) {
            ASSERT_TRUE(waitUntil([&] { return transactions().size() == before + 1; })) << s.key;
        }
        ASSERT_TRUE(waitUntil([&] { return shown(root)->children == s.order; })) << s.key;
        QTest::qWait(50);
        EXPECT_EQ(transactions().size(), before + (s.sends ? 1 : 0)) << s.key;
        EXPECT_EQ(form->state().value.element->element->id, first);  // the moved element stays selected
    }

    // The arrows are bound while an element is selected: the focus stays on the
    // canvas and nothing changes.
    const std::size_t before = transactions().size();
    const QRectF box = *canvas()->elementPageRect(first);
    for (int k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) key(k);
    QTest::qWait(50);
    EXPECT_TRUE(canvas()->hasFocus());
    EXPECT_EQ(transactions().size(), before);
    EXPECT_EQ(*canvas()->elementPageRect(first), box);
    EXPECT_EQ(form->state().value.element->element->id, first);
}

TEST_F(EditorCanvasTest, ARefusedDeleteRestoresTheElementWithItsChildrenAndShowsTheToast) {
    ASSERT_NO_FATAL_FAILURE(openShared());
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const auto ids = nestedTree();  // root, child, leaf
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(ids[1]).has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return bobStore->element(project.id, ids[2]).has_value(); }));
    form->selectElement(ids[1]);

    server.scriptJson({{"method", "POST"},
                       {"path", "/projects/" + project.id + "/data"},
                       {"status", 403},
                       {"body", "editor_access_required"},
                       {"times", 1}});
    const std::size_t before = transactions().size();
    key(Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == before + 1; }));
    const std::string message = "error: " + keystone::ErrorHandler::project("editor_access_required");
    ASSERT_TRUE(waitUntil([&] { return std::ranges::count(toastTexts(), message) == 1; }));
    ASSERT_TRUE(waitUntil([&] {
        return canvas()->elementScreenRect(ids[1]).has_value() && canvas()->elementScreenRect(ids[2]).has_value();
    }));
    for (const auto& id : ids) EXPECT_TRUE(stored(id)) << id;
    EXPECT_TRUE(bobStore->element(project.id, ids[2]));
    clock.advance(sprig::Millis(4900));
    EXPECT_EQ(std::ranges::count(toastTexts(), message), 1);
    clock.advance(sprig::Millis(100));
    EXPECT_EQ(std::ranges::count(toastTexts(), message), 0);

    // Accepted with Delete: gone here, on the server and at Bob's.
    ASSERT_TRUE(waitUntil([&] { return form->state().value.element.has_value(); }));
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return !bobStore->element(project.id, ids[2]) && !bobStore->element(project.id, ids[1]); }));
    EXPECT_FALSE(canvas()->elementScreenRect(ids[1]));
    EXPECT_TRUE(canvas()->elementScreenRect(ids[0]));
}

}  // namespace

namespace {

TEST_F(EditorCanvasTest, AViewerSelectsButGetsNoHandlesDropsOrDeletes) {
    boot();
    bob = peer("bob@example.com");
    // Bob's project with a container on its home page; Ada only views it.
    project = await(bob->api->createProject({"Bob's"})).value();
    auto made = newLayoutSteps(project.id);
    layout = std::get<keystone::Layout>(made.front().layoutElement()->variant());
    home = std::get<keystone::Page>(made.back().layoutElement()->variant());
    Element box = newElement("ele_box", ElementType::container, layout.id, home.id, std::nullopt);
    made.push_back(ProjectDataAction::save(box));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, made)));
    ASSERT_TRUE(await(bob->api->inviteNewMembers(project.id, {{me.email}, MemberRole::viewer})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(project.id)));
    projectVm = container->read(projectViewModelProvider, std::optional(project.id));
    openEditor();
    ASSERT_TRUE(waitUntil([&] { return view->state().value && view->state().value->element; }));
    ASSERT_FALSE(view->state().value->authMember.canEdit());
    ASSERT_NO_FATAL_FAILURE(showPage());
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(box.id).has_value(); }));
    const QRectF rect = *canvas()->elementScreenRect(box.id);
    const std::size_t before = transactions().size();
    const auto storedBefore = stored(box.id);

    click(onCanvas(rect.center()));  // looking is allowed
    ASSERT_TRUE(form->state().value.element);
    const QPoint handle = onCanvas(QPointF(rect.right(), rect.center().y()));
    move(handle);
    EXPECT_NE(canvas()->cursor().shape(), Qt::SizeHorCursor);
    press(handle);
    move(handle + QPoint(30, 0));
    release(handle + QPoint(30, 0));
    key(Qt::Key_Delete);
    ASSERT_NO_FATAL_FAILURE(dragTile("Text", canvas()->elementScreenRect(box.id)->center()));
    QTest::qWait(200);
    EXPECT_EQ(transactions().size(), before);
    EXPECT_EQ(stored(box.id), storedBefore);
    EXPECT_EQ(canvas()->elementPageRect(box.id)->size(), QSizeF(100, 100));
}

}  // namespace

namespace {

// The colour painted at a point of the canvas, as it shows now.
QColor paintedAt(EditorCanvas* canvas, QPointF at) {
    return canvas->grab().toImage().pixelColor(at.toPoint());
}

// The test server's files by the program's own loader, and no Internet: an
// address elsewhere fails at once, as it does offline.
class OfflineImageLoader final : public keystone::preview::ImageLoader {
public:
    void fetch(const QUrl& url, std::function<void(Result)> done) override {
        if (url.host() == QStringLiteral("127.0.0.1") || url.host() == QStringLiteral("localhost"))
            network_.fetch(url, std::move(done));
        else
            done(std::unexpected(QStringLiteral("offline")));
    }

private:
    platform::NetworkImageLoader network_;
};

TEST_F(EditorCanvasTest, AnUploadedPictureIsPaintedAsAFillAndAsAnImageAndAnImageThatCannotLoadShowsThePlaceholder) {
    auto picker = std::make_shared<platform::FakeFilePicker>();
    imageLoader = std::make_shared<OfflineImageLoader>();
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    container->provide(filePickerProvider, std::static_pointer_cast<platform::FilePicker>(picker));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());

    // A red and a blue picture uploaded as assets of the layout.
    QTemporaryDir dir;
    std::vector<keystone::Asset> assets;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        const QString file = dir.filePath(colour.name().mid(1) + ".png");
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(file));
        picker->answers = {{file}};
        await(form->createAsset());
        ASSERT_TRUE(waitUntil([&] { return view->state().value->layout->assets.size() == assets.size() + 1; }));
        assets.push_back(view->state().value->layout->assets.back());
    }
    ASSERT_NE(assets[0].id, assets[1].id);

    // A container filled with the red one, holding a new image (its default
    // address is out of reach), an image of the blue asset and one whose
    // address answers 404.
    ASSERT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
    const std::string box = waitForRoot();
    for (std::size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(run(form->createElement(ElementType::image, box)));
        ASSERT_TRUE(waitUntil([&] { return shown(box) && shown(box)->children.size() == n; }));
    }
    const std::vector<std::string> images = shown(box)->children;
    keystone::ContainerImage fill = keystone::ContainerImage::empty();
    fill.imageData = {keystone::ImageType::asset, keystone::units::stringValue(assets[0].id)};
    ASSERT_TRUE(run(form->saveElementProperties(
        box,
        [fill](keystone::ElementProperties& p) {
            auto& box = std::get<keystone::ContainerElementProperties>(p.core).mutableRecord();
            box.decoration.background = keystone::ContainerImageBackground{fill};
            box.stack.type = keystone::StackType::vertical;  // the images one under another
            p.general.mut().size = keystone::ElementSize::fromSides(400, 400);
        },
        true)));
    const std::string missing = server.baseUrl().toStdString() + "/files/missing";
    const std::pair<std::string, keystone::ImageDataProperties> sources[] = {
        {images[1], {keystone::ImageType::asset, keystone::units::stringValue(assets[1].id)}},
        {images[2], {keystone::ImageType::network, keystone::units::stringValue(missing)}},
    };
    for (const auto& [id, source] : sources)
        ASSERT_TRUE(run(form->saveElementProperties(
            id,
            [source](keystone::ElementProperties& p) {
                std::get<keystone::ImageElementProperties>(p.core).mutableRecord().imageData = source;
            },
            true)));
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] {
        auto b = canvas()->elementScreenRect(box);
        return b && b->width() == 400 &&
               std::ranges::all_of(images, [&](const std::string& i) { return canvas()->elementScreenRect(i).has_value(); });
    }));

    // The fill shows beside the images; the placeholder for a picture that
    // cannot be shown is light grey (the page behind is white).
    const QRectF outer = *canvas()->elementScreenRect(box);
    std::vector<QRectF> inner;
    for (const auto& i : images) inner.push_back(*canvas()->elementScreenRect(i));
    const QPointF beside(outer.right() - 5, outer.bottom() - 5);
    ASSERT_TRUE(std::ranges::none_of(inner, [&](const QRectF& r) { return r.contains(beside); }));
    EXPECT_TRUE(waitUntil([&] { return paintedAt(canvas(), beside) == QColor(Qt::red); }))
        << paintedAt(canvas(), beside).name().toStdString();
    const QColor expected[] = {QColor(0xEE, 0xEE, 0xEE), QColor(Qt::blue), QColor(0xEE, 0xEE, 0xEE)};
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(inner[i].isEmpty());
        const QPointF in = inner[i].topLeft() + QPointF(inner[i].width() * 0.1, inner[i].height() * 0.1);
        EXPECT_TRUE(waitUntil([&] { return paintedAt(canvas(), in) == expected[i]; }))
            << paintedAt(canvas(), in).name().toStdString();
    }

    // Each asset was fetched once, however often the canvas painted it since.
    for (const auto& asset : assets) {
        const auto path = QUrl(QString::fromStdString(asset.path)).path().toStdString();
        EXPECT_EQ(requestsTo(server, "GET", path).size(), 1u);
    }
}

}  // namespace

namespace {

std::vector<std::optional<std::string>> pagesOf(const std::optional<Element>& e) {
    if (!e) return {};
    return std::get<keystone::PageViewElementProperties>(e->properties.core).record().pageChild;
}

TEST_F(EditorCanvasTest, ADropOnAPageViewFillsThePageShownAndOneWithNoPlaceIsRefusedWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    ASSERT_TRUE(run(form->createElement(ElementType::pageView, std::nullopt)));
    const std::string pages = waitForRoot();
    ASSERT_TRUE(run(form->saveElementProperties(
        pages, [](keystone::ElementProperties& p) { p.general.mut().size = keystone::ElementSize::fromSides(300, 300); },
        true)));
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] {
        auto r = canvas()->elementPageRect(pages);
        return r && r->width() == 300;
    }));
    auto centre = [&] { return canvas()->elementScreenRect(pages)->center(); };

    // Into the page shown, the first: the text is in the slot and on the canvas.
    std::size_t sent = transactions().size();
    ASSERT_NO_FATAL_FAILURE(dragTile("Text", centre()));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    ASSERT_TRUE(waitUntil([&] { return shown(pages) && shown(pages)->children.size() == 1; }));
    const std::string text = shown(pages)->children.front();
    EXPECT_EQ(pagesOf(onServer(pages)), (std::vector<std::optional<std::string>>{text}));
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(text).has_value(); }));

    // A second drop on that page has no place there: refused, told, nothing sent.
    sent = transactions().size();
    const std::string taken = "warning: Page 1 of the page view already holds an element: add a page for the new one.";
    ASSERT_NO_FATAL_FAILURE(dragTile("Container", centre()));
    ASSERT_TRUE(waitUntil([&] { return std::ranges::count(toastTexts(), taken) == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(transactions().size(), sent);
    EXPECT_EQ(shown(pages)->children.size(), 1u);

    // With a second page shown, the drop fills it.
    ASSERT_TRUE(run(form->saveElementProperties(
        pages,
        [](keystone::ElementProperties& p) {
            std::get<keystone::PageViewElementProperties>(p.core).mutableRecord().pageChild.push_back(std::nullopt);
        },
        true)));
    details->updateUiState(pages, "1");
    ASSERT_TRUE(waitUntil([&] { return !canvas()->elementScreenRect(text).has_value(); }));
    sent = transactions().size();
    ASSERT_NO_FATAL_FAILURE(dragTile("Container", centre()));
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    ASSERT_TRUE(waitUntil([&] { return shown(pages) && shown(pages)->children.size() == 2; }));
    const std::string box = shown(pages)->children.back();
    EXPECT_EQ(pagesOf(onServer(pages)), (std::vector<std::optional<std::string>>{text, box}));
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(box).has_value(); }));

    // On the page beside its root: no second root, and the user is told why.
    sent = transactions().size();
    const QRectF root = *canvas()->elementScreenRect(pages);
    const QPointF beside(root.center().x(), root.bottom() + 40);
    ASSERT_TRUE(canvas()->frameRect().contains(beside) && canvas()->rect().contains(beside.toPoint()));
    ASSERT_NO_FATAL_FAILURE(dragTile("Text", beside));
    const std::string oneRoot =
        "warning: A page has one root element: drop new elements inside an element that takes children.";
    ASSERT_TRUE(waitUntil([&] { return std::ranges::count(toastTexts(), oneRoot) == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(transactions().size(), sent);
}

}  // namespace

namespace {

TEST_F(EditorCanvasTest, EscapeSelectsTheParentOfAnElementItsChildrenCover) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const auto ids = nestedTree();  // root, its child filling it, the child's text
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(ids[2]).has_value(); }));
    const QRectF root = *canvas()->elementScreenRect(ids[0]);
    ASSERT_EQ(*canvas()->elementScreenRect(ids[1]), root);  // no click reaches the root
    const QPointF onText = canvas()->elementScreenRect(ids[2])->center();
    click(onCanvas(onText));
    ASSERT_TRUE(form->state().value.element);
    ASSERT_EQ(form->state().value.element->element->id, ids[2]);

    // Up one level a press, and from the root to nothing.
    for (const std::optional<std::string>& expected :
         {std::optional(ids[1]), std::optional(ids[0]), std::optional<std::string>()}) {
        key(Qt::Key_Escape);
        const auto& selected = form->state().value.element;
        EXPECT_EQ(selected ? std::optional(selected->element->id) : std::nullopt, expected);
    }
    ASSERT_TRUE(canvas()->hasFocus());
}

TEST_F(EditorCanvasTest, EscapeClosesAMenuOpenOverTheEditorBeforeItSelectsAParent) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const auto ids = nestedTree();
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(ids[2]).has_value(); }));
    const QPoint onText = onCanvas(canvas()->elementScreenRect(ids[2])->center());
    move(onText);
    click(onText);
    auto selected = [&] {
        const auto& e = form->state().value.element;
        return e ? std::optional(e->element->id) : std::nullopt;
    };
    ASSERT_EQ(selected(), ids[2]);

    lumen::LumenPopupMenu* menu = page->toolsPanel()->scaleMenu();
    const QPoint onMenu = at(menu, menu->rect().center());
    move(onMenu);
    click(onMenu);
    ASSERT_TRUE(waitUntil([&] { return menu->isOpen(); }));
    QTest::keyClick(handle(), Qt::Key_Escape);  // through the window, as typed
    ASSERT_TRUE(waitUntil([&] { return !menu->isOpen(); }));
    EXPECT_EQ(selected(), ids[2]) << "the key that closed the menu also went to the canvas";
    QTest::keyClick(handle(), Qt::Key_Escape);
    EXPECT_EQ(selected(), ids[1]);
}

TEST_F(EditorCanvasTest, TheEditorKeysWorkWhereverThePageHasTheFocusButInATextInput) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const auto ids = nestedTree();
    ASSERT_TRUE(waitUntil([&] { return canvas()->elementScreenRect(ids[2]).has_value(); }));

    // The focus on the properties column, by a click on its empty lower part.
    QScrollArea* column = page->propertiesColumn()->scrollArea();
    const QPoint below = at(column, QPointF(column->width() / 2.0, column->height() - 10));
    move(below);
    click(below);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(focused, canvas());
    ASSERT_TRUE(page->isAncestorOf(focused));
    ASSERT_FALSE(focused->testAttribute(Qt::WA_InputMethodEnabled));

    auto press = [&](int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(handle(), Qt::Key(k), m); };
    press(Qt::Key_I);
    EXPECT_TRUE(page->insertPanel()->isVisible());
    press(Qt::Key_V);
    EXPECT_FALSE(page->insertPanel()->isVisible());
    const double fitted = details->state().scale();
    press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(details->state().scale(), 2 * fitted);
    QTest::keyPress(handle(), Qt::Key_Space);
    EXPECT_EQ(details->state().cursor, CursorType::drag);
    QTest::keyRelease(handle(), Qt::Key_Space);
    EXPECT_EQ(details->state().cursor, CursorType::cursor);

    form->selectElement(ids[2]);
    press(Qt::Key_Escape);
    ASSERT_TRUE(form->state().value.element);
    EXPECT_EQ(form->state().value.element->element->id, ids[1]);
    const std::size_t sent = transactions().size();
    press(Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return transactions().size() == sent + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !shown(ids[1]).has_value(); }));
    EXPECT_EQ(QApplication::focusWidget(), focused);

    // A text input keeps its keys: the root's name is typed, not a tool chosen.
    form->selectElement(std::nullopt);
    ContentInput* input = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* e : page->propertiesColumn()->findChildren<ContentInput*>())
            if (e->isVisible() && e->isEnabled() && e->field()->editor()) return (input = e) != nullptr;
        return false;
    }));
    QWidget* editor = input->field()->editor();
    const QPoint inInput = at(editor, editor->rect().center());
    move(inInput);
    click(inInput);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QMetaObject::invokeMethod(editor, "selectAll");
    for (int k : {Qt::Key_I, Qt::Key_V, Qt::Key_Space, Qt::Key_BracketLeft}) press(k);
    EXPECT_EQ(input->text(), "iv [");
    EXPECT_FALSE(page->insertPanel()->isVisible());
    EXPECT_EQ(details->state().cursor, CursorType::cursor);
    const QString before = label();
    press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(label(), before);
}

}  // namespace
