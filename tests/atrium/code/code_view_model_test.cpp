#include "atrium/code/code_view_model.hpp"

#include "keystone/codegen/codegen_fixture.hpp"

#include <gtest/gtest.h>

using namespace codegen_fixture;
using atrium::codeSource;
using atrium::codeViewState;

namespace {

Folder structureFolder(std::string id, std::optional<std::string> parent, std::string name) {
    return Folder{std::move(id), std::move(name), std::move(parent), "layout_1", FolderType::structures};
}

Api api(std::string id, std::string name, std::optional<std::string> group) {
    Api a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.url = "https://x.io/" + a.name;
    a.apiGroupId = std::move(group);
    a.layoutId = "layout_1";
    a.properties.response = variable("response", normal(ValueType::string));
    return a;
}

Layout layout() {
    Layout l;
    l.id = "layout_1";
    l.name = "Shop App";
    Structure person = record("struct_person", "Person", {field("name", normal(ValueType::string))});
    person.folderId = "fol_inner";
    Structure lost = record("struct_lost", "Lost", {});
    lost.folderId = "fol_gone";
    l.structures = {person, enumeration("struct_status", "Status", {"active"}), lost};
    l.folders = {structureFolder("fol_outer", std::nullopt, "Outer"), structureFolder("fol_inner", "fol_outer", "Inner"),
                 structureFolder("fol_orphan", "fol_gone", "Orphan"),
                 Folder{"fol_comp", "Components", std::nullopt, "layout_1", FolderType::components}};
    ApiGroup auth{"api-grp_auth", "Auth", std::nullopt, "layout_1", {}, {api("api_login", "login", "api-grp_auth")}};
    l.apiGroups = {auth};
    l.apis = {api("api_users", "getUsers", std::nullopt)};
    return l;
}

}  // namespace

TEST(CodeViewModel, TreesHoldDataTypesInTheirFoldersAndGroupsBeforeLoneApis) {
    const auto state = codeViewState(layout());
    EXPECT_EQ(state.structures.folder.id, "structure");
    EXPECT_EQ(state.structures.folder.name, "Structures");
    ASSERT_EQ(state.structures.folders.size(), 1u);  // the orphan folder and other kinds are left out
    const auto& outer = state.structures.folders[0];
    EXPECT_EQ(outer.folder.name, "Outer");
    EXPECT_TRUE(outer.files.empty());
    ASSERT_EQ(outer.folders.size(), 1u);
    ASSERT_EQ(outer.folders[0].files.size(), 1u);
    EXPECT_EQ(outer.folders[0].files[0].id, "struct_person");
    ASSERT_EQ(state.structures.files.size(), 1u);  // "Lost" lies in a folder that does not exist
    EXPECT_EQ(state.structures.files[0].id, "struct_status");

    EXPECT_EQ(state.apis.folder.name, "APIs");
    ASSERT_EQ(state.apis.files.size(), 2u);
    EXPECT_EQ(std::get<ApiGroup>(state.apis.files[0]).id, "api-grp_auth");
    EXPECT_EQ(std::get<Api>(state.apis.files[1]).id, "api_users");

    Layout empty;
    empty.id = "layout_2";
    const auto bare = codeViewState(empty);
    EXPECT_TRUE(bare.structures.folders.empty() && bare.structures.files.empty() && bare.apis.files.empty());
}

TEST(CodeViewModel, SourceOfEachKindIsFormattedAndErrorsAreShownNotThrown) {
    const Layout l = layout();
    // A data type: imports first, then the declaration.
    const auto person = codeSource(l, "struct_person");
    ASSERT_TRUE(person.text) << person.error.value_or("");
    EXPECT_TRUE(person.text->starts_with("import ")) << *person.text;
    // Laid out as the exported language's formatter does, whatever breaks the generator wrote.
    EXPECT_NE(person.text->find("class Person with _$Person {\n  const Person({\n    required this.name,\n  });\n\n"
                                "  factory Person.fromJson(Map<String, dynamic> json) => _$PersonFromJson(json);\n"),
              std::string::npos)
        << *person.text;
    // An enum needs no import: the text starts at its declaration.
    const auto status = codeSource(l, "struct_status");
    ASSERT_TRUE(status.text);
    EXPECT_TRUE(status.text->starts_with("enum Status")) << *status.text;

    // A group is laid out within 100 columns, a lone API within the default 80.
    const auto group = codeSource(l, "api-grp_auth");
    const auto lone = codeSource(l, "api_users");
    ASSERT_TRUE(group.text && lone.text);
    auto widest = [](const std::string& text) {
        std::size_t most = 0, start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            most = std::max(most, end - start);
        return most;
    };
    EXPECT_NE(group.text->find("class AuthGroup {\n  const AuthGroup(this._dio);\n"), std::string::npos) << *group.text;
    EXPECT_LE(widest(*group.text), 100u);
    EXPECT_LE(widest(*lone.text), 80u);

    // Nothing for no id, an unknown id, an API inside a group, or another kind of id.
    for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>("struct_gone"),
                                                 std::optional<std::string>("api_login"),
                                                 std::optional<std::string>("page_1")})
        EXPECT_EQ(codeSource(l, id), atrium::CodeSource{}) << id.value_or("none");

    // A name the generators refuse: its message instead of the source.
    Layout bad = l;
    std::get<TypeProperties>(bad.structures[0].properties).fields[0].name = "default";
    const auto refused = codeSource(bad, "struct_person");
    EXPECT_FALSE(refused.text);
    ASSERT_TRUE(refused.error);
    EXPECT_NE(refused.error->find("reserved word"), std::string::npos) << *refused.error;
}
