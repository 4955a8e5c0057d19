/*
 * Pins the stored form of a folder and the walks over a tree of folders. A folder goes to JSON and
 * back unchanged, and faulty documents must raise a format error. The tree tests use plain strings
 * as files, so the expected order is easy to read.
 */
#include "keystone/folders/folder_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using keystone::Folder;
using keystone::FolderTree;
using keystone::FolderType;

namespace {

// The name follows from the id, so two calls with the same arguments give equal folders and
// expected lists can be built afresh.
Folder folder(const std::string& id, std::optional<std::string> parent = std::nullopt) {
    return Folder{.id = id, .name = id + " name", .folderId = std::move(parent), .layoutId = "layout_1",
                  .type = FolderType::colors};
}

}  // namespace

TEST(Folder, JsonRoundTripAndOptionalParent) {
    const Folder nested{.id = "fol_b", .name = "Brand", .folderId = "fol_a", .layoutId = "layout_1",
                        .type = FolderType::textStyles};
    EXPECT_EQ(nested.toJson().dump(),
              R"({"id":"fol_b","name":"Brand","folderId":"fol_a","layoutId":"layout_1","type":"textStyles"})");
    EXPECT_EQ(Folder::fromJson(nested.toJson()), nested);

    // A missing parent and a null one both read as no parent, and writing gives null.
    const Folder top = Folder::fromJson(sprig::parse(R"({"id":"fol_a","name":"A","layoutId":"l","type":"components"})"));
    EXPECT_EQ(top.folderId, std::nullopt);
    EXPECT_EQ(top.type, FolderType::components);
    EXPECT_TRUE(top.toJson().at("folderId").is_null());
    EXPECT_EQ(Folder::fromJson(sprig::parse(R"({"id":"f","name":"A","folderId":null,"layoutId":"l","type":"structures"})")).folderId,
              std::nullopt);
}

TEST(Folder, RefusesUnknownTypeMissingKeysAndWrongKinds) {
    // Each document is valid JSON, so the error comes from reading it as a folder. Type names are
    // case-sensitive, and a parent id that is present must be a string or null.
    for (const char* doc : {
             R"({"id":"f","name":"A","layoutId":"l","type":"pages"})",
             R"({"id":"f","name":"A","layoutId":"l","type":"Colors"})",
             R"({"id":"f","name":"A","layoutId":"l"})",
             R"({"id":"f","layoutId":"l","type":"colors"})",
             R"({"id":"f","name":"A","layoutId":"l","type":"colors","folderId":3})",
             R"({"id":1,"name":"A","layoutId":"l","type":"colors"})",
             R"([])",
         }) {
        EXPECT_THROW(Folder::fromJson(sprig::parse(doc)), sprig::FormatError) << doc;
    }
}

TEST(FolderTree, WalksDepthFirstWithoutChangingTheTree) {
    using Tree = FolderTree<std::string>;
    const Tree a{
        .folder = folder("A"),
        .folders = {Tree{.folder = folder("B", "A"),
                         .folders = {Tree{.folder = folder("C", "B"), .folders = {}, .files = {"c1"}}},
                         .files = {"b1"}},
                    Tree{.folder = folder("D", "A"), .folders = {}, .files = {"d1"}}},
        .files = {"a1"},
    };
    // A folder's own files come before those of its subfolders, and B is finished, C included,
    // before D starts.
    const std::vector<std::string> all{"a1", "b1", "c1", "d1"};
    EXPECT_EQ(a.allFiles(), all);
    // The repeated call would give a longer list if the first had gathered its result in the
    // tree's own file list.
    EXPECT_EQ(a.allFiles(), all);
    EXPECT_EQ(a.files, std::vector<std::string>{"a1"});
    // The starting folder A isn't part of its own subfolders.
    EXPECT_EQ(a.allSubFolders(), (std::vector<Folder>{folder("B", "A"), folder("C", "B"), folder("D", "A")}));

    const Tree leaf{.folder = folder("L"), .folders = {}, .files = {"x", "y"}};
    EXPECT_EQ(leaf.allFiles(), leaf.files);
    EXPECT_TRUE(leaf.allSubFolders().empty());

    Tree other = a;
    EXPECT_EQ(other, a);
    // Changes only a nested file list, so the trees differ only if equality goes below the top
    // level.
    other.folders[0].files = {"b2"};
    EXPECT_NE(other, a);
}
