/*
 * Exercises the date and time field pair together with the calendar and the wheels that open from
 * it. The fixture fixes the locale, builds the pair inside a window and records each reported
 * value in changes. Tests click a field to open its popup, act on the cells or wheels, then
 * compare the recorded values, the shown state and the geometry. The month grid is checked on a
 * calendar built on its own. Controls are made before the window is shown, and popups are reached
 * only through clicks on the shown window.
 */
#include "lumen/components/date_time.hpp"
#include "lumen/components/button.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <unicode/locid.h>

#include <memory>

namespace {

using namespace lumen;

class DateTimeTest : public LumenTest {
protected:
    void SetUp() override {
        LumenTest::SetUp();
        UErrorCode status = U_ZERO_ERROR;
        // The texts compared below, such as "March 3, 2025" and "5:42 PM", depend on the locale,
        // so it is fixed before a control is built. ICU functions do nothing when handed a status
        // that already holds a failure, hence the start at U_ZERO_ERROR.
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        window = std::make_unique<QWidget>();
        window->resize(520, 520);
    }
    void TearDown() override {
        window.reset();
        LumenTest::TearDown();
    }
    // The control belongs to the window current at the time of the call, so a test that swaps the
    // window must do so before calling this. Its callback adds to changes.
    LumenDateTime* make(QDateTime value, bool enabled = true, bool properties = false) {
        auto* d = new LumenDateTime({.value = value,
                                     .enabled = enabled,
                                     .onChanged = [this](const QDateTime& v) { changes.push_back(v); },
                                     .properties = properties},
                                    window.get());
        d->setGeometry(20, 20, 360, d->sizeHint().height());
        return d;
    }
    void show() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The point is in the widget's own coordinates, with its centre as the default, and is mapped
    // to the window because the event is sent there.
    void click(QWidget* w, std::optional<QPoint> local = std::nullopt) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), local.value_or(w->rect().center())));
    }
    // The result can be null when nothing opened, so callers check it before use.
    LumenCalendar* openCalendar(LumenDateTime* d) {
        click(d->dateField());
        return d->calendar();
    }
    static std::vector<int> days(const LumenCalendar* c) {
        std::vector<int> out;
        for (const auto& cell : c->cells()) out.push_back(cell.date.day());
        return out;
    }

    std::unique_ptr<QWidget> window;
    // Reported values in order of arrival. Values set through setValue() are not expected here.
    std::vector<QDateTime> changes;
};

TEST_F(DateTimeTest, FieldsShowTheLocaleTextsAndShareTheWidth) {
    auto* d = make(QDateTime(QDate(2025, 3, 3), QTime(17, 42, 10)));
    EXPECT_EQ(d->dateField()->text(), "March 3, 2025");
    EXPECT_EQ(d->timeField()->text(), "5:42 PM");
    d->resize(372, d->height());
    auto* p = make(QDateTime(QDate(2025, 3, 3), QTime(9, 5)), true, true);
    p->setGeometry(20, 80, 208, p->height());
    show();
    // 372 less the gap of 12 leaves 360, of which the date takes two thirds, 240. The time field
    // therefore starts at 240 + 12 = 252. In the property form 208 - 8 = 200 is halved, and the
    // time field starts at 100 + 8 = 108.
    EXPECT_EQ(d->dateField()->width(), 240);  // two shares of 360 after the 12 px gap
    EXPECT_EQ(d->timeField()->x(), 252);
    EXPECT_EQ(p->dateField()->width(), 100);  // equal shares, 8 px apart
    EXPECT_EQ(p->timeField()->x(), 108);
    EXPECT_EQ(p->timeField()->text(), "9:05 AM");
}

TEST_F(DateTimeTest, MonthGridHasLeadingDaysOfThePreviousMonthAndTrailingDaysOfTheNext) {
    struct Case {
        QDate month;
        int leading, cells;
        int first, last;  // the numbers in the first and last cells
    };
    // Weeks start on Sunday, and the grid is filled up to whole rows of 7. February 2024 has 4
    // leading cells and 29 days, 33 in all, so 2 trailing cells make 35. Its first cell shows 31 -
    // 4 + 1 = 28. June has 6 + 30 = 36 and needs a sixth row, 42.
    const Case cases[] = {
        {QDate(2024, 2, 1), 4, 35, 28, 2},   // Thursday the 1st: 28-31 January, 29 days, 1-2 March
        {QDate(2024, 9, 1), 0, 35, 1, 5},    // a Sunday: no leading cells
        {QDate(2024, 6, 1), 6, 42, 26, 6},   // a Saturday: six
        {QDate(2026, 2, 1), 0, 28, 1, 28},   // a full last row: no trailing cells
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.month.toString(Qt::ISODate).toStdString());
        LumenCalendar c(QDateTime(k.month, QTime(8, 0)), {}, false);
        EXPECT_EQ(LumenCalendar::leadingDays(k.month), k.leading);
        const auto d = days(&c);
        // The size is asserted first because front() and back() on an empty vector are undefined.
        ASSERT_EQ(int(d.size()), k.cells);
        EXPECT_EQ(d.front(), k.first);
        EXPECT_EQ(d.back(), k.last);
        int inMonth = 0;
        for (const auto& cell : c.cells()) inMonth += cell.inMonth;
        EXPECT_EQ(inMonth, k.month.daysInMonth());
    }
}

TEST_F(DateTimeTest, PickingADayKeepsTheTimeDropsSecondsAndCloses) {
    auto* d = make(QDateTime(QDate(2025, 3, 3), QTime(17, 42, 10)));
    show();
    LumenCalendar* c = openCalendar(d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->headerText(), "March 2025");
    // Centred below the field, 8 px away, as wide as it.
    EXPECT_EQ(c->mapTo(window.get(), QPoint(0, 0)).y(), d->dateField()->mapTo(window.get(), QPoint(0, d->height())).y() + 8);
    EXPECT_EQ(c->width(), d->dateField()->width());
    // A day of the neighbouring month does nothing.
    click(c->cells().front().widget);
    EXPECT_TRUE(changes.empty());
    QWidget* fifteenth = nullptr;
    for (const auto& cell : c->cells())
        if (cell.inMonth && cell.date.day() == 15) fifteenth = cell.widget;
    ASSERT_NE(fifteenth, nullptr);
    click(fifteenth);
    ASSERT_EQ(changes.size(), 1u);
    // The time of day comes from the old value with its seconds cleared: 17:42:10 becomes
    // 17:42:00.
    EXPECT_EQ(changes[0], QDateTime(QDate(2025, 3, 15), QTime(17, 42, 0)));
    EXPECT_FALSE(d->datePopup()->isOpen());
}

TEST_F(DateTimeTest, TheCalendarOpensBelowAboveOrBesideItsFieldNeverOverIt) {
    struct Case {
        const char* where;
        QSize window;
        QPoint at;
    };
    const Case cases[] = {
        {"below", {520, 520}, {20, 20}},
        {"above", {520, 520}, {20, 470}},
        {"right", {700, 340}, {20, 130}},  // no room above or below
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.where);
        window = std::make_unique<QWidget>();
        window->resize(k.window);
        auto* d = make(QDateTime(QDate(2025, 3, 3), QTime(8, 0)));
        d->move(k.at);
        show();
        LumenCalendar* c = openCalendar(d);
        ASSERT_NE(c, nullptr);
        const QRect field(d->dateField()->mapTo(window.get(), QPoint()), d->dateField()->size());
        const QRect box(c->mapTo(window.get(), QPoint()), c->size());
        EXPECT_FALSE(box.intersects(field));
        EXPECT_EQ(box.height(), c->heightForWidth(box.width())) << "whole, not cut";
        // The calendar has to keep 16 px from each window edge, so the allowed area is 32 smaller
        // in both directions.
        EXPECT_TRUE(QRect(16, 16, k.window.width() - 32, k.window.height() - 32).contains(box));
        const std::string where = k.where;
        if (where == "below") {

            // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the
            // edge. A field with top 20 and height 40 has bottom() 59, and the calendar starts at
            // 59 + 1 + 8 = 68. The same holds for right().
            EXPECT_EQ(box.top(), field.bottom() + 1 + 8);

        }
        if (where == "above") {
            EXPECT_EQ(box.bottom() + 1, field.top() - 8);
        }
        if (where == "right") {

            EXPECT_EQ(box.left(), field.right() + 1 + 8);

        }
    }
}

TEST_F(DateTimeTest, MonthAndYearNavigationRollsOverAndTheYearViewPicksAMonth) {
    auto* d = make(QDateTime(QDate(2025, 1, 20), QTime(8, 0)));
    show();
    LumenCalendar* c = openCalendar(d);
    ASSERT_NE(c, nullptr);
    click(c->previousButton());
    // The shown month is held as its first day, so the 20th of the value plays no part in stepping
    // back over the new year.
    EXPECT_EQ(c->shownMonth(), QDate(2024, 12, 1));
    EXPECT_EQ(c->headerText(), "December 2024");
    click(c->nextButton());
    click(c->nextButton());
    EXPECT_EQ(c->shownMonth(), QDate(2025, 2, 1));
    click(c->titleButton());
    ASSERT_EQ(c->view(), LumenCalendar::View::year);
    click(c->nextButton());  // a year on, the month kept
    EXPECT_EQ(c->shownMonth(), QDate(2026, 2, 1));
    ASSERT_EQ(c->monthButtons().size(), 12u);
    // The buttons are in calendar order from index 0, so 5 is June. Picking a month returns to the
    // month view but reports no value.
    click(c->monthButtons()[5]);
    EXPECT_EQ(c->view(), LumenCalendar::View::month);
    EXPECT_EQ(c->shownMonth(), QDate(2026, 6, 1));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(d->datePopup()->isOpen());
}

TEST_F(DateTimeTest, WheelsMarkTheValueAndReportEachCentredItem) {
    struct Case {
        QTime time;
        const char* wheel;
        int item;
        QTime reported;
    };
    // The hour wheel has 12 items and keeps the half of the day: item 3 gives 15:10 from 17:10 but
    // 3:10 from 5:10. The meridian wheel moves the hour by 12 and leaves the minutes alone.
    const Case cases[] = {
        {QTime(5, 10), "meridian", 1, QTime(17, 10)},
        {QTime(17, 10), "meridian", 0, QTime(5, 10)},
        {QTime(17, 10), "H", 3, QTime(15, 10)},
        {QTime(5, 10), "H", 3, QTime(3, 10)},
        {QTime(5, 10), "M", 12, QTime(5, 12)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.wheel) + " " + k.time.toString().toStdString());
        // The list belongs to the fixture and would still hold the previous case's report.
        changes.clear();
        window = std::make_unique<QWidget>();
        window->resize(520, 520);
        auto* d = make(QDateTime(QDate(2025, 3, 3), k.time));
        show();
        click(d->timeField());
        LumenTimePicker* t = d->timePicker();
        ASSERT_NE(t, nullptr);
        TimeWheel* wheel = t->findChild<TimeWheel*>(k.wheel);
        ASSERT_NE(wheel, nullptr);
        // Every wheel opens centred on the value's own item.
        EXPECT_EQ(t->hours()->centred(), k.time.hour() % 12);
        EXPECT_EQ(t->minutes()->centred(), k.time.minute());
        EXPECT_EQ(t->meridian()->centred(), k.time.hour() < 12 ? 0 : 1);
        EXPECT_EQ(t->hours()->itemRect(t->hours()->centred()).center().y(), t->hours()->height() / 2.0);
        click(wheel, wheel->itemRect(k.item).center().toPoint());
        EXPECT_EQ(wheel->centred(), k.item);
        // One report is expected for the whole turn: going from minute 10 to 12 does not report 11
        // on the way.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0], QDateTime(QDate(2025, 3, 3), k.reported));
        EXPECT_TRUE(d->timePopup()->isOpen());  // stays open
    }
}

TEST_F(DateTimeTest, NoonHalfPastMarksHourZeroAndPmAndFollowsTheNewValue) {
    auto* d = make(QDateTime(QDate(2025, 3, 3), QTime(12, 30)), true, true);
    show();
    click(d->timeField());
    LumenTimePicker* t = d->timePicker();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 114);
    // Noon is 12 % 12 = 0 on the hour wheel, and the meridian wheel tells it from midnight.
    EXPECT_EQ(t->hours()->marked(), 0);
    EXPECT_EQ(t->minutes()->marked(), 30);
    EXPECT_EQ(t->meridian()->marked(), 1);
    d->setValue(QDateTime(QDate(2025, 3, 3), QTime(7, 5)));
    EXPECT_EQ(t->hours()->marked(), 7);
    EXPECT_EQ(t->meridian()->marked(), 0);
    // The wheels turn to the new value without reporting it back.
    EXPECT_EQ(t->hours()->centred(), 7);
    EXPECT_EQ(t->minutes()->centred(), 5);
    EXPECT_EQ(t->meridian()->centred(), 0);
    // A value set by the caller must not come back through onChanged, even with the wheels open
    // and turning.
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(d->timeField()->text(), "7:05 AM");
}

TEST_F(DateTimeTest, DisabledFieldsShowTertiaryTextAndOpenNothing) {
    const LumenColors& c = Lumen::lightTheme();
    auto* d = make(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), false);
    show();
    EXPECT_EQ(d->dateField()->textColor(), c.text.tertiary);
    EXPECT_EQ(d->dateField()->fillColor(), c.widget.base);
    click(d->dateField());
    click(d->timeField());
    EXPECT_FALSE(d->datePopup()->isOpen());
    EXPECT_FALSE(d->timePopup()->isOpen());
    const QImage image = window->grab().toImage();
    // The area starts 12 in and 4 down, inside the border, so that the strongest ink found is the
    // text's and not the frame's.
    const QRect text(d->dateField()->mapTo(window.get(), QPoint(12, 4)), QSize(80, d->height() - 8));
    EXPECT_LE(distance(strongestInk(image, c.widget.base, text), c.text.tertiary), 40);
}

}  // namespace
