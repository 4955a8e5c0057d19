#include "atrium/app/main_window.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/app/screens.hpp"
#include "atrium/fields/eye_dropper.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/router_view.hpp"
#include "atrium/shell/routes.hpp"
#include "atrium/shell/window_frame.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/update/update_dialog.hpp"

#include "platform/url_opener.hpp"
#include "plinth/popup_menu.hpp"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace atrium {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setUp();
    setCentralWidget(splashFrame());
}

MainWindow::MainWindow(Atrium& atrium, QWidget* parent) : QMainWindow(parent) {
    setUp();
    mount(atrium);
}

void MainWindow::setUp() {
    setWindowTitle(QStringLiteral("Atrium"));
    setMinimumSize(kMinimumSize);
    resize(1280, 800);
    // The frames paint every pixel of the window: a background filled first
    // would only be painted over.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MainWindow::mount(Atrium& atrium) {
    if (atrium_) return;
    atrium_ = &atrium;
    routerView_ = new RouterView(atrium.router);
    // Colour picks sample the pages, never the screen.
    EyeDrop::install(routerView_);
    mountScreens(*routerView_, atrium);
    frame_ = new WindowFrame(atrium.tabs, atrium.currentSession, atrium.toasts, atrium.preferences, routerView_, this);
    setCentralWidget(frame_);  // the splash frame goes
    followProject();
    if (atrium.updater) {
        std::weak_ptr<platform::UrlOpener> opener = atrium.urlOpener;
        updates_ = new UpdateDialogListener(*atrium.updater, this, [opener](const QUrl& url) {
            if (auto o = opener.lock()) o->open(url);
        });
    }
}

MainWindow::~MainWindow() { routeSub_.reset(); }

void MainWindow::followProject() {
    routeSub_ = atrium_->router->changes().subscribe([this](const RouteMatch& route) {
        // Leaving the workspace (signed out, or waiting for the account) ends
        // what was opened in it: a form left open would act with no session.
        const std::string_view path = route.path;
        if (path == "/auth" || path.starts_with("/auth/") || path == AppRouter::kStartLocation) closeWorkspaceDialogs();
        const bool inProject = std::ranges::any_of(route.shells, [](const ShellPlace& s) {
            return s.shell == ShellKind::project || s.shell == ShellKind::layout;
        });
        if (!inProject || !atrium_->currentUser->value().hasFirstName()) return;
        std::optional<std::string> id = route.ids.get("projectId");
        if (id == kNoProjectId) id.reset();
        // Not from inside the navigation: the view model may navigate itself.
        QTimer::singleShot(0, this, [self = QPointer<MainWindow>(this), id] {
            if (self && self->atrium_->container) self->atrium_->container->read(projectViewModelProvider, id);
        });
    });
}

void MainWindow::closeWorkspaceDialogs() {
    for (Dialog* dialog : openDialogs(routerView_)) dialog->close();
    // Menus (the account menu, the projects switcher, row menus) belong to
    // their trigger, which outlives the route: close them with the rest.
    for (auto* menu : findChildren<plinth::PopupMenu*>())
        if (menu->isOpen()) menu->close();
}

void MainWindow::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace atrium
