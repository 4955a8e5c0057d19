/*
 * Pins down the Dart text generated for HTTP calls: the dio class with a method per API, the
 * riverpod providers that call it, and the errors for records that cannot become code. Small
 * builders assemble a sample layout, which the tests pass to ApiGroupCode and ApiCode through
 * f.layout(). Some tests compare the whole output; others look for chosen lines or compare error
 * messages. The generators return raw, unindented text plus a set of imports, and
 * CodeFiles::dartSource joins both into the laid-out file. A change to the generated text may
 * therefore need both the raw and the formatted expectation updated.
 */
#include "codegen_fixture.hpp"

#include "keystone/codegen/api_code.hpp"
#include "keystone/codegen/code_files.hpp"

#include <gtest/gtest.h>

using namespace keystone;
using namespace codegen_fixture;

namespace {

// The id must be built before name is moved into the record, or it would be read after the move.
// The response is stored as a variable called "response", though only its type shows up in the
// expected code.
Api api(std::string name, std::string url, ApiMethod method, TypeDetails response) {
    Api a;
    a.id = "api_" + name;
    a.name = std::move(name);
    a.url = std::move(url);
    a.method = method;
    a.layoutId = "layout_1";
    a.properties.response = variable("response", std::move(response));
    return a;
}

// Makes an entry with a fixed value. The type must be a normal one and not a list, because the
// result of normal() is dereferenced unchecked. Braced initialisers are evaluated left to right,
// so the id reads key before key is moved: "X-Client" gives "api-val_X-Client".
SpecificApiValue specific(std::string key, TypeDetails type, Value value) {
    return SpecificApiValue{"api-val_" + key, *type.normal(), std::move(key), std::move(value), std::nullopt};
}

// Makes an entry whose value comes from a variable, which is referred to by id and not by name:
// "var_token" leads to 'Authorization': token in the generated map. The id has to stay ahead of
// the moved key here too.
VariableApiValue bound(std::string key, std::string variableId) {
    return VariableApiValue{"api-val_" + key, std::move(key), std::move(variableId), std::nullopt};
}

// The sample layout: a group holding a plain JSON call and a streaming call, which share one group
// variable and one group header. Tests that need an API outside the group build their own against
// the same structures.
Fixture shop() {
    Fixture f;
    f.structures = {record("struct_session", "Session", {field("token", normal(ValueType::string))}),
                    record("struct_credentials", "Credentials", {field("user", normal(ValueType::string))}),
                    record("struct_event", "Event", {field("kind", normal(ValueType::string))}),
                    record("struct_user", "User", {field("name", normal(ValueType::string))}),
                    enumeration("struct_status", "Status", {"active", "blocked"})};
    ApiGroup auth{"api-grp_auth", "Auth", std::nullopt, "layout_1", {}, {}};
    // A group variable becomes a field and a constructor argument of AuthGroup, and a further
    // parameter of each provider, since the provider has to construct the group.
    auth.properties.variables = {variable("token", normal(ValueType::string))};
    // A group header is written into the header map of both methods, ahead of the API's own
    // entries; login thus gets Authorization first and then X-Client.
    auth.properties.headers = {bound("Authorization", "var_token")};
    Api login = api("login", "https://api.example.com/login", ApiMethod::post,
                    normal(ValueType::type, true, "struct_session"));
    // ApiCode::path finds the file through this id, so it must equal the id of the group that
    // holds the API. An id that matches no group is an error.
    login.apiGroupId = auth.id;
    // The body type decides the parameter: Credentials here becomes "required Credentials
    // loginRequestBody", named after the API.
    login.properties.body = JsonApiBody{ValueJsonValue{}, normal(ValueType::type, true, "struct_credentials")};
    login.properties.headers = {specific("X-Client", normal(ValueType::string), toValue("app"))};
    Api watch = api("watchEvents", "https://api.example.com/users/{userId}/events", ApiMethod::get,
                    normal(ValueType::type, true, "struct_event"));
    watch.apiGroupId = auth.id;
    // Streaming changes the return type to Future<Stream<Event>>, asks dio for a raw byte stream,
    // and decodes that stream line by line, with one JSON event per line.
    watch.properties.isStreamingApi = true;
    // Supplies the {userId} named in the URL. A placeholder without such a variable is rejected.
    watch.properties.pathVariables = {variable("userId", normal(ValueType::string))};
    // The list takes copies, so both APIs must be complete by now; later changes to login or watch
    // would not reach the group.
    auth.apis = {login, watch};
    f.groups = {auth};
    return f;
}

// Turns the outcome into text so that a test can compare it in one line. Only CodegenError is
// caught, so another kind of exception still fails the test, and a generator that wrongly succeeds
// shows up as "no error".
std::string errorOf(const std::function<void()>& generate) {
    try {
        generate();
    } catch (const CodegenError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// Compares the generator's raw output, before any formatting. Line breaks and stray commas count
// here, because the text is matched character by character.
TEST(ApiCodeTest, GroupWithAStreamingApi) {
    const auto f = shop();
    const auto code = ApiGroupCode::code(f.groups[0], f.layout());
    EXPECT_EQ(code.code, R"(part 'auth.g.dart';

class AuthGroup {
const AuthGroup(this._dio
, {
required this.token,
}
);

final fw_dio.Dio _dio;
final String token;

Future<Session> login({
required Credentials loginRequestBody,
}
) async {
final _queryParams = <String, dynamic>{
};

final _headers = <String, dynamic>{
'Authorization': token,
'X-Client': 'app',
};
_headers.removeWhere((k, v) => v == null);

final _result = await _dio.fetch<Map<String, dynamic>>(fw_dio.RequestOptions(
baseUrl: 'https://api.example.com/login',
method: 'POST',
contentType: 'application/json',
headers: _headers,
queryParameters: _queryParams,
data: loginRequestBody,
));
return Session.fromJson(_result.data!);
}

Future<Stream<Event>> watchEvents(
{
required String userId,
}
) async {
final _queryParams = <String, dynamic>{
};

final _headers = <String, dynamic>{
'Authorization': token,
};
_headers.removeWhere((k, v) => v == null);

final _result = await _dio.fetch<fw_dio.ResponseBody>(fw_dio.RequestOptions(
baseUrl: 'https://api.example.com/users/$userId/events',
method: 'GET',
responseType: fw_dio.ResponseType.stream,
headers: _headers,
queryParameters: _queryParams,
));
final _uint8Transformer = StreamTransformer<Uint8List, List<int>>.fromHandlers(handleData: (data, sink) => sink.add(List<int>.from(data)));
return _result.data!.stream.transform(_uint8Transformer).transform(const Utf8Decoder()).transform(const LineSplitter()).map((data) => Event.fromJson(json.decode(data) as Map<String, dynamic>));
}

}

@riverpod
Future<Session> login(Ref ref,{
required Credentials loginRequestBody,
required String token,
}
) async {

final dio = ref.read(dioProvider);

return AuthGroup(dio,token: token,)
.login(loginRequestBody: loginRequestBody,);
}

@riverpod
Future<Stream<Event>> watchEvents(Ref ref,
{
required String userId,
required String token,
}
) async {

final dio = ref.read(dioProvider);

return AuthGroup(dio,token: token,)
.watchEvents(userId: userId,);
}

)");
    // The streaming method imports what it uses.
    EXPECT_EQ(code.imports,
              (std::set<std::string>{"import 'package:dio/dio.dart' as fw_dio",
                                     "import 'package:riverpod_annotation/riverpod_annotation.dart'",
                                     "import 'package:hooks_riverpod/hooks_riverpod.dart'", "providers.dart",
                                     "structures/session.dart", "structures/credentials.dart", "structures/event.dart",
                                     "import 'dart:async'", "import 'dart:convert'", "import 'dart:typed_data'"}));
    EXPECT_EQ(ApiGroupCode::path(f.groups[0]), "apis/auth.dart");
    // An API inside a group has no file of its own, so its path is that of the group.
    EXPECT_EQ(ApiCode::path(f.groups[0].apis[1], f.groups), "apis/auth.dart");
}

// An API without a group is wrapped in a class of its own, named after it: getUsers gives the
// class GetUsersGroup and the file get_users.dart. With no variables to pass on, the constructor
// takes just the dio object and the provider just the ref.
TEST(ApiCodeTest, ApiWithoutGroup) {
    const auto f = shop();
    const Api users = api("getUsers", "https://x.io/users", ApiMethod::get,
                          listOf(normal(ValueType::type, true, "struct_user")));
    const auto code = ApiCode::code(users, f.layout());
    EXPECT_EQ(code.code, R"(part 'get_users.g.dart';

class GetUsersGroup {
const GetUsersGroup(this._dio);

final fw_dio.Dio _dio;

Future<List<User>> getUsers() async {
final _queryParams = <String, dynamic>{
};

final _headers = <String, dynamic>{
};
_headers.removeWhere((k, v) => v == null);

final _result = await _dio.fetch<List<dynamic>>(fw_dio.RequestOptions(
baseUrl: 'https://x.io/users',
method: 'GET',
headers: _headers,
queryParameters: _queryParams,
));
return (_result.data! as List<dynamic>).map((e) => User.fromJson(e!)).toList();
}

}

@riverpod
Future<List<User>> getUsers(Ref ref,) async {

final dio = ref.read(dioProvider);

return GetUsersGroup(dio)
.getUsers();
}
)");
    EXPECT_EQ(ApiCode::path(users, f.groups), "apis/get_users.dart");
}

// Runs the same two outputs through dartSource. Besides indenting, the layout step closes up empty
// maps, drops the blank line before a class's closing brace and adds trailing commas where an
// argument list is split, so the tokens are not quite those of the raw text.
TEST(ApiCodeTest, WrittenAsTheLanguageFormatterLaysItOut) {
    const auto f = shop();
    const Api users = api("getUsers", "https://x.io/users", ApiMethod::get,
                          listOf(normal(ValueType::type, true, "struct_user")));
    const struct {
        GeneratedCode generated;
        const char* formatted;  // after the import lines
    } rows[] = {
        {ApiGroupCode::code(f.groups[0], f.layout()), R"(part 'auth.g.dart';

class AuthGroup {
  const AuthGroup(
    this._dio, {
    required this.token,
  });

  final fw_dio.Dio _dio;
  final String token;

  Future<Session> login({
    required Credentials loginRequestBody,
  }) async {
    final _queryParams = <String, dynamic>{};

    final _headers = <String, dynamic>{
      'Authorization': token,
      'X-Client': 'app',
    };
    _headers.removeWhere((k, v) => v == null);

    final _result = await _dio.fetch<Map<String, dynamic>>(
      fw_dio.RequestOptions(
        baseUrl: 'https://api.example.com/login',
        method: 'POST',
        contentType: 'application/json',
        headers: _headers,
        queryParameters: _queryParams,
        data: loginRequestBody,
      ),
    );
    return Session.fromJson(_result.data!);
  }

  Future<Stream<Event>> watchEvents({
    required String userId,
  }) async {
    final _queryParams = <String, dynamic>{};

    final _headers = <String, dynamic>{
      'Authorization': token,
    };
    _headers.removeWhere((k, v) => v == null);

    final _result = await _dio.fetch<fw_dio.ResponseBody>(
      fw_dio.RequestOptions(
        baseUrl: 'https://api.example.com/users/$userId/events',
        method: 'GET',
        responseType: fw_dio.ResponseType.stream,
        headers: _headers,
        queryParameters: _queryParams,
      ),
    );
    final _uint8Transformer =
        StreamTransformer<Uint8List, List<int>>.fromHandlers(
          handleData: (data, sink) => sink.add(List<int>.from(data)),
        );
    return _result.data!.stream
        .transform(_uint8Transformer)
        .transform(const Utf8Decoder())
        .transform(const LineSplitter())
        .map(
          (data) => Event.fromJson(json.decode(data) as Map<String, dynamic>),
        );
  }
}

@riverpod
Future<Session> login(
  Ref ref, {
  required Credentials loginRequestBody,
  required String token,
}) async {
  final dio = ref.read(dioProvider);

  return AuthGroup(
    dio,
    token: token,
  ).login(
    loginRequestBody: loginRequestBody,
  );
}

@riverpod
Future<Stream<Event>> watchEvents(
  Ref ref, {
  required String userId,
  required String token,
}) async {
  final dio = ref.read(dioProvider);

  return AuthGroup(
    dio,
    token: token,
  ).watchEvents(
    userId: userId,
  );
}
)"},
        {ApiCode::code(users, f.layout()), R"(part 'get_users.g.dart';

class GetUsersGroup {
  const GetUsersGroup(this._dio);

  final fw_dio.Dio _dio;

  Future<List<User>> getUsers() async {
    final _queryParams = <String, dynamic>{};

    final _headers = <String, dynamic>{};
    _headers.removeWhere((k, v) => v == null);

    final _result = await _dio.fetch<List<dynamic>>(
      fw_dio.RequestOptions(
        baseUrl: 'https://x.io/users',
        method: 'GET',
        headers: _headers,
        queryParameters: _queryParams,
      ),
    );
    return (_result.data! as List<dynamic>)
        .map((e) => User.fromJson(e!))
        .toList();
  }
}

@riverpod
Future<List<User>> getUsers(
  Ref ref,
) async {
  final dio = ref.read(dioProvider);

  return GetUsersGroup(dio).getUsers();
}
)"},
    };
    for (const auto& r : rows) {
        const std::string out = CodeFiles::dartSource(f.name, r.generated);
        // The import lines form one block that ends at the first blank line. Skipping to two
        // characters past the start of that "\n\n" leaves the text from the part directive on.
        EXPECT_EQ(out.substr(out.find("\n\n") + 2), r.formatted);
    }
}

// One API is given several body kinds in turn. The checks search for fragments instead of the
// whole text, so they hold even if unrelated lines of the method change.
TEST(ApiCodeTest, BodiesEntriesAndUrls) {
    auto f = shop();
    const auto l = f.layout();
    // The quotes and the dollar sign at the end are there to be escaped: left alone, the quote
    // would end the Dart string and the dollar would start an interpolation. The text '$' must
    // come out as \'\$\'.
    Api a = api("send", "https://x.io/{user_id}/{id}x?q='$'", ApiMethod::put, normal(ValueType::boolean));
    a.properties.pathVariables = {variable("userId", normal(ValueType::integer)), variable("id", normal(ValueType::string))};
    // The optional cover and note lead to nullable parameters without "required", and an optional
    // file needs a null check before it is opened.
    a.properties.variables = {variable("avatar", normal(ValueType::file)), variable("cover", normal(ValueType::file, false)),
                              variable("note", normal(ValueType::string, false))};
    // The value is the id of the enum entry. It has to be resolved through the structure to
    // Status.active before its name can be sent.
    a.properties.queries = {specific("state", normal(ValueType::enums, true, "struct_status"), toValue("enum-val_active")),
                            bound("it's", "var_note")};
    // File variables are opened with MultipartFile.fromFile, which is asynchronous and hence
    // awaited inside the map. The string variable and the fixed number are written in as they are.
    a.properties.body = MultipartApiBody{{bound("avatar", "var_avatar"), bound("cover", "var_cover"), bound("note", "var_note"),
                                          specific("n", normal(ValueType::integer), IntegerValue{2})}};
    // groupCode yields the method alone, without the class around it or the provider.
    const auto method = ApiCode::groupCode(a, l).code;
    for (const char* line : {
             // {user_id} interpolates the parameter named after it; a name
             // followed by an identifier character keeps its braces.
             "baseUrl: 'https://x.io/${userId}/${id}x?q=\\'\\$\\'',\n",
             "method: 'PUT',\n",
             // An enum value is sent by its name.
             "'state': Status.active.name,\n",
             "'it\\'s': note,\n",
             "data: fw_dio.FormData.fromMap({\n'avatar': await fw_dio.MultipartFile.fromFile(avatar.path),\n"
             "'cover': cover != null ? await fw_dio.MultipartFile.fromFile(cover.path) : null,\n'note': note,\n'n': 2,\n}),\n",
             "required File avatar,\nFile? cover,\nString? note,\n",
             "return _result.data!;\n",
         })
        EXPECT_NE(method.find(line), std::string::npos) << line << "\n---\n" << method;
    // No content type is written for a multipart body: dio sets it from the FormData, together
    // with the boundary that separates the parts.
    EXPECT_EQ(method.find("contentType"), std::string::npos);

    // Replaces the body and leaves the URL, variables and queries as they were. A form body is a
    // plain map with an explicit content type, in contrast to the multipart case.
    a.properties.body = FormApiBody{{bound("note", "var_note"), specific("x", normal(ValueType::string), toValue("y"))}};
    auto form = ApiCode::groupCode(a, l).code;
    EXPECT_NE(form.find("contentType: 'application/x-www-form-urlencoded',\n"), std::string::npos);
    EXPECT_NE(form.find("data: {\n'note': note,\n'x': 'y',\n},\n"), std::string::npos);

    // A text body is passed in by the caller: the method sends its sendRequestBody parameter.
    a.properties.body = TextApiBody{"hello"};
    auto text = ApiCode::groupCode(a, l).code;
    // Fixes the parameter order: the body first, then the path variables, then the API's own
    // variables.
    EXPECT_NE(text.find("Future<bool> send({\nrequired String sendRequestBody,\nrequired int userId,\n"), std::string::npos);
    EXPECT_NE(text.find("contentType: 'application/text',\n"), std::string::npos);
    EXPECT_NE(text.find("data: sendRequestBody,\n"), std::string::npos);
    // The provider forwards its parameters by name, in the order in which the method declares
    // them.
    auto provider = ApiCode::riverpodCode(a, l).code;
    EXPECT_NE(provider.find(".send(sendRequestBody: sendRequestBody,userId: userId,id: id,avatar: avatar,cover: cover,note: note,);"),
              std::string::npos)
        << provider;
}

// Each line of a stream arrives as a string, so the scalar types are parsed from text here.
// Optional types add a null check around the parse.
TEST(ApiCodeTest, StreamedLineDecoding) {
    const auto f = shop();
    const auto l = f.layout();
    const struct {
        TypeDetails type;
        std::string code;
    } rows[] = {
        {normal(ValueType::string), "data"},
        // A required number uses the parse that yields a non-nullable value.
        {normal(ValueType::integer), "int.parse(data)"},
        {normal(ValueType::integer, false), "data != null? int.tryParse(data!) : null"},
        {normal(ValueType::double_), "double.parse(data)"},
        {normal(ValueType::boolean), "data == \"true\""},
        {normal(ValueType::boolean, false), "data != null ? data == \"true\" : null"},
        {normal(ValueType::dateTime), "DateTime.parse(data)"},
        {normal(ValueType::duration, false), "data != null? Duration(microseconds: int.parse(data!)) : null"},
        {normal(ValueType::type, false, "struct_user"),
         "data != null ? User.fromJson(json.decode(data!) as Map<String, dynamic>) : null"},
        {normal(ValueType::enums, true, "struct_status"), "Status.values.firstWhere((e) => e.name == data)"},
        // The items of a streamed list are JSON values.
        {listOf(normal(ValueType::integer)), "(json.decode(data) as List<dynamic>).map((e) => e as int).toList()!"},
        {listOf(normal(ValueType::type, true, "struct_user"), false),
         "(json.decode(data) as List<dynamic>?)?.map((e) => User.fromJson(e!)).toList()"},
    };
    // The last argument is the Dart expression to decode, pasted into the result; "data" is the
    // name of the closure parameter in the generated map call.
    for (const auto& r : rows) EXPECT_EQ(ApiCode::streamedResponse(r.type, l, "data"), r.code);
    // These two types are refused. Called directly, streamedResponse gives the bare message,
    // without the API name that ApiCode::code puts in front of its errors.
    EXPECT_EQ(errorOf([&] { ApiCode::streamedResponse(normal(ValueType::color), l, "data"); }),
              "Color parsing is not supported in API response");
    EXPECT_EQ(errorOf([&] { ApiCode::streamedResponse(normal(ValueType::file), l, "data"); }),
              "File parsing is not supported in API response");
}

// Each bad record must be reported with the name of the API it belongs to, and with the group's
// name in front when the whole group is generated.
TEST(ApiCodeTest, ErrorsNameTheRecord) {
    auto f = shop();
    const auto l = f.layout();
    // Gives a fresh valid API each time, so that each record below has exactly one fault and the
    // message can only come from that.
    auto base = [] { return api("getIt", "https://x.io", ApiMethod::get, normal(ValueType::string)); };
    Api unknownVar = base();
    unknownVar.properties.headers = {bound("X", "var_gone")};
    Api lostGroup = base();
    // Both the generator and the path lookup need the group, so both must report this.
    lostGroup.apiGroupId = "api-grp_gone";
    Api badName = base();
    badName.name = "get it";
    Api clash = base();
    // The provider already has a parameter called ref, so a variable of that name would declare it
    // twice.
    clash.properties.variables = {variable("ref", normal(ValueType::string))};
    Api placeholder = base();
    placeholder.url = "https://x.io/{id}";
    Api colour = base();
    colour.properties.response = variable("response", normal(ValueType::color));
    Api injected = base();
    // Pasted into a parameter list, this name would read as two parameters. The camelCase check
    // stops it before it gets there.
    injected.properties.variables = {variable("x, String y", normal(ValueType::string))};

    EXPECT_EQ(errorOf([&] { ApiCode::code(unknownVar, l); }),
              "API \"getIt\": the entry \"X\" names a variable that is not among the variables it can use");
    EXPECT_EQ(errorOf([&] { ApiCode::code(lostGroup, l); }), "API \"getIt\": the API's group is not in the layout");
    EXPECT_EQ(errorOf([&] { ApiCode::path(lostGroup, f.groups); }), "API \"getIt\": the API's group is not in the layout");
    EXPECT_EQ(errorOf([&] { ApiCode::code(badName, l); }), "API \"get it\": API name must be in camelCase");
    EXPECT_EQ(errorOf([&] { ApiCode::code(clash, l); }),
              "API \"getIt\": the variable \"ref\" clashes with a name that the generated code uses");
    EXPECT_EQ(errorOf([&] { ApiCode::code(placeholder, l); }),
              "API \"getIt\": the URL names {id}, which is no path variable of the API");
    EXPECT_EQ(errorOf([&] { ApiCode::code(colour, l); }), "API \"getIt\": a colour has no JSON form");
    EXPECT_EQ(errorOf([&] { ApiCode::code(injected, l); }),
              "API \"getIt\": the variable \"x, String y\": Variable name must be in camelCase");

    // A group variable and an API variable of one name would clash in the provider.
    f.groups[0].apis[0].properties.variables = {variable("token", normal(ValueType::string))};
    // The message is built from the outside in: the group, then the API, then the cause.
    EXPECT_EQ(errorOf([&] { ApiGroupCode::code(f.groups[0], f.layout()); }),
              "API group \"Auth\": API \"login\": the group variable \"token\" is used twice");
    // Clears the previous fault first, otherwise the variable clash could be reported in place of
    // the duplicate name. Two APIs called login would give two methods and two providers of one
    // name in the same file.
    f.groups[0].apis[0].properties.variables = {};
    f.groups[0].apis[1].name = "login";
    EXPECT_EQ(errorOf([&] { ApiGroupCode::code(f.groups[0], f.layout()); }),
              "API group \"Auth\": API \"login\": the name is used twice in the group");
}
