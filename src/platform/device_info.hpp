#pragma once
// What the account server is told about this computer when a session opens.

#include <QString>

namespace platform {

struct DeviceInfo {
    QString type;  // "linux", "macos" or "windows"
    QString name;  // the computer's host name
    bool operator==(const DeviceInfo&) const = default;
};

DeviceInfo currentDevice();

}  // namespace platform
