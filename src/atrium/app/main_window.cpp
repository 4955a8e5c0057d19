#include "atrium/app/main_window.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/app/screens.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/window_frame.hpp"

namespace atrium {

MainWindow::MainWindow(Atrium& atrium, QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Atrium"));
    setMinimumSize(kMinimumSize);
    resize(1280, 800);
    routerView_ = new RouterView(atrium.router);
    mountScreens(*routerView_, atrium);
    frame_ = new WindowFrame(atrium.tabs, atrium.currentSession, atrium.toasts, atrium.preferences, routerView_, this);
    setCentralWidget(frame_);
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace atrium
