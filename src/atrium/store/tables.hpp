/*
 * Ties row structs to SQL tables. A table struct passes itself, an SQL name, a member pointer and
 * a codec to its column members; the codec turns a field into an SQL value and back. Column
 * constraints state the keys and what a delete does to the rows that refer to it, so removing a
 * project spreads through layouts to the content under them. The table objects live in one shared
 * instance, from which atriumSchema builds the schema, and validateIntegrity checks a record or
 * row against the same columns.
 */
#pragma once
// The fourteen tables of the application store "atrium", described once: the
// schema, the row decoding, the insert records and the integrity check all
// follow from these descriptions.

#include "atrium/store/rows.hpp"

#include "store/datetime_codec.hpp"
#include "store/store.hpp"

#include <type_traits>

namespace atrium {

namespace detail {
// Left without a definition, so a NamedEnumCodec given something other than a keystone::EnumTable
// fails to compile.
template <typename T>
struct EnumOfTable;
// Recovers the enumeration type from the type of the name table; the entry count N is matched only
// so that tables of different sizes fit. This lets NamedEnumCodec take the table as its single
// argument.
template <typename E, std::size_t N>
struct EnumOfTable<keystone::EnumTable<E, N>> {
    using type = E;
};
}  // namespace detail

// An enumeration stored by the names of its keystone name table.
template <const auto& Names>
struct NamedEnumCodec {
    using E = typename detail::EnumOfTable<std::remove_cvref_t<decltype(Names)>>::type;
    // The name is stored as text, so reordering the enumerators leaves stored rows readable, while
    // renaming an entry in the name table makes rows with the old name fail in fromSql.
    static constexpr store::SqlType type = store::SqlType::Text;
    static constexpr bool nullable = false;
    static constexpr bool checked = false;
    // Builds a std::string because that is the alternative of SqlValue that fromSql looks for.
    static store::SqlValue toSql(E v) { return std::string(Names.name(v)); }
    // Two misses end in the same throw: a value that is not text, such as NULL or the integer 3,
    // gives no string pointer, and text that the name table does not know gives an empty parse
    // result. An unknown name is thus an error and is not replaced by a default.
    static E fromSql(const store::SqlValue& v) {
        if (const auto* s = std::get_if<std::string>(&v))
            if (auto e = Names.parse(*s)) return *e;
        throw store::DecodeError("no such value: " + store::sqlValueText(v));
    }
};

using ThemeModeCodec = NamedEnumCodec<keystone::kThemeModeNames>;
using TabTypeCodec = store::EnumCodec<TabType, kTabTypeNames>;
using UserRoleCodec = NamedEnumCodec<keystone::kUserRoleNames>;
using MemberRoleCodec = NamedEnumCodec<keystone::kMemberRoleNames>;
using FolderTypeCodec = store::EnumCodec<keystone::FolderType, keystone::kFolderTypeNames>;
using PageTypeCodec = NamedEnumCodec<keystone::kPageTypeNames>;
using ElementTypeCodec = NamedEnumCodec<keystone::kElementTypeNames>;
using StructureTypeCodec = NamedEnumCodec<keystone::kStructureTypeNames>;
using ApiMethodCodec = NamedEnumCodec<keystone::kApiMethodNames>;
using AssetTypeCodec = NamedEnumCodec<keystone::kAssetTypeNames>;

// The JSON column converters: compact JSON text on writing; on reading, text
// that is not JSON of the record's shape fails the read of its row.
using StringListConverter = store::Codec<std::vector<std::string>>;
using LayoutPropertiesConverter = store::JsonCodec<keystone::LayoutProperties>;
using PagePropertiesConverter = store::JsonCodec<keystone::PageProperties>;
using ComponentPropertiesConverter = store::JsonCodec<keystone::ComponentProperties>;
using ElementPropertiesConverter = store::JsonCodec<keystone::ElementProperties>;
using StructurePropertiesConverter = store::JsonCodec<keystone::StructureProperties>;
using ApiGroupPropertiesConverter = store::JsonCodec<keystone::ApiGroupProperties>;
using ApiPropertiesConverter = store::JsonCodec<keystone::ApiProperties>;

using Text = std::string;
using OptText = std::optional<std::string>;
using Ids = std::vector<std::string>;
using sprig::DateTime;
using store::Col;
using store::OnDelete;
using store::references;

// The SQL name is "preferences", without the T of the type name; statements and references go by
// the SQL name.
struct TPreferencesTable final : store::Table<DPreferences> {
    TPreferencesTable() : Table("preferences", "TPreferencesCompanion") {}
    // The only integer key in this schema; the other thirteen tables use text ids.
    Col<DPreferences, std::int64_t> id{this, "id", &DPreferences::id, store::autoIncrementKey()};
    Col<DPreferences, keystone::ThemeMode, ThemeModeCodec> theme{this, "theme", &DPreferences::theme};
    // Plain text with no foreign key, so deleting the project leaves its id here. Code that reads
    // it has to expect an id that matches no project.
    Col<DPreferences, OptText> projectId{this, "projectId", &DPreferences::projectId};
    // The whole list sits in one column as JSON, so the database does not check the ids in it
    // against the tabs table.
    Col<DPreferences, Ids, StringListConverter> tabs{this, "tabs", &DPreferences::tabs};
};

// Has no foreign keys and is not the target of one, so deletes in other tables leave its rows
// alone.
struct TTabTable final : store::Table<DTab> {
    TTabTable() : Table("tabs", "TTabCompanion") {}
    Col<DTab, Text> id{this, "id", &DTab::id, store::primaryKey()};
    Col<DTab, TabType, TabTypeCodec> tabType{this, "tabType", &DTab::tabType};
    Col<DTab, Text> tabName{this, "tabName", &DTab::tabName};
    Col<DTab, Text> path{this, "path", &DTab::path};
    Col<DTab, bool> selected{this, "selected", &DTab::selected};
};

// Only members refer to users. Deleting a user removes that user's memberships, and this in turn
// clears lastEditedBy in layouts that named one of those members.
struct UsersTable final : store::Table<DUser> {
    UsersTable() : Table("users", "UsersCompanion") {}
    Col<DUser, Text> id{this, "id", &DUser::id, store::primaryKey()};
    Col<DUser, OptText> firstName{this, "firstName", &DUser::firstName};
    Col<DUser, OptText> lastName{this, "lastName", &DUser::lastName};
    Col<DUser, Text> email{this, "email", &DUser::email};
    Col<DUser, bool> emailVerified{this, "emailVerified", &DUser::emailVerified};
    Col<DUser, OptText> image{this, "image", &DUser::image};
    Col<DUser, DateTime> createdAt{this, "createdAt", &DUser::createdAt};
    Col<DUser, DateTime> updatedAt{this, "updatedAt", &DUser::updatedAt};
    Col<DUser, bool> twoFactorEnabled{this, "twoFactorEnabled", &DUser::twoFactorEnabled};
    Col<DUser, keystone::UserRole, UserRoleCodec> role{this, "role", &DUser::role};
    Col<DUser, bool> banned{this, "banned", &DUser::banned};
    Col<DUser, OptText> banReason{this, "banReason", &DUser::banReason};
    Col<DUser, std::optional<DateTime>> banExpires{this, "banExpires", &DUser::banExpires};
};

// The top of the ownership chain: members and layouts cascade from a project, and folders, pages,
// components, elements, structures, API groups, APIs and assets cascade from a layout. One deleted
// project row can therefore remove rows from ten other tables.
struct ProjectsTable final : store::Table<DProject> {
    ProjectsTable() : Table("projects", "ProjectsCompanion") {}
    Col<DProject, Text> id{this, "id", &DProject::id, store::primaryKey()};
    Col<DProject, Text> name{this, "name", &DProject::name};
    Col<DProject, DateTime> createdAt{this, "createdAt", &DProject::createdAt};
    Col<DProject, DateTime> updatedAt{this, "updatedAt", &DProject::updatedAt};
    Col<DProject, OptText> image{this, "image", &DProject::image};
    // Not a foreign key, unlike lastEditedBy in layouts, so the id stays as it was when the row it
    // names is deleted.
    Col<DProject, OptText> lastEditedById{this, "lastEditedById", &DProject::lastEditedById};
};

struct MembersTable final : store::Table<DMember> {
    MembersTable() : Table("members", "MembersCompanion") {}
    Col<DMember, Text> id{this, "id", &DMember::id, store::primaryKey()};
    Col<DMember, Text> email{this, "email", &DMember::email};
    Col<DMember, OptText> invitedById{this, "invitedById", &DMember::invitedById};
    // May be NULL, which lets a member exist with an email but no user row; such a member is
    // untouched by the deletion of any user and goes only with its project or by its own delete.
    Col<DMember, OptText> user{this, "user", &DMember::user, references("users", OnDelete::Cascade)};
    Col<DMember, Text> project{this, "project", &DMember::project, references("projects", OnDelete::Cascade)};
    Col<DMember, keystone::MemberRole, MemberRoleCodec> role{this, "role", &DMember::role};
    Col<DMember, DateTime> createdAt{this, "createdAt", &DMember::createdAt};
    Col<DMember, DateTime> updatedAt{this, "updatedAt", &DMember::updatedAt};
};

struct LayoutsTable final : store::Table<DLayout> {
    LayoutsTable() : Table("layouts", "LayoutsCompanion") {}
    Col<DLayout, Text> id{this, "id", &DLayout::id, store::primaryKey()};
    Col<DLayout, Text> name{this, "name", &DLayout::name};
    Col<DLayout, Text> project{this, "project", &DLayout::project, references("projects", OnDelete::Cascade)};
    // Refers to members, not users, so a user id does not fit here. The column has to stay
    // nullable: SetNull writes NULL when the member goes, and a required column would make that
    // delete fail.
    Col<DLayout, OptText> lastEditedBy{this, "lastEditedBy", &DLayout::lastEditedBy,
                                       references("members", OnDelete::SetNull)};
    Col<DLayout, keystone::LayoutProperties, LayoutPropertiesConverter> properties{
        this, "properties", &DLayout::properties};
    Col<DLayout, DateTime> createdAt{this, "createdAt", &DLayout::createdAt};
    Col<DLayout, DateTime> updatedAt{this, "updatedAt", &DLayout::updatedAt};
};

// A folder belongs to a layout and may be nested in another folder. Deleting the layout takes
// nested folders together with it, whereas deleting a single folder is stopped by subfolders,
// components or structures that still name it.
struct FoldersTable final : store::Table<DFolder> {
    FoldersTable() : Table("folders", "FoldersCompanion") {}
    Col<DFolder, Text> id{this, "id", &DFolder::id, store::primaryKey()};
    Col<DFolder, Text> name{this, "name", &DFolder::name};
    // No delete action: a folder is refused while something is filed in it.
    Col<DFolder, OptText> folder{this, "folder", &DFolder::folder, references("folders")};
    Col<DFolder, Text> layout{this, "layout", &DFolder::layout, references("layouts", OnDelete::Cascade)};
    Col<DFolder, keystone::FolderType, FolderTypeCodec> type{this, "type", &DFolder::type};
};

struct PagesTable final : store::Table<DPage> {
    PagesTable() : Table("pages", "PagesCompanion") {}
    Col<DPage, Text> id{this, "id", &DPage::id, store::primaryKey()};
    Col<DPage, Text> name{this, "name", &DPage::name};
    Col<DPage, Text> route{this, "route", &DPage::route};
    Col<DPage, OptText> description{this, "description", &DPage::description};
    Col<DPage, keystone::PageType, PageTypeCodec> type{this, "type", &DPage::type};
    Col<DPage, Text> layout{this, "layout", &DPage::layout, references("layouts", OnDelete::Cascade)};
    // NULL for a page without a parent. Deleting a page removes its subpages at any depth, unlike
    // folders, where a child blocks the delete.
    Col<DPage, OptText> page{this, "page", &DPage::page, references("pages", OnDelete::Cascade)};
    Col<DPage, keystone::PageProperties, PagePropertiesConverter> properties{
        this, "properties", &DPage::properties};
};

struct ComponentsTable final : store::Table<DComponent> {
    ComponentsTable() : Table("components", "ComponentsCompanion") {}
    Col<DComponent, Text> id{this, "id", &DComponent::id, store::primaryKey()};
    Col<DComponent, Text> name{this, "name", &DComponent::name};
    Col<DComponent, OptText> description{this, "description", &DComponent::description};
    // Has no delete action, like the folder column of folders: a filed component keeps its folder
    // from being deleted until it is moved, unfiled with NULL, or deleted.
    Col<DComponent, OptText> folder{this, "folder", &DComponent::folder, references("folders")};
    Col<DComponent, Text> layout{this, "layout", &DComponent::layout, references("layouts", OnDelete::Cascade)};
    Col<DComponent, keystone::ComponentProperties, ComponentPropertiesConverter> properties{
        this, "properties", &DComponent::properties};
};

// Three cascades can remove an element: its layout, its parent element, or the component it refers
// to. Because parent is a self-reference, removing one element takes the whole subtree below it.
struct ElementsTable final : store::Table<DElement> {
    ElementsTable() : Table("elements", "ElementsCompanion") {}
    Col<DElement, Text> id{this, "id", &DElement::id, store::primaryKey()};
    Col<DElement, Text> name{this, "name", &DElement::name};
    Col<DElement, keystone::ElementType, ElementTypeCodec> type{this, "type", &DElement::type};
    Col<DElement, Text> layout{this, "layout", &DElement::layout, references("layouts", OnDelete::Cascade)};
    // This is the link the database follows on a delete; NULL marks an element without a parent.
    Col<DElement, OptText> parent{this, "parent", &DElement::parent, references("elements", OnDelete::Cascade)};
    Col<DElement, Text> usageId{this, "usageId", &DElement::usageId};
    Col<DElement, OptText> component{this, "component", &DElement::component,
                                     references("components", OnDelete::Cascade)};
    // Holds child ids as a JSON list beside the parent links. Foreign keys do not reach into the
    // list, so deleting or moving a child does not change it; code that alters parent must write
    // this column as well to keep the two in step.
    Col<DElement, Ids, StringListConverter> children{this, "children", &DElement::children};
    Col<DElement, keystone::ElementProperties, ElementPropertiesConverter> properties{
        this, "properties", &DElement::properties};
};

struct StructuresTable final : store::Table<DStructure> {
    StructuresTable() : Table("structures", "StructuresCompanion") {}
    Col<DStructure, Text> id{this, "id", &DStructure::id, store::primaryKey()};
    Col<DStructure, Text> name{this, "name", &DStructure::name};
    Col<DStructure, OptText> description{this, "description", &DStructure::description};
    Col<DStructure, keystone::StructureType, StructureTypeCodec> type{this, "type", &DStructure::type};
    // Blocks the deletion of the folder while the structure is filed in it, as with components.
    Col<DStructure, OptText> folder{this, "folder", &DStructure::folder, references("folders")};
    Col<DStructure, Text> layout{this, "layout", &DStructure::layout, references("layouts", OnDelete::Cascade)};
    Col<DStructure, keystone::StructureProperties, StructurePropertiesConverter> properties{
        this, "properties", &DStructure::properties};
};

// The SQL name is "api_groups" with an underscore; the reference in apis has to spell it the same
// way.
struct ApiGroupsTable final : store::Table<DApiGroup> {
    ApiGroupsTable() : Table("api_groups", "ApiGroupsCompanion") {}
    Col<DApiGroup, Text> id{this, "id", &DApiGroup::id, store::primaryKey()};
    Col<DApiGroup, Text> name{this, "name", &DApiGroup::name};
    Col<DApiGroup, OptText> description{this, "description", &DApiGroup::description};
    Col<DApiGroup, Text> layout{this, "layout", &DApiGroup::layout, references("layouts", OnDelete::Cascade)};
    Col<DApiGroup, keystone::ApiGroupProperties, ApiGroupPropertiesConverter> properties{
        this, "properties", &DApiGroup::properties};
};

struct ApisTable final : store::Table<DApi> {
    ApisTable() : Table("apis", "ApisCompanion") {}
    Col<DApi, Text> id{this, "id", &DApi::id, store::primaryKey()};
    Col<DApi, Text> name{this, "name", &DApi::name};
    Col<DApi, OptText> description{this, "description", &DApi::description};
    Col<DApi, Text> url{this, "url", &DApi::url};
    Col<DApi, keystone::ApiMethod, ApiMethodCodec> method{this, "method", &DApi::method};
    // NULL for an API outside a group. Deleting a group deletes its APIs too, so to keep them, set
    // this to NULL or another group first.
    Col<DApi, OptText> apiGroup{this, "apiGroup", &DApi::apiGroup, references("api_groups", OnDelete::Cascade)};
    Col<DApi, Text> layout{this, "layout", &DApi::layout, references("layouts", OnDelete::Cascade)};
    Col<DApi, keystone::ApiProperties, ApiPropertiesConverter> properties{this, "properties",
                                                                                           &DApi::properties};
};

// Assets hang directly on a layout and have no folder column, so they do not hold back a folder's
// deletion.
struct AssetsTable final : store::Table<DAsset> {
    AssetsTable() : Table("assets", "AssetsCompanion") {}
    Col<DAsset, Text> id{this, "id", &DAsset::id, store::primaryKey()};
    Col<DAsset, Text> name{this, "name", &DAsset::name};
    Col<DAsset, Text> path{this, "path", &DAsset::path};
    Col<DAsset, keystone::AssetType, AssetTypeCodec> type{this, "type", &DAsset::type};
    Col<DAsset, Text> layout{this, "layout", &DAsset::layout, references("layouts", OnDelete::Cascade)};
};

// Insert records: per column absent, present, or present with NULL.
using TPreferencesCompanion = store::Insert<DPreferences>;
using TTabCompanion = store::Insert<DTab>;
using UsersCompanion = store::Insert<DUser>;
using ProjectsCompanion = store::Insert<DProject>;
using MembersCompanion = store::Insert<DMember>;
using LayoutsCompanion = store::Insert<DLayout>;
using FoldersCompanion = store::Insert<DFolder>;
using PagesCompanion = store::Insert<DPage>;
using ComponentsCompanion = store::Insert<DComponent>;
using ElementsCompanion = store::Insert<DElement>;
using StructuresCompanion = store::Insert<DStructure>;
using ApiGroupsCompanion = store::Insert<DApiGroup>;
using ApisCompanion = store::Insert<DApi>;
using AssetsCompanion = store::Insert<DAsset>;

// The table objects, built once and shared by every database handle.
struct AtriumTables {
    // Table managers and the schema keep plain pointers to these members, so they must come from
    // the shared instance and not from a temporary copy. A new table also needs an entry in
    // allSchemaEntities, placed after the tables it refers to; without it the schema and the
    // foreign-key indexes leave the table out.
    TPreferencesTable tPreferences;
    TTabTable tTab;
    UsersTable users;
    ProjectsTable projects;
    MembersTable members;
    LayoutsTable layouts;
    FoldersTable folders;
    PagesTable pages;
    ComponentsTable components;
    ElementsTable elements;
    StructuresTable structures;
    ApiGroupsTable apiGroups;
    ApisTable apis;
    AssetsTable assets;
};
// Built on the first call as a function-local static, which C++ initialises once even when threads
// race; the returned reference stays valid until static destruction at program exit.
const AtriumTables& atriumTables();

// The fourteen tables in creation order.
std::vector<const store::TableBase*> allSchemaEntities();

// "atrium", schema version 1, with an index on every foreign-key column.
inline constexpr int kAtriumSchemaVersion = 1;
// Puts together the name, version, tables and index statements on each call. The tables declare 19
// foreign-key columns, giving 19 indexes, for example idx_elements_parent. The statements say IF
// NOT EXISTS, so running them again on a store that has the indexes changes nothing.
store::Schema atriumSchema();

// The failed columns of a record, in column order; empty when it may be written.
// `isInserting` also reports the columns an insert needs and the record lacks.
template <typename Row>
std::vector<store::IntegrityIssue> validateIntegrity(const store::Table<Row>& table, const store::Insert<Row>& record,
                                                     bool isInserting = false) {
    // The record's values keep absent apart from an explicit NULL, so check can judge the two
    // differently; the row overload below cannot make that distinction.
    return table.check(record.values(), isInserting);
}
// A row record: its null columns count as absent.
template <typename Row>
std::vector<store::IntegrityIssue> validateIntegrity(const store::Table<Row>& table, const Row& row,
                                                     bool isInserting = false) {
    // Runs parallel to table.columns(): entry i belongs to column i.
    std::vector<std::optional<store::SqlValue>> values;
    for (std::size_t i = 0; i < table.columns().size(); ++i) {
        store::SqlValue v = table.encodeColumn(row, i);
        // Both branches append exactly one entry, because skipping a null would shift the later
        // values onto the wrong columns. A folder row without a parent gives five entries, the
        // third empty; were it left out, the layout id would be checked as the folder column.
        if (!std::holds_alternative<std::nullptr_t>(v)) values.emplace_back(std::move(v));
        else values.emplace_back(std::nullopt);
    }
    // With isInserting set, a null in a column that an insert needs is reported as missing, since
    // it was turned into an absent value above.
    return table.check(values, isInserting);
}

}  // namespace atrium
