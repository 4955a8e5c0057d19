#pragma once
// Opens web addresses in the user's default browser.

#include <QList>
#include <QUrl>

namespace platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the system took the address; only http and https are handed on.
    virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

// Keeps what it was asked to open.
class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
    QList<QUrl> opened;
};

// Whether `url` is a web address the browser may be given.
bool isWebAddress(const QUrl& url);

}  // namespace platform
