/*
 * Pins down the icon tables and the lookups over them: row counts, order, aliases, misses and the
 * choice of a table by family and style. The parameterized suite runs the same checks over the six
 * rows of kTables, while the plain tests name single icons. A getter returns a reference into
 * stored glyph data, so two names are aliases when their addresses are equal, and separate icons
 * must differ as values. The throwing getters and the null-returning findIconGlyph are held to the
 * same answers. Adding, removing or merging a row means updating the counts in kTables.
 */
#include "keystone/core/unexpected_error.hpp"
#include "keystone/icons/cupertino_icons.hpp"
#include "keystone/icons/icon_lookup.hpp"
#include "keystone/icons/material_icons.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace keystone {
namespace {

using Lookup = std::function<const IconGlyph&(std::string_view)>;

// One table with the getter that reads it and the totals it must have. The suite is instantiated
// from these rows, so a new row adds a full run of both parameterized tests.
struct TableCase {
    const char* name;
    IconTable table;
    Lookup lookup;
    // Counts names, aliases included.
    std::size_t rows;
    // Counts glyph objects by address, so aliases collapse. The filled Material table has 2233
    // names for 2183 glyphs, which leaves 50 names that reuse a glyph another name already has.
    std::size_t distinct;
    // The first and last keys in stored order, which is not alphabetical: the filled Cupertino
    // table starts at "share_solid" although it also holds "create_solid".
    const char* first;
    const char* last;
    std::string_view family;
};

// The two Cupertino tables share one font family, while each Material style has a family of its
// own.
const TableCase kTables[] = {
    {"filled", IconTable::materialFilled, getMaterialIcon, 2233, 2183, "ten_k", "zoom_out_map", "Material Icons"},
    {"sharp", IconTable::materialSharp, getMaterialIconSharp, 2200, 2150, "ten_k_sharp", "zoom_out_map_sharp",
     "Material Icons Sharp"},
    {"rounded", IconTable::materialRounded, getMaterialIconRounded, 2199, 2150, "ten_k_rounded", "zoom_out_map_rounded",
     "Material Icons Round"},
    {"outlined", IconTable::materialOutlined, getMaterialIconOutlined, 2193, 2143, "ten_k_outlined",
     "zoom_out_map_outlined", "Material Icons Outlined"},
    {"cupertinoFilled", IconTable::cupertinoFilled, getCupertinoIcon, 473, 441, "share_solid", "xmark_square_fill",
     "CupertinoIcons"},
    {"cupertinoOutlined", IconTable::cupertinoOutlined, getCupertinoIconOutlined, 849, 805, "left_chevron", "zzz",
     "CupertinoIcons"},
};

class IconTableTest : public ::testing::TestWithParam<TableCase> {};

// Walks the whole table once and compares three routes to each glyph: the key list, the throwing
// getter and findIconGlyph.
TEST_P(IconTableTest, CountsOrderAndEveryKeyResolvesToItsOwnRow) {
    const TableCase& c = GetParam();
    const auto keys = iconTableKeys(c.table);
    // An assertion rather than an expectation, because front() and back() below need a list that
    // is not empty.
    ASSERT_EQ(keys.size(), c.rows);
    EXPECT_EQ(keys.front().name, c.first);
    EXPECT_EQ(keys.back().name, c.last);

    std::set<const IconGlyph*> glyphs;
    std::set<std::string_view> names;
    for (const IconKey& key : keys) {
        names.insert(key.name);
        glyphs.insert(key.glyph);
        // Compares addresses, so a getter that handed out an equal copy would fail. The key list
        // and the lookup must lead to the same stored object.
        EXPECT_EQ(&c.lookup(key.name), key.glyph) << key.name;
        EXPECT_EQ(findIconGlyph(c.table, key.name), key.glyph) << key.name;
        EXPECT_EQ(key.glyph->fontFamily, c.family) << key.name;
        // Zero would mean a row whose code point was never filled in.
        EXPECT_NE(key.glyph->codePoint, 0u) << key.name;
    }
    // The set drops duplicates, so equal sizes prove that no name occurs twice in the table.
    EXPECT_EQ(names.size(), c.rows);
    // Fails both when an alias gets a glyph object of its own and when two separate glyphs are
    // merged.
    EXPECT_EQ(glyphs.size(), c.distinct);
    // Distinct glyphs stay distinct values, even where two share a code point.
    std::set<std::pair<std::string_view, std::uint16_t>> identities;
    // Family and id together identify a glyph. The code point is left out because separate rows
    // may share one.
    for (const IconGlyph* g : glyphs) identities.insert({g->fontFamily, g->id});
    EXPECT_EQ(identities.size(), c.distinct);
}

// Lookups take a name only as an exact, whole key; nothing is trimmed, case-folded or completed.
TEST_P(IconTableTest, MissesThrowAndFindReturnsNull) {
    const TableCase& c = GetParam();
    std::string first = c.first;
    std::string capital = first;
    // Plain ASCII arithmetic, valid because the first key of each table starts with a lower-case
    // letter: "ten_k" becomes "Ten_k".
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    // Covers an empty name, a changed capital, a space on either side, a name cut by one character
    // ("ten_k" gives "ten_") and a real key of the outlined table with extra text behind it.
    for (const std::string& name : {std::string(), capital, " " + first, first + " ", first.substr(0, first.size() - 1),
                                    std::string("home_outlined_x")}) {
        EXPECT_THROW(c.lookup(name), UnexpectedError) << '"' << name << '"';
        // The same miss is an exception from the getter but a plain null from findIconGlyph, so
        // callers can choose how to handle it.
        EXPECT_EQ(findIconGlyph(c.table, name), nullptr) << '"' << name << '"';
    }
    EXPECT_NO_THROW(c.lookup(first));  // a miss leaves nothing behind
}

// The row's name becomes the test's suffix. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Tables, IconTableTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row: the table, then names that must all show one glyph.
struct SameGlyph {
    Lookup lookup;
    // The alias test reads the whole list, but the look-alike test reads only the first two
    // entries.
    std::vector<const char*> names;
};

// Aliases must be the same object, not just equal ones, which is what keeps the distinct counts in
// kTables right.
TEST(IconTables, AliasesShareOneGlyphValue) {
    const std::vector<SameGlyph> cases = {
        {getMaterialIcon, {"copy", "content_copy"}},
        {getMaterialIcon, {"wifi_tethering_error", "wifi_tethering_error_rounded"}},
        {getMaterialIcon, {"flourescent", "fluorescent"}},
        {getMaterialIcon, {"camera_enhance", "enhance_photo_translate"}},
        {getMaterialIconSharp, {"copy_sharp", "content_copy_sharp"}},
        {getMaterialIconSharp, {"wifi_tethering_error_sharp", "wifi_tethering_error_rounded_sharp"}},
        {getMaterialIconRounded, {"copy_rounded", "content_copy_rounded"}},
        {getMaterialIconRounded, {"now_widgets_rounded", "widgets_rounded"}},
        {getMaterialIconRounded, {"invert_colors_rounded", "invert_colors_on_rounded"}},
        {getMaterialIconRounded, {"bookmark_border_rounded", "bookmark_outline_rounded"}},
        {getMaterialIconOutlined, {"bookmark_border_outlined", "bookmark_outline_outlined"}},
        {getMaterialIconOutlined, {"card_travel_outlined", "wallet_travel_outlined"}},
        {getMaterialIconOutlined, {"wifi_tethering_error_outlined", "wifi_tethering_error_rounded_outlined"}},
        {getCupertinoIconOutlined, {"plus_circled", "add_circled", "plus_circle"}},
        {getCupertinoIconOutlined, {"restart", "refresh_bold", "arrow_counterclockwise"}},
        {getCupertinoIconOutlined, {"clear", "xmark"}},
        {getCupertinoIconOutlined, {"home", "house"}},
        {getCupertinoIcon, {"heart_solid", "heart_fill"}},
        {getCupertinoIcon, {"video_camera_solid", "videocam_fill"}},
        {getCupertinoIcon, {"share_solid", "square_arrow_up_fill"}},
        {getCupertinoIcon, {"time_solid", "clock_fill"}},
    };
    // The first name sets the reference address and the rest are measured against it, so a row may
    // hold more than two names, as "plus_circled" does.
    for (const SameGlyph& c : cases) {
        const IconGlyph& first = c.lookup(c.names[0]);
        for (const char* name : c.names) EXPECT_EQ(&c.lookup(name), &first) << name;
    }
}

// The reverse of the alias test, using the same row type: here the two names of a row must not
// show one glyph.
TEST(IconTables, LookAlikesKeepGlyphsOfTheirOwn) {
    const std::vector<SameGlyph> pairs = {
        {getMaterialIcon, {"copy", "content_cut"}},
        {getMaterialIconRounded, {"invert_colors_rounded", "invert_colors_off_rounded"}},
        {getMaterialIconRounded, {"star_border_rounded", "star_outline_rounded"}},
        {getMaterialIconRounded, {"shop_2_rounded", "shop_two_rounded"}},
        {getMaterialIconRounded, {"trending_flat_rounded", "trending_neutral_rounded"}},
        {getMaterialIconOutlined, {"star_border_outlined", "star_outline_outlined"}},
        {getMaterialIconOutlined, {"invert_colors_outlined", "invert_colors_off_outlined"}},
        {getMaterialIconOutlined, {"trending_flat_outlined", "trending_neutral_outlined"}},
        {getCupertinoIconOutlined, {"xmark", "xmark_octagon"}},
        {getCupertinoIconOutlined, {"home", "house_alt"}},
        {getCupertinoIconOutlined, {"left_chevron", "chevron_left"}},
        {getCupertinoIcon, {"clock_solid", "time_solid"}},
        {getCupertinoIcon, {"gear_solid", "settings_solid"}},
        {getCupertinoIcon, {"square_fill", "square_fill_on_square_fill"}},
    };
    for (const SameGlyph& c : pairs) {
        // Compares values, not addresses. That is the stricter check, since two separate objects
        // with equal contents would still fail.
        EXPECT_NE(c.lookup(c.names[0]), c.lookup(c.names[1])) << c.names[0] << " / " << c.names[1];
    }
    // Two rows that share a code point in the font still differ as values.
    EXPECT_EQ(getCupertinoIconOutlined("left_chevron").codePoint, getCupertinoIconOutlined("chevron_left").codePoint);
}

// A filled name may point at a glyph that the outlined table owns. The address must then match
// across both tables, so the glyph is stored once.
TEST(IconTables, CupertinoFilledAliasesReachOutlinedGlyphs) {
    EXPECT_EQ(&getCupertinoIcon("create_solid"), &getCupertinoIconOutlined("create"));
    EXPECT_EQ(&getCupertinoIcon("square_pencil_fill"), &getCupertinoIconOutlined("create"));
    EXPECT_EQ(&getCupertinoIcon("speaker_fill"), &getCupertinoIconOutlined("volume_mute"));
    EXPECT_EQ(&getCupertinoIcon("circle_fill"), &getCupertinoIconOutlined("circle_filled"));
    EXPECT_EQ(&getCupertinoIcon("xmark_circle_fill"), &getCupertinoIconOutlined("clear_thick_circled"));
    // Exactly eight glyphs are shared between the two tables.
    std::set<const IconGlyph*> outlined;
    // Collects addresses, so outlined aliases of one glyph count once.
    for (const IconKey& k : iconTableKeys(IconTable::cupertinoOutlined)) outlined.insert(k.glyph);
    std::set<const IconGlyph*> shared;
    for (const IconKey& k : iconTableKeys(IconTable::cupertinoFilled)) {
        // The result counts glyphs, not names: "create_solid" and "square_pencil_fill" both reach
        // the glyph of "create" and add one entry between them.
        if (outlined.contains(k.glyph)) shared.insert(k.glyph);
    }
    EXPECT_EQ(shared.size(), 8u);
}

// A style suffix is part of the key and is neither added nor stripped by a lookup, so each getter
// knows only the names of its own table.
TEST(IconTables, NamesAreWholeAndBelongToOneStyle) {
    struct Miss {
        Lookup lookup;
        const char* name;
    };
    // Many of these names exist in another table or nearly match a key. "home_outlined" resolves
    // through the outlined getter, for example, but must miss in the filled one.
    const std::vector<Miss> misses = {
        {getMaterialIcon, "class"},
        {getMaterialIcon, "face_unlock"},
        {getMaterialIcon, "home_outlined"},
        {getMaterialIcon, "home_sharp"},
        {getMaterialIconSharp, "home"},
        {getMaterialIconSharp, "home_outlined"},
        {getMaterialIconSharp, "no_meals_ouline_sharp"},
        {getMaterialIconRounded, "home"},
        {getMaterialIconRounded, "home_outlined"},
        {getMaterialIconRounded, "home_sharp"},
        {getMaterialIconRounded, "wifi_tethering_error_rounded"},
        {getMaterialIconOutlined, "home"},
        {getMaterialIconOutlined, "home_rounded"},
        {getMaterialIconOutlined, "Home_outlined"},
        {getMaterialIconOutlined, "insert_chart_outlined"},
        {getCupertinoIconOutlined, "heart_fill"},
        {getCupertinoIconOutlined, "home_outlined"},
        {getCupertinoIconOutlined, "return"},
        {getCupertinoIcon, "circle_filled"},
        {getCupertinoIcon, "create"},
        {getCupertinoIcon, "volume_mute"},
        {getCupertinoIcon, "heart"},
        {getCupertinoIcon, "Heart_fill"},
        {getCupertinoIcon, " heart_fill"},
    };
    for (const Miss& m : misses) EXPECT_THROW(m.lookup(m.name), UnexpectedError) << m.name;

    // These filled keys include some that end like another style. "insert_chart_outlined" is a
    // full filled name, and the outlined getter rejects it above. Both "wb_twighlight" and
    // "wb_twilight" are keys, so neither spelling may be dropped.
    for (const char* name : {"class_", "home", "home_filled", "insert_chart_outlined", "wifi_tethering_error_rounded",
                             "no_meals_ouline", "no_meals", "wb_twighlight", "wb_twilight", "two_wheeler"}) {
        EXPECT_NO_THROW(getMaterialIcon(name)) << name;
    }
    for (const char* name : {"class_sharp", "home_sharp", "face_unlock_sharp"}) {
        EXPECT_NO_THROW(getMaterialIconSharp(name)) << name;
    }
    // The suffix is added even when the base name already ends in the same word, hence the doubled
    // ending. The single form is a miss in this table.
    EXPECT_NO_THROW(getMaterialIconRounded("wifi_tethering_error_rounded_rounded"));
    EXPECT_NO_THROW(getMaterialIconOutlined("insert_chart_outlined_outlined"));
    // "circle_filled" belongs to the outlined table in spite of its ending, and "return_icon" is
    // the key where plain "return" misses.
    for (const char* name : {"circle_filled", "bag_fill_badge_minus", "return_icon"}) {
        EXPECT_NO_THROW(getCupertinoIconOutlined(name)) << name;
    }
}

// The literals are independent of the tables, so a shift of the code points by one row would show
// here even though the table walks still agree with themselves.
TEST(IconTables, GlyphsComeFromTheFonts) {
    // Spot checks against the fonts' own code points.
    EXPECT_EQ(getMaterialIcon("home").codePoint, 0xE88Au);
    // The filled and outlined "home" share a code point, so only the font family tells them apart
    // when drawing.
    EXPECT_EQ(getMaterialIconOutlined("home_outlined").codePoint, 0xE88Au);
    EXPECT_EQ(getMaterialIcon("ten_k").codePoint, 0xE951u);        // "10k"
    EXPECT_EQ(getMaterialIcon("onetwothree").codePoint, 0xEB8Du);  // "123"
    EXPECT_EQ(getMaterialIcon("class_").codePoint, getMaterialIconSharp("class_sharp").codePoint);
    EXPECT_EQ(getCupertinoIconOutlined("left_chevron").codePoint, 0xF3D2u);
    EXPECT_TRUE(getCupertinoIconOutlined("left_chevron").mirrored);
    EXPECT_FALSE(getCupertinoIcon("share_solid").mirrored);
    EXPECT_EQ(getCupertinoIcon("share_solid").codePoint, 0xF4CBu);
}

// Family and style are matched as exact strings to pick a table, and the name is then looked up in
// that table alone.
TEST(IconLookup, FamilyAndStyleChooseTheTable) {
    struct Case {
        const char* family;
        const char* style;
        const char* name;
        const IconGlyph* expected;  // null: UnexpectedError
    };
    // The expected addresses come from the style getters while the array is built. A key missing
    // there throws before the loop starts.
    const Case cases[] = {
        {"material", "filled", "home", &getMaterialIcon("home")},
        {"material", "sharp", "home_sharp", &getMaterialIconSharp("home_sharp")},
        {"material", "rounded", "home_rounded", &getMaterialIconRounded("home_rounded")},
        {"material", "outlined", "home_outlined", &getMaterialIconOutlined("home_outlined")},
        {"cupertino", "filled", "heart_fill", &getCupertinoIcon("heart_fill")},
        {"cupertino", "outlined", "heart", &getCupertinoIconOutlined("heart")},
        {"material", "outlined", "home", nullptr},
        {"cupertino", "rounded", "heart", nullptr},  // no Cupertino table for these styles
        {"cupertino", "sharp", "heart_fill", nullptr},
        {"asset", "outlined", "home_outlined", nullptr},
        {"network", "filled", "home", nullptr},
        {"Material", "filled", "home", nullptr},
    };
    for (const Case& c : cases) {
        // Compares pointers, so a null expectation means a miss. An unknown family, an unknown
        // style pairing and an unknown name all give the same null.
        EXPECT_EQ(findIconGlyph(c.family, c.style, c.name), c.expected) << c.family << ' ' << c.style << ' ' << c.name;
        if (c.expected) {
            EXPECT_EQ(&getIconGlyph(c.family, c.style, c.name), c.expected);
        } else {
            EXPECT_THROW(getIconGlyph(c.family, c.style, c.name), UnexpectedError) << c.family << ' ' << c.style;
        }
    }
    // An empty optional separates "no such table" from a table that merely lacks the name.
    EXPECT_FALSE(iconTableFor("cupertino", "rounded").has_value());
    EXPECT_EQ(iconTableFor("cupertino", "outlined"), IconTable::cupertinoOutlined);
}

}  // namespace
}  // namespace keystone
