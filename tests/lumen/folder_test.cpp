/*
 * Builds tree rows from option structs, stacks them at the top of a plain window and drives them
 * with mouse and key events sent to that window. The fixture replaces the context menu opener with
 * one that records the entries it is handed, so a test can read a menu as data; one test installs
 * the tree-row menus instead and inspects the menu widget. Rows are added before the window is
 * shown, because events are aimed at positions that exist only after layout. Geometry, colours,
 * callbacks and open state are then read back from the rows.
 */
#include "lumen/components/folder.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"
#include "plinth/drag.hpp"
#include "plinth/overlay_host.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace lumen;
using Folder = LumenFolder<QString, int>;
using File = LumenFile<QString>;

// The same string fills the second and third fields of the data. Tests that must tell the shown
// name from the value handed to callbacks spell the options out, as with "Moved" and "moved".
File::Options file(const QString& name, bool selected = false) {
    return {.data = LumenIconFileData<QString>{icons::page, name, name}, .selected = selected};
}

// Owns one window per test. Widgets passed to add() become children of that window, so the raw
// pointers a test keeps are valid only until TearDown.
class FolderTest : public LumenTest {
protected:
    void SetUp() override {
        // The base class goes first, so the style, fonts and light theme are in place before the
        // window and its rows are made.
        LumenTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(320, 480);
        column = new QVBoxLayout(window.get());
        // Without margins or spacing the rows abut and span the whole 320 px, so a row's y depends
        // only on the heights of the rows above it.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Packs the rows at the top instead of sharing out the spare height, so hiding one lets
        // the later ones move up.
        column->setAlignment(Qt::AlignTop);
        previousOpener = contextMenuOpener();
        setContextMenuOpener([this](QWidget*, QPointF, LumenMenuItems entries) {
            // Keeps the entries themselves, not just their titles, so a test can run one later
            // through tap().
            menus.push_back(entries);
        });
    }
    void TearDown() override {
        // The recorder captures this fixture, so it has to be replaced before the fixture is
        // destroyed.
        setContextMenuOpener(previousOpener);
        // Deletes the rows along with the window, so none is left when the base class resets the
        // theme.
        window.reset();
        LumenTest::TearDown();
    }
    template <typename W>
    W* add(W* w) {
        // The layout hands the widget to the window as its parent. The caller must not delete it.
        column->addWidget(w);
        return w;
    }
    void show() {
        window->show();
        // The rename tests type into a line edit and rely on focus changes, which need an active
        // window.
        window->activateWindow();
        // ASSERT returns from this helper only; the calling test continues with the failure
        // recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Parks the pointer on the last pixel of the 320 x 480 window, away from the rows at the
        // top, so that no row starts out hovered.
        QTest::mouseMove(handle(), {319, 479});
    }
    // Events go to the QWindow rather than to a widget, so Qt itself finds the widget under the
    // pointer and delivers hover and grabs. The handle is null until the window has been created,
    // so use it after show().
    QWindow* handle() const { return window->windowHandle(); }
    QPoint centre(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(handle(), b, {}, centre(w)); }
    // Sends two full press and release pairs, so the double tap has to be recognised from separate
    // clicks.
    void doubleClick(QWidget* w) {
        click(w);
        click(w);
    }
    // Dividers have an empty title, so they are written as "---" to let one comparison cover both
    // order and dividers.
    static std::vector<QString> titles(const LumenMenuItems& entries) {
        std::vector<QString> out;
        for (const auto& e : entries) out.push_back(e.isDivider() ? "---" : e.title());
        return out;
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* column = nullptr;
    // One element per menu opened, in the order of the clicks. A click that opens no menu adds
    // nothing, so indexes count menus and not rows.
    std::vector<LumenMenuItems> menus;
    ContextMenuOpener previousOpener;  // put back afterwards: the application's menus
};

TEST_F(FolderTest, ChildrenAreIndentedTwentyPerLevelAndFilesTwentyMoreBeforeTheirIcon) {
    Folder::Options inner{.name = "Inner", .data = 2, .files = {file("Deep", true)}};
    auto* root = add(new Folder({.name = "Root", .icon = icons::folder, .openIcon = icons::folderOpen, .data = 1,
                                 .folders = {inner}, .files = {file("Top")}}));
    auto* empty = add(new Folder({.name = "Empty", .data = 3}));
    show();
    root->setOpen(true);
    // childRows() lists folders before files, so index 0 is "Inner" and 1 is "Top". The casts are
    // unchecked and depend on that order.
    auto* child = static_cast<Folder*>(root->childRows()[0]);
    auto* topFile = static_cast<File*>(root->childRows()[1]);
    child->setOpen(true);
    auto* deep = static_cast<File*>(child->childRows()[0]);
    const int x0 = root->row()->iconRect().x();
    // 8 of padding, 12 for the glyph and 8 of gap put the icon of a top-level folder at 28.
    EXPECT_EQ(x0, 8 + 12 + 8);
    EXPECT_EQ(child->row()->iconRect().x(), x0 + 20);
    // A file has no glyph but keeps the room for one: 8 + 20 + 20 = 48, the same x as the nested
    // folder's 28 + 20, so icons on one level line up.
    EXPECT_EQ(topFile->row()->iconRect().x(), 8 + 20 + 20);      // one level in, and 20 of space
    // Two levels in: 8 + 40 + 20 = 68.
    EXPECT_EQ(deep->row()->iconRect().x(), 8 + 40 + 20);
    EXPECT_EQ(child->row()->depth(), 1);
    EXPECT_EQ(deep->row()->depth(), 2);
    // No children: 12 px of space where the glyph would be, and nothing drawn there.
    EXPECT_EQ(empty->row()->iconRect().x(), x0);
    const QImage image = window->grab().toImage();
    // The grab covers the whole window, so the 12 x 16 glyph area is mapped from row to window
    // coordinates.
    const QRect glyph(empty->row()->mapTo(window.get(), QPoint(8, 8)), QSize(12, 16));
    // Picks the pixel that differs most from the background. If even that one is within 10, summed
    // over red, green and blue, nothing was drawn in the area.
    const QColor under = strongestInk(image, window->palette().color(QPalette::Window), glyph);
    EXPECT_LE(distance(under, window->palette().color(QPalette::Window)), 10);
}

TEST_F(FolderTest, StartsOpenOnlyForASelectedDirectChildAndKeepsItsStateAfterwards) {
    // A folder decides its selection with a predicate on its data, here true for 9, while a file
    // carries a plain flag.
    Folder::Options grandchild{.name = "G", .data = 9, .isSelected = [](const int& d) { return d == 9; }};
    auto* a = add(new Folder({.name = "A", .data = 1, .files = {file("x"), file("y", true)}}));
    auto* b = add(new Folder({.name = "B", .data = 2, .folders = {{.name = "C", .data = 3, .folders = {grandchild}}}}));
    // The variable is c but the folder is named "D". The selected "G" is its direct child, whereas
    // under "B" the same folder sits one level deeper, inside "C".
    auto* c = add(new Folder({.name = "D", .data = 4, .folders = {grandchild}}));
    show();
    EXPECT_TRUE(a->isOpen());
    EXPECT_FALSE(b->isOpen());  // only a second-level descendant is selected
    EXPECT_TRUE(c->isOpen());
    EXPECT_TRUE(a->childRows()[0]->isVisible());
    click(a->row());  // no tap callback: the row opens and closes
    EXPECT_FALSE(a->isOpen());
    EXPECT_FALSE(a->childRows()[0]->isVisible());
    // These options still contain the selected file "y", so the folder would open again if
    // setOptions applied the starting rule a second time.
    auto opts = a->options();
    opts.name = "A2";
    a->setOptions(opts);  // new contents keep the state
    EXPECT_FALSE(a->isOpen());
    EXPECT_EQ(a->row()->name(), "A2");
}

// A tap callback splits the row into two targets: the glyph opens and closes, and the rest of the
// row only reports the tap.
TEST_F(FolderTest, WithATapCallbackTheGlyphTogglesAndTheRowTaps) {
    int taps = 0;
    auto* f = add(new Folder({.name = "Pages", .data = 1, .files = {file("Home")}, .onTap = [&] { ++taps; }}));
    show();
    ASSERT_NE(f->row()->chevronButton(), nullptr);
    click(f->row());
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(f->isOpen());
    click(f->row()->chevronButton());
    EXPECT_TRUE(f->isOpen());
    // Still 1: the click on the glyph does not also count as a tap on the row.
    EXPECT_EQ(taps, 1);
}

// "Rename" and a divider go in front of the items when the row is both editable and has a rename
// callback. The menu itself needs an editable row with items of its own.
TEST_F(FolderTest, ContextMenuEntriesFollowEditableRenameAndItems) {
    const LumenMenuItems items = {LumenContextMenuItem::single("Delete", [] {})};
    const RenameCallback rename = [](const QString&, Done done) { done(); };
    auto* withRename = add(new Folder({.name = "A", .data = 1, .items = items, .editable = true, .onRename = rename}));
    auto* noRename = add(new Folder({.name = "B", .data = 2, .items = items, .editable = true}));
    auto* readOnly = add(new Folder({.name = "C", .data = 3, .items = items, .editable = false, .onRename = rename}));
    auto* noItems = add(new File({.data = LumenIconFileData<QString>{icons::page, "F", "f"}, .onRename = rename,
                                  .editable = true}));
    auto* fileItems = add(new File({.data = LumenIconFileData<QString>{icons::page, "G", "g"}, .onRename = rename,
                                    .items = items, .editable = true}));
    show();
    for (QWidget* w : {static_cast<QWidget*>(withRename->row()), static_cast<QWidget*>(noRename->row()),
                       static_cast<QWidget*>(readOnly->row()), static_cast<QWidget*>(noItems->row()),
                       static_cast<QWidget*>(fileItems->row())})
        click(w, Qt::RightButton);
    // Five right clicks open three menus: "C" is not editable and "F" has no items. So menus[2]
    // belongs to the file "G", the fifth row.
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(titles(menus[0]), (std::vector<QString>{"Rename", "---", "Delete"}));
    EXPECT_EQ(titles(menus[1]), (std::vector<QString>{"Delete"}));
    EXPECT_EQ(titles(menus[2]), (std::vector<QString>{"Rename", "---", "Delete"}));
    // "Rename" from the menu starts renaming.
    menus[0][0].tap();
    EXPECT_TRUE(withRename->row()->isRenaming());
    // A file without entries has no menu, but a double tap still renames.
    doubleClick(noItems->row());
    EXPECT_TRUE(noItems->row()->isRenaming());
}

TEST_F(FolderTest, TheDesignSystemsContextMenuShowsARowsEntries) {
    // Takes the place of the recorder set in SetUp, so menus stays empty here. TearDown still
    // restores the opener saved before both.
    installTreeRowContextMenus();
    int deletes = 0;
    const QList<ShortcutLetter> keys = {ShortcutLetter::cmd, ShortcutLetter::backspace};
    auto* f = add(new Folder({.name = "A", .data = 1,
                              .items = {LumenContextMenuItem::single("Delete", [&] { ++deletes; },
                                                                     {.icon = icons::close, .shortcuts = keys})},
                              .editable = true, .onRename = [](const QString&, Done done) { done(); }}));
    show();
    QTest::mouseClick(handle(), Qt::RightButton, {}, centre(f->row()));
    // The open menu is a descendant of the window, so it can be found by its type.
    auto* box = window->findChild<LumenMenuBox*>();
    ASSERT_NE(box, nullptr);
    const auto entries = box->entries();
    // entries() leaves the divider out; it is counted on its own further down.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->item().title(), "Rename");
    EXPECT_EQ(entries[1]->item().title(), "Delete");
    // The entry reaches the menu whole: its icon and its key caps too.
    EXPECT_EQ(entries[1]->item().icon(), std::optional<char32_t>(icons::close));
    EXPECT_EQ(entries[1]->item().shortcuts(), std::optional<QList<ShortcutLetter>>(keys));
    EXPECT_EQ(box->findChildren<LumenMenuDivider*>().size(), 1);
    click(entries[0]);
    EXPECT_TRUE(f->row()->isRenaming());
    EXPECT_EQ(deletes, 0);
}

TEST_F(FolderTest, RenameStartsFromTheNameCommitsOnceAndEndsWhenTheCallbackFinishes) {
    std::vector<QString> renames;
    // Holds the completion callback, which lets the test decide when the rename ends.
    Done finish;
    auto* f = add(new File({.data = LumenIconFileData<QString>{icons::page, "Home", "home"},
                            .onRename = [&](const QString& name, Done done) {
                                renames.push_back(name);
                                finish = done;
                            },
                            .editable = true}));
    // Something else that can take the focus away from the rename field.
    auto* other = add(new QLineEdit);
    show();
    doubleClick(f->row());
    ASSERT_TRUE(f->row()->isRenaming());
    QLineEdit* edit = f->row()->renameField()->lineEdit();
    EXPECT_EQ(edit->text(), "Home");
    // The result is "Start" and not "HomeStart", so the first key typed has to replace the old
    // name.
    QTest::keyClicks(edit, "Start");
    QTest::keyClick(edit, Qt::Key_Return);
    click(other);  // the focus loss after Enter is the same commit
    EXPECT_EQ(renames, std::vector<QString>{"Start"});
    EXPECT_TRUE(f->row()->isRenaming());  // until the rename has finished
    // Only this call ends the renaming. Neither Enter nor the loss of focus closes the field while
    // the callback is pending.
    finish();
    EXPECT_FALSE(f->row()->isRenaming());
    // The caller did not take the name: the next rename starts from the current one again.
    doubleClick(f->row());
    ASSERT_TRUE(f->row()->isRenaming());
    EXPECT_EQ(f->row()->renameField()->lineEdit()->text(), "Home");
}

TEST_F(FolderTest, SelectedRowsAreFilledAndNamesTurnPrimary) {
    const LumenColors& c = Lumen::lightTheme();
    auto* sel = add(new File(file("Selected", true)));
    auto* plain = add(new File(file("Plain")));
    show();
    EXPECT_EQ(sel->row()->fillColor(), c.widget.disabled);
    EXPECT_EQ(sel->row()->nameColor(), c.text.primary);
    EXPECT_EQ(plain->row()->nameColor(), c.text.secondary);
    const QImage image = window->grab().toImage();
    // x = 4 lies within the row's 8 px of left padding, clear of icon and text, so the pixel shows
    // only the fill.
    EXPECT_LE(distance(image.pixelColor(sel->row()->mapTo(window.get(), QPoint(4, sel->row()->height() / 2))),
                       c.widget.disabled), 10);
    QTest::mouseMove(handle(), centre(plain->row()));
    EXPECT_EQ(plain->row()->nameColor(), c.text.primary);
}

TEST_F(FolderTest, DraggedRowsLeaveTheirPlaceAndDropOnFoldersThatTakeTheirKind) {
    std::vector<QString> files;
    std::vector<int> folders;
    // The onWillAccept callbacks decide whether a drag is taken, and the onAccept ones receive the
    // data on a drop. Refusing "locked" gives one file that must never reach the list.
    const FolderDragTargetData<QString, int> target{
        .onAcceptFolder = [&](const int& d) { folders.push_back(d); },
        .onWillAcceptFolder = [](const int&) { return true; },
        .onAcceptFile = [&](const QString& f) { files.push_back(f); },
        .onWillAcceptFile = [](const QString& f) { return f != "locked"; },
    };
    // The folder has to be editable as well; drag target data alone does not make a row a drop
    // target.
    auto* dest = add(new Folder({.name = "Dest", .data = 1, .dragTargetData = target, .editable = true}));
    auto* moved = add(new File({.data = LumenIconFileData<QString>{icons::page, "Moved", "moved"}, .editable = true}));
    auto* below = add(new File({.data = LumenIconFileData<QString>{icons::page, "Below", "below"}, .editable = true}));
    auto* locked = add(new File({.data = LumenIconFileData<QString>{icons::page, "Locked", "locked"}, .editable = true}));
    show();
    const int belowY = below->y();
    const QPoint grab = centre(moved->row());
    QTest::mousePress(handle(), Qt::LeftButton, {}, grab);
    // The press alone starts nothing; moving 30 px with the button held begins the drag.
    QTest::mouseMove(handle(), grab + QPoint(0, 30));
    ASSERT_TRUE(plinth::Drag::active());
    // Hiding the dragged row only schedules a new layout. The positions below are right once that
    // event has been handled.
    QApplication::processEvents();
    EXPECT_FALSE(moved->isVisible());
    EXPECT_EQ(below->y(), moved->y());  // the rows below move up into its place
    EXPECT_LT(below->y(), belowY);
    const auto overlay = plinth::OverlayHost::of(window.get())->entries();
    ASSERT_FALSE(overlay.empty());
    auto* copy = overlay.back()->findChild<QLabel*>();  // the copy under the pointer
    ASSERT_NE(copy, nullptr);
    // The copy has a width of its own, unlike the row, which is as wide as the 320 px window.
    EXPECT_EQ(copy->width(), 244);
    QTest::mouseMove(handle(), centre(dest->row()));
    EXPECT_TRUE(dest->row()->fillColor() == Lumen::lightTheme().widget.hover);  // an accepted drag over it
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre(dest->row()));
    EXPECT_EQ(files, std::vector<QString>{"moved"});
    // The accept callback only records the data and removes no row, so the dragged row reappears
    // in its place.
    EXPECT_TRUE(moved->isVisible());
    // A refused file is not dropped.
    const QPoint lockedAt = centre(locked->row());
    QTest::mousePress(handle(), Qt::LeftButton, {}, lockedAt);
    QTest::mouseMove(handle(), lockedAt - QPoint(0, 30));
    QTest::mouseMove(handle(), centre(dest->row()));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre(dest->row()));
    // Still only "moved" from the first drag.
    EXPECT_EQ(files.size(), 1u);
    EXPECT_TRUE(folders.empty());
}

TEST_F(FolderTest, AFolderIsRefusedByItselfAndEverythingInside) {
    const FolderDragTargetData<QString, int> target{.onAcceptFolder = [](const int&) {},
                                                    .onWillAcceptFolder = [](const int&) { return true; }};
    // Each folder here is editable and has a target that agrees to everything, so a refusal can
    // come only from where the folder sits in the tree.
    Folder::Options grandchild{.name = "G", .data = 3, .dragTargetData = target, .editable = true};
    auto* root = add(new Folder({.name = "R", .data = 1,
                                 .folders = {{.name = "C", .data = 2, .folders = {grandchild}, .dragTargetData = target,
                                              .editable = true}},
                                 .dragTargetData = target, .editable = true}));
    auto* sibling = add(new Folder({.name = "S", .data = 4, .dragTargetData = target, .editable = true}));
    auto* noFiles = add(new Folder({.name = "N", .data = 5, .dragTargetData = target, .editable = true}));
    show();
    auto* child = static_cast<Folder*>(root->childRows()[0]);
    auto* grand = static_cast<Folder*>(child->childRows()[0]);
    // Stands for dragging "C": the flag marks a folder, followed by its data and the view it comes
    // from. The view is what lets a target find out whether it lies inside the dragged folder.
    const QVariant dragged = QVariant::fromValue(TreeDragPayload{true, QVariant::fromValue(2), child});
    // Asks the row's drop target directly, without moving a pointer. A row that has no target
    // counts as refusing.
    const auto acceptsAt = [&](FolderView* f) {
        auto* t = f->row()->findChild<plinth::DropTarget*>();
        return t && t->accepts(dragged);
    };
    EXPECT_FALSE(acceptsAt(child));
    EXPECT_FALSE(acceptsAt(grand));
    // The parent accepts although "C" is already its child; only the dragged folder and its
    // descendants refuse.
    EXPECT_TRUE(acceptsAt(root));
    EXPECT_TRUE(acceptsAt(sibling));
    // Without the file callbacks a file is not taken.
    const QVariant aFile = QVariant::fromValue(TreeDragPayload{false, QVariant::fromValue(QString("f")), {}});
    EXPECT_FALSE(noFiles->row()->findChild<plinth::DropTarget*>()->accepts(aFile));
}

TEST_F(FolderTest, ANonEditableFolderOpensButCannotBeDraggedOrDroppedOn) {
    // Neither editable nor onTap is set. Drag target data and a menu item are present, yet they
    // give the row no drop target and no menu.
    auto* f = add(new Folder({.name = "A", .data = 1, .files = {file("x")},
                              .dragTargetData = FolderDragTargetData<QString, int>{}, .items = {LumenContextMenuItem::single("Delete", [] {})}}));
    show();
    EXPECT_EQ(f->row()->findChild<plinth::DropTarget*>(), nullptr);
    click(f->row());
    EXPECT_TRUE(f->isOpen());
    EXPECT_TRUE(f->childRows()[0]->isVisible());
    const QPoint at = centre(f->row());
    QTest::mousePress(handle(), Qt::LeftButton, {}, at);
    // 40 px is further than the 30 that starts a drag on an editable row.
    QTest::mouseMove(handle(), at + QPoint(0, 40));
    // Checked while the button is still down, because a release would end a drag and hide the
    // difference.
    EXPECT_FALSE(plinth::Drag::active());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, at + QPoint(0, 40));
    click(f->row(), Qt::RightButton);
    EXPECT_TRUE(menus.empty());
}

}  // namespace
