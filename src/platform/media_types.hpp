#pragma once
// The standard table of media types by file-name extension.

#include <QString>

#include <optional>

namespace platform {

// "image/png" for "face.png"; none when the extension names no known type.
std::optional<QString> mediaTypeForFileName(const QString& fileName);

}  // namespace platform
