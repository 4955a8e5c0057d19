/*
 * Turns failed server calls into exceptions that carry a message to show, and checks and names
 * local files before an upload. Failures are returned as values, so callers have to look at the
 * result.
 */
#include "atrium/repositories/remote_result.hpp"

#include "atrium/account/account.hpp"

#include "keystone/core/error_handler.hpp"
#include "platform/media_types.hpp"
#include "warden/project/project_api.hpp"

#include <QFile>
#include <QFileInfo>

namespace atrium {

// An empty message counts as "server_error". Signing out does not replace the result: the caller
// still gets a message for "unauthenticated".
keystone::FramewrightException projectFailure(const sprig::Failure& failure, Account& account) {
    const std::string& code = failure.message.empty() ? std::string("server_error") : failure.message;
    if (code == "unauthenticated") account.signOut();
    if (code == warden::kUnreadableReply) return keystone::FramewrightException(kUnreadableReplyMessage);
    return keystone::FramewrightException(keystone::ErrorHandler::project(code));
}

keystone::FramewrightException serverError() {
    return keystone::FramewrightException(keystone::ErrorHandler::project("server_error"));
}

std::expected<UploadFile, keystone::FramewrightException> inspectUpload(const QString& path) {
    const QFileInfo info(path);
    const auto type = platform::mediaTypeForFileName(info.fileName());
    // The type is decided from the name alone, so an unsupported extension is reported even when
    // the file does not exist.
    if (!type) return failWith(keystone::FramewrightException(kUnsupportedFileMessage));
    QFile file(path);
    // isFile() turns away directories.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return failWith(keystone::FramewrightException(kUnreadableFileMessage));
    return UploadFile{path, *type, static_cast<std::int64_t>(file.size())};
}

std::string assetName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto dot = name.lastIndexOf(u'.');
    // "photo.png" has its dot at 5 and gives "photo"; "README" has none, so -1 keeps the whole
    // name.
    return (dot > 0 ? name.left(dot) : name).toStdString();
}

}  // namespace atrium
