// Folder and file rows: a tree with a selected file, hover, a renaming row,
// a widget file and the dragging look, light and dark.

#include "gallery.hpp"

#include "lumen/components/folder.hpp"
#include "lumen/icons.hpp"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using namespace lumen;
using gallery::State;
using Folder = LumenFolder<QString, int>;
using File = LumenFile<QString>;

File::Options file(const QString& name, bool selected = false, char32_t icon = icons::page) {
    return {.data = LumenIconFileData<QString>{icon, name, name}, .selected = selected,
            .onRename = [](const QString&, Done done) { done(); }, .editable = true};
}

// A swatch as a file's view (colour styles show one).
class Swatch : public QWidget {
public:
    explicit Swatch(QColor color) : color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(color_);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }

private:
    QColor color_;
};

QWidget* tree(const gallery::GalleryPage& page) {
    auto* panel = new QWidget;
    panel->setFixedWidth(260);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, page.colors().background);
    panel->setPalette(palette);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Folder::Options components{.name = "Components", .icon = icons::folder, .openIcon = icons::folderOpen, .data = 2,
                               .files = {file("Header"), file("Footer")}, .editable = true};
    Folder::Options pages{.name = "Pages", .icon = icons::folder, .openIcon = icons::folderOpen, .data = 1,
                          .folders = {components},
                          .files = {file("Home", true), file("A page whose name is far too long to fit")},
                          .editable = true};
    column->addWidget(new Folder(pages));
    column->addWidget(new Folder({.name = "Empty folder", .icon = icons::folder, .openIcon = icons::folderOpen,
                                  .data = 3, .editable = true}));
    column->addWidget(new Folder({.name = "A folder with a long name that wraps onto a second line",
                                  .icon = icons::folder, .openIcon = icons::folderOpen, .data = 4,
                                  .files = {file("x")}}));
    column->addWidget(new File({.data = LumenWidgetFileData<QString>{[] { return new Swatch(QColor(0xF9, 0x41, 0x44)); },
                                                                     "Red", "red"}}));
    return panel;
}

FW_GALLERY_PAGE("folders", [](gallery::GalleryPage& page) {
    page.section("Tree (260 wide)");
    page.add("pages", tree(page));
    page.section("Rows");
    const QList<State> states = {State::normal, State::hover, State::pressed};
    page.addStates("folder", [](State) {
        auto* f = new Folder({.name = "Styles", .icon = icons::folder, .openIcon = icons::folderOpen, .data = 1,
                              .files = {file("Title")}});
        f->setFixedWidth(200);
        return f;
    }, states);
    page.addStates("file", [](State) {
        auto* f = new File(file("Home"));
        f->setFixedWidth(200);
        return f;
    }, states);
    page.addStates("selected file", [](State) {
        auto* f = new File(file("Home", true));
        f->setFixedWidth(200);
        return f;
    }, states);
    auto* renaming = new File(file("Home"));
    renaming->setFixedWidth(200);
    renaming->row()->startRenaming();
    page.add("renaming", renaming);
    auto* dragging = new File(file("Home"));
    dragging->setFixedWidth(244);
    dragging->row()->setDragging(true);
    page.add("dragging look (244)", dragging);
});

}  // namespace
