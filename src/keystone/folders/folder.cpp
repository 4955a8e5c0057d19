/*
 * Converts folders to and from JSON, with the type stored by name through kFolderTypeNames.
 */
#include "keystone/folders/folder.hpp"

namespace keystone {

// The enumerator's number is the index into the name array, so both must keep the same order;
// folderTypeFromString relies on it in reverse.
std::string_view toString(FolderType type) { return kFolderTypeNames[static_cast<std::size_t>(type)]; }

std::optional<FolderType> folderTypeFromString(std::string_view name) {
    for (std::size_t i = 0; i < kFolderTypeNames.size(); ++i) {
        if (kFolderTypeNames[i] == name) return static_cast<FolderType>(i);
    }
    return std::nullopt;
}

sprig::Json Folder::toJson() const {
    sprig::ObjectWriter j(5);
    j["id"] = id;
    j["name"] = name;
    j["folderId"] = sprig::writeOpt(folderId);
    j["layoutId"] = layoutId;
    j["type"] = std::string(keystone::toString(type));
    return j;
}

Folder Folder::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "Folder");
    const std::string typeName = sprig::readString(j, "type");
    const auto type = folderTypeFromString(typeName);
    // Checked before the other fields are read, so an unknown type is reported ahead of a missing
    // id or name.
    if (!type) throw sprig::FormatError("Key \"type\": unknown folder type \"" + typeName + "\"");
    return Folder{
        .id = sprig::readString(j, "id"),
        .name = sprig::readString(j, "name"),
        .folderId = sprig::readOptString(j, "folderId"),
        .layoutId = sprig::readString(j, "layoutId"),
        .type = *type,
    };
}

}  // namespace keystone
