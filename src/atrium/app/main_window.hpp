#pragma once
// The application's one window: the window frame (bar, tab strip, toasts) around
// the routed pages, under the system's own window decorations.

#include "sprig/stream.hpp"

#include <QMainWindow>

#include <memory>

namespace atrium {

class Atrium;
class RouterView;
class UpdateDialogListener;
class WindowFrame;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{400, 600};

    explicit MainWindow(Atrium& atrium, QWidget* parent = nullptr);
    // The window before the composition root is built: it shows the splash
    // frame (in the stored theme) until mount().
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Puts the window frame and the routed screens in, once.
    void mount(Atrium& atrium);
    bool mounted() const { return atrium_ != nullptr; }

    // After mount().
    RouterView& routerView() const { return *routerView_; }
    WindowFrame& frame() const { return *frame_; }
    // Shows the update dialog when a newer version is offered.
    UpdateDialogListener* updates() const { return updates_; }
    // Brings the window to the front, out of the minimised state.
    void bringToFront();

private:
    void setUp();
    // The project shell's state: while a project route shows, the project's
    // view model runs (kept for the run), which picks the last or first
    // project and makes "My Project" for a user without one.
    void followProject();
    // Closes the dialogs, side sheets and menus opened in the workspace.
    void closeWorkspaceDialogs();

    Atrium* atrium_ = nullptr;
    RouterView* routerView_ = nullptr;
    WindowFrame* frame_ = nullptr;
    UpdateDialogListener* updates_ = nullptr;
    sprig::Subscription routeSub_;
};

}  // namespace atrium
