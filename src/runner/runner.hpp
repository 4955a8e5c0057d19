#pragma once
// The program's start: one instance per data folder, then the application in
// its main window until the last window closes.

#include "atrium/app/atrium.hpp"

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

namespace atrium {
class Application;
}

namespace runner {

struct RunOptions {
    QStringList arguments;   // empty: the application's own
    QString instanceFolder;  // lock and socket; empty: the user's runtime folder
    // Applied to the composition root's options after the settings are read
    // (tests put their stand-ins here).
    std::function<void(atrium::AtriumOptions&)> adjust;
    // Called once the window is shown.
    std::function<void(atrium::Application&)> started;
};

// The links among the program's arguments: those in the app-link scheme.
QStringList linksIn(const QStringList& arguments);

// The name the instance of this data folder is known by.
QString instanceName();

// Before any GUI exists (so also without a display): hands the links among
// `argv` to an instance that already runs for this data folder. True when it
// did, or when one runs but would not take them; `exitCode` then says how the
// program ends. False when no instance runs (or there are no links): this
// start goes on as the first.
bool handOverLinks(int argc, char** argv, int& exitCode);

// Runs the program with the application's arguments; gives the exit code: 0
// when the last window closed or the links went to the running instance.
int run(QApplication& app, const RunOptions& options = {});

}  // namespace runner
