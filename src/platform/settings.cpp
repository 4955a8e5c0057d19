/*
 * Works out one text per setting and hands them back as a plain `Settings` value. For each address
 * `resolve` asks `pick`, which tries the command line through `optionValue`, then the environment,
 * then the default, and takes the first non-empty text. An option given with an empty value
 * therefore counts as not given.
 */
#include "platform/settings.hpp"

#include <QProcessEnvironment>

namespace platform {

namespace {

QString optionValue(const QStringList& args, const QString& name) {
    const QString prefix = name + '=';
    // Starts at 1 to pass over the program's own name. The first match wins: "--web-domain=here"
    // gives "here", while a bare option as the last argument has no value and is passed over.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) return args[i + 1];
        if (args[i].startsWith(prefix)) return args[i].mid(prefix.size());
    }
    return {};
}

QString pick(const QStringList& args, const QString& option, const char* envName, const QString& fallback) {
    if (QString v = optionValue(args, option); !v.isEmpty()) return v;
    if (QString v = QProcessEnvironment::systemEnvironment().value(envName); !v.isEmpty()) return v;
    return fallback;
}

}  // namespace

Settings Settings::defaults() {
    // Filled by position, so the order must follow the fields of `Settings`; all are strings, and
    // the compiler would not notice a swap. The empty fifth value leaves the look-up address unset
    // unless an option or the environment names one.
    return {QStringLiteral(FW_DEFAULT_SERVER_URL), QStringLiteral(FW_DEFAULT_SOCKET_URL),
            QStringLiteral(FW_DEFAULT_WEB_DOMAIN), QStringLiteral(FW_DEFAULT_WEB_FONTS_URL), QString(),
            QStringLiteral(FW_DEFAULT_WEB_SITE_URL), QStringLiteral(FW_DEFAULT_UPDATE_MANIFEST_URL),
            QStringLiteral(FW_DEFAULT_UPDATE_PUBLIC_KEY)};
}

Settings Settings::resolve(const QStringList& args) {
    const Settings d = defaults();
    return {pick(args, "--server-url", "FRAMEWRIGHT_SERVER_URL", d.serverUrl),
            pick(args, "--socket-url", "FRAMEWRIGHT_SOCKET_URL", d.socketUrl),
            pick(args, "--web-domain", "FRAMEWRIGHT_WEB_DOMAIN", d.webDomain),
            pick(args, "--web-fonts-url", "FRAMEWRIGHT_WEB_FONTS_URL", d.webFontsUrl),
            pick(args, "--ip-lookup-url", "FRAMEWRIGHT_IP_LOOKUP_URL", d.ipLookupUrl),
            pick(args, "--web-site-url", "FRAMEWRIGHT_WEB_SITE_URL", d.webSiteUrl),
            pick(args, "--update-manifest-url", "FRAMEWRIGHT_UPDATE_MANIFEST_URL", d.updateManifestUrl),
            d.updatePublicKey};
}

QString programVersion() { return QStringLiteral(FW_PROGRAM_VERSION); }

}  // namespace platform
