#pragma once
// The gallery: every design-system control in each state, light and dark,
// rendered offscreen to PNG files (fw_gallery --out DIR).
//
// A page is registered from any tools/gallery/*.cpp file, which the build
// picks up by itself:
//
//     FW_GALLERY_PAGE("key-caps", [](gallery::GalleryPage& page) {
//         page.section("Key caps");
//         page.addRow("plain", {new lumen::LumenShortcut(lumen::ShortcutLetter::k)});
//         page.addStates("button", [](gallery::State state) { return makeButton(state); });
//     });
//
// Each page is built twice, once under the light and once under the dark
// theme, and saved as DIR/<name>-light.png and DIR/<name>-dark.png.

#include "lumen/lumen.hpp"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace gallery {

// The states a control is shown in. hover, focus, pressed and disabled are
// put on the control by the gallery with real input events; loading and
// error are the control's own, so its factory sets them up.
enum class State { normal, hover, focus, pressed, disabled, loading, error };
QString toString(State state);

// Puts the pointer outside every window. A window shown under the pointer is
// entered at once (the offscreen pointer starts at 10,10, over whatever a
// window has there), so cells, stages and pages are shown with it away; a
// state that wants hover moves it in afterwards.
void parkPointer();
inline const QList<State> kAllStates = {State::normal,   State::hover,   State::focus, State::pressed,
                                        State::disabled, State::loading, State::error};
inline const QList<State> kInputStates = {State::normal, State::hover, State::focus, State::pressed, State::disabled};

class GalleryPage {
public:
    GalleryPage(QString name, lumen::Brightness brightness, QWidget* root);

    const QString& name() const { return name_; }
    lumen::Brightness brightness() const { return brightness_; }
    const lumen::LumenColors& colors() const { return lumen::Lumen::colors(brightness_); }
    lumen::LumenTypography text() const { return lumen::Lumen::text(brightness_); }

    // A heading that starts a new block of rows.
    void section(const QString& title);
    // A labelled row of widgets as they are; the page takes ownership.
    void addRow(const QString& label, const QList<QWidget*>& widgets);
    void add(const QString& label, QWidget* widget) { addRow(label, {widget}); }
    // A labelled row with one cell per state: `make` builds a fresh control for
    // each state, the gallery puts it in that state in a window of its own and
    // shows what it drew. Columns are headed by the state names.
    void addStates(const QString& label, const std::function<QWidget*(State)>& make,
                   const QList<State>& states = kAllStates);

    // A plain-text label in a text style (for captions inside page widgets).
    static QLabel* label(const QString& text, const lumen::TextStyle& style);

private:
    QWidget* grabInState(QWidget* control, State state);

    QString name_;
    lumen::Brightness brightness_;
    QWidget* root_;
    QVBoxLayout* layout_;
    QGridLayout* grid_ = nullptr;
    QList<State> gridStates_;
};

using PageBuilder = std::function<void(GalleryPage&)>;

struct PageEntry {
    QString name;
    PageBuilder build;
};

bool registerPage(const char* name, PageBuilder build);
const QList<PageEntry>& pages();

}  // namespace gallery

#define FW_GALLERY_CONCAT_INNER(a, b) a##b
#define FW_GALLERY_CONCAT(a, b) FW_GALLERY_CONCAT_INNER(a, b)
#define FW_GALLERY_PAGE(name, ...) \
    [[maybe_unused]] static const bool FW_GALLERY_CONCAT(fwGalleryPage, __LINE__) = ::gallery::registerPage(name, __VA_ARGS__)
