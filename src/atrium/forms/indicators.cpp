/*
 * Decides the label, tooltip and colour of the badges and builds the widgets from them. The
 * choices are made in the functions that return an IndicatorLook, which create no widget and can
 * be compared with ==. The widget functions pass such a look through one shared helper, so a badge
 * cannot differ from its look.
 */
#include "atrium/forms/indicators.hpp"

#include "lumen/components/display.hpp"

namespace atrium::AtriumIndicators {
namespace {

// No parent is passed, so the caller has to give the badge an owner.
lumen::LumenIndicator* make(const IndicatorLook& look) {
    return new lumen::LumenIndicator(look.label, look.message, look.color);
}

}  // namespace

IndicatorLook apiMethodLook(keystone::ApiMethod method) {
    const std::string_view raw = keystone::kApiMethodNames.name(method);
    // The length is passed along because a string_view need not end in a zero byte. The upper-case
    // name serves both the label and the message.
    const QString name = QString::fromUtf8(raw.data(), qsizetype(raw.size())).toUpper();
    QColor color;
    // put and patch share a colour. Without a default branch, a new method would keep an invalid
    // QColor until it gets a case here.
    switch (method) {
    case keystone::ApiMethod::get: color = QColor(0x06, 0xD6, 0xA0); break;
    case keystone::ApiMethod::post: color = QColor(0x1F, 0xA2, 0xFF); break;
    case keystone::ApiMethod::put:
    case keystone::ApiMethod::patch: color = QColor(0x6E, 0x79, 0xFF); break;
    case keystone::ApiMethod::delete_: color = QColor(0xF9, 0x41, 0x44); break;
    }
    return {name, QStringLiteral("This request uses the ") + name + QStringLiteral(" method."), color};
}

IndicatorLook streamingLook() {
    return {QStringLiteral("STREAMING"), QStringLiteral("This request has a streaming response."),
            QColor(0xF3, 0x73, 0x35)};
}

IndicatorLook variableLook(ApiValueType type, const QString& variableName) {
    QString place;
    switch (type) {
    case ApiValueType::header: place = QStringLiteral("header"); break;
    case ApiValueType::query: place = QStringLiteral("query"); break;
    case ApiValueType::form: place = QStringLiteral("form parameter"); break;
    case ApiValueType::multipart: place = QStringLiteral("multipart"); break;
    }
    // A header with the variable name "token" reads "This header is assigned from the token
    // variable."
    return {QStringLiteral("VARIABLE"),
            QStringLiteral("This ") + place + QStringLiteral(" is assigned from the ") + variableName +
                QStringLiteral(" variable."),
            QColor(0x1F, 0xA2, 0xFF)};
}

IndicatorLook invitedLook(const std::optional<QString>& invitedBy) {
    QString message = QStringLiteral("This member has been invited to this organization");
    // Only presence counts: without an inviter the sentence ends after "organization".
    if (invitedBy) message += QStringLiteral(" by ") + *invitedBy;
    return {QStringLiteral("INVITED"), message, QColor(0xF7, 0xB8, 0x01)};
}

lumen::LumenIndicator* apiMethod(keystone::ApiMethod method) { return make(apiMethodLook(method)); }
lumen::LumenIndicator* streaming() { return make(streamingLook()); }
lumen::LumenIndicator* variable(ApiValueType type, const QString& variableName) {
    return make(variableLook(type, variableName));
}
lumen::LumenIndicator* invited(const std::optional<QString>& invitedBy) { return make(invitedLook(invitedBy)); }

}  // namespace atrium::AtriumIndicators
