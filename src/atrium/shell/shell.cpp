#include "atrium/shell/shell.hpp"

#include <QByteArray>

namespace atrium {

namespace {

// Qt keeps A-Z a-z 0-9 - . _ ~; a URI component also keeps ! * ' ( ).
std::string component(const std::string& text) {
    return QByteArray::fromStdString(text).toPercentEncoding("!*'()").toStdString();
}

}  // namespace

std::string LayoutsRoute::location() const { return "/projects/" + component(projectId) + "/layouts"; }

std::string PresentationRoute::location() const {
    return "/projects/" + component(projectId) + "/layouts/" + component(layoutId) + "/presentation/" + component(id);
}

std::optional<std::string> projectOfLocation(std::string_view location) {
    constexpr std::string_view prefix = "/projects/";
    if (!location.starts_with(prefix)) return std::nullopt;
    std::string_view rest = location.substr(prefix.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.empty()) return std::nullopt;
    return QByteArray::fromPercentEncoding(QByteArray(rest.data(), static_cast<qsizetype>(rest.size()))).toStdString();
}

}  // namespace atrium
