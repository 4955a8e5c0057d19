#include "keystone/preview/preview_resources.hpp"

namespace keystone::preview {

QString SystemPreviewResources::fontFamily(const QString& family, int) { return family; }

QImage SystemPreviewResources::image(const QString&) { return {}; }

SystemPreviewResources& SystemPreviewResources::instance() {
    static SystemPreviewResources resources;
    return resources;
}

}  // namespace keystone::preview
