// The layout record: its JSON as the server sends it, the defaults of its
// settings, dates, new layouts, the layout-element union and the usages.
#include "keystone/layout/layout.hpp"
#include "keystone/layout/layout_element.hpp"
#include "keystone/layout/read_errors.hpp"
#include "keystone/project_data/project_data.hpp"

#include "keystone/layout/layout_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace keystone;
using sprig::Json;

namespace {

// Runs a read and returns its message, or the marker "<no error>" when nothing is thrown. Only
// sprig::FormatError is caught; another exception type escapes and fails the calling test.
std::string errorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const sprig::FormatError& e) {
        return e.what();
    }
    return "<no error>";
}

// The smallest layout the reader accepts here. Its properties leave out textStyles, version and
// bundleId, so the defaults are exercised too. Tests take a fresh copy and break one key at a
// time.
Json minimalLayout() {
    return sprig::parse(R"({"id":"layout_1","name":"Shop","projectId":"project_1","lastEditedById":null,
        "properties":{"homePageId":"page_home","colors":[],"iconAssets":{}},
        "createdAt":"2024-05-01T10:00:00.000Z","updatedAt":"2024-05-01T10:00:00.000Z",
        "folders":[],"pages":[],"components":[],"elements":[],"structures":[],"apiGroups":[],"apis":[],"assets":[]})");
}

}  // namespace

TEST(LayoutFixture, EveryKindOfContentWritesBackAsTheFixtureText) {
    // The frame alone (empty pages, components and elements) comes back as
    // the file's very text, key order and number forms included.
    const std::string frameText = fixtures::layoutFrameText();
    // dump(1) indents by one space and ends without a newline, so one is added to match the file.
    // The fixture must be kept in exactly this form, or the comparison fails on layout alone.
    EXPECT_EQ(Layout::fromJson(sprig::parse(frameText)).toJson().dump(1) + "\n", frameText);

    const Json full = fixtures::fullLayout();
    const Layout layout = Layout::fromJson(full);
    // Comparing text checks key order as well as values; the next line checks that the written
    // form reads back to an equal record.
    EXPECT_EQ(layout.toJson().dump(1), full.dump(1));
    EXPECT_EQ(Layout::fromJson(layout.toJson()), layout);

    // The fixture holds what it claims to hold.
    std::set<FolderType> folderTypes;
    // A set of the types seen: four entries mean that four different folder types occur, however
    // many folders there are.
    for (const auto& f : layout.folders) folderTypes.insert(f.type);
    EXPECT_EQ(folderTypes.size(), 4u);
    std::set<std::size_t> bodies;
    // index() tells which alternative of the body variant is held. Bodies are gathered from
    // ungrouped and grouped APIs together, since neither list alone has to cover them all.
    for (const auto& a : layout.apis) bodies.insert(a.properties.body.index());
    for (const auto& g : layout.apiGroups)
        for (const auto& a : g.apis) bodies.insert(a.properties.body.index());
    // The expected count comes from the variant itself, so a new body kind fails here until the
    // fixture contains one.
    EXPECT_EQ(bodies.size(), std::variant_size_v<ApiBodyVariant>);
    std::set<AssetType> assetTypes;
    for (const auto& a : layout.assets) assetTypes.insert(a.type);
    EXPECT_EQ(assetTypes.size(), 4u);
    std::set<ElementType> kinds;
    for (const auto& e : layout.elements) kinds.insert(e.type);
    // Also taken from the name table, so a new element type needs an element in the fixture.
    EXPECT_EQ(kinds.size(), kElementTypeNames.names.size());
    ASSERT_EQ(layout.structures.size(), 3u);
    // The structure accessors are tested for truth: the first structure must hold a type and the
    // third an enum. Later tests rely on these positions.
    EXPECT_TRUE(layout.structures[0].properties.type());
    EXPECT_TRUE(layout.structures[2].properties.enums());

    // The grouped APIs are written under their group, not under the layout.
    ASSERT_EQ(layout.apiGroups.size(), 1u);
    EXPECT_EQ(layout.apiGroups[0].apis.size(), 2u);
    // An API in the top-level list has no group, and the key is written as null rather than left
    // out.
    for (const auto& a : full.at("apis")) EXPECT_TRUE(a.at("apiGroupId").is_null());

    // A project download of it, and its save step, carry it whole.
    const Json download = Json{{"layouts", Json::array({full, full})}};
    // The same layout is listed twice, which shows that the download keeps both entries and their
    // order without merging equal ids.
    EXPECT_EQ(ProjectData::fromJson(download).toJson().dump(), download.dump());
    const Json step = ProjectDataAction(layout.save()).toJson();
    // The save step wraps the layout twice: an outer object with the action, then a "layout" type
    // and data at two levels. Text is compared, so the key order matters as well.
    EXPECT_EQ(step.dump(), (Json{{"data", {{"data", {{"data", full}, {"type", "layout"}}}, {"type", "layout"}}},
                                 {"action", "save"}})
                               .dump());
}

TEST(LayoutFixture, PageTreesAndLookupsFollowTheStoredIds) {
    // The tests below depend on fixture positions and ids such as "page_profile" and "cmp_card";
    // reordering the fixture's pages breaks them.
    const Layout layout = Layout::fromJson(fixtures::fullLayout());
    const auto trees = layout.pageTree();
    ASSERT_EQ(trees.size(), 2u);
    // The second tree has a nested page, so this proves that children hang below their parent
    // instead of forming trees of their own.
    EXPECT_EQ(trees[1].pages.at(0).page.id, "page_profile");
    EXPECT_EQ(layout.pageTreeParameters("page_profile")->size(), 2u);  // tab, then user

    // Whose element it is comes from the owner id found among pages and
    // components, never from how the id begins.
    Layout odd = layout;
    // Only the copy is changed. The expected pointers below therefore point into odd, whose pages
    // and components are what the lookups return.
    odd.pages[0].id = "home";  // an id without the usual prefix
    Element onHome = odd.elements[0];
    onHome.usageId = "home";
    EXPECT_EQ(odd.pageOf(onHome), &odd.pages[0]);
    Element onNothing = onHome;
    // The id looks like a page id, but no page carries it, so both lookups must return null
    // instead of trusting the prefix.
    onNothing.usageId = "page_gone";
    EXPECT_EQ(odd.pageOf(onNothing), nullptr);
    EXPECT_EQ(odd.componentOf(onNothing), nullptr);
    Element inCard = onHome;
    inCard.usageId = "cmp_card";
    EXPECT_EQ(odd.componentOf(inCard), &odd.components[0]);
    EXPECT_EQ(odd.pageOf(inCard), nullptr);
}

TEST(LayoutProperties, DefaultsOfMissingSettingsAndRequiredHomePage) {
    // Two passes: the optional keys absent, then present as null. Both must give the same
    // defaults.
    for (const char* extra : {"", R"(,"textStyles":null,"version":null,"bundleId":null)"}) {
        // The text is assembled from an object left open, the extra keys and the closing brace, so
        // extra has to start with a comma or be empty.
        const Json j = sprig::parse(std::string(R"({"homePageId":"p","colors":[],"iconAssets":{})") + extra + "}");
        const LayoutProperties p = LayoutProperties::fromJson(j);
        EXPECT_TRUE(p.textStyles.empty());
        EXPECT_EQ(p.version, "1.0.0+1");
        EXPECT_EQ(p.bundleId, "com.example.app");
        EXPECT_EQ(p, LayoutProperties::empty("p"));
        // Writing fills in what was missing: the defaults appear as values and the unset icon
        // assets as explicit nulls.
        EXPECT_EQ(p.toJson().dump(),
                  R"({"homePageId":"p","colors":[],"iconAssets":{"androidAssetId":null,"androidForegroundAssetId":null,)"
                  R"("androidMonochromeAssetId":null,"iosAssetId":null,"macosAssetId":null,"windowsAssetId":null},)"
                  R"("textStyles":[],"version":"1.0.0+1","bundleId":"com.example.app"})");
    }
    // In order: no home page, a null home page, no iconAssets, colors as an object, and a number
    // for version. A null version falls back to the default, but a value of the wrong type is an
    // error.
    for (const char* bad : {R"({"colors":[],"iconAssets":{}})", R"({"homePageId":null,"colors":[],"iconAssets":{}})",
                            R"({"homePageId":"p","colors":[]})", R"({"homePageId":"p","colors":{},"iconAssets":{}})",
                            R"({"homePageId":"p","colors":[],"iconAssets":{},"version":3})"})
        EXPECT_NE(errorOf([&] { LayoutProperties::fromJson(sprig::parse(bad)); }), "<no error>") << bad;

    const LayoutTextStyle style = LayoutTextStyle::empty();
    // The id is generated on each call, so only its prefix can be checked.
    EXPECT_TRUE(style.id.starts_with("text-sty_"));
    EXPECT_EQ(style.name, "New text style");
    EXPECT_EQ(style.style, TextElementStyleData::empty());
    EXPECT_EQ(LayoutTextStyle::fromJson(style.toJson()), style);
}

TEST(LayoutRecord, RequiredKeysDatesAndTheLastEditor) {
    const Layout layout = Layout::fromJson(minimalLayout());
    EXPECT_EQ(layout.lastEditedById, std::nullopt);
    // Null is kept as a present key, so a reader can rely on lastEditedById being there.
    EXPECT_TRUE(layout.toJson().at("lastEditedById").is_null());
    EXPECT_EQ(layout.toJson().dump(),
              R"({"id":"layout_1","name":"Shop","projectId":"project_1","lastEditedById":null,"properties":)"
              R"({"homePageId":"page_home","colors":[],"iconAssets":{"androidAssetId":null,)"
              R"("androidForegroundAssetId":null,"androidMonochromeAssetId":null,"iosAssetId":null,)"
              R"("macosAssetId":null,"windowsAssetId":null},"textStyles":[],"version":"1.0.0+1",)"
              R"("bundleId":"com.example.app"},"createdAt":"2024-05-01T10:00:00.000Z",)"
              R"("updatedAt":"2024-05-01T10:00:00.000Z","folders":[],"pages":[],"components":[],"elements":[],)"
              R"("structures":[],"apiGroups":[],"apis":[],"assets":[]})");

    // An offset is held in UTC and written with Z; a time without one stays local.
    const std::vector<std::pair<std::string, std::string>> dates{
        {"2024-05-01T10:00:00.000Z", "2024-05-01T10:00:00.000Z"},
        {"2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00.000Z"},
        {"2024-05-01T10:00:00.000001Z", "2024-05-01T10:00:00.000001Z"},
        {"2024-05-01T10:00:00.250", "2024-05-01T10:00:00.250"},
    };
    // Each pair is the input and the text written back. "12:00:00+02:00" becomes "10:00:00.000Z",
    // while the number of fraction digits grows from three to six only when microseconds are
    // present.
    for (const auto& [in, out] : dates) {
        Json j = minimalLayout();
        j["updatedAt"] = in;
        EXPECT_EQ(Layout::fromJson(j).toJson().at("updatedAt"), out) << in;
    }

    // One key is removed from a fresh layout on each pass, so an error can only come from that
    // key.
    for (const char* key : {"id", "name", "projectId", "properties", "createdAt", "folders", "elements", "assets"}) {
        Json j = minimalLayout();
        j.erase(key);
        EXPECT_NE(errorOf([&] { Layout::fromJson(j); }), "<no error>") << key;
    }
    Json badDate = minimalLayout();
    badDate["createdAt"] = "yesterday";
    EXPECT_NE(errorOf([&] { Layout::fromJson(badDate); }), "<no error>");

    // A broken element fails the layout, saying which one.
    Json badElement = fixtures::fullLayout();
    badElement["elements"][3].erase("usageId");
    // The message starts with the list and the zero-based index, so the fourth element is reported
    // as elements[3] along with the missing key.
    EXPECT_EQ(errorOf([&] { Layout::fromJson(badElement); }), R"(elements[3]: Missing key "usageId")");
}

TEST(LayoutRecord, ANewLayoutIsStampedInUtc) {
    // A fixed instant in microseconds: 1714557600 seconds is 2024-05-01 10:00:00 UTC, and the
    // remaining 123456 gives the fraction expected below.
    const auto now = std::chrono::system_clock::time_point{std::chrono::microseconds{1714557600123456}};
    const NewLayout made = Layout::create("Shop", "project_1", now);
    const Layout& layout = made.layout;
    EXPECT_TRUE(layout.id.starts_with("layout_"));
    EXPECT_EQ(layout.name, "Shop");
    EXPECT_EQ(layout.projectId, "project_1");
    EXPECT_EQ(layout.lastEditedById, std::nullopt);
    // The layout's home page id must be the id of the page returned beside it, or the new layout
    // would open on a page that does not exist.
    EXPECT_EQ(layout.properties, LayoutProperties::empty(made.homePage.id));
    // Written with Z: members in other time zones read the same instant.
    EXPECT_EQ(layout.toJson().at("createdAt"), "2024-05-01T10:00:00.123456Z");
    EXPECT_EQ(layout.updatedAt, layout.createdAt);
    // The home page is not in layout.pages; create hands it back separately in NewLayout, so a
    // caller has to store both.
    EXPECT_TRUE(layout.pages.empty() && layout.elements.empty() && layout.apis.empty() && layout.assets.empty());

    const Page& home = made.homePage;
    EXPECT_TRUE(home.id.starts_with("page_"));
    EXPECT_EQ(home.name, "Home");
    EXPECT_EQ(home.route, "/");
    EXPECT_EQ(home.type, PageType::normal);
    // The other half of the link: the page names its layout, and having no pageId makes it a
    // top-level page.
    EXPECT_EQ(home.layoutId, layout.id);
    EXPECT_EQ(home.pageId, std::nullopt);
    EXPECT_EQ(home.toJson().at("properties").dump(),
              R"({"fill":{"runtimeType":"value","value":{"value":"#FFFFFFFF","runtimeType":"color"}},)"
              R"("parameters":[],"variables":[],"pages":null})");
    // Same name, project and time, yet a new id, so the id does not derive from the arguments.
    EXPECT_NE(Layout::create("Shop", "project_1", now).layout.id, layout.id);
}

TEST(LayoutElementUnion, KindsKeysAndUnknownKinds) {
    const Layout layout = Layout::fromJson(fixtures::fullLayout());
    // Keep the entries in the order of kLayoutElementTypeNames, since the loop uses one index for
    // both.
    const std::vector<LayoutElement> each{layout,
                                          layout.folders[0],
                                          layout.pages[0],
                                          layout.components[0],
                                          layout.elements[0],
                                          layout.structures[2],
                                          layout.apiGroups[0],
                                          layout.apis[0]};
    for (std::size_t i = 0; i < each.size(); ++i) {
        const Json j = each[i].toJson();
        ASSERT_EQ(j.size(), 2u);
        // "data" comes first in the written object, then "type"; the order is part of the format.
        EXPECT_EQ(j.begin().key(), "data");
        EXPECT_EQ(j.at("type"), kLayoutElementTypeNames[i]);
        EXPECT_EQ(LayoutElement::fromJson(j), each[i]) << kLayoutElementTypeNames[i];
    }
    EXPECT_EQ(each[2].toString(), "LayoutElement.page(id: page_home)");
    // Two folders share a kind, so this shows that equality looks at the record as well.
    EXPECT_NE(LayoutElement(layout.folders[0]), LayoutElement(layout.folders[1]));

    // A valid page record, so that in the cases below only the type can be at fault.
    const Json page = layout.pages[0].toJson();
    const std::vector<std::pair<Json, std::string>> bad{
        {Json{{"data", page}, {"type", "Page"}}, R"(Invalid union type "Page"!)"},
        {Json{{"data", page}}, R"(Invalid union type "null"!)"},
        {Json{{"data", page}, {"type", nullptr}}, R"(Invalid union type "null"!)"},
        {Json{{"data", page}, {"type", 3}}, R"(Invalid union type "3"!)"},
    };
    for (const auto& [j, message] : bad) {
        try {
            LayoutElement::fromJson(j);
            // Reached only when the read succeeds, which would otherwise let the bad input pass
            // unnoticed.
            ADD_FAILURE() << j.dump();
        } catch (const UnionReadError& e) {
            // A missing type and a null type give the same message, and a number is printed as its
            // JSON text.
            EXPECT_EQ(std::string(e.what()), message);
            EXPECT_EQ(e.record(), "LayoutElement");
            EXPECT_EQ(e.key(), "type");
        }
    }
    // The record must fit its kind.
    EXPECT_NE(errorOf([&] { LayoutElement::fromJson(Json{{"data", page}, {"type", "element"}}); }), "<no error>");
    // A known type with no data is an error too.
    EXPECT_NE(errorOf([&] { LayoutElement::fromJson(Json{{"type", "page"}}); }), "<no error>");
}

TEST(LayoutUsages, ComeInContentOrderAndVisitEachApiOnce) {
    // A default-constructed layout has no content, so it has no usages.
    EXPECT_TRUE(Layout{}.usages().empty());

    const Layout fixture = Layout::fromJson(fixtures::fullLayout());
    Layout layout;
    layout.structures = {fixture.structures[0]};  // User refers to Order and Status
    layout.pages = {fixture.pages[1]};            // Settings: its fill is bound to a colour
    layout.elements = {fixture.elements[2]};      // the bound card
    const auto usages = layout.usages();
    // Two from the structure, one from the page fill, and as many as the element reports by
    // itself. The element's own count is taken against the full fixture but must match in this
    // reduced layout.
    ASSERT_EQ(usages.size(), 2u + 1u + fixture.elements[2].usages(fixture).size());
    EXPECT_EQ(usages[0].place, InfoPlace::structure);
    EXPECT_EQ(usages[1].place, InfoPlace::structure);
    EXPECT_EQ(usages[2].place, InfoPlace::page);
    // Starts at 3, just past the two structure usages and the one page usage.
    for (std::size_t i = 3; i < usages.size(); ++i) EXPECT_EQ(usages[i].place, InfoPlace::element);

    // The grouped APIs are reached through their group only.
    std::vector<std::string> fromApis;
    for (const auto& u : fixture.usages())
        if (u.place == InfoPlace::api) fromApis.push_back(u.fileId);
    // Built by hand in the order the layout must follow: ungrouped APIs first, then those of the
    // only group. An API visited twice would make the lists differ in length.
    std::vector<std::string> expected;
    for (const auto& a : fixture.apis)
        for (const auto& u : a.usages()) expected.push_back(u.fileId);
    for (const auto& a : fixture.apiGroups[0].apis)
        for (const auto& u : a.usages()) expected.push_back(u.fileId);
    EXPECT_EQ(fromApis, expected);
    // Guards the comparison above, which would also hold for two empty lists.
    EXPECT_FALSE(expected.empty());
}
