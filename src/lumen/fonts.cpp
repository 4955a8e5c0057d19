#include "lumen/fonts.hpp"

#include <QFontDatabase>
#include <QString>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initLumenFontResources() { Q_INIT_RESOURCE(lumen_fonts); }

namespace lumen {

bool loadFonts() {
    static const bool loaded = [] {
        initLumenFontResources();
        bool ok = true;
        for (const char* file : {"poppins-400.woff2", "poppins-500.woff2", "poppins-600.woff2"}) {
            ok = QFontDatabase::addApplicationFont(QStringLiteral(":/lumen/fonts/") + file) >= 0 && ok;
        }
        return ok;
    }();
    return loaded;
}

}  // namespace lumen
