// The API editor's edits: the pure changes of an API or group, and the
// transactions of the form view model against the stateful test server.

#include "atrium/api/api_edits.hpp"

#include "atrium/api/api_fixture.hpp"

#include "keystone/core/error_handler.hpp"

namespace atriumtest {
namespace {

using keystone::Api;
using keystone::ApiGroup;
using keystone::ApiValue;
using keystone::Layout;
using keystone::SpecificApiValue;
using keystone::Variable;
using keystone::VariableApiValue;

std::vector<std::string> pathNames(const Api& api) {
    std::vector<std::string> out;
    for (const auto& v : api.properties.pathVariables) out.push_back(v.name);
    return out;
}

TEST(ApiEdits, PathParametersFollowTheUrl) {
    struct Case {
        std::string url;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {"/users/{user_id}/posts/{post-id}", {"userId", "postId"}},
        {"/a/{id}/b/{id}", {"id"}},                  // one parameter per name
        {"/a/{user_id}/b/{userId}", {"userId"}},     // the same name once camelCased
        {"/plain/{}", {}},                           // empty braces name nothing
        {"/x/{a{b}", {"a{b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathNames(onApiURLChanged(Api::empty("l"), c.url)), c.names) << c.url;
    }
}

TEST(ApiEdits, ChangingTheUrlKeepsTheParametersItStillNames) {
    Api api = onApiURLChanged(Api::empty("l"), "/users/{user_id}/posts/{post-id}");
    api.properties.pathVariables[0].type = keystone::TypeDetails::empty(keystone::ValueType::integer);
    api.properties.pathVariables[0].value = keystone::Value(keystone::IntegerValue{7});
    api.properties.pathVariables[0].description = "who";
    const Variable userId = api.properties.pathVariables[0];

    Api shorter = onApiURLChanged(api, "/users/{user_id}");
    ASSERT_EQ(shorter.properties.pathVariables.size(), 1u);
    EXPECT_EQ(shorter.properties.pathVariables[0], userId);
    EXPECT_EQ(shorter.url, "/users/{user_id}");

    // A parameter renamed in its form is dropped at the next change of the URL.
    Api renamed = std::get<Api>(
        onVariableChanged(shorter, Variable{userId.id, "owner", {}, userId.type, userId.value}, ApiVariableType::path));
    Api again = onApiURLChanged(renamed, "/users/{user_id}/x");
    ASSERT_EQ(again.properties.pathVariables.size(), 1u);
    EXPECT_NE(again.properties.pathVariables[0].id, userId.id);
    EXPECT_EQ(again.properties.pathVariables[0].name, "userId");
}

TEST(ApiEdits, ValuesGoToTheListOfTheirKindAndAreMatchedById) {
    Api api = Api::empty("l");
    api.properties.body = keystone::MultipartApiBody{};
    const ApiValue header = ApiValue::empty();
    ApiValue query = ApiValue::empty();

    auto owner = onValueChanged(api, header, ApiValueType::header);
    owner = onValueChanged(owner, query, ApiValueType::query);
    owner = onValueChanged(owner, query, ApiValueType::form);  // a multipart body takes form values too
    owner = onValueChanged(owner, header, std::nullopt);      // no kind: unchanged
    std::get<SpecificApiValue>(query).key = "page";
    owner = onValueChanged(owner, query, ApiValueType::query);  // replaced in place
    EXPECT_EQ(valuesOf(owner, ApiValueType::header), std::vector<ApiValue>{header});
    EXPECT_EQ(valuesOf(owner, ApiValueType::query), std::vector<ApiValue>{query});
    EXPECT_EQ(valuesOf(owner, ApiValueType::multipart).size(), 1u);

    // A JSON body takes no form values; a group takes every value as a header.
    Api json = Api::empty("l");
    json.properties.body = keystone::JsonApiBody{keystone::Value(keystone::StringValue{"Value"}), keystone::TypeDetails::empty(keystone::ValueType::string)};
    EXPECT_EQ(std::get<Api>(onValueChanged(json, header, ApiValueType::form)), json);
    EXPECT_EQ(valuesOf(onValueChanged(ApiGroup::empty("l"), query, ApiValueType::query), ApiValueType::header).size(), 1u);

    // Deleting takes the id out of every list.
    owner = onValueDeleted(owner, query);
    EXPECT_TRUE(valuesOf(owner, ApiValueType::query).empty());
    EXPECT_TRUE(valuesOf(owner, ApiValueType::multipart).empty());
}

TEST(ApiEdits, AVariableBoundByAnyValueCannotBeDeleted) {
    const Variable token = Variable::empty("token");
    Api api = Api::empty("l");
    api.properties.variables = {token};
    api.properties.body = keystone::MultipartApiBody{{ApiValue(VariableApiValue{"api-val_1", "file", token.id, {}})}};
    EXPECT_FALSE(canDeleteVariable(api, token));
    api.properties.body = keystone::NoApiBody{};
    // A specific value named like the variable does not bind it.
    SpecificApiValue named = std::get<SpecificApiValue>(ApiValue::empty());
    named.key = "token";
    api.properties.headers = {ApiValue(named)};
    EXPECT_TRUE(canDeleteVariable(api, token));

    ApiGroup group = ApiGroup::empty("l");
    group.properties.headers = {ApiValue(VariableApiValue{"api-val_2", "auth", token.id, {}})};
    EXPECT_FALSE(canDeleteVariable(group, token));
}

class ApiFormViewModelTest : public ApiTest {};

TEST_F(ApiFormViewModelTest, RefusedNamesSetTheErrorFlagAndSendNothing) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ApiGroup users = makeGroup(layout.id, "Users");
    users.apis = {makeApi(layout.id, "getUser", users.id)};
    ASSERT_NO_FATAL_FAILURE(openApis({users}, {makeApi(layout.id, "listPosts")}));

    struct Case {
        Api api;
        bool saved;
    };
    const std::vector<Case> cases{
        {makeApi(layout.id, "GetUser"), false},
        {makeApi(layout.id, ""), false},
        {makeApi(layout.id, "listPosts"), false},             // an ungrouped sibling has it
        {makeApi(layout.id, "getUser", "api-grp_gone"), false},  // no such group
        {makeApi(layout.id, "getUser"), true},               // only a grouped API has it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(await(vm->saveApi(c.api)), c.saved) << c.api.name;
        EXPECT_EQ(vm->state().isError, !c.saved) << c.api.name;
    }
    EXPECT_EQ(sentSince().size(), 1u);
    EXPECT_FALSE(await(vm->saveApiGroup(makeGroup(layout.id, "user"))));
    EXPECT_FALSE(await(vm->saveApiGroup(makeGroup(layout.id, "Users"))));
    EXPECT_TRUE(await(vm->saveApiGroup(makeGroup(layout.id, "Posts"))));
    EXPECT_EQ(sentSince().size(), 2u);
    EXPECT_TRUE(toastTexts().empty());
}

TEST_F(ApiFormViewModelTest, ADuplicateTakesTheFirstFreeNameAmongItsSiblings) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ApiGroup users = makeGroup(layout.id, "Users");
    users.apis = {makeApi(layout.id, "getUser", users.id), makeApi(layout.id, "getUser2", users.id)};
    ASSERT_NO_FATAL_FAILURE(openApis({users}, {makeApi(layout.id, "getUser")}));
    await(vm->duplicateApi(users.apis[0]));
    await(vm->duplicateApi(vm->state().value->apis[0]));  // the ungrouped one: only ungrouped siblings count
    const Layout stored = serverLayout();
    EXPECT_EQ(namesOf(stored.apiGroups[0].apis), (std::vector<std::string>{"getUser", "getUser2", "getUser3"}));
    EXPECT_EQ(namesOf(stored.apis), (std::vector<std::string>{"getUser", "getUser2"}));
    EXPECT_EQ(sentSince().size(), 2u);
}

TEST_F(ApiFormViewModelTest, ARefusedSaveIsUndoneWithTheServersMessage) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    Api getUser = makeApi(layout.id, "getUser");
    ASSERT_NO_FATAL_FAILURE(openApis({}, {getUser}));
    refuseNextTransaction();
    Api renamed = getUser;
    renamed.name = "fetchUser";
    EXPECT_FALSE(await(vm->saveApi(renamed)));
    EXPECT_EQ(storedLayout().apis, std::vector<Api>{getUser});
    EXPECT_TRUE(errorToast(std::string(keystone::ErrorHandler::kServerError)));

    refuseNextTransaction();
    EXPECT_FALSE(await(vm->saveApi(makeApi(layout.id, "createUser"))));
    EXPECT_EQ(storedLayout().apis, std::vector<Api>{getUser});  // the new one is gone again
    EXPECT_EQ(serverLayout().apis, std::vector<Api>{getUser});
}

TEST_F(ApiFormViewModelTest, EditsStartedTogetherRunInOrderEachFromTheStoredRecord) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ApiGroup users = makeGroup(layout.id, "Users");
    Api getUser = makeApi(layout.id, "getUser");
    ASSERT_NO_FATAL_FAILURE(openApis({users}, {getUser}));
    const Variable token = Variable::empty("token");
    // Three edits started from the same view: a rename, a move, a new variable.
    auto renaming = vm->updateApi(getUser.id, [](Api a) { a.name = "fetchUser"; return a; });
    auto moving = vm->moveApi(users.id, getUser);
    auto adding = vm->updateOwner(getUser, [&](ApiOwner o) { return onVariableChanged(o, token, ApiVariableType::variable); });
    EXPECT_TRUE(await(std::move(renaming)));
    EXPECT_TRUE(await(std::move(moving)));
    EXPECT_TRUE(await(std::move(adding)));
    const Layout stored = serverLayout();
    ASSERT_TRUE(stored.apis.empty());
    ASSERT_EQ(stored.apiGroups[0].apis.size(), 1u);
    const Api& moved = stored.apiGroups[0].apis[0];
    EXPECT_EQ(moved.name, "fetchUser");
    EXPECT_EQ(moved.properties.variables, std::vector<Variable>{token});
    EXPECT_EQ(sentSince().size(), 3u);
    EXPECT_EQ(sent("realtime-change").size(), 0u);  // this editor does not broadcast
}

TEST_F(ApiFormViewModelTest, AMoveChecksTheNameAmongTheNewSiblings) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ApiGroup users = makeGroup(layout.id, "Users");
    users.apis = {makeApi(layout.id, "getUser", users.id)};
    Api loose = makeApi(layout.id, "getUser");
    ASSERT_NO_FATAL_FAILURE(openApis({users}, {loose}));
    EXPECT_FALSE(await(vm->moveApi(users.id, loose)));
    EXPECT_FALSE(await(vm->moveApi(std::nullopt, users.apis[0])));  // out of the group: the same clash
    EXPECT_TRUE(vm->state().isError);
    EXPECT_TRUE(sentSince().empty());
    EXPECT_TRUE(await(vm->moveApi(std::nullopt, loose)));  // staying ungrouped is stored again unchanged
    EXPECT_EQ(serverLayout().apis, std::vector<Api>{loose});
}

TEST_F(ApiFormViewModelTest, DeletingAGroupNamesEachOfItsApisAndItsUndoBringsThemBack) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    ApiGroup users = makeGroup(layout.id, "Users");
    users.apis = {makeApi(layout.id, "getUser", users.id), makeApi(layout.id, "listUsers", users.id)};
    ASSERT_NO_FATAL_FAILURE(openApis({users}, {}));
    auto storedGroup = vm->state().value->apiGroups[0];

    refuseNextTransaction();
    auto refused = vm->deleteApiGroup(storedGroup);
    ASSERT_TRUE(refused);
    await((*refused)());
    EXPECT_EQ(storedLayout().apiGroups, std::vector<ApiGroup>{storedGroup});

    auto deleting = vm->deleteApiGroup(storedGroup);
    ASSERT_TRUE(deleting);
    await((*deleting)());
    const Layout onServer = serverLayout();
    EXPECT_TRUE(onServer.apiGroups.empty());
    EXPECT_TRUE(onServer.apis.empty());  // the server removes only what a step names
    EXPECT_TRUE(storedLayout().apiGroups.empty());
}

TEST_F(ApiFormViewModelTest, AVariableDeleteIsRefusedWhileAValueIsBoundToIt) {
    ASSERT_NO_FATAL_FAILURE(openLayout());
    Api getUser = makeApi(layout.id, "getUser");
    const Variable token = Variable::empty("token");
    getUser.properties.variables = {token, Variable::empty("page")};
    getUser.properties.headers = {ApiValue(VariableApiValue{"api-val_1", "Authorization", token.id, {}})};
    ASSERT_NO_FATAL_FAILURE(openApis({}, {getUser}));
    EXPECT_FALSE(vm->deleteVariable(getUser, token));
    auto dropHeader = vm->deleteValue(getUser, getUser.properties.headers[0]);
    auto dropPage = vm->deleteVariable(getUser, getUser.properties.variables[1]);
    ASSERT_TRUE(dropPage);
    // Both computed when their turn comes: the second keeps the first's change.
    auto first = dropHeader();
    auto second = (*dropPage)();
    await(std::move(first));
    await(std::move(second));
    const Api stored = serverLayout().apis[0];
    EXPECT_TRUE(stored.properties.headers.empty());
    EXPECT_EQ(stored.properties.variables, std::vector<Variable>{token});

    // A delete offered while the variable was free checks again when its turn comes.
    auto dropToken = vm->deleteVariable(stored, token);
    ASSERT_TRUE(dropToken);
    auto binding = vm->updateOwner(stored, [&](ApiOwner o) {
        std::get<Api>(o).properties.queries = {ApiValue(VariableApiValue{"api-val_2", "token", token.id, {}})};
        return o;
    });
    auto dropping = (*dropToken)();
    EXPECT_TRUE(await(std::move(binding)));
    await(std::move(dropping));
    EXPECT_EQ(serverLayout().apis[0].properties.variables, std::vector<Variable>{token});
}

}  // namespace
}  // namespace atriumtest
