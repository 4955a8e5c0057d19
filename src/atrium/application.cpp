/*
 * Creates the Qt application, resolves the settings from its arguments and runs one main window
 * until the event loop ends, whose exit code it returns.
 */
#include "atrium/application.hpp"

#include "atrium/main_window.hpp"
#include "platform/settings.hpp"

#include <QApplication>

namespace atrium {

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewright"));
    QApplication::setOrganizationName(QStringLiteral("Framewright"));
    const auto settings = platform::Settings::resolve(QApplication::arguments());
    MainWindow window(settings);
    window.show();
    window.raise();
    window.activateWindow();
    return app.exec();
}

}  // namespace atrium
