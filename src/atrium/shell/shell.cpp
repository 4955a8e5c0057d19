#include "atrium/shell/shell.hpp"

#include <QByteArray>

namespace atrium {

std::string LayoutsRoute::location() const {
    // Qt keeps A-Z a-z 0-9 - . _ ~; a URI component also keeps ! * ' ( ).
    const QByteArray encoded = QByteArray::fromStdString(projectId).toPercentEncoding("!*'()");
    return "/projects/" + encoded.toStdString() + "/layouts";
}

}  // namespace atrium
