/*
 * Runs WebFonts against a local server that hands out a temporary folder of font files, and checks
 * what is fetched, cached, announced and returned in the meantime. The fixture fills the folder
 * and names it in the environment before it starts the server. Tests then ask through font(),
 * which answers at once with whatever is available, or through load(), whose task is awaited, and
 * compare the outcome with the number of requests the server saw. The tests after the fixture's
 * own cover the server's static route, the bundled icon fonts and the setting that holds the
 * address.
 */
#include "platform/web_fonts.hpp"

#include "platform/clock.hpp"
#include "platform/settings.hpp"
#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using platform::WebFonts;

// Depends on FW_TEST_SERVER_DIR. When it is unset the path starts at /node_modules, and the copy
// in SetUp() fails unless the files happen to be there.
QString fontsourceFile(const QString& name) {
    return qEnvironmentVariable("FW_TEST_SERVER_DIR") + "/node_modules/@fontsource/roboto/files/" + name;
}

// An address on this machine where nothing listens.
QString closedAddress() {
    // Listening without a port lets the system pick a free one. The number must be read before
    // close(), since a closed server reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/fonts").arg(port);
}

// One announcement. In Announcements::loaded `ok` is set to true, because fontLoaded carries no
// result of its own.
struct Finished {
    QString family;
    int weight;
    bool ok;
};

// What a WebFonts announced, in order.
struct Announcements {
    // The connections hold `this`, so the object must stay where it was built and not be copied or
    // moved.
    explicit Announcements(WebFonts& fonts) {
        QObject::connect(&fonts, &WebFonts::fontLoaded, [this](const QString& f, int w) {
            loaded.push_back({f, w, true});
        });
        QObject::connect(&fonts, &WebFonts::loadFinished, [this](const QString& f, int w, bool ok) {
            finished.push_back({f, w, ok});
        });
    }
    std::vector<Finished> loaded;
    std::vector<Finished> finished;
};

class WebFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(staticDir_.isValid() && cacheDir_.isValid());
        const QString root = staticDir_.path();
        ASSERT_TRUE(QDir(root).mkpath("fonts/Roboto") && QDir(root).mkpath("fonts/Broken"));
        // The files carry no extension: folder and name mirror the address that is requested,
        // family first and then weight, as in fonts/Roboto/700.
        ASSERT_TRUE(QFile::copy(fontsourceFile("roboto-latin-400-normal.woff2"), root + "/fonts/Roboto/400"));
        ASSERT_TRUE(QFile::copy(fontsourceFile("roboto-latin-700-normal.woff2"), root + "/fonts/Roboto/700"));
        QFile broken(root + "/fonts/Broken/400");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // Gives a download that succeeds but whose content cannot be registered, a different
        // failure from the 404 of a missing family.
        broken.write("this is not a font");
        broken.close();
        // Set before the server is built, so that the folder is in the environment from its start.
        qputenv("FW_TEST_STATIC_DIR", root.toUtf8());
        server_ = std::make_unique<fwtest::TestServer>();
    }
    void TearDown() override { qunsetenv("FW_TEST_STATIC_DIR"); }

    QString baseUrl() const { return server_->baseUrl() + "/__static/fonts"; }
    // A subfolder that SetUp() does not create, so a first successful fetch also shows that
    // WebFonts makes its own cache folder.
    QString cacheDir() const { return cacheDir_.path() + "/cache"; }

    // Counts every request below /__static/, including those answered with 404.
    int fontRequests() {
        int count = 0;
        for (const auto& r : server_->requests()) count += r["path"].get<std::string>().starts_with("/__static/");
        return count;
    }

    QTemporaryDir staticDir_;
    QTemporaryDir cacheDir_;
    // Declared after the folders and therefore destroyed before them, so the server is gone when
    // its files are removed.
    std::unique_ptr<fwtest::TestServer> server_;
};

TEST_F(WebFontsTest, FetchesRegistersCachesAndAnnouncesAFamily) {
    WebFonts fonts({baseUrl(), cacheDir()});
    Announcements seen(fonts);

    // While loading, the default family at the weight asked for.
    const QFont first = fonts.font("Roboto", 700);
    EXPECT_EQ(first.family(), QGuiApplication::font().family());
    EXPECT_EQ(first.weight(), QFont::Bold);
    // The count of one request further down is what proves this call started nothing.
    fonts.font("Roboto", 700);  // no second fetch while one is under way

    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.loaded.size() == 1; }));
    EXPECT_EQ(seen.loaded[0].family, "Roboto");
    EXPECT_EQ(seen.loaded[0].weight, 700);
    EXPECT_TRUE(fonts.isLoaded("Roboto", 700));
    EXPECT_FALSE(fonts.isLoaded("Roboto", 400));

    const QFont roboto = fonts.font("Roboto", 700);
    EXPECT_EQ(roboto.family(), "Roboto");
    EXPECT_EQ(roboto.weight(), QFont::Bold);
    // QFont::family() repeats the name that was asked for, while QFontInfo tells which font was
    // really matched.
    EXPECT_EQ(QFontInfo(roboto).family(), "Roboto");  // resolved to the registered file
    EXPECT_TRUE(QFile::exists(cacheDir() + "/Roboto-700.font"));

    const auto requests = server_->requests();
    ASSERT_EQ(fontRequests(), 1);
    EXPECT_EQ(requests[0]["path"], "/__static/fonts/Roboto/700");

    // load() of a registered weight asks nothing; another weight is its own file.
    EXPECT_TRUE(QCoro::waitFor(fonts.load("Roboto", 700)));
    EXPECT_TRUE(QCoro::waitFor(fonts.load("Roboto", 400)));
    // One request for weight 700 and one for 400; the repeated load of 700 added none.
    EXPECT_EQ(fontRequests(), 2);
}

// QCoro tasks start running when they are called, so the second load() begins while the first is
// still under way. Both must end with true from a single request.
TEST_F(WebFontsTest, ConcurrentLoadsShareOneFetch) {
    WebFonts fonts({baseUrl(), cacheDir()});
    auto a = fonts.load("Roboto", 400);
    auto b = fonts.load("Roboto", 400);
    EXPECT_TRUE(QCoro::waitFor(a));
    EXPECT_TRUE(QCoro::waitFor(b));
    EXPECT_EQ(fontRequests(), 1);
}

TEST_F(WebFontsTest, OfflineUsesTheCacheOrFallsBackToTheDefaultFamily) {
    {
        // Lives only in this block: it leaves the cached file behind for the offline object, which
        // shares the folder but has another address.
        WebFonts online({baseUrl(), cacheDir()});
        ASSERT_TRUE(QCoro::waitFor(online.load("Roboto", 400)));
    }
    WebFonts offline({closedAddress(), cacheDir()});
    Announcements seen(offline);

    // A cached file is registered at once, without a fetch.
    EXPECT_EQ(offline.font("Roboto", 400).family(), "Roboto");
    // This one request is the online object's.
    EXPECT_EQ(fontRequests(), 1);

    // Not cached and the host unreachable: the default family, and no error.
    const QFont fallback = offline.font("Roboto", 700);
    EXPECT_EQ(fallback.family(), QGuiApplication::font().family());
    EXPECT_EQ(fallback.weight(), QFont::Bold);
    // A font taken from the cache is announced as finished too, so the successful 400 comes first
    // and the failed 700 second.
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.finished.size() == 2; }));
    EXPECT_TRUE(seen.finished[0].ok);
    EXPECT_FALSE(seen.finished[1].ok);
    EXPECT_FALSE(offline.isLoaded("Roboto", 700));
    EXPECT_EQ(offline.font("Roboto", 700).family(), QGuiApplication::font().family());
}

TEST_F(WebFontsTest, FailedFetchesAreRetriedOnlyAfterACoolDown) {
    sprig::FakeClock clock;
    platform::setClock(&clock);
    // A scope guard: the deleter ignores its pointer and puts the default clock back, even when an
    // ASSERT returns early. It is declared after `clock`, so it runs before the fake clock is
    // destroyed.
    const std::unique_ptr<void, void (*)(void*)> restore(&clock, [](void*) { platform::setClock(nullptr); });
    WebFonts fonts({baseUrl(), cacheDir()});
    Announcements seen(fonts);

    fonts.font("Missing", 400);  // 404
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.finished.size() == 1; }));
    fonts.font("Missing", 400);
    // Gives a wrongly started request a chance to go out before the count is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(fontRequests(), 1);

    // Advances by exactly the cool-down, so a retry must be allowed on the boundary itself.
    clock.advance(std::chrono::duration_cast<sprig::Millis>(WebFonts::kRetryAfter));
    fonts.font("Missing", 400);
    ASSERT_TRUE(fwtest::waitUntil([&] { return seen.finished.size() == 2; }));
    EXPECT_EQ(fontRequests(), 2);
}

TEST_F(WebFontsTest, RejectsWhatIsNoFontAndNamesThatAreNoFamily) {
    WebFonts fonts({baseUrl(), cacheDir()});
    EXPECT_FALSE(QCoro::waitFor(fonts.load("Broken", 400)));  // served, but not a font
    // The content is checked before it is kept: a rejected download must leave no cache file
    // behind.
    EXPECT_FALSE(QFile::exists(cacheDir() + "/Broken-400.font"));
    EXPECT_FALSE(QCoro::waitFor(fonts.load("Missing", 400)));
    EXPECT_EQ(fontRequests(), 2);

    // The family becomes part of both the address and the cache file name, so names with path
    // steps, a slash, a space or nothing at all are refused. The unchanged count of 2 below shows
    // that no request was made for them or for weight 0.
    for (const QString& family : {QString("../Roboto"), QString("Roboto/400"), QString(), QString("Ro boto")}) {
        EXPECT_FALSE(QCoro::waitFor(fonts.load(family, 400))) << family.toStdString();
        EXPECT_EQ(fonts.font(family, 400).family(), QGuiApplication::font().family());
    }
    EXPECT_FALSE(QCoro::waitFor(fonts.load("Roboto", 0)));
    EXPECT_EQ(fontRequests(), 2);

    // A damaged cache file is dropped and fetched again.
    QDir().mkpath(cacheDir());
    // Nothing has loaded Roboto 400 in this test yet, so the next load() meets this file first. It
    // must not trust it merely because it exists.
    QFile damaged(cacheDir() + "/Roboto-400.font");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("garbage");
    damaged.close();
    EXPECT_TRUE(QCoro::waitFor(fonts.load("Roboto", 400)));
    EXPECT_EQ(fontRequests(), 3);
    QFile healed(cacheDir() + "/Roboto-400.font");
    ASSERT_TRUE(healed.open(QIODevice::ReadOnly));
    // The damaged file held 7 bytes, so a size above 1000 shows that it was rewritten.
    EXPECT_GT(healed.size(), 1000);
}

// Without an address the object stays usable: font() gives the default family and load() ends with
// false.
TEST_F(WebFontsTest, WithoutABaseAddressNothingIsFetched) {
    WebFonts fonts({QString(), cacheDir()});
    EXPECT_EQ(fonts.font("Roboto", 400).family(), QGuiApplication::font().family());
    EXPECT_FALSE(QCoro::waitFor(fonts.load("Roboto", 400)));
    EXPECT_EQ(fontRequests(), 0);
}

// Places a file next to the served folder and tries to reach it by stepping up one level, with the
// dots and the slash written plainly and percent-encoded.
TEST(StaticRoute, ServesOnlyInsideItsFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("inside");
    QFile secret(dir.path() + "/secret.txt");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    qputenv("FW_TEST_STATIC_DIR", (dir.path() + "/inside").toUtf8());
    fwtest::TestServer server;
    // Cleared at once, so that a failing ASSERT below cannot leave the variable set for later
    // tests.
    qunsetenv("FW_TEST_STATIC_DIR");
    QNetworkAccessManager nam;
    for (const QString& path : {QString("/__static/../secret.txt"), QString("/__static/%2e%2e/secret.txt"),
                                QString("/__static/..%2fsecret.txt")}) {
        QNetworkRequest request(QUrl(server.baseUrl() + path, QUrl::StrictMode));
        QNetworkReply* reply = nam.get(request);
        ASSERT_TRUE(fwtest::waitUntil([&] { return reply->isFinished(); }));
        EXPECT_NE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << path.toStdString();
        // The status alone would not show a refusal whose body still carries the file's text.
        EXPECT_FALSE(reply->readAll().contains("secret")) << path.toStdString();
        reply->deleteLater();
    }
}

TEST(BundledFonts, RegisterTheIconFamilies) {
    ASSERT_TRUE(platform::registerBundledFonts());
    // Registering a second time must also report success, so callers need not keep track of
    // whether it was done.
    EXPECT_TRUE(platform::registerBundledFonts());
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Material Icons", "Material Icons Sharp", "Material Icons Round",
                               "Material Icons Outlined", "CupertinoIcons"}) {
        EXPECT_TRUE(families.contains(family)) << family;
    }
    // Asks for one glyph by code point, since a listed family name alone does not show that the
    // icons are in it.
    EXPECT_TRUE(QFontMetrics(QFont("Material Icons")).inFontUcs4(0xE88A));  // home
    EXPECT_TRUE(QFontMetrics(QFont("CupertinoIcons")).inFontUcs4(0xF3D2));  // left_chevron
}

TEST(WebFontsSetting, IsOffUnlessGiven) {
    // The surrounding environment may define the variable, which would hide the default.
    qunsetenv("FRAMEWRIGHT_WEB_FONTS_URL");
    EXPECT_TRUE(platform::Settings::resolve({"framewright"}).webFontsUrl.isEmpty());
    EXPECT_EQ(platform::Settings::resolve({"framewright", "--web-fonts-url=https://fonts.example"}).webFontsUrl,
              "https://fonts.example");
    qputenv("FRAMEWRIGHT_WEB_FONTS_URL", "https://env.example");
    EXPECT_EQ(platform::Settings::resolve({"framewright"}).webFontsUrl, "https://env.example");
    qunsetenv("FRAMEWRIGHT_WEB_FONTS_URL");
}

}  // namespace
