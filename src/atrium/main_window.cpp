/*
 * Builds a simple window with the application's name and the configured server's address, all in
 * the constructor, so later changes to the settings do not show.
 */
#include "atrium/main_window.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace atrium {

MainWindow::MainWindow(const platform::Settings& settings, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Framewright"));
    resize(1280, 800);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("Framewright"), central);
    QFont f = title->font();
    f.setPointSize(28);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* server = new QLabel(QStringLiteral("Server: %1").arg(settings.serverUrl), central);
    server->setAlignment(Qt::AlignCenter);
    // The equal stretches above and below share the spare height and keep both labels in the
    // middle.
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(server);
    layout->addStretch();
    setCentralWidget(central);
}

}  // namespace atrium
