#pragma once
// The running application: the composition root, the main window and the
// window shell's navigation. The entry point builds it once the process is
// sure to be the only instance, then shows it.

#include "atrium/app/atrium.hpp"

#include <QCoro/QCoroTask>

#include <memory>

namespace atrium {

class MainWindow;
class ShellController;

class Application {
public:
    explicit Application(AtriumOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Shows the window at once, on the splash in the stored theme, while the
    // root is still to be built; initialize() and show() then fill it in.
    void showSplash();
    // Builds the root and, unless the splash made it, the window, once;
    // nothing more is shown yet.
    QCoro::Task<sprig::Result<void>> initialize();

    // Puts the screens in the window, shows it and starts the router at the
    // splash screen.
    void show();

    // The splash window was closed before show(): quit while starting.
    bool closedDuringStart() const;

    Atrium& atrium() const { return *atrium_; }
    MainWindow& window() const { return *window_; }
    ShellController& shell() const { return *shell_; }

private:
    std::shared_ptr<Atrium> atrium_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<ShellController> shell_;
    bool splashShown_ = false;
    bool shown_ = false;
};

}  // namespace atrium
