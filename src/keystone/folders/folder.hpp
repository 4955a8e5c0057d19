#pragma once
// A folder of a layout: groups one kind of item (data types, components,
// colour styles or text styles); folders nest through `folderId`.

#include "sprig/json.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace keystone {

struct ProjectDataSaveAction;
struct ProjectDataDeleteAction;

enum class FolderType { structures, components, colors, textStyles };

inline constexpr std::array<std::string_view, 4> kFolderTypeNames{"structures", "components", "colors", "textStyles"};
std::string_view toString(FolderType type);
std::optional<FolderType> folderTypeFromString(std::string_view name);

struct Folder {
    std::string id;  // "fol_…"
    std::string name;
    std::optional<std::string> folderId;  // the parent folder; absent at the top level
    std::string layoutId;
    FolderType type = FolderType::structures;

    bool operator==(const Folder&) const = default;

    sprig::Json toJson() const;
    static Folder fromJson(const sprig::Json& j);

    // The project-data steps that save and delete this record; both carry all of it.
    ProjectDataSaveAction save() const;
    ProjectDataDeleteAction delete_() const;
};

}  // namespace keystone
