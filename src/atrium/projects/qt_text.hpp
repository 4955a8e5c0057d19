#pragma once
// Text from the models (UTF-8) for the screens.

#include <QString>

#include <string>

namespace atrium {

inline QString fromStd(const std::string& text) { return QString::fromStdString(text); }

}  // namespace atrium
