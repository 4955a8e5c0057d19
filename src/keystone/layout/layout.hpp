#pragma once
// A layout: one app under design. Its settings, and every piece of its content
// as flat lists; the trees live in the records' parent ids.

#include "keystone/api/api.hpp"
#include "keystone/core/usage.hpp"
#include "keystone/elements/component.hpp"
#include "keystone/elements/element.hpp"
#include "keystone/elements/page.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/elements/text_style.hpp"
#include "keystone/folders/folder.hpp"
#include "keystone/structure/structure.hpp"
#include "keystone/values/asset.hpp"
#include "keystone/values/color_style.hpp"
#include "keystone/values/var_data.hpp"
#include "sprig/clock.hpp"
#include "sprig/datetime.hpp"
#include "sprig/json.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keystone {

struct ProjectDataSaveAction;

inline constexpr char kDefaultLayoutVersion[] = "1.0.0+1";
inline constexpr char kDefaultBundleId[] = "com.example.app";

// The app-icon asset of each platform, by asset id.
struct LayoutIconAssets {
    std::optional<std::string> androidAssetId;
    std::optional<std::string> androidForegroundAssetId;
    std::optional<std::string> androidMonochromeAssetId;
    std::optional<std::string> iosAssetId;
    std::optional<std::string> macosAssetId;
    std::optional<std::string> windowsAssetId;

    bool operator==(const LayoutIconAssets&) const = default;

    sprig::Json toJson() const;
    static LayoutIconAssets fromJson(const sprig::Json& j);
};

// A named text style that elements may follow by id.
struct LayoutTextStyle {
    std::string id;  // "text-sty_…"
    std::string name;
    std::optional<std::string> folderId;
    TextElementStyleData style;

    bool operator==(const LayoutTextStyle&) const = default;

    // "New text style" under a fresh id, at the top level, with the default style.
    static LayoutTextStyle empty();

    sprig::Json toJson() const;
    static LayoutTextStyle fromJson(const sprig::Json& j);
};

struct LayoutProperties {
    std::string homePageId;
    std::vector<ColorStyle> colors;
    LayoutIconAssets iconAssets;
    std::vector<LayoutTextStyle> textStyles;
    std::string version = kDefaultLayoutVersion;
    std::string bundleId = kDefaultBundleId;

    bool operator==(const LayoutProperties&) const = default;

    // The settings of a new layout.
    static LayoutProperties empty(std::string homePageId);

    // The named text style with this id, or null.
    const LayoutTextStyle* findTextStyle(const std::string& id) const;

    sprig::Json toJson() const;
    static LayoutProperties fromJson(const sprig::Json& j);
};

struct NewLayout;

struct Layout {
    std::string id;  // "layout_…"
    std::string name;
    std::string projectId;
    std::optional<std::string> lastEditedById;
    LayoutProperties properties;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    std::vector<Folder> folders;
    std::vector<Page> pages;
    std::vector<Component> components;
    std::vector<Element> elements;  // of all pages and components, in stored order
    std::vector<Structure> structures;
    std::vector<ApiGroup> apiGroups;  // each with its own APIs
    std::vector<Api> apis;            // the APIs of no group
    std::vector<Asset> assets;

    bool operator==(const Layout&) const = default;

    // A new layout named `name` (already validated) with its home page, which
    // the caller saves next to it. Both times are `now`, in UTC: a local time
    // without an offset would read as another instant in another time zone.
    static NewLayout create(std::string name, std::string projectId, sprig::TimePoint now);

    sprig::Json toJson() const;
    // `depth`: nesting of the caller, for the depth limit of recursive readers.
    static Layout fromJson(const sprig::Json& j, int depth = 0);

    // The save step of the layout record (its content travels inside it, but
    // a store keeps only the layout's own fields from it).
    ProjectDataSaveAction save() const;

    // The first page, component or asset with this id, or null.
    const Page* findPage(const std::string& id) const;
    const Component* findComponent(const std::string& id) const;
    const Asset* findAsset(const std::string& id) const;
    // The page or component whose tree holds the element, looked up by its
    // owner id among the layout's pages and components (never guessed from the
    // id's prefix), or null when the owner is neither.
    const Page* pageOf(const Element& element) const;
    const Component* componentOf(const Element& element) const;

    // One tree per top-level page, in page order; built afresh on each call.
    std::vector<PageTree> pageTree() const;
    // The parameters in scope of the page with this id inside the page trees
    // (the path parameters of its ancestors from the top, then its own), or
    // none when the page is in no tree.
    std::optional<std::vector<Variable>> pageTreeParameters(const std::string& pageId) const;

    // Every reference the content makes: structures, ungrouped APIs, API
    // groups (with their APIs), pages, components, elements, in that order.
    std::vector<Usage> usages() const;
};

struct NewLayout {
    Layout layout;
    Page homePage;  // not in layout.pages: it is saved as a step of its own
};

// DateTime in UTC of a clock reading.
sprig::DateTime utcDateTime(sprig::TimePoint time);

}  // namespace keystone
