#pragma once
// The addresses the program talks to: command-line options win over the
// FRAMEWRIGHT_* environment variables, which win over the build-time defaults.

#include <QString>
#include <QStringList>

namespace platform {

struct Settings {
    QString serverUrl;  // HTTP base URL of the account and project server
    QString socketUrl;  // realtime socket.io URL
    QString webDomain;  // host of the account callback addresses
    QString webFontsUrl;  // base address of the web-font files; empty: fonts are not fetched
    QString ipLookupUrl;  // IP-geolocation service of the sessions list; empty: no look-ups
    QString webSiteUrl;   // the product's web site, with the terms ("/terms") and privacy ("/privacy") pages
    QString updateManifestUrl;  // the update archive manifest; empty: no update checks
    // Base64 of the raw Ed25519 key update manifests must be signed with. Built
    // in only: neither an option nor the environment can change whom updates trust.
    QString updatePublicKey;

    // `args` are the program's arguments (argv[0] first); recognises
    // --server-url, --socket-url, --web-domain, --web-fonts-url, --ip-lookup-url,
    // --web-site-url and --update-manifest-url, as "--opt value" or "--opt=value".
    static Settings resolve(const QStringList& args);
    static Settings defaults();
};

// The version of this build ("0.1.0"): updates must be newer.
QString programVersion();

}  // namespace platform
