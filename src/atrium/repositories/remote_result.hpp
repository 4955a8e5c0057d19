#pragma once
// How the remote repositories report a failed server call: a
// FramewrightException that carries the message to show, never a throw.

#include "keystone/core/framewright_exception.hpp"
#include "sprig/result.hpp"

#include <QString>

#include <cstdint>
#include <expected>
#include <string>

namespace atrium {

class Account;

template <typename T>
using Remote = std::expected<T, keystone::FramewrightException>;

// Problems found on this computer before anything is sent.
inline constexpr char kUnsupportedFileMessage[] = "This file type is not supported";
inline constexpr char kUnreadableFileMessage[] = "The file could not be read";
// The server answered, and its answer could not be read here (the cause is logged).
inline constexpr char kUnreadableReplyMessage[] = "The server's answer could not be read";

// The user's message for a project-server error code; "unauthenticated" also
// starts signing out, without waiting for it.
keystone::FramewrightException projectFailure(const sprig::Failure& failure, Account& account);
// A failure with no server code behind it ("Server error. Try again later").
keystone::FramewrightException serverError();
inline std::unexpected<keystone::FramewrightException> failWith(keystone::FramewrightException e) {
    return std::unexpected(std::move(e));
}

// A local file about to be uploaded: its media type by extension and its size.
struct UploadFile {
    QString path;
    QString mediaType;
    std::int64_t length = 0;
};
// Fails with a local message for a file type we do not know or a file we cannot read.
std::expected<UploadFile, keystone::FramewrightException> inspectUpload(const QString& path);

// The name an asset gets from its file: the file name without its last
// extension ("logo.final.png" gives "logo.final"; ".env" stays ".env").
std::string assetName(const QString& path);

}  // namespace atrium
