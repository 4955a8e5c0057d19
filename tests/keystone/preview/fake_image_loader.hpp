#pragma once
// A loader that answers from memory: each fetch waits until the test answers
// it (or answers at once for addresses given up front).
#include "keystone/preview/image_loader.hpp"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <map>
#include <vector>

namespace fwtest::preview {

class FakeImageLoader final : public keystone::preview::ImageLoader {
public:
    struct Fetch {
        QUrl url;
        std::function<void(Result)> done;
    };

    void fetch(const QUrl& url, std::function<void(Result)> done) override {
        asked.push_back(url.toString());
        if (const auto it = immediate.find(url.toString()); it != immediate.end()) {
            done(it->second);
            return;
        }
        owed.push_back({url, std::move(done)});
    }

    // Answers the oldest fetch still owed for `url`.
    bool answer(const QString& url, Result result) {
        for (auto it = owed.begin(); it != owed.end(); ++it) {
            if (it->url.toString() != url) continue;
            auto done = std::move(it->done);
            owed.erase(it);
            done(std::move(result));
            return true;
        }
        return false;
    }

    std::vector<QString> asked;
    std::vector<Fetch> owed;
    std::map<QString, Result> immediate;
};

// A PNG of one colour.
inline QByteArray pngBytes(int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An SVG of the given size holding one filled square over its whole area.
inline QByteArray svgBytes(int width, int height, const char* fill = "#00ff00") {
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2" viewBox="0 0 %1 %2">)"
                          R"(<rect x="0" y="0" width="%1" height="%2" fill="%3"/></svg>)")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(fill))
        .toUtf8();
}

}  // namespace fwtest::preview
