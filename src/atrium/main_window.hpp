#pragma once

#include "platform/settings.hpp"

#include <QMainWindow>

namespace atrium {

// The application's one window; screens are placed in it by the router.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const platform::Settings& settings, QWidget* parent = nullptr);
};

}  // namespace atrium
