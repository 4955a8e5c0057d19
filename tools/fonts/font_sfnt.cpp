// Writes a font file's plain sfnt (TrueType or OpenType) form: a WOFF or WOFF2
// file comes out decompressed, anything else as it is. The bundled fonts are
// kept as WOFF2 and built into the program in this form, so FreeType does not
// decompress them again each time the program opens a face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <font> <out.ttf>\n", argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "%s: not a font FreeType reads\n", argv[1]);
        return 1;
    }
    // Tag 0 reads the whole font as FreeType holds it: a WOFF2 font rebuilt.
    FT_ULong length = 0;
    std::vector<unsigned char> data;
    if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) || length == 0 ||
        (data.resize(length), FT_Load_Sfnt_Table(face, 0, 0, data.data(), &length))) {
        std::fprintf(stderr, "%s: no sfnt data\n", argv[1]);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(data.data(), 1, data.size(), out) != data.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
