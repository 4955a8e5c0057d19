/*
 * Pins the font catalogue to literal data: its size, some fixed positions, the spelling of names
 * and families, JSON reading, picker search and the style built from a font. Most checks go from a
 * Font value to its text and back through a one-key JSON object. The strict reader throws on a bad
 * value, while the lenient one returns the default font and reports through a callback. A live
 * LenientFontReads object switches the strict call to the lenient behaviour until its scope ends.
 */
#include "keystone/fonts/font.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keystone {
namespace {

std::vector<std::string> names(const std::vector<Font>& fonts) {
    std::vector<std::string> out;
    for (Font f : fonts) out.emplace_back(fontName(f));
    return out;
}

TEST(FontCatalogue, IndexNameFamilyAndTextForm) {
    // Fatal on a mismatch, because the rows below index allFonts() up to 1597, the last position
    // of 1598.
    ASSERT_EQ(allFonts().size(), 1598u);
    struct Row {
        Font font;
        int index;
        const char* name;
        const char* family;
    };
    // Literal indices pin positions that must not move. Rows that take their index from
    // fontIndex() instead check that the list holds the same font at that position, plus its
    // spelling.
    const Row rows[] = {
        {Font::aBeeZee, 0, "aBeeZee", "ABeeZee"},
        {Font::abyssinicaSil, 6, "abyssinicaSil", "AbyssinicaSIL"},
        {Font::overTheRainbow, 1108, "overTheRainbow", "OvertheRainbow"},
        {Font::overlock, 1109, "overlock", "Overlock"},
        {Font::roboto, 1239, "roboto", "Roboto"},
        {Font::zillaSlabHighlight, 1559, "zillaSlabHighlight", "ZillaSlabHighlight"},
        {Font::arOneSans, 1560, "arOneSans", "AROneSans"},
        {Font::youngSerif, 1597, "youngSerif", "YoungSerif"},
        {Font::dawningOfANewDay, fontIndex(Font::dawningOfANewDay), "dawningOfANewDay", "DawningofaNewDay"},
        {Font::k2d, fontIndex(Font::k2d), "k2d", "K2D"},
        {Font::ntr, fontIndex(Font::ntr), "ntr", "NTR"},
        {Font::mPlus1p, fontIndex(Font::mPlus1p), "mPlus1p", "MPLUS1p"},
        {Font::jacquardaBastarda9, fontIndex(Font::jacquardaBastarda9), "jacquardaBastarda9", "JacquardaBastarda9"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fontIndex(r.font), r.index) << r.name;
        EXPECT_EQ(allFonts()[r.index], r.font) << r.name;
        EXPECT_EQ(fontName(r.font), r.name);
        EXPECT_EQ(fontFamily(r.font), r.family);
        EXPECT_EQ(fontText(r.font), std::string("Font.") + r.name);
    }
    EXPECT_EQ(kDefaultFont, Font::roboto);
}

TEST(FontCatalogue, EveryValueRoundTripsAndFamiliesSpellTheirNames) {
    for (Font font : allFonts()) {
        const sprig::Json doc = {{"font", fontToJson(font)}};
        EXPECT_EQ(readFont(doc, "font"), font) << fontName(font);
        const std::string_view name = fontName(font);
        const std::string_view family = fontFamily(font);
        // Must stop here on a mismatch, since the loop reads family at each position of name. For
        // example, dawningOfANewDay and DawningofaNewDay both have 16 characters and differ only
        // in case.
        ASSERT_EQ(name.size(), family.size()) << name;
        for (std::size_t i = 0; i < name.size(); ++i) {
            EXPECT_EQ(std::tolower(name[i]), std::tolower(family[i])) << name;
        }
    }
}

TEST(FontCatalogue, StrictReadRejectsOtherNamesNamingTheValue) {
    // Reading neither folds case nor trims: the family spelling and a leading space are both
    // refused.
    for (const sprig::Json& doc : {sprig::Json{{"font", "Roboto"}}, sprig::Json{{"font", "ABeeZee"}},
                                   sprig::Json{{"font", " roboto"}}, sprig::Json{{"font", ""}}}) {
        try {
            readFont(doc, "font");
            ADD_FAILURE() << doc.dump();
        } catch (const sprig::FormatError& e) {
            // The message must hold the value as dumped JSON, so Roboto is looked for with its
            // quotes.
            EXPECT_NE(std::string(e.what()).find(doc["font"].dump()), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(readFont(sprig::Json{{"font", nullptr}}, "font"), sprig::FormatError);
    EXPECT_THROW(readFont(sprig::Json::object(), "font"), sprig::FormatError);
    EXPECT_THROW(readFont(sprig::Json{{"font", 3}}, "font"), sprig::FormatError);
    EXPECT_EQ(readFont(sprig::Json{{"font", "aBeeZee"}}, "font"), Font::aBeeZee);
}

TEST(FontCatalogue, LenientReadGivesTheDefaultAndLogsTheName) {
    std::vector<std::string> logged;
    auto log = [&](std::string_view m) { logged.emplace_back(m); };
    EXPECT_EQ(readFontOrDefault(sprig::Json{{"font", "Roboto"}}, "font", log), Font::roboto);
    EXPECT_EQ(readFontOrDefault(sprig::Json{{"font", "comicSans\n"}}, "font", log), Font::roboto);
    EXPECT_EQ(readFontOrDefault(sprig::Json{{"font", nullptr}}, "font", log), Font::roboto);
    EXPECT_EQ(readFontOrDefault(sprig::Json{{"font", "lobster"}}, "font", log), Font::lobster);
    // Four reads but three entries: null is logged like an unknown name, and the valid lobster
    // adds nothing.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("\"Roboto\""), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("comicSans\\n"), std::string::npos) << logged[1];  // escaped, one line
    EXPECT_EQ(logged[1].find('\n'), std::string::npos);

    // Inside a scope, the strict reader used by nested record readers reads leniently.
    {
        LenientFontReads lenient(log);
        EXPECT_EQ(readFont(sprig::Json{{"font", "helvetica"}}, "font"), Font::roboto);
        EXPECT_EQ(readFont(sprig::Json{{"font", "lato"}}, "font"), Font::lato);
    }
    // Only helvetica added an entry, 3 + 1. The throw below shows that strict reading is back once
    // the scope object is destroyed.
    EXPECT_EQ(logged.size(), 4u);
    EXPECT_THROW(readFont(sprig::Json{{"font", "helvetica"}}, "font"), sprig::FormatError);
}

TEST(FontCatalogue, PickerSearchIsAPrefixInIndexOrderIgnoringCase) {
    // Index order puts overTheRainbow (1108) before overlock (1109).
    EXPECT_EQ(names(searchFonts("over")),
              (std::vector<std::string>{"overTheRainbow", "overlock", "overlockSc", "overpass"}));
    EXPECT_EQ(names(searchFonts("rob")),
              (std::vector<std::string>{"roboto", "robotoCondensed", "robotoFlex", "robotoMono"}));
    EXPECT_EQ(names(searchFonts("ROB")), names(searchFonts("rob")));
    EXPECT_EQ(names(searchFonts("zilla")), (std::vector<std::string>{"zillaSlab", "zillaSlabHighlight"}));
    // Without a second argument the result stops at four, so the search for "a" below passes 200
    // to see every match.
    EXPECT_EQ(searchFonts("").size(), 4u);
    EXPECT_TRUE(searchFonts("zzz").empty());
    // The last run sits after zillaSlabHighlight, not among the others.
    const auto a = searchFonts("a", 200);
    // 122 names come from the first run and 5 from the last, so position 121 ends one and 122
    // starts the other.
    ASSERT_EQ(a.size(), 127u);
    EXPECT_EQ(fontName(a[121]), "azeretMono");
    EXPECT_EQ(names({a.begin() + 122, a.end()}),
              (std::vector<std::string>{"arOneSans", "afacad", "agbalumo", "annapurnaSil", "anta"}));
}

TEST(FontCatalogue, GetFontPassesOnlyTheFamilyAndWeight) {
    EXPECT_EQ(getFont(Font::roboto, 700), (FontStyle{"Roboto", 700}));
    EXPECT_EQ(getFont(Font::dawningOfANewDay, 400), (FontStyle{"DawningofaNewDay", 400}));
    for (Font font : allFonts()) EXPECT_EQ(getFont(font, 100).family, fontFamily(font));
}

}  // namespace
}  // namespace keystone
