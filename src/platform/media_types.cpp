#include "platform/media_types.hpp"

#include <QFileInfo>
#include <QMimeDatabase>

namespace platform {

std::optional<QString> mediaTypeForFileName(const QString& fileName) {
    static const QMimeDatabase database;
    // By the extension alone: whole-name patterns such as "README" do not count.
    const QString extension = QFileInfo(fileName).suffix();
    if (extension.isEmpty()) return std::nullopt;
    const QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (types.isEmpty()) return std::nullopt;
    return types.first().name();
}

}  // namespace platform
