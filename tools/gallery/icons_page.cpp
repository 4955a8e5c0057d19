// Every code point of the design system's icons with its number and role.

#include "gallery.hpp"

#include "lumen/icons.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace lumen;

// Builds the icon reference page: a grid with one cell for each entry of iconRoles(), then a row
// of sample icons in several sizes, colours and the disabled state. The builder runs once per
// theme, and iconSheet takes its text styles from the page it is given, so the captions match the
// brightness being built. The grid parents the cells and the page takes the finished sheet.
QWidget* iconSheet(const gallery::GalleryPage& page) {
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    constexpr int kColumns = 8;
    int i = 0;
    for (const IconRole& role : iconRoles()) {
        auto* cell = new QWidget;
        cell->setFixedWidth(112);
        auto* layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->addWidget(new LumenIcon(role.codePoint, 24), 0, Qt::AlignLeft);
        layout->addWidget(gallery::GalleryPage::label(QString::number(uint(role.codePoint)), page.text().labelTiny));
        // The length goes along with the pointer, so the conversion does not rely on a terminating
        // zero.
        auto* caption = gallery::GalleryPage::label(QString::fromUtf8(role.role.data(), qsizetype(role.role.size())),
                                                    page.text().textTiny.withColor(page.colors().text.secondary));
        caption->setWordWrap(true);
        layout->addWidget(caption);
        // Cells fill row by row: i = 10 lands in row 1, column 2. Top alignment keeps the icons of
        // a row level when one caption wraps to more lines than its neighbours.
        grid->addWidget(cell, i / kColumns, i % kColumns, Qt::AlignTop);
        ++i;
    }
    return sheet;
}

FW_GALLERY_PAGE("icons", [](gallery::GalleryPage& page) {
    page.section(QStringLiteral("LumenIcons (%1 code points)").arg(iconRoles().size()));
    page.add("", iconSheet(page));
    page.section("Sizes 12, 16, 20, 24 and colours");
    QList<QWidget*> sized;
    for (int size : {12, 16, 20, 24}) sized.append(new LumenIcon(icons::settings, size));
    auto* secondary = new LumenIcon(icons::info, 16);
    // A function of the palette instead of a fixed colour, so one line serves both themes.
    secondary->setColorRole([](const LumenColors& c) { return c.text.secondary; });
    auto* red = new LumenIcon(icons::warning, 16);
    red->setColorRole([](const LumenColors& c) { return c.basic.red; });
    auto* disabled = new LumenIcon(icons::close, 16);
    disabled->setEnabled(false);
    sized << secondary << red << disabled;
    page.addRow("sizes; roles, disabled", sized);
});

}  // namespace
