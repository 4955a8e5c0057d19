#include "atrium/shell/shell.hpp"

#include <QByteArray>

namespace atrium {

std::optional<std::string> projectOfLocation(std::string_view location) {
    constexpr std::string_view prefix = "/projects/";
    if (!location.starts_with(prefix)) return std::nullopt;
    std::string_view rest = location.substr(prefix.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.empty() || rest == kNoProjectId) return std::nullopt;
    return QByteArray::fromPercentEncoding(QByteArray(rest.data(), static_cast<qsizetype>(rest.size()))).toStdString();
}

}  // namespace atrium
