// Date and time: the two fields in each state, and the calendar (month and
// year views) and the time wheels open, light and dark.

#include "gallery.hpp"

#include "lumen/components/date_time.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QApplication>
#include <QPalette>

namespace {

using namespace lumen;
using gallery::State;

const QDateTime kValue(QDate(2024, 2, 14), QTime(17, 42));

LumenDateTime* control(bool properties) {
    auto* d = new LumenDateTime({.value = kValue, .onChanged = [](const QDateTime&) {}, .properties = properties});
    d->setFixedWidth(properties ? 220 : 320);
    return d;
}

// A window-sized backdrop with one picker open in it (the picker lives in the window's overlay).
QWidget* opened(const gallery::GalleryPage& page, bool properties, bool time, QSize size, bool yearView = false,
                int top = 12) {
    auto* content = new QWidget;
    content->setFixedSize(size);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, page.colors().background);
    content->setPalette(palette);
    auto* d = new LumenDateTime({.value = kValue, .onChanged = [](const QDateTime&) {}, .properties = properties},
                                content);
    d->setGeometry(12, top, properties ? 220 : 400, d->sizeHint().height());
    content->setAttribute(Qt::WA_DontShowOnScreen);
    content->show();
    (time ? d->timePopup() : d->datePopup())->toggle();
    if (yearView && d->calendar()) d->calendar()->setView(LumenCalendar::View::year);
    QApplication::processEvents();
    return content;
}

FW_GALLERY_PAGE("date-time", [](gallery::GalleryPage& page) {
    page.section("Fields (February 14, 2024, 5:42 PM)");
    const QList<State> states = {State::normal, State::hover, State::pressed, State::disabled};
    page.addStates("form", [](State) { return control(false); }, states);
    page.addStates("properties", [](State) { return control(true); }, states);

    page.section("Pickers");
    page.addRow("calendar, form (400 wide)", {opened(page, false, false, QSize(424, 340)),
                                              opened(page, false, false, QSize(424, 340), true)});
    page.addRow("near the foot: above", {opened(page, false, false, QSize(424, 340), false, 290),
                                                opened(page, false, true, QSize(424, 340), false, 290)});
    page.addRow("properties: calendar, time", {opened(page, true, false, QSize(264, 340)),
                                               opened(page, true, true, QSize(264, 300))});
});

}  // namespace
