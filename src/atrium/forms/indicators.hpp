#pragma once
// The small coloured badges with a tooltip that mark an API's method, a
// streaming API, a value taken from a variable and an invited member.

#include "keystone/api/api.hpp"

#include <QColor>
#include <QString>

#include <optional>

namespace lumen {
class LumenIndicator;
}

namespace atrium {

// Where an API sends a value.
enum class ApiValueType { header, query, form, multipart };

struct IndicatorLook {
    QString label;
    QString message;
    QColor color;
    bool operator==(const IndicatorLook&) const = default;
};

namespace AtriumIndicators {
IndicatorLook apiMethodLook(keystone::ApiMethod method);
IndicatorLook streamingLook();
IndicatorLook variableLook(ApiValueType type, const QString& variableName);
IndicatorLook invitedLook(const std::optional<QString>& invitedBy);

lumen::LumenIndicator* apiMethod(keystone::ApiMethod method);
lumen::LumenIndicator* streaming();
lumen::LumenIndicator* variable(ApiValueType type, const QString& variableName);
lumen::LumenIndicator* invited(const std::optional<QString>& invitedBy);
}  // namespace AtriumIndicators

}  // namespace atrium
