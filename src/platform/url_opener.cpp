#include "platform/url_opener.hpp"

#include <QDesktopServices>

namespace platform {

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"https" || url.scheme() == u"http");
}

bool DesktopUrlOpener::open(const QUrl& url) {
    // Anything else could start a program through a registered scheme handler.
    if (!isWebAddress(url)) return false;
    return QDesktopServices::openUrl(url);
}

bool FakeUrlOpener::open(const QUrl& url) {
    if (!isWebAddress(url)) return false;
    opened.push_back(url);
    return true;
}

}  // namespace platform
