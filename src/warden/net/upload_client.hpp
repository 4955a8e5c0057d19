#pragma once
// Sends a file to an upload address that the server handed out. A client of
// its own: it carries no token and no default headers.

#include "warden/net/http_result.hpp"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

namespace warden::net {

class UploadClient : public std::enable_shared_from_this<UploadClient> {
    struct Private {};

public:
    static std::shared_ptr<UploadClient> create();
    explicit UploadClient(Private);

    // PUT with "Content-Type: application/octet-stream" and "Content-Length",
    // the file streamed from disk. Refuses an address that is not https (or
    // http to this computer), and follows no redirect to another host.
    QCoro::Task<HttpResult> putFile(QUrl address, QString filePath);

private:
    QNetworkAccessManager nam_;
};

// Third-party JSON look-ups (the IP-geolocation service): plain GETs to
// absolute addresses, with no token and no default headers.
class LookupClient : public std::enable_shared_from_this<LookupClient> {
    struct Private {};

public:
    static std::shared_ptr<LookupClient> create();
    explicit LookupClient(Private);

    QCoro::Task<HttpResult> get(QUrl address);

private:
    QNetworkAccessManager nam_;
};

}  // namespace warden::net
