// Tooltips: the note alone, and shown by a control at several alignments and sizes, light and dark.

#include "gallery.hpp"
#include "overlay_stage.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/tooltip.hpp"
#include "lumen/icons.hpp"

#include <QTest>

namespace {

using namespace lumen;

// The first section shows bare notes, which need no control. The second attaches real tooltips to
// buttons and brings each one up with a simulated pointer move.
FW_GALLERY_PAGE("tooltips", [](gallery::GalleryPage& page) {
    page.section("Note");
    page.addRow("short, long", {new LumenTooltipNote(QStringLiteral("Copy")),
                                new LumenTooltipNote(QStringLiteral("The id other apps use to call this layout"))});

    page.section("Shown by its control (500 ms of hover)");
    struct Case {
        const char* name;
        const char* message;
        plinth::MenuAlign align;
        WidgetSize size;
        // Passed to move(), so it is the top left corner of the control, in pixels of the 360 by
        // 120 stage.
        QPoint at;  // of the control in its stage
    };
    // Each position leaves room on the side the tooltip goes to: y 16 keeps most of the 120 pixel
    // height free below, y 68 keeps it free above, and x 40 leaves the right side open.
    const Case cases[] = {
        {"below, small", "Settings", plinth::MenuAlign::bottomCenter, WidgetSize::small, {162, 16}},
        {"below, long, wrapped",
         "A message too long for the room the window leaves on either side of the control wraps onto more lines",
         plinth::MenuAlign::bottomCenter, WidgetSize::small, {162, 16}},
        {"right, medium", "Settings", plinth::MenuAlign::rightCenter, WidgetSize::medium, {40, 42}},
        {"above, large", "Settings", plinth::MenuAlign::topCenter, WidgetSize::large, {162, 68}},
    };
    for (const Case& k : cases) {
        // The first callback sets this pointer and the second reads it. Both hold it by reference,
        // so they must not run after this pass of the loop ends.
        LumenButton* button = nullptr;
        page.add(k.name, gallery::overlayStage(
                             QSize(360, 120),
                             [&button, &k](QWidget* stage) {
                                 button = LumenButton::icon(icons::settings, [] {});
                                 button->setParent(stage);
                                 button->move(k.at);
                                 // No layout manages the button, so it gets its size here. The
                                 // hover aims at the centre of that rectangle.
                                 button->resize(button->sizeHint());
                                 new LumenTooltip(QString::fromUtf8(k.message), button, k.align, k.size);
                             },
                             [&button] { QTest::mouseMove(button, button->rect().center()); }, 650));
    }
});

}  // namespace
