#pragma once
// Pictures by address (project and member pictures) for the screens that show
// them, one cache for the run so a picture is fetched once however many
// avatars show it. The composition root provides its own; tests a fake loader.

#include "atrium/providers/provider_container.hpp"

#include <memory>

namespace keystone::preview {
class ImageCache;
class ImageLoader;
}  // namespace keystone::preview

namespace atrium {

extern const Provider<keystone::preview::ImageCache> picturesProvider;

// A cache over `loader` that keeps the loader alive as long as itself.
std::shared_ptr<keystone::preview::ImageCache> makePictures(std::shared_ptr<keystone::preview::ImageLoader> loader);

}  // namespace atrium
