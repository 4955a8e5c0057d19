/*
 * Plain value records that layout_rows.cpp fills by position, so a field added or moved here must
 * be matched there. A link to another row is held as that row's id: a std::string where the link
 * is required, a std::optional where it may be NULL. The records compare field by field, which
 * makes a changed row easy to tell from an unchanged one.
 */
#pragma once
// The stored rows of the application store, one record per table, with one
// field per column in declared order. A read yields these records; writes go
// through insert records (store::Insert) made from them or built column by
// column.

#include "keystone/actions/node.hpp"
#include "keystone/api/api.hpp"
#include "keystone/elements/component.hpp"
#include "keystone/elements/element.hpp"
#include "keystone/elements/page.hpp"
#include "keystone/folders/folder.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/project/project.hpp"
#include "keystone/project/warden_user.hpp"
#include "keystone/structure/structure.hpp"
#include "keystone/values/asset.hpp"
#include "sprig/datetime.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace atrium {

// What a workspace tab shows.
enum class TabType { presentation, localization, structures, functions, apis, code, settings };
// Names by enumerator value: TabType::functions is 3 and finds "functions". A new type needs its
// name at the same position and a larger size; a slot left without a name would be an empty view,
// not an error.
inline constexpr std::array<std::string_view, 7> kTabTypeNames{"presentation", "localization", "structures",
                                                               "functions",    "apis",         "code",
                                                               "settings"};

// This row outlives deleteData, and no key guards projectId, so it may name a project the store no
// longer holds.
struct DPreferences {
    std::int64_t id = 0;
    keystone::ThemeMode theme = keystone::ThemeMode::system;
    std::optional<std::string> projectId;  // the last opened project; no foreign key
    std::vector<std::string> tabs;         // ids of the open tabs, in strip order
    bool operator==(const DPreferences&) const = default;
};

// A tab has no position of its own: the order of the strip is in DPreferences::tabs. Nothing in
// the record keeps a second tab from being selected too.
struct DTab {
    std::string id;
    TabType tabType = TabType::presentation;
    std::string tabName;
    std::string path;
    bool selected = false;
    bool operator==(const DTab&) const = default;
};

// The names may be absent while the e-mail is a required field. The ban's reason and end are
// separate from the banned flag, so neither being set implies the other.
struct DUser {
    std::string id;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::string email;
    bool emailVerified = false;
    std::optional<std::string> image;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    bool twoFactorEnabled = false;
    keystone::UserRole role = keystone::UserRole::user;
    bool banned = false;
    std::optional<std::string> banReason;
    std::optional<sprig::DateTime> banExpires;
    bool operator==(const DUser&) const = default;
};

// The root of the stored content: members and layouts carry its id, and removing the row takes
// them along.
struct DProject {
    std::string id;
    std::string name;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    std::optional<std::string> image;
    std::optional<std::string> lastEditedById;  // no foreign key
    bool operator==(const DProject&) const = default;
};

// The e-mail stands beside the user link because a pending invitation has no user yet and can be
// matched by address alone.
struct DMember {
    std::string id;
    std::string email;
    std::optional<std::string> invitedById;  // no foreign key
    std::optional<std::string> user;         // set once the invitation is accepted
    std::string project;
    keystone::MemberRole role = keystone::MemberRole::viewer;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    bool operator==(const DMember&) const = default;
};

// lastEditedBy refers to a member, not to a user, as the filter composer's join shows; DProject's
// similar field has no such key.
struct DLayout {
    std::string id;
    std::string name;
    std::string project;
    std::optional<std::string> lastEditedBy;
    keystone::LayoutProperties properties;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    bool operator==(const DLayout&) const = default;
};

// A folder without a parent is at the top level. A subfolder may be written before its parent only
// in a batch that defers the key check.
struct DFolder {
    std::string id;
    std::string name;
    std::optional<std::string> folder;  // the parent folder
    std::string layout;
    keystone::FolderType type = keystone::FolderType::structures;
    bool operator==(const DFolder&) const = default;
};

// The parent link points into the same table, so pages have the same rule of write order as
// folders.
struct DPage {
    std::string id;
    std::string name;
    std::string route;
    std::optional<std::string> description;
    keystone::PageType type = keystone::PageType::normal;
    std::string layout;
    std::optional<std::string> page;  // the parent (shell) page
    keystone::PageProperties properties;
    bool operator==(const DPage&) const = default;
};

// A component outside any folder has none here, but it still names its layout.
struct DComponent {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> folder;
    std::string layout;
    keystone::ComponentProperties properties;
    bool operator==(const DComponent&) const = default;
};

// The tree is stored twice, as the child's parent and as the parent's ordered children. Moving an
// element from one parent to another therefore concerns three rows: the element and both parents.
// usageId can name a row of either of two tables, which a single foreign key could not express.
struct DElement {
    std::string id;
    std::string name;
    keystone::ElementType type = keystone::ElementType::container;
    std::string layout;
    std::optional<std::string> parent;
    std::string usageId;  // the page or component whose tree holds it; no foreign key
    std::optional<std::string> component;
    std::vector<std::string> children;
    keystone::ElementProperties properties;
    bool operator==(const DElement&) const = default;
};

// The two defaults belong together: type properties for the type kind. Code that sets another kind
// has to set the matching properties as well.
struct DStructure {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    keystone::StructureType type = keystone::StructureType::type;
    std::optional<std::string> folder;
    std::string layout;
    keystone::StructureProperties properties = keystone::TypeProperties{};
    bool operator==(const DStructure&) const = default;
};

// The group does not list its APIs; they are found through DApi::apiGroup.
struct DApiGroup {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::string layout;
    keystone::ApiGroupProperties properties;
    bool operator==(const DApiGroup&) const = default;
};

// The layout is named even when a group is set, so a layout's APIs can be selected without going
// through the groups.
struct DApi {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::string url;
    keystone::ApiMethod method = keystone::ApiMethod::get;
    std::optional<std::string> apiGroup;
    std::string layout;
    keystone::ApiProperties properties;
    bool operator==(const DApi&) const = default;
};

struct DAsset {
    std::string id;
    std::string name;
    std::string path;
    keystone::AssetType type = keystone::AssetType::image;
    std::string layout;
    bool operator==(const DAsset&) const = default;
};

}  // namespace atrium
