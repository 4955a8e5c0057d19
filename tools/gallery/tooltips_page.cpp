// Tooltips: the note alone, and shown below a control, light and dark.

#include "gallery.hpp"
#include "overlay_stage.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/tooltip.hpp"
#include "lumen/icons.hpp"

#include <QTest>

namespace {

using namespace lumen;

FW_GALLERY_PAGE("tooltips", [](gallery::GalleryPage& page) {
    page.section("Note");
    page.addRow("short, long", {new LumenTooltipNote(QStringLiteral("Copy")),
                                new LumenTooltipNote(QStringLiteral("The id other apps use to call this layout"))});

    page.section("Shown below its control (500 ms of hover)");
    for (auto [name, message] : {std::pair{"short", "Settings"},
                                 std::pair{"long, wrapped", "A message too long for the room the window leaves on "
                                                            "either side of the control wraps onto more lines"}}) {
        LumenButton* button = nullptr;
        page.add(name, gallery::overlayStage(
                           QSize(360, 120),
                           [&button, message](QWidget* stage) {
                               button = LumenButton::icon(icons::settings, [] {});
                               button->setParent(stage);
                               button->move(162, 16);
                               button->resize(button->sizeHint());
                               new LumenTooltip(QString::fromUtf8(message), button);
                           },
                           [&button] { QTest::mouseMove(button, button->rect().center()); }, 650));
    }
});

}  // namespace
