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
        for (const char* file : {"poppins-400.ttf", "poppins-500.ttf", "poppins-600.ttf"}) {
            ok = QFontDatabase::addApplicationFont(QStringLiteral(":/lumen/fonts/") + file) >= 0 && ok;
        }
        return ok;
    }();
    return loaded;
}

}  // namespace lumen
