#pragma once
// The ambient theme: one per application. It holds the chosen mode (light,
// dark or following the system) and the brightness that results. Changing it
// repaints every widget and emits changed(), so a widget that caches anything
// drawn from the theme (palettes, laid-out text) rebuilds it then.
//
// A widget (and everything below it) can be pinned to one brightness with
// setBrightnessOverride, e.g. to show light and dark side by side.

#include <QObject>
#include <QString>

#include <optional>

class QPalette;
class QWidget;

namespace lumen {

enum class Brightness { light, dark };
enum class ThemeMode { light, dark, system };

QString toString(Brightness brightness);  // "Brightness.light"
QString toString(ThemeMode mode);         // "ThemeMode.system"

class Theme : public QObject {
    Q_OBJECT

public:
    // The application's theme, made on first use as a child of the application.
    static Theme& instance();

    ThemeMode mode() const { return mode_; }
    void setMode(ThemeMode mode);

    // The brightness of the mode; for `system`, the one the palette suggests.
    Brightness brightness() const;

    // The brightness that applies to `widget`: the nearest override among the
    // widget and its ancestors, else the theme's. Null gives the theme's.
    Brightness brightnessFor(const QWidget* widget) const;

    // Pins `widget` and its descendants to a brightness; nullopt removes the pin.
    static void setBrightnessOverride(QWidget* widget, std::optional<Brightness> brightness);

    // Qt 6.4 has no colour-scheme hint: a palette whose window is darker than
    // its window text is taken as a dark system theme.
    static Brightness brightnessOf(const QPalette& palette);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Theme(QObject* parent);
    void announce();

    ThemeMode mode_ = ThemeMode::system;
    Brightness resolved_ = Brightness::light;
};

}  // namespace lumen
