#include "platform/web_fonts.hpp"

#include "platform/clock.hpp"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initBundledFontResources() { Q_INIT_RESOURCE(web_fonts); }

namespace platform {

namespace {

constexpr int kTransferTimeoutMs = 30'000;

// Family names of the catalogue are letters and digits only; anything else
// never reaches a URL or a cache path.
bool isValid(const QString& family, int weight) {
    static const QRegularExpression familyPattern(QStringLiteral("^[A-Za-z0-9]{1,100}$"));
    return weight >= 1 && weight <= 1000 && familyPattern.match(family).hasMatch();
}

QFont fallbackFont(int weight) {
    QFont font = QGuiApplication::font();
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    return font;
}

}  // namespace

namespace {

struct BundledFont {
    std::string_view family;
    const char* file;
};

constexpr BundledFont kBundledFonts[] = {
    {"Material Icons", "material-icons.ttf"},
    {"Material Icons Sharp", "material-icons-sharp.ttf"},
    {"Material Icons Round", "material-icons-round.ttf"},
    {"Material Icons Outlined", "material-icons-outlined.ttf"},
    {"CupertinoIcons", "CupertinoIcons.ttf"},
};

}  // namespace

bool registerBundledFont(std::string_view family) {
    // Each font once, whichever thread asks first; the others wait for it.
    static std::once_flag resources;
    static std::once_flag once[std::size(kBundledFonts)];
    static bool registered[std::size(kBundledFonts)] = {};
    const auto* font = std::ranges::find(kBundledFonts, family, &BundledFont::family);
    if (font == std::end(kBundledFonts)) return false;
    const std::size_t i = static_cast<std::size_t>(font - std::begin(kBundledFonts));
    std::call_once(resources, [] { initBundledFontResources(); });
    std::call_once(once[i], [&] {
        registered[i] = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + font->file) >= 0;
    });
    return registered[i];
}

bool registerBundledFonts() {
    bool ok = true;
    for (const BundledFont& font : kBundledFonts) ok = registerBundledFont(font.family) && ok;
    return ok;
}

WebFonts::WebFonts(WebFontsConfig config, QObject* parent)
    : QObject(parent),
      baseUrl_(config.baseUrl),
      cacheDir_(config.cacheDir.isEmpty()
                    ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/web-fonts")
                    : config.cacheDir),
      network_(new QNetworkAccessManager(this)) {
    while (baseUrl_.endsWith('/')) baseUrl_.chop(1);
}

WebFonts::~WebFonts() {
    // Fetches still in flight finish now, and see that this object is gone.
    *alive_ = false;
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>()) reply->abort();
}

QFont WebFonts::font(const QString& family, int weight) {
    const Key key{family, weight};
    if (!registered_.contains(key) && !pending_.contains(key) && isValid(family, weight)) {
        const auto failed = failedAt_.constFind(key);
        if (failed == failedAt_.cend() || clock().now() - *failed >= kRetryAfter) {
            auto task = loadKey(key);  // runs on by itself; a cached file is registered at once
        }
    }
    if (const auto it = registered_.constFind(key); it != registered_.cend()) {
        QFont font(*it);
        font.setWeight(static_cast<QFont::Weight>(weight));
        return font;
    }
    return fallbackFont(weight);
}

QCoro::Task<bool> WebFonts::load(QString family, int weight) {
    if (!isValid(family, weight)) co_return false;
    const Key key{family, weight};
    if (registered_.contains(key)) co_return true;
    if (!pending_.contains(key)) co_return co_await loadKey(key);
    const auto alive = alive_;
    while (true) {
        const auto [doneFamily, doneWeight, ok] = co_await qCoro(this, &WebFonts::loadFinished);
        if (!*alive) co_return false;
        if (doneFamily == family && doneWeight == weight) co_return ok;
    }
}

bool WebFonts::isLoaded(const QString& family, int weight) const { return registered_.contains(Key{family, weight}); }

QString WebFonts::cachePath(const Key& key) const {
    return cacheDir_ + '/' + key.family + '-' + QString::number(key.weight) + QStringLiteral(".font");
}

QString WebFonts::registerData(const QByteArray& data) const {
    if (data.isEmpty()) return {};
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return {};
    }
    return families.first();
}

QCoro::Task<bool> WebFonts::loadKey(Key key) {
    const auto alive = alive_;
    pending_.insert(key);
    QString registeredFamily;

    QFile cached(cachePath(key));
    if (cached.open(QIODevice::ReadOnly)) {
        registeredFamily = registerData(cached.readAll());
        cached.close();
        if (registeredFamily.isEmpty()) cached.remove();  // unreadable: fetch it again
    }

    if (registeredFamily.isEmpty() && !baseUrl_.isEmpty()) {
        QNetworkRequest request(QUrl(baseUrl_ + '/' + key.family + '/' + QString::number(key.weight)));
        request.setTransferTimeout(kTransferTimeoutMs);
        QNetworkReply* reply = network_->get(request);
        co_await reply;
        if (!*alive) co_return false;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            const QByteArray data = reply->readAll();
            registeredFamily = registerData(data);
            if (!registeredFamily.isEmpty() && QDir().mkpath(cacheDir_)) {
                QSaveFile file(cachePath(key));
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(data);
                    file.commit();
                }
            }
        }
    }

    pending_.remove(key);
    const bool ok = !registeredFamily.isEmpty();
    if (ok) {
        registered_.insert(key, registeredFamily);
        failedAt_.remove(key);
        emit fontLoaded(key.family, key.weight);
    } else {
        failedAt_.insert(key, clock().now());
    }
    emit loadFinished(key.family, key.weight, ok);
    co_return ok;
}

}  // namespace platform
