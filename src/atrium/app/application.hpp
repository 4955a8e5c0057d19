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

    // Builds the root and the window, once; nothing is shown yet.
    QCoro::Task<sprig::Result<void>> initialize();

    // Shows the window and starts the router at the splash screen.
    void show();

    Atrium& atrium() const { return *atrium_; }
    MainWindow& window() const { return *window_; }
    ShellController& shell() const { return *shell_; }

private:
    std::shared_ptr<Atrium> atrium_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<ShellController> shell_;
};

}  // namespace atrium
