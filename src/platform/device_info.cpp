/*
 * Names the platform at compile time and reads the host name on each call.
 */
#include "platform/device_info.hpp"

#include <QSysInfo>

namespace platform {

DeviceInfo currentDevice() {
#if defined(Q_OS_MACOS)
    const QString type = QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    const QString type = QStringLiteral("windows");
#else
    // Any system other than macOS and Windows reports itself as "linux".
    const QString type = QStringLiteral("linux");
#endif
    return DeviceInfo{type, QSysInfo::machineHostName()};
}

}  // namespace platform
