/*
 * Supplies the run's picture cache, built over a network loader that it shares ownership of.
 */
#include "atrium/state/pictures_provider.hpp"

#include "keystone/preview/image_cache.hpp"
#include "platform/image_loader.hpp"

namespace atrium {

std::shared_ptr<keystone::preview::ImageCache> makePictures(std::shared_ptr<keystone::preview::ImageLoader> loader) {
    auto* cache = new keystone::preview::ImageCache(*loader);
    // The cache is given only a reference to the loader, so the deleter's copy of the pointer
    // keeps the loader alive until the cache is deleted.
    return std::shared_ptr<keystone::preview::ImageCache>(cache, [loader](keystone::preview::ImageCache* c) { delete c; });
}

const Provider<keystone::preview::ImageCache> picturesProvider{
    "picturesProvider", Lifetime::keepForRun,
    [](ProviderContainer&, const NoKey&) { return makePictures(std::make_shared<platform::NetworkImageLoader>()); }};

}  // namespace atrium
