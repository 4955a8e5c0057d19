#pragma once
// What kind of device runs the program, for choosing the application frame.
// Linux counts as a desktop, like Windows and macOS.

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace sprig {

struct DeviceData {
    bool isTablet = false;
    bool isDesktop = false;
    bool operator==(const DeviceData&) const = default;
};

struct DeviceHelper {
#if defined(__ANDROID__)
    static constexpr bool isAndroid = true;
#else
    static constexpr bool isAndroid = false;
#endif
#if defined(__APPLE__)
    static constexpr bool isIOS = TARGET_OS_IPHONE;
    static constexpr bool isMacOS = !TARGET_OS_IPHONE;
#else
    static constexpr bool isIOS = false;
    static constexpr bool isMacOS = false;
#endif
#if defined(_WIN32)
    static constexpr bool isWindows = true;
#else
    static constexpr bool isWindows = false;
#endif
#if defined(__linux__) && !defined(__ANDROID__)
    static constexpr bool isLinux = true;
#else
    static constexpr bool isLinux = false;
#endif
    static constexpr bool isMobile = isAndroid || isIOS;
    static constexpr bool isDesktop = isWindows || isMacOS || isLinux;

    // The device data for a window of the given logical size.
    static DeviceData of(double windowWidth, double windowHeight) { return classify(isMobile, isDesktop, windowWidth, windowHeight); }

    // A tablet is a mobile device whose window's shorter side exceeds 600.
    static constexpr DeviceData classify(bool mobile, bool desktop, double width, double height) {
        const double shorter = width < height ? width : height;
        return DeviceData{.isTablet = mobile && shorter > 600, .isDesktop = desktop};
    }
};

}  // namespace sprig
