/*
 * Sends simulated mouse and key events to a LumenSelect field and the SelectList it opens, then
 * checks labels, colours, placement, filtering and reported picks. A test builds its fields with
 * make() and then calls show(), because pointer events go to the window's handle and positions
 * inside a widget are first mapped to that window. Picks arrive in `picked` through onChanged,
 * while the field keeps the value its caller gave it. Most tests share kFruit, whose rows in the
 * open list include a group header, so row numbers and values are not the same thing.
 */
#include "lumen/components/select.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using namespace lumen;
using SelectItem = LumenSelectItem<int>;

class SelectTest : public LumenTest {
protected:
    // The button covers x 300 to 419, clear of fields and lists that start at x 20 and are at most
    // 200 wide, so a click on it always counts as outside an open list.
    void SetUp() override {
        LumenTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(500, 460);
        beneath = new QPushButton("beneath", window.get());
        beneath->setGeometry(300, 380, 120, 40);
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++beneathClicks; });
    }
    // The window owns the button and every field from make(), so all of them are destroyed before
    // the base fixture is taken down.
    void TearDown() override {
        window.reset();
        LumenTest::TearDown();
    }
    // Records picks in `picked` unless the test brings its own onChanged. Every field lands at the
    // same spot, so a test with several must move the later ones. Call it before show(), as Qt
    // does not show children added to a window that is already visible.
    LumenSelect<int>* make(LumenSelect<int>::Options options) {
        if (!options.onChanged) options.onChanged = [this](const int& v) { picked.push_back(v); };
        auto* s = new LumenSelect<int>(std::move(options), window.get());
        s->setGeometry(20, 20, 200, s->sizeHint().height());
        return s;
    }
    // Waits until the window is active, which keyboard focus depends on, then parks the pointer in
    // the last pixel of the 500 by 460 window so that no field starts out hovered.
    void show() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        move({499, 459});
    }
    QWindow* handle() const { return window->windowHandle(); }
    void move(QPoint at) { QTest::mouseMove(handle(), at); }
    QPoint at(QWidget* w, QPoint local) const { return w->mapTo(window.get(), local); }
    void click(QPoint windowPos) { QTest::mouseClick(handle(), Qt::LeftButton, {}, windowPos); }
    void click(QWidget* w) { click(at(w, w->rect().center())); }
    // The row's rectangle is read at the moment of the click and is relative to the list, so it
    // also works for a list that has scrolled.
    void clickRow(SelectList* list, int row) { click(at(list, list->rowRect(row).center())); }
    // Headers get a "# " prefix, so one comparison checks both the order of the rows and which of
    // them are headers.
    static std::vector<QString> texts(const SelectList* list) {
        std::vector<QString> out;
        for (int r = 0; r < int(list->rows().size()); ++r)
            out.push_back(list->rows()[std::size_t(r)].header ? "# " + list->rowText(r) : list->rowText(r));
        return out;
    }

    std::unique_ptr<QWidget> window;
    QPushButton* beneath = nullptr;
    int beneathClicks = 0;
    // Values in the order they were reported; empty means that nothing was picked.
    std::vector<int> picked;
};

// Opened, this gives six rows: Apple 0, Banana 1, the Berries header 2, Cherry 3, Strawberry 4
// (disabled) and Grape 5.
const std::vector<SelectItem> kFruit = {SelectItem::single("Apple", 1), SelectItem::single("Banana", 2),
                                  SelectItem::group("Berries", {{3, "Cherry"}, {4, "Strawberry", false}}),
                                  SelectItem::single("Grape", 5)};

TEST_F(SelectTest, FieldShowsTheChosenLabelUnknownOrTheBuiltLabel) {
    auto* s = make({.items = kFruit, .value = 3});
    EXPECT_EQ(s->label(), "Cherry");
    // A value that no entry carries and no value at all both read "Unknown".
    s->setValue(42);
    EXPECT_EQ(s->label(), "Unknown");
    s->setValue(std::nullopt);
    EXPECT_EQ(s->label(), "Unknown");
    // New entries relabel the same value.
    s->setValue(1);
    s->setItems({SelectItem::single("Pomme", 1)});
    EXPECT_EQ(s->label(), "Pomme");
    // A label builder takes precedence over the entries: value 1 now reads "#1" although "Pomme"
    // still matches it.
    s->setLabelBuilder([](const std::optional<int>& v) { return v ? QString("#%1").arg(*v) : QString("none"); });
    EXPECT_EQ(s->label(), "#1");
}

TEST_F(SelectTest, EntriesFlattenGroupsAndGroupsAreEqualOnlyWithTheSameList) {
    // Flattening drops the header, so Strawberry is at index 3 here but at row 4 in an open list.
    const auto flat = getItems(kFruit);
    ASSERT_EQ(flat.size(), 5u);
    EXPECT_EQ(flat[3].label, "Strawberry");
    EXPECT_FALSE(flat[3].enabled);
    const auto group = SelectItem::group("G", {{1, "a"}});
    EXPECT_EQ(group, group);
    // Equal contents are not enough for groups: the second one is built with a list of its own.
    // Single entries compare by label, value and enabled flag.
    EXPECT_NE(group, SelectItem::group("G", {{1, "a"}}));
    EXPECT_EQ(SelectItem::single("a", 1), SelectItem::single("a", 1));
    EXPECT_NE(SelectItem::single("a", 1), SelectItem::single("a", 1, false));
}

TEST_F(SelectTest, FieldLookFollowsPointerPropertiesAndEnabled) {
    const LumenColors& c = Lumen::lightTheme();
    auto* plain = make({.items = kFruit, .value = 1});
    auto* props = make({.items = kFruit, .value = 1, .properties = true});
    props->move(20, 80);
    auto* off = make({.items = kFruit, .enabled = false, .value = 1});
    off->move(20, 140);
    show();
    EXPECT_EQ(plain->borderColor(), c.border.base);
    EXPECT_EQ(plain->fillColor(), c.background);
    EXPECT_EQ(props->borderColor().alpha(), 0);  // no visible border at rest
    EXPECT_EQ(props->fillColor(), c.widget.base);
    // The border colour appears only with the pointer over the field, so the resting colours have
    // to be checked before this move.
    move(at(props, props->rect().center()));
    EXPECT_EQ(props->borderColor(), c.primary.base);
    const QImage image = window->grab().toImage();
    // Samples the left edge at mid height; the tolerance of 60 accepts a pixel that is not exactly
    // the primary colour.
    EXPECT_LE(distance(image.pixelColor(at(props, {0, props->height() / 2})), c.primary.base), 60);
    EXPECT_EQ(off->fillColor(), c.widget.base);
    EXPECT_EQ(off->labelColor(), c.text.tertiary);
    click(off);
    EXPECT_FALSE(off->isOpen());
}

TEST_F(SelectTest, OpensBelowWithGroupsAndPickReportsAndCloses) {
    auto* s = make({.items = kFruit, .value = 2});
    show();
    click(s);
    ASSERT_TRUE(s->isOpen());
    SelectList* list = s->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(texts(list), (std::vector<QString>{"Apple", "Banana", "# Berries", "Cherry", "Strawberry", "Grape"}));
    const QRect placed(at(list, {0, 0}), list->size());
    // QRect::bottom() is the last row of pixels inside the field, so 1 leads to the first row
    // below it and 8 is the gap.
    EXPECT_EQ(placed.top(), s->geometry().bottom() + 1 + 8);
    EXPECT_EQ(placed.width(), s->width());
    EXPECT_EQ(list->focusRow(), 1);  // the chosen entry
    // The disabled entry is not highlighted and ignores a tap.
    move(at(list, list->rowRect(4).center()));
    // Row 4 is Strawberry. Neither hovering nor clicking it may report a value or close the list.
    EXPECT_FALSE(list->hoverRow());
    clickRow(list, 4);
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(s->isOpen());
    // The chosen entry can be picked again, like any other.
    clickRow(list, 3);
    // Row 3 is Cherry, which carries the value 3; the header at row 2 makes the two numbers agree.
    EXPECT_EQ(picked, std::vector<int>{3});
    EXPECT_FALSE(s->isOpen());
    EXPECT_EQ(s->label(), "Banana");  // the caller owns the value
}

TEST_F(SelectTest, TapOutsideClosesWithoutChangeAndReachesNothingBeneath) {
    auto* s = make({.items = kFruit, .value = 1, .width = 150});
    show();
    click(s);
    ASSERT_TRUE(s->isOpen());
    EXPECT_EQ(s->list()->width(), 150);
    // The press that closes the list is used up by it, so the button under the pointer must not
    // count a click.
    click(at(beneath, beneath->rect().center()));
    EXPECT_FALSE(s->isOpen());
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(beneathClicks, 0);
}

TEST_F(SelectTest, SearchFiltersByLowerCasedContainsAndClearsOnClose) {
    const std::vector<SelectItem> items = {SelectItem::single("tab", 1), SelectItem::single("ABC", 2), SelectItem::single("a Ab", 3),
                                     SelectItem::single("a b", 4), SelectItem::single("x ab", 5), SelectItem::single("abc", 6),
                                     SelectItem::group("Group", {{7, "Abba"}, {8, "Cab"}})};
    // Lower-casing applies to both sides and spaces count: " ab" finds "a Ab" and "x ab" but not
    // "a b". Text made only of spaces filters nothing and keeps the group header.
    auto* s = make({.items = items, .value = 1, .showSearch = true});
    show();
    click(s);
    SelectList* list = s->list();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->searchField(), nullptr);
    QLineEdit* search = list->searchField()->lineEdit();
    ASSERT_TRUE(search->hasFocus());  // the search field keeps the focus as the list opens
    EXPECT_EQ(search->placeholderText(), "Search");
    struct Case {
        const char* text;
        std::vector<QString> rows;
    };
    const Case cases[] = {
        {"Ab", {"tab", "ABC", "a Ab", "x ab", "abc", "Abba", "Cab"}},  // the group's entries without its header
        {" ab", {"a Ab", "x ab"}},
        {"   ", {"tab", "ABC", "a Ab", "a b", "x ab", "abc", "# Group", "Abba", "Cab"}},
        {"zz", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Field and controller are both emptied, so that each case types into an empty search.
        search->clear();
        s->searchController()->clear();
        QTest::keyClicks(search, k.text);
        EXPECT_EQ(texts(list), k.rows);
    }
    search->clear();
    QTest::keyClicks(search, "cab");
    // "cab" leaves only Cab from the group, so row 0 now carries the value 8.
    ASSERT_EQ(list->rows().size(), 1u);
    clickRow(list, 0);
    EXPECT_EQ(picked, std::vector<int>{8});
    EXPECT_TRUE(s->searchController()->text().isEmpty());
    click(s);
    ASSERT_TRUE(s->isOpen());
    // Closing emptied the search, so all nine rows are back: six single entries, the header and
    // its two entries.
    EXPECT_EQ(s->list()->rows().size(), 9u);
}

TEST_F(SelectTest, KeyboardWalksEnabledRowsStopsAtTheEndsAndEnterPicks) {
    auto* s = make({.items = kFruit, .value = 1});
    show();
    s->setFocus();
    QTest::keyClick(s, Qt::Key_Return);
    ASSERT_TRUE(s->isOpen());
    SelectList* list = s->list();
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->focusRow(), 0);
    QTest::keyClick(list, Qt::Key_Backtab);  // not before the first row
    EXPECT_EQ(list->focusRow(), 0);
    QTest::keyClick(list, Qt::Key_Tab);
    // Two steps from row 0: Tab goes to row 1, then Down skips the header at row 2 and lands on
    // row 3. Both keys move in the same way.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->focusRow(), 3);  // over the header
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->focusRow(), 5);  // past the disabled entry
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->focusRow(), 5);  // not past the last row
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->focusRow(), 3);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(picked, std::vector<int>{3});
    EXPECT_FALSE(s->isOpen());
}

TEST_F(SelectTest, DownFromTheSearchFieldWalksTheFilteredRowsAndEscapeCloses) {
    auto* s = make({.items = kFruit, .value = 1, .showSearch = true});
    show();
    click(s);
    SelectList* list = s->list();
    ASSERT_NE(list, nullptr);
    QLineEdit* search = list->searchField()->lineEdit();
    QTest::keyClicks(search, "r");  // Cherry, Strawberry (disabled), Grape
    ASSERT_EQ(list->rows().size(), 3u);
    // Down hands the focus from the search field to the first filtered row. The next Down goes
    // from row 0 to row 2, because Strawberry is disabled in the filtered list too.
    QTest::keyClick(search, Qt::Key_Down);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->focusRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->focusRow(), 2);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(s->isOpen());
    EXPECT_TRUE(picked.empty());
    EXPECT_TRUE(s->searchController()->text().isEmpty());
}

TEST_F(SelectTest, TheListPlaysTheMenusEntranceWhileAnimationsAreOn) {
    // Has to be on before the click, since the entrance starts as the list opens.
    setAnimationsEnabled(true);
    auto* s = make({.items = kFruit, .value = 1});
    show();
    click(s);
    ASSERT_NE(s->list(), nullptr);
    EXPECT_TRUE(s->entrance()->isRunning());
    EXPECT_TRUE(waitFor([&] { return !s->entrance()->isRunning(); }, 1000));
    EXPECT_EQ(s->entrance()->progress(), 1);
    setAnimationsEnabled(false);
}

TEST_F(SelectTest, LongListsScrollToTheChosenEntryAndDrawOnlyRowsInView) {
    std::vector<SelectItem> many;
    // Index, label number and value are all equal here, so 900 serves as both the chosen value and
    // its row.
    for (int i = 0; i < 1000; ++i) many.push_back(SelectItem::single(QString("Family %1").arg(i), i));
    auto* s = make({.items = many, .value = 900, .size = WidgetSize::small});
    show();
    click(s);
    SelectList* list = s->list();
    ASSERT_NE(list, nullptr);
    EXPECT_LE(at(list, {0, list->height()}).y(), window->height() - 12);  // kept inside the window
    EXPECT_GE(at(list, {0, 0}).y(), at(s, {0, s->height()}).y()) << "below the field, cut to the room there, not over it";
    // Relative to the list, row 900 can only lie between 0 and the list's height if the list
    // opened already scrolled to it.
    const QRect chosen = list->rowRect(900);
    EXPECT_GE(chosen.top(), 0);
    EXPECT_LE(chosen.bottom(), list->height());
    clickRow(list, 900);
    EXPECT_EQ(picked, std::vector<int>{900});
}

}  // namespace
