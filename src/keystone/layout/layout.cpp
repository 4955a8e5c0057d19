/*
 * Converts a layout and its settings to JSON and back, creates a new layout with its home page,
 * and answers look-ups over the content lists. Reading checks for an object first, then fills the
 * fields one by one; a bad list item fails the whole read with its position. Records refer to each
 * other by id, so the find methods scan a list and return a pointer into it, which is good only
 * until that list changes.
 */
#include "keystone/layout/layout.hpp"

#include "keystone/core/id.hpp"
#include "keystone/elements/units.hpp"
#include "keystone/layout/read_errors.hpp"
#include "keystone/project/date_json.hpp"

#include <chrono>
#include <string_view>
#include <unordered_map>

namespace keystone {

using sprig::Json;

// ---- Settings ---------------------------------------------------------------------

Json LayoutIconAssets::toJson() const {
    // The 6 matches the number of keys written below, as the counts in the other writers here do;
    // keep them in step when a key is added.
    sprig::ObjectWriter j(6);
    j["androidAssetId"] = sprig::writeOpt(androidAssetId);
    j["androidForegroundAssetId"] = sprig::writeOpt(androidForegroundAssetId);
    j["androidMonochromeAssetId"] = sprig::writeOpt(androidMonochromeAssetId);
    j["iosAssetId"] = sprig::writeOpt(iosAssetId);
    j["macosAssetId"] = sprig::writeOpt(macosAssetId);
    j["windowsAssetId"] = sprig::writeOpt(windowsAssetId);
    return j;
}

LayoutIconAssets LayoutIconAssets::fromJson(const Json& j) {
    sprig::requireObject(j, "LayoutIconAssets");
    // Values are matched to fields by position, so this order must stay that of the struct. All
    // six have the same type, so a swap would still compile and put an asset under the wrong
    // platform.
    return {sprig::readOptString(j, "androidAssetId"),   sprig::readOptString(j, "androidForegroundAssetId"),
            sprig::readOptString(j, "androidMonochromeAssetId"), sprig::readOptString(j, "iosAssetId"),
            sprig::readOptString(j, "macosAssetId"),     sprig::readOptString(j, "windowsAssetId")};
}

LayoutTextStyle LayoutTextStyle::empty() {
    // The id is part of the comparison, so two styles made here differ even though the rest is
    // equal.
    return {generateId("text-sty"), "New text style", std::nullopt, TextElementStyleData::empty()};
}

Json LayoutTextStyle::toJson() const {
    sprig::ObjectWriter j(4);
    j["id"] = id;
    j["name"] = name;
    j["folderId"] = sprig::writeOpt(folderId);
    j["style"] = style.toJson();
    return j;
}

LayoutTextStyle LayoutTextStyle::fromJson(const Json& j) {
    sprig::requireObject(j, "LayoutTextStyle");
    return {sprig::readString(j, "id"), sprig::readString(j, "name"), sprig::readOptString(j, "folderId"),
            TextElementStyleData::fromJson(sprig::readObject(j, "style"))};
}

LayoutProperties LayoutProperties::empty(std::string homePageId) {
    // Only the home page id must be supplied; the version and bundle id come from their member
    // initialisers and the lists start empty.
    LayoutProperties p;
    p.homePageId = std::move(homePageId);
    return p;
}

const LayoutTextStyle* LayoutProperties::findTextStyle(const std::string& id) const {
    // With a duplicate id the first style in list order wins.
    for (const auto& s : textStyles)
        if (s.id == id) return &s;
    return nullptr;
}

Json LayoutProperties::toJson() const {
    sprig::ObjectWriter j(6);
    j["homePageId"] = homePageId;
    j["colors"] = sprig::writeList(colors, [](const ColorStyle& c) { return c.toJson(); });
    j["iconAssets"] = iconAssets.toJson();
    j["textStyles"] = sprig::writeList(textStyles, [](const LayoutTextStyle& s) { return s.toJson(); });
    j["version"] = version;
    j["bundleId"] = bundleId;
    return j;
}

LayoutProperties LayoutProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "LayoutProperties");
    LayoutProperties p;
    p.homePageId = sprig::readString(j, "homePageId");
    p.colors = readItemsAt<ColorStyle>(j, "colors", [](const Json& v) { return ColorStyle::fromJson(v); });
    p.iconAssets = LayoutIconAssets::fromJson(sprig::readObject(j, "iconAssets"));
    // "textStyles" may be missing, which leaves the list empty, whereas "colors" above is
    // required.
    if (sprig::has(j, "textStyles"))
        p.textStyles =
            readItemsAt<LayoutTextStyle>(j, "textStyles", [](const Json& v) { return LayoutTextStyle::fromJson(v); });
    // Assigned only when a value is there, so a missing version keeps the "1.0.0+1" set by the
    // member initialiser. Writing the layout again then stores that default explicitly.
    if (auto v = sprig::readOptString(j, "version")) p.version = std::move(*v);
    if (auto b = sprig::readOptString(j, "bundleId")) p.bundleId = std::move(*b);
    return p;
}

// ---- Layout -----------------------------------------------------------------------

sprig::DateTime utcDateTime(sprig::TimePoint time) {
    // The cast cuts off anything finer than a microsecond: 1,234,567 ns after the epoch becomes
    // 1,234 µs.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    return sprig::DateTime{static_cast<std::int64_t>(micros), true};
}

NewLayout Layout::create(std::string name, std::string projectId, sprig::TimePoint now) {
    Layout layout;
    // The layout id is made before the page because the two records refer to each other: the page
    // stores the layout's id, and the settings below store the page's.
    layout.id = generateId("layout");
    Page home{.id = generateId("page"),
              .name = "Home",
              .route = "/",
              .description = std::nullopt,
              .type = PageType::normal,
              .layoutId = layout.id,
              .pageId = std::nullopt,
              .properties = PageProperties{.fill = units::colorValue(0xFFFFFFFF),
                                           .parameters = {},
                                           .variables = {},
                                           .pages = std::nullopt}};
    layout.name = std::move(name);
    layout.projectId = std::move(projectId);
    // Copies home.id, so this must come before home is moved out in the return.
    layout.properties = LayoutProperties::empty(home.id);
    layout.createdAt = utcDateTime(now);
    layout.updatedAt = layout.createdAt;
    return {std::move(layout), std::move(home)};
}

Json Layout::toJson() const {
    sprig::ObjectWriter j(15);
    j["id"] = id;
    j["name"] = name;
    j["projectId"] = projectId;
    j["lastEditedById"] = sprig::writeOpt(lastEditedById);
    j["properties"] = properties.toJson();
    j["createdAt"] = createdAt.toIso8601();
    j["updatedAt"] = updatedAt.toIso8601();
    j["folders"] = sprig::writeList(folders, [](const Folder& f) { return f.toJson(); });
    j["pages"] = sprig::writeList(pages, [](const Page& p) { return p.toJson(); });
    j["components"] = sprig::writeList(components, [](const Component& c) { return c.toJson(); });
    j["elements"] = sprig::writeList(elements, [](const Element& e) { return e.toJson(); });
    j["structures"] = sprig::writeList(structures, [](const Structure& s) { return s.toJson(); });
    j["apiGroups"] = sprig::writeList(apiGroups, [](const ApiGroup& g) { return g.toJson(); });
    j["apis"] = sprig::writeList(apis, [](const Api& a) { return a.toJson(); });
    j["assets"] = sprig::writeList(assets, [](const Asset& a) { return a.toJson(); });
    return j;
}

Layout Layout::fromJson(const Json& j, int depth) {
    // Enters this nesting level before anything is read, so the depth limit applies ahead of any
    // recursion.
    const sprig::DepthGuard guard(depth);
    sprig::requireObject(j, "Layout");
    Layout l;
    l.id = sprig::readString(j, "id");
    l.name = sprig::readString(j, "name");
    l.projectId = sprig::readString(j, "projectId");
    l.lastEditedById = sprig::readOptString(j, "lastEditedById");
    l.properties = LayoutProperties::fromJson(sprig::readObject(j, "properties"));
    l.createdAt = readDateTime(j, "createdAt");
    l.updatedAt = readDateTime(j, "updatedAt");
    // All eight content lists from here on are required, even when empty. If the third page cannot
    // be read, the error starts with "pages[2]: ".
    l.folders = readItemsAt<Folder>(j, "folders", [](const Json& v) { return Folder::fromJson(v); });
    l.pages = readItemsAt<Page>(j, "pages", [](const Json& v) { return Page::fromJson(v); });
    l.components = readItemsAt<Component>(j, "components", [](const Json& v) { return Component::fromJson(v); });
    l.elements = readItemsAt<Element>(j, "elements", [](const Json& v) { return Element::fromJson(v); });
    // The guard's depth, not the caller's argument, goes to the three readers that take one, so
    // their nesting continues from this level.
    const int d = guard.depth;
    l.structures = readItemsAt<Structure>(j, "structures", [d](const Json& v) { return Structure::fromJson(v, d); });
    l.apiGroups = readItemsAt<ApiGroup>(j, "apiGroups", [d](const Json& v) { return ApiGroup::fromJson(v, d); });
    l.apis = readItemsAt<Api>(j, "apis", [d](const Json& v) { return Api::fromJson(v, d); });
    l.assets = readItemsAt<Asset>(j, "assets", [](const Json& v) { return Asset::fromJson(v); });
    return l;
}

const Page* Layout::findPage(const std::string& pageId) const {
    // Scans from the front on each call, so many look-ups in a row cost the length of the list
    // each time; pageTreeParameters builds a map for that reason.
    for (const auto& p : pages)
        if (p.id == pageId) return &p;
    return nullptr;
}

const Component* Layout::findComponent(const std::string& componentId) const {
    for (const auto& c : components)
        if (c.id == componentId) return &c;
    return nullptr;
}

const Asset* Layout::findAsset(const std::string& assetId) const {
    for (const auto& a : assets)
        if (a.id == assetId) return &a;
    return nullptr;
}

// An element owned by a component gives null here and its owner from componentOf, so asking both
// tells the kind of owner.
const Page* Layout::pageOf(const Element& element) const { return findPage(element.usageId); }

const Component* Layout::componentOf(const Element& element) const { return findComponent(element.usageId); }

std::vector<PageTree> Layout::pageTree() const { return PageTree::build(pages, *this); }

// Collects the chain from the page up to its top-level page, then reads it backwards. An unknown
// page, or one in no tree, gives nullopt; a page in a tree without any path parameters gives an
// empty list, so callers must keep the two apart.
std::optional<std::vector<Variable>> Layout::pageTreeParameters(const std::string& pageId) const {
    const Page* page = findPage(pageId);
    if (!page) return std::nullopt;
    // The first page of each id, as findPage answers, without a search per level.
    std::unordered_map<std::string_view, const Page*> byId;
    // try_emplace leaves an existing entry alone, which keeps the first page of a duplicated id.
    // The keys are views into the pages' own id strings, so pages must not change while the map is
    // in use.
    for (const Page& p : pages) byId.try_emplace(p.id, &p);
    // Walk up to the top-level page; a missing parent or a loop puts the page in no tree.
    std::vector<const Page*> chain{page};
    while (chain.back()->pageId) {
        const auto parent = byId.find(*chain.back()->pageId);
        // A chain without a loop holds each page at most once, so one longer than the page list
        // must have repeated. With two pages A and B as each other's parent, the chain grows to A,
        // B, A; its size 3 then exceeds 2 and the walk stops.
        if (parent == byId.end() || chain.size() > pages.size()) return std::nullopt;
        chain.push_back(parent->second);
    }
    std::vector<Variable> params;
    // The chain runs from the page upwards, so reading it in reverse puts the top-level page
    // first: item, list, home yields the parameters of home, then list, then item. Nothing is
    // merged, so a name used on two levels appears twice.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& v : (*it)->pathParameters()) params.push_back(std::move(v));
    return params;
}

// Joins the references reported by each record without removing duplicates: something used twice
// is listed twice. Folders and assets are not asked.
std::vector<Usage> Layout::usages() const {
    std::vector<Usage> out;
    // Takes its list by value so that the entries can be moved into the result instead of copied.
    auto append = [&](std::vector<Usage> more) {
        out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    for (const auto& s : structures) append(s.usages());
    for (const auto& a : apis) append(a.usages());
    for (const auto& g : apiGroups) append(g.usages());
    // Pages and elements are given the whole layout to work out their references; the other
    // records report from their own data alone.
    for (const auto& p : pages) append(p.usages(*this));
    for (const auto& c : components) append(c.usages());
    for (const auto& e : elements) append(e.usages(*this));
    return out;
}

}  // namespace keystone
