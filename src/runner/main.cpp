#include "runner/runner.hpp"

#include "sprig/heap.hpp"

#include <QApplication>

int main(int argc, char** argv) {
    sprig::keepFreedHeap();
    // A link for a running instance goes there before any window system is needed.
    if (int code = 0; runner::handOverLinks(argc, argv, code)) return code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewright"));
    QApplication::setOrganizationName(QStringLiteral("Framewright"));
    // Matches framewright.desktop, so the window is grouped with its launcher.
    QGuiApplication::setDesktopFileName(QStringLiteral("framewright"));
    return runner::run(app);
}
