/*
 * Drives the image cache through a loader that answers from memory, so a test decides when a fetch
 * ends and with what. A first request for a web address starts a fetch and gives a null image; the
 * answer is decoded, stored and announced, and later requests get the picture or the placeholder.
 * The cases also cover addresses refused without a fetch, eviction, and an answer that outlives
 * the cache.
 */
#include "keystone/preview/image_cache.hpp"

#include "fake_image_loader.hpp"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using fwtest::preview::FakeImageLoader;
using fwtest::preview::pngBytes;
using fwtest::preview::svgBytes;
using keystone::preview::ImageCache;
using keystone::preview::ImageState;

const QString kPhoto = "https://example.com/photo.png";

// Records announced addresses in order. The callback holds `this`, so the object has to stay where
// it was built.
struct Settled {
    explicit Settled(const ImageCache& cache)
        : subscription(cache.settled().subscribe([this](const QString& url) { urls.push_back(url); })) {}
    // Declared before the subscription, so the list exists before the callback can run and is
    // destroyed after the subscription.
    std::vector<QString> urls;
    sprig::Subscription subscription;
};

TEST(ImageCache, FetchesEachAddressOnceAndAnnouncesTheArrival) {
    FakeImageLoader loader;
    ImageCache cache(loader);
    Settled settled(cache);

    EXPECT_TRUE(cache.image(kPhoto).isNull());  // loading: nothing drawn yet
    EXPECT_TRUE(cache.image(kPhoto).isNull());
    EXPECT_EQ(loader.asked.size(), 1u);
    EXPECT_EQ(cache.state(kPhoto), ImageState::loading);
    EXPECT_TRUE(settled.urls.empty());

    // The answer runs the cache's callback within this call, so the announcement is already
    // recorded on the next line.
    ASSERT_TRUE(loader.answer(kPhoto, pngBytes(30, 20, 0xFF336699)));
    EXPECT_EQ(settled.urls, std::vector<QString>{kPhoto});
    const QImage image = cache.image(kPhoto);
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.pixel(5, 5), 0xFF336699);
    EXPECT_EQ(cache.state(kPhoto), ImageState::ready);
    EXPECT_EQ(loader.asked.size(), 1u);
}

TEST(ImageCache, AnSvgPictureKeepsItsOwnSizeAndIsDrawnSharp) {
    FakeImageLoader loader;
    const QString url = "https://example.com/mark.svg";
    // Set before the request: the loader then calls back inside `fetch`, and the cache has to cope
    // with an answer that arrives before that call returns.
    loader.immediate[url] = svgBytes(24, 12);
    ImageCache cache(loader);

    const QImage image = cache.image(url);  // answered at once
    ASSERT_FALSE(image.isNull());
    // The logical size stays 24 by 12 while the raster has many more pixels, so the picture can be
    // enlarged without blur.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(24, 12));
    EXPECT_GE(image.width(), ImageCache::kSvgRasterSide);
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), 0xFF00FF00);
}

TEST(ImageCache, WhatCannotBeShownGivesThePlaceholder) {
    FakeImageLoader loader;
    ImageCache cache(loader);
    Settled settled(cache);

    // Never fetched: other schemes, addresses with credentials in them, no host.
    for (const QString& url : {QString("file:///etc/passwd"), QString("qrc:/fonts/x.png"), QString("ftp://h/x.png"),
                               QString("data:image/png;base64,AAAA"), QString("https://user:secret@h/x.png"),
                               QString("https:///x.png"), QString(), QString("not a url")}) {
        // A refused address gives the placeholder on the first request, with no null image in
        // between, because there is nothing to wait for.
        EXPECT_EQ(cache.image(url), ImageCache::placeholder()) << url.toStdString();
        EXPECT_EQ(cache.state(url), ImageState::failed);
    }
    EXPECT_TRUE(loader.asked.empty());

    // Fetched, but failed or undecodable.
    const QString missing = "https://h/missing.png", garbage = "http://h/garbage.png", broken = "https://h/x.svg";
    for (const QString& url : {missing, garbage, broken}) EXPECT_TRUE(cache.image(url).isNull());
    loader.answer(missing, std::unexpected(QString("the server answered 404")));
    loader.answer(garbage, QByteArray("this is not a picture"));
    loader.answer(broken, QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect"));
    for (const QString& url : {missing, garbage, broken}) {
        EXPECT_EQ(cache.image(url), ImageCache::placeholder()) << url.toStdString();
        EXPECT_EQ(cache.state(url), ImageState::failed);
    }
    // Failures are announced too, in the order of the answers. The refused addresses above are
    // absent, having never been loaded.
    EXPECT_EQ(settled.urls, (std::vector<QString>{missing, garbage, broken}));
}

TEST(ImageCache, AnSvgPictureMayNotReadFilesFromDisk) {
    // A picture from the network that names a file on this machine.
    const QString local = QDir::temp().filePath("fw-image-cache-local.png");
    // The file must really exist and be readable as a picture; otherwise the refusals below would
    // prove nothing.
    ASSERT_TRUE(QImage::fromData(pngBytes(8, 8, 0xFFFF0000)).save(local));
    const auto svg = [](const QString& href) {
        return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                              R"(width="8" height="8"><image width="8" height="8" xlink:href="%1"/></svg>)")
            .arg(href)
            .toUtf8();
    };
    EXPECT_FALSE(ImageCache::decode(svg(local)));
    EXPECT_FALSE(ImageCache::decode(svg(QUrl::fromLocalFile(local).toString())));
    // The same markup with the picture embedded does decode, so the refusals come from the
    // reference and not from the markup.
    const auto inlined = ImageCache::decode(svg("data:image/png;base64," + pngBytes(8, 8, 0xFFFF0000).toBase64()));
    ASSERT_TRUE(inlined);
    EXPECT_EQ(inlined->pixel(inlined->width() / 2, inlined->height() / 2), 0xFFFF0000);
    QFile::remove(local);
}

TEST(ImageCache, DropsTheLeastRecentlyUsedPicturesPastItsCapacity) {
    FakeImageLoader loader;
    ImageCache cache(loader, 2);
    const QString a = "https://h/a.png", b = "https://h/b.png", c = "https://h/c.png";
    for (const QString& url : {a, b, c}) loader.immediate[url] = pngBytes(2, 2, 0xFF000000);
    cache.image(a);
    cache.image(b);
    cache.image(a);  // b is now the oldest
    cache.image(c);
    // `state` gives an empty optional for an address the cache does not hold, so these lines test
    // presence and not success.
    EXPECT_TRUE(cache.state(a));
    EXPECT_FALSE(cache.state(b));
    EXPECT_TRUE(cache.state(c));
    EXPECT_FALSE(cache.image(b).isNull());  // fetched again
    // The fetches are a, b, c and b again; the second request for a was served from the cache.
    EXPECT_EQ(loader.asked.size(), 4u);
}

TEST(ImageCache, AnAnswerAfterTheCacheIsGoneIsDropped) {
    FakeImageLoader loader;
    {
        ImageCache cache(loader);
        cache.image(kPhoto);
    }
    // The loader still owns the callback, so it reports the fetch as answered; the callback itself
    // must not touch the destroyed cache.
    EXPECT_TRUE(loader.answer(kPhoto, pngBytes(2, 2, 0xFF000000)));
}

}  // namespace
