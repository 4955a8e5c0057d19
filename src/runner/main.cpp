#include "runner/runner.hpp"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewright"));
    QApplication::setOrganizationName(QStringLiteral("Framewright"));
    // Matches framewright.desktop, so the window is grouped with its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("framewright"));
    return runner::run(app);
}
