#pragma once
// Warnings the program logs while a test runs, for the test to read.

#include <QtGlobal>
#include <QString>

#include <string>
#include <vector>

namespace atriumtest {

// Warnings logged meanwhile, kept for a test to read.
class LoggedWarnings {
public:
    LoggedWarnings() {
        lines().clear();
        previous_ = qInstallMessageHandler(&LoggedWarnings::keep);
    }
    ~LoggedWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> all;
        return all;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) {
        lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

}  // namespace atriumtest
