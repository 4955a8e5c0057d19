// Key caps and loading marks.

#include "gallery.hpp"

#include "lumen/loading.hpp"
#include "lumen/shortcut.hpp"

#include <QLabel>

namespace {

using namespace lumen;

// Shows shortcut key caps on one page and loading marks on another. Both builders only construct
// widgets and hand them to the page, which owns them from then on, so each row gets newly made
// ones and no widget is used twice. Loops over constructor arguments and settings produce most
// variants, and the row labels name the values tried.
FW_GALLERY_PAGE("key-caps", [](gallery::GalleryPage& page) {
    page.section("Key caps");
    const QList<QList<ShortcutLetter>> rows = {
        {ShortcutLetter::a, ShortcutLetter::k, ShortcutLetter::z, ShortcutLetter::digit0, ShortcutLetter::digit9,
         ShortcutLetter::add, ShortcutLetter::minus},
        {ShortcutLetter::cmd, ShortcutLetter::option, ShortcutLetter::shift, ShortcutLetter::backspace,
         ShortcutLetter::enter},
    };
    // The two flags give four looks, in the order plain framed, plain filled, dimmed framed,
    // dimmed filled. Each look takes two rows under the same label, one per list in rows, so eight
    // rows are added.
    for (bool dimmed : {false, true}) {
        for (bool filled : {false, true}) {
            const QString label = QStringLiteral("%1, %2").arg(dimmed ? "dimmed" : "plain", filled ? "filled" : "framed");
            for (const auto& letters : rows) {
                QList<QWidget*> caps;
                for (ShortcutLetter letter : letters) caps.append(new LumenShortcut(letter, dimmed, filled));
                page.addRow(label, caps);
            }
        }
    }
    page.section("Key sequences (menu entries)");
    page.add("cmd C", new LumenShortcuts({ShortcutLetter::cmd, ShortcutLetter::c}));
    page.add("cmd add", new LumenShortcuts({ShortcutLetter::cmd, ShortcutLetter::add}));
    page.add("cmd shift Z", new LumenShortcuts({ShortcutLetter::cmd, ShortcutLetter::shift, ShortcutLetter::z}));
    page.add("backspace", new LumenShortcuts({ShortcutLetter::backspace}));
});

FW_GALLERY_PAGE("loading", [](gallery::GalleryPage& page) {
    page.section("Loading indicator");
    auto* small = new LoadingIndicator;
    small->setFixedSize(160, 160);
    auto* large = new LoadingIndicator;
    large->setFixedSize(332, 332);
    page.addRow("160 and 332 boxes", {small, large});
    page.section("Spinners (stroke 2)");
    QList<QWidget*> endless;
    for (int side : {16, 18, 22, 26}) endless.append(new LumenSpinner(side));
    page.addRow("16, 18, 22, 26", endless);
    QList<QWidget*> progress;
    for (qreal value : {0.0, 0.25, 0.4, 0.75, 1.0}) {
        auto* spinner = new LumenSpinner(22);
        // Only this row sets a progress value; the spinners of the row above are left as
        // constructed. Both ends of the range, 0.0 and 1.0, are included.
        spinner->setProgress(value);
        progress.append(spinner);
    }
    page.addRow("progress 0 .25 .4 .75 1", progress);
    auto* tertiary = new LumenSpinner(22);
    tertiary->setColorRole([](const LumenColors& c) { return c.text.tertiary; });
    page.addRow("text.tertiary (buttons)", {tertiary});
});

}  // namespace
