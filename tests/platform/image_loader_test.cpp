/*
 * Fetches pictures from a local test server and checks what the loader sends, refuses, cuts off
 * and reports. The fixture writes two files to a temporary folder, names the folder in an
 * environment variable and then starts the server, which offers them under /__static/. Other
 * replies are scripted in the test that needs them. fetch() turns the loader's callback into a
 * return value, holding either the bytes or an error text.
 */
#include "platform/image_loader.hpp"

#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

using platform::ImageLoaderConfig;
using platform::NetworkImageLoader;
using Result = keystone::preview::ImageLoader::Result;

class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(staticDir_.isValid());
        // The sizes lie on either side of the 1000-byte limit that the cut-off test sets.
        writeFile("small.bin", QByteArray(300, 'a'));
        writeFile("big.bin", QByteArray(5000, 'b'));
        // Set before the server is made, so that the server finds the folder when it starts.
        qputenv("FW_TEST_STATIC_DIR", staticDir_.path().toUtf8());
        server_ = std::make_unique<fwtest::TestServer>();
    }
    // Keeps the folder's name from reaching servers that later tests in this process start.
    void TearDown() override { qunsetenv("FW_TEST_STATIC_DIR"); }

    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(staticDir_.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QUrl url(const QString& path) const { return QUrl(server_->baseUrl() + path); }

    // Fetches and waits for the answer.
    static Result fetch(NetworkImageLoader& loader, const QUrl& url) {
        // Stays empty until the callback has run, which tells an error answer apart from no answer
        // at all.
        std::optional<Result> answer;
        loader.fetch(url, [&](Result r) { answer = std::move(r); });
        EXPECT_TRUE(fwtest::waitUntil([&] { return answer.has_value(); }, 10'000));
        // If nothing came within 10 seconds, the check above has already failed the test; the
        // error given here lets the caller go on as with a refused fetch.
        return answer.value_or(std::unexpected(QString("no answer")));
    }

    // Declared before server_ and so destroyed after it: the folder outlives the server that reads
    // from it.
    QTemporaryDir staticDir_;
    std::unique_ptr<fwtest::TestServer> server_;
};

TEST_F(ImageLoaderTest, FetchesTheBytesWithoutCookiesOrCredentials) {
    NetworkImageLoader loader;
    // A server that sets a cookie, and one that asks for a login.
    server_->scriptJson({{"method", "GET"}, {"path", "/set"}, {"status", 200}, {"body", "x"},
                         {"headers", {{"Set-Cookie", "session=secret; Path=/"}}}});
    server_->scriptJson({{"method", "GET"}, {"path", "/login"}, {"status", 401}, {"body", "no"},
                         {"headers", {{"WWW-Authenticate", "Basic realm=\"pictures\""}}}});

    // The cookie is set by the first reply, so a loader that kept cookies would send it with the
    // three requests that follow.
    EXPECT_TRUE(fetch(loader, url("/set")));
    const Result picture = fetch(loader, url("/__static/small.bin"));
    ASSERT_TRUE(picture) << picture.error().toStdString();
    EXPECT_EQ(*picture, QByteArray(300, 'a'));
    // The login challenge comes back as an error. The count of four requests below shows that it
    // is not tried again.
    EXPECT_FALSE(fetch(loader, url("/login")));
    EXPECT_FALSE(fetch(loader, url("/__static/missing.bin")));

    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests) {
        EXPECT_FALSE(request["headers"].contains("cookie")) << request.dump();
        EXPECT_FALSE(request["headers"].contains("authorization")) << request.dump();
    }
}

TEST_F(ImageLoaderTest, RefusesAddressesOtherThanHttpAndHttps) {
    NetworkImageLoader loader;
    // The last address is the test server's own with a user name and password added, so it could
    // be reached and is refused for those alone.
    for (const QString& address : {QString("file:///etc/hostname"), QString("ftp://127.0.0.1/x.png"),
                                   QString("qrc:/x.png"), QString("data:image/png;base64,AAAA"),
                                   server_->baseUrl().replace("http://", "http://user:pw@") + "/__static/small.bin"}) {
        std::optional<Result> answer;
        loader.fetch(QUrl(address), [&](Result r) { answer = std::move(r); });
        ASSERT_TRUE(answer) << address.toStdString();  // answered at once
        EXPECT_FALSE(*answer) << address.toStdString();
    }
    // Shows that the address with the password was turned down before a request went out.
    EXPECT_TRUE(server_->requests().empty());

    // Redirects follow the same rule, and never go from https down to http.
    server_->scriptJson({{"method", "GET"}, {"path", "/to-file"}, {"status", 302}, {"body", ""},
                         {"headers", {{"Location", "file:///etc/hostname"}}}});
    server_->scriptJson({{"method", "GET"}, {"path", "/to-small"}, {"status", 302}, {"body", ""},
                         {"headers", {{"Location", "/__static/small.bin"}}}});
    EXPECT_FALSE(fetch(loader, url("/to-file")));
    const Result followed = fetch(loader, url("/to-small"));
    ASSERT_TRUE(followed) << followed.error().toStdString();
    EXPECT_EQ(followed->size(), 300);
    // The test server speaks plain http, so the rule for https is asked directly. The host changes
    // in both cases; only the step down from https is refused.
    EXPECT_TRUE(NetworkImageLoader::mayRedirect(QUrl("http://a/x"), QUrl("https://b/y")));
    EXPECT_FALSE(NetworkImageLoader::mayRedirect(QUrl("https://a/x"), QUrl("http://b/y")));
}

TEST_F(ImageLoaderTest, CutsOffLargeBodiesAndSlowServers) {
    ImageLoaderConfig config;
    config.maxBytes = 1000;
    // Far shorter than the 5000 ms delay of the slow reply below, so the loader's own limit has to
    // end that fetch.
    config.timeout = std::chrono::milliseconds(400);
    NetworkImageLoader loader(config);

    EXPECT_TRUE(fetch(loader, url("/__static/small.bin")));
    const Result big = fetch(loader, url("/__static/big.bin"));
    ASSERT_FALSE(big);
    EXPECT_TRUE(big.error().contains("too large")) << big.error().toStdString();

    server_->scriptJson({{"method", "GET"}, {"path", "/slow"}, {"status", 200}, {"body", "late"}, {"delayMs", 5000}});
    QElapsedTimer timer;
    timer.start();
    const Result slow = fetch(loader, url("/slow"));
    ASSERT_FALSE(slow);
    EXPECT_TRUE(slow.error().contains("timed out")) << slow.error().toStdString();
    // Ending before 4000 ms shows that the time limit, not the arrival of the late reply, finished
    // the fetch.
    EXPECT_LT(timer.elapsed(), 4000);
}

TEST_F(ImageLoaderTest, ALoaderDestroyedMidFetchNeverAnswers) {
    server_->scriptJson({{"method", "GET"}, {"path", "/slow"}, {"status", 200}, {"body", "late"}, {"delayMs", 300}});
    bool answered = false;
    {
        // The loader is destroyed at the end of this block, while its request is still waiting for
        // the reply.
        NetworkImageLoader loader;
        loader.fetch(url("/slow"), [&](Result) { answered = true; });
    }
    // The condition is never true, so this lets 600 ms pass, twice the reply's delay, and a late
    // callback would have time to show.
    fwtest::waitUntil([] { return false; }, 600);
    EXPECT_FALSE(answered);
}

}  // namespace
