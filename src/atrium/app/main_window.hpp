#pragma once
// The application's one window: the window frame (bar, tab strip, toasts) around
// the routed pages, under the system's own window decorations.

#include <QMainWindow>

#include <memory>

namespace atrium {

class Atrium;
class RouterView;
class WindowFrame;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{400, 600};

    explicit MainWindow(Atrium& atrium, QWidget* parent = nullptr);

    RouterView& routerView() const { return *routerView_; }
    WindowFrame& frame() const { return *frame_; }
    // Brings the window to the front, out of the minimised state.
    void bringToFront();

private:
    RouterView* routerView_;
    WindowFrame* frame_;
};

}  // namespace atrium
