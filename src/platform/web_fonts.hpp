#pragma once
// Fonts of the web-font catalogue, fetched by family and weight from a base
// address, kept in a disk cache and registered with Qt. Until a family's file
// is registered (loading, offline, or fetching switched off) text is drawn in
// the default family at the weight asked for; fontLoaded tells when to repaint.
//
// A family's file for a weight is fetched as GET <base>/<Family>/<weight> and
// may be any format Qt reads (TrueType, OpenType, WOFF, WOFF2).

#include <QCoro/QCoroTask>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <string_view>

class QNetworkAccessManager;

namespace platform {

// Registers the icon fonts bundled with the program (Material filled, sharp,
// round and outlined; Cupertino). Safe to call more than once; gives false if
// any of them failed to register.
bool registerBundledFonts();
// Registers the bundled icon font of one family ("Material Icons Outlined",
// "CupertinoIcons") unless it is already: decoding every font up front would
// hold up start-up, so each is registered when first drawn with. Gives false
// for a family that is not bundled or failed to register.
bool registerBundledFont(std::string_view family);

struct WebFontsConfig {
    QString baseUrl;   // empty: nothing is fetched, cached files are still used
    QString cacheDir;  // empty: the user's cache location, "web-fonts"
};

class WebFonts : public QObject {
    Q_OBJECT

public:
    // A failed fetch is not tried again by font() before this much time passed.
    static constexpr std::chrono::seconds kRetryAfter{30};

    explicit WebFonts(WebFontsConfig config, QObject* parent = nullptr);
    ~WebFonts() override;

    // The font to draw `family` at `weight` (100 to 900) with now. When the
    // file is not registered yet it is the default family at that weight, and
    // loading starts in the background (once per family and weight).
    QFont font(const QString& family, int weight);

    // Registers the family's file for the weight, from the cache or fetched;
    // gives whether the family can be drawn at that weight now.
    QCoro::Task<bool> load(QString family, int weight);

    bool isLoaded(const QString& family, int weight) const;
    QString cacheDir() const { return cacheDir_; }

signals:
    void fontLoaded(const QString& family, int weight);  // repaint what uses it
    void loadFinished(const QString& family, int weight, bool ok);

private:
    struct Key {
        QString family;
        int weight;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.family, key.weight); }

    QString cachePath(const Key& key) const;
    QString registerData(const QByteArray& data) const;  // the registered family, or empty
    QCoro::Task<bool> loadKey(Key key);

    QString baseUrl_;
    QString cacheDir_;
    QNetworkAccessManager* network_;
    QHash<Key, QString> registered_;  // key -> family name as registered with Qt
    QSet<Key> pending_;
    QHash<Key, std::chrono::system_clock::time_point> failedAt_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // read by loads in flight
};

}  // namespace platform
