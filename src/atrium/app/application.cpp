/*
 * Runs the program's start and end around one composition root and one window. The order is an
 * optional showSplash(), then initialize(), awaited and successful, then show(). Until
 * initialize() has succeeded the shell does not exist, and shell() and show() must not be called.
 */
#include "atrium/app/application.hpp"

#include "atrium/app/main_window.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/shell_controller.hpp"
#include "atrium/shell/tabs.hpp"

#include "lumen/fonts.hpp"
#include "platform/file_picker.hpp"

namespace atrium {

Application::Application(AtriumOptions options) : atrium_(Atrium::create(std::move(options))) {}

void Application::showSplash() {
    if (window_) return;
    window_ = std::make_unique<MainWindow>();
    splashShown_ = true;
    window_->bringToFront();
}

bool Application::closedDuringStart() const { return splashShown_ && !shown_ && !window_->isVisible(); }

QCoro::Task<sprig::Result<void>> Application::initialize() {
    auto initializing = atrium_->initialize();
    auto built = co_await initializing;
    if (!built) co_return std::unexpected(built.error());
    // The window is drawn in the bundled fonts: when the runner registers
    // them on another thread, this waits until they are in.
    lumen::loadFonts();
    // A window made here mounts the screens in its constructor, and the later mount() in show()
    // then returns at once.
    if (!window_) window_ = std::make_unique<MainWindow>(*atrium_);
    shell_ = std::make_unique<ShellController>(atrium_->router, atrium_->tabs, atrium_->currentUser,
                                               atrium_->appLinks, atrium_->settings().webDomain);
    QObject::connect(shell_.get(), &ShellController::linkOpened, window_.get(), &MainWindow::bringToFront);
    if (auto* dialogs = dynamic_cast<platform::DialogFilePicker*>(atrium_->filePicker.get()))
        dialogs->setParent(window_.get());
    co_return sprig::Result<void>{};
}

Application::~Application() {
    if (!window_) return;
    // The picker may be held elsewhere and outlive the window, so its parent is cleared while the
    // window still exists.
    if (auto* dialogs = dynamic_cast<platform::DialogFilePicker*>(atrium_->filePicker.get())) dialogs->setParent(nullptr);
    shell_.reset();
    window_.reset();
}

// The router starts last, so the window's route subscription, made in mount(), is in place for the
// first route.
void Application::show() {
    shown_ = true;
    window_->mount(*atrium_);
    window_->bringToFront();
    atrium_->router->start();
}

}  // namespace atrium
