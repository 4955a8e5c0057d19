/*
 * Decides whether a widget is light or dark: the nearest pinned ancestor wins, then the chosen
 * mode, then the system palette. The last resolved application brightness is remembered, so mode
 * and palette changes repaint the windows and signal only when the outcome differs. Overrides live
 * on the widgets as dynamic properties and signal each time they are set.
 */
#include "lumen/theme.hpp"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace lumen {

namespace {

constexpr const char* kOverrideProperty = "lumenBrightness";

// Without a GUI application there is no palette to read, so the answer is light.
Brightness systemBrightness() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? Theme::brightnessOf(QGuiApplication::palette())
                                                                         : Brightness::light;
}

void repaintTree(QWidget* root) {
    root->update();
    for (QWidget* child : root->findChildren<QWidget*>()) child->update();
}

}  // namespace

QString toString(Brightness brightness) {
    return brightness == Brightness::light ? QStringLiteral("Brightness.light") : QStringLiteral("Brightness.dark");
}

QString toString(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::light: return QStringLiteral("ThemeMode.light");
        case ThemeMode::dark: return QStringLiteral("ThemeMode.dark");
        case ThemeMode::system: return QStringLiteral("ThemeMode.system");
    }
    return {};
}

Theme::Theme(QObject* parent) : QObject(parent) {
    // Resolved up front so that announce has something to compare the first change with.
    resolved_ = brightness();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

Theme& Theme::instance() {
    // Owned by the application, so it goes with it; made again if a later
    // application asks (tests may run more than one).
    static QPointer<Theme> theme;
    if (!theme) theme = new Theme(QCoreApplication::instance());
    return *theme;
}

void Theme::setMode(ThemeMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    announce();
}

Brightness Theme::brightness() const {
    switch (mode_) {
        case ThemeMode::light: return Brightness::light;
        case ThemeMode::dark: return Brightness::dark;
        case ThemeMode::system: return systemBrightness();
    }
    return Brightness::light;
}

// The walk starts at the widget itself, so a light panel inside a dark dialog stays light. It
// follows parents across windows too: a dialog inherits its parent widget's override. A null
// widget gets the application's brightness.
Brightness Theme::brightnessFor(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant pinned = w->property(kOverrideProperty);
        if (pinned.isValid()) return pinned.toInt() == 0 ? Brightness::light : Brightness::dark;
    }
    return brightness();
}

void Theme::setBrightnessOverride(QWidget* widget, std::optional<Brightness> brightness) {
    if (!widget) return;
    // Setting an invalid QVariant removes the dynamic property, which lets the search go on to the
    // ancestors again. This comes before the repaint and the signal because listeners look the
    // brightness up afresh.
    widget->setProperty(kOverrideProperty,
                        brightness ? QVariant(*brightness == Brightness::light ? 0 : 1) : QVariant());
    repaintTree(widget);
    emit instance().changed();
}

// Compares text with background instead of using a fixed threshold; equal lightness counts as
// light.
Brightness Theme::brightnessOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? Brightness::dark
               : Brightness::light;
}

bool Theme::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees events for other objects as well, hence the check on
    // `watched`. With a fixed mode the system palette has no say.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange &&
        mode_ == ThemeMode::system) {
        announce();
    }
    return QObject::eventFilter(watched, event);
}

// Moving from system to dark while the system is already dark changes nothing and stays silent.
// resolved_ is updated before the signal, so a listener that changes the mode again is compared
// with the new value.
void Theme::announce() {
    const Brightness now = brightness();
    if (now == resolved_) return;
    resolved_ = now;
    for (QWidget* widget : QApplication::topLevelWidgets()) repaintTree(widget);
    emit changed();
}

}  // namespace lumen
