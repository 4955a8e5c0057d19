#pragma once
// What the preview takes from outside: the fonts of the web-font catalogue and
// images by URL. The application hands in its web-font client and image
// cache; keystone itself knows neither.
#include <QImage>
#include <QString>

#include <cstdint>

namespace keystone::preview {

class PreviewResources {
public:
    virtual ~PreviewResources() = default;

    // The family to draw the catalogue family `family` at `weight` (100 to
    // 900) with now; a family that is not available yet may give a fallback.
    virtual QString fontFamily(const QString& family, int weight) = 0;

    // The image at `url`; a null image while it is not available (the box
    // keeps its size, border and shadows).
    virtual QImage image(const QString& url) = 0;

    // Moves on whenever an answer given before may be another now (a picture
    // arrived): a render takes over the views of an earlier one only when
    // both asked the same resources at the same revision.
    virtual std::uint64_t revision() const { return 0; }
};

// Fonts installed on the system (Qt falls back to a default family for one
// that is not) and no images: the preview never reads a file or an address
// that layout data names unless the caller's loader does.
class SystemPreviewResources final : public PreviewResources {
public:
    QString fontFamily(const QString& family, int weight) override;
    QImage image(const QString& url) override;

    static SystemPreviewResources& instance();
};

}  // namespace keystone::preview
