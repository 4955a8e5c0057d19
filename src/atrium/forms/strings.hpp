#pragma once

#include <QString>

#include <string>

namespace atrium {

// The model's UTF-8 text as a widget's text.
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace atrium
