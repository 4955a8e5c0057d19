/*
 * Generates Dart source for API definitions: a class whose methods send requests through Dio, and
 * a Riverpod provider for each API that builds the class and calls the method. ApiCode::code
 * writes this for a single API and ApiGroupCode::code for a group with all its APIs, and both rely
 * on methodCode and providerCode. Those two must agree on class, method and parameter names, which
 * is why they share small helpers for them. Each piece is a GeneratedCode, whose text is joined by
 * hand while its imports are merged upwards. Names are checked along the way, and a CodegenError
 * gains the name of its API or group as it passes out.
 */
#include "keystone/codegen/api_code.hpp"

#include "keystone/codegen/dart_text.hpp"
#include "keystone/codegen/value_code.hpp"
#include "sprig/text/recase.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace keystone {
namespace {

using dart::inQuotes;

using sprig::StringRecase;

// The generated text spells out the prefix fw_dio wherever it names a Dio type, so the prefix here
// and in those strings must change together. It keeps Dio's names apart from those of the
// generated classes.
const char* const kDioImport = "import 'package:dio/dio.dart' as fw_dio";

// Only the imports go into the target; the text is returned for the caller to place. Ignoring the
// result would lose the code but keep its imports.
std::string append(GeneratedCode& into, const GeneratedCode& from) {
    mergeImports(into, from);
    return from.code;
}

std::string upper(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The body's type expression, when the body is passed as a parameter.
std::optional<GeneratedCode> bodyType(const Api& api, const CodeLayout& layout) {
    if (const auto* j = std::get_if<JsonApiBody>(&api.properties.body.variant()))
        return TypeDetailsCode::code(j->type, layout);
    if (std::holds_alternative<TextApiBody>(api.properties.body.variant())) return GeneratedCode{"String", {}};
    // Form and multipart bodies are built inside the method from their entries, so they need no
    // parameter, just like an absent body.
    return std::nullopt;
}

// An API "createUser" gets "createUserRequestBody". The signature, the request data and the
// provider's call all take the name from here and so stay in step.
std::string bodyParameterName(const Api& api) { return api.name + "RequestBody"; }

// Named parameters of a method or provider, checked to be usable and distinct.
class Parameters {
public:
    // The names in taken are those the surrounding generated code declares itself; a parameter of
    // the same name would hide them or fail to compile.
    explicit Parameters(std::initializer_list<std::string_view> taken) : taken_(taken.begin(), taken.end()) {}

    // A variable's name is checked by the rule of variable names; the body
    // parameter, which the generator names, as a member name.
    void add(const std::string& name, const std::string& what, bool variable = true) {
        if (variable) dart::require(variableNameProblem(name), what);
        else dart::checkMemberName(name, what);
        if (taken_.count(name)) throw CodegenError(what + " clashes with a name that the generated code uses");
        // One set covers the body, the path variables and the other variables, since they end up
        // in one parameter list. A path variable "id" followed by a variable "id" throws at the
        // second.
        if (!seen_.insert(name).second) throw CodegenError(what + " is used twice");
    }

private:
    std::set<std::string, std::less<>> taken_;
    std::set<std::string> seen_;
};

std::string parameterLine(const Variable& v, const CodeLayout& layout, GeneratedCode& out) {
    const auto type = TypeDetailsCode::code(v.type, layout);
    mergeImports(out, type);
    // With the type code "String", a required variable "userId" gives "required String userId,".
    // Without the keyword the caller may leave the argument out.
    return (v.type.isRequired() ? "required " : "") + type.code + " " + v.name + ",\n";
}

// Must give a line exactly when bodyType gives a type: callers open the braces on the strength of
// bodyType and then call this without a check.
std::string bodyParameterLine(const Api& api, const CodeLayout& layout, GeneratedCode& out) {
    const auto& body = api.properties.body.variant();
    if (std::holds_alternative<TextApiBody>(body)) return "required String " + bodyParameterName(api) + ",\n";
    if (const auto* j = std::get_if<JsonApiBody>(&body)) {
        const auto type = TypeDetailsCode::code(j->type, layout);
        mergeImports(out, type);
        return (j->type.isRequired() ? "required " : "") + type.code + " " + bodyParameterName(api) + ",\n";
    }
    return {};
}

const Variable& findVariable(const std::string& id, std::initializer_list<const std::vector<Variable>*> lists,
                             const std::string& key) {
    // Lists are searched in the order given and the first match wins. The result refers into one
    // of them, so the lists must outlive it; the key serves the error message alone.
    for (const auto* list : lists)
        for (const auto& v : *list)
            if (v.id == id) return v;
    throw CodegenError("the entry " + inQuotes(key) + " names a variable that is not among the variables it can use");
}

// Only multipart changes what entryLine writes, and only for variables of file type; the other
// places yield the same text.
enum class EntryPlace { query, header, form, multipart };

std::string entryLine(const ApiValue& entry, EntryPlace place,
                      std::initializer_list<const std::vector<Variable>*> variables, const CodeLayout& layout,
                      GeneratedCode& out) {
    std::string value;
    if (const auto* s = entry.specific()) {
        const TypeDetails type{s->type};
        // The inner error does not know which entry it belongs to, so the key is put in front
        // before it travels on.
        try {
            value = append(out, ValueCode::code(s->value, layout, {}, &type));
        } catch (const CodegenError& e) {
            throw CodegenError("the entry " + inQuotes(s->key) + ": " + e.what());
        }
        // An enum value travels by its name, as the responses are matched.
        if (s->type.type == ValueType::enums) value += ".name";
    } else {
        const auto* v = entry.variable();
        const Variable& var = findVariable(v->variableId, variables, v->key);
        const auto* n = var.type.normal();
        // A file is sent as a MultipartFile made from its path. Making one is asynchronous, so the
        // text contains an await, which works because the method is generated as async. For lists,
        // n is null and the variable is passed by its plain name.
        if (place == EntryPlace::multipart && n && n->type == ValueType::file) {
            const std::string file = "await fw_dio.MultipartFile.fromFile(" + var.name + ".path)";
            // For an optional file variable "avatar" the text tests "avatar != null" first and
            // sends null otherwise, so that .path is not read from a missing file.
            value = n->isRequired ? file : var.name + " != null ? " + file + " : null";
        } else {
            value = var.name;
        }
    }
    return dart::stringLiteral(entry.key()) + ": " + value + ",\n";
}

// The URL as the inside of a single-quoted literal; each {segment} becomes the
// interpolation of the path variable named after it.
std::string urlText(const Api& api) {
    const std::string& url = api.url;
    std::string out;
    // i marks the start of the text not yet written. For "/users/{user_id}/posts" the loop writes
    // "/users/", looks up "user_id" and then "userId", writes "${userId}" if the second matched,
    // and ends with "/posts".
    std::size_t i = 0;
    while (i < url.size()) {
        const auto open = url.find('{', i);
        const auto close = open == std::string::npos ? std::string::npos : url.find('}', open);
        // Without a complete pair of braces the rest is plain text, so "/a{b" keeps its brace.
        if (close == std::string::npos) {
            out += dart::escapeInSingleQuotes(std::string_view(url).substr(i));
            break;
        }
        out += dart::escapeInSingleQuotes(std::string_view(url).substr(i, open - i));
        const std::string segment = url.substr(open + 1, close - open - 1);
        const Variable* var = nullptr;
        // The segment as written is tried before its camelCase form, so a variable with exactly
        // that name wins over one that matches after recasing.
        for (const std::string& name : {segment, StringRecase::camelCase(segment)}) {
            for (const auto& v : api.properties.pathVariables)
                if (v.name == name) {
                    var = &v;
                    break;
                }
            if (var) break;
        }
        if (!var) throw CodegenError("the URL names {" + segment + "}, which is no path variable of the API");
        const char next = close + 1 < url.size() ? url[close + 1] : '\0';
        // A character that could continue an identifier needs the braces: "{id}x" must become
        // "${id}x", because "$idx" would name another variable. "{id}/x" can stay "$id/x".
        const bool joins = std::isalnum(static_cast<unsigned char>(next)) || next == '_' || next == '$';
        out += (joins || var->name != segment) ? "${" + var->name + "}" : "$" + var->name;
        i = close + 1;
    }
    return out;
}

// An empty result means that no content type is written. For multipart this matters because Dio
// sets the header itself, with the boundary that separates the parts.
std::string contentType(const ApiBody& body) {
    return std::visit(
        [](const auto& b) -> std::string {
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<B, JsonApiBody>) return "application/json";
            else if constexpr (std::is_same_v<B, FormApiBody>) return "application/x-www-form-urlencoded";
            else if constexpr (std::is_same_v<B, TextApiBody>) return "application/text";
            else return {};
        },
        body.variant());
}

// Writes one method of the class: checks first, then the signature, the query and header maps, the
// request and the decoding of the reply. A null group stands for an API without one.
GeneratedCode methodCode(const Api& api, const CodeLayout& layout, const ApiGroup* group) {
    const auto& p = api.properties;
    GeneratedCode out;
    std::string& c = out.code;
    dart::require(apiNameProblem(api.name));

    Parameters params({});
    const auto body = bodyType(api, layout);
    if (body) params.add(bodyParameterName(api), "the body parameter " + inQuotes(bodyParameterName(api)), false);
    for (const auto& v : p.pathVariables) params.add(v.name, "the path variable " + inQuotes(v.name));
    for (const auto& v : p.variables) params.add(v.name, "the variable " + inQuotes(v.name));
    // Dart does not allow an empty pair of braces in a parameter list, so they are written only if
    // at least one named parameter follows.
    const bool named = body || !p.pathVariables.empty() || !p.variables.empty();

    const auto response = TypeDetailsCode::code(p.response.type, layout);
    mergeImports(out, response);
    if (p.isStreamingApi) c += "Future<Stream<" + response.code + ">> " + api.name + "(\n";
    else c += "Future<" + response.code + "> " + api.name + "(";
    if (named) c += "{\n";
    c += bodyParameterLine(api, layout, out);
    // Variables of the group are not listed here: they are fields of the group's class, and its
    // methods read them from there.
    for (const auto& v : p.pathVariables) c += parameterLine(v, layout, out);
    for (const auto& v : p.variables) c += parameterLine(v, layout, out);
    if (named) c += "}\n";
    c += ") async {\n";

    c += "final _queryParams = <String, dynamic>{\n";
    // Queries can use the API's own variables and path variables. One that names a variable of the
    // group makes findVariable throw.
    for (const auto& q : p.queries)
        c += entryLine(q, EntryPlace::query, {&p.variables, &p.pathVariables}, layout, out);
    c += "};\n\n";

    c += "final _headers = <String, dynamic>{\n";
    // The group's headers come first because in a Dart map literal a later entry replaces an
    // earlier one with the same key. If both define "Accept", the API's value is sent.
    if (group)
        for (const auto& h : group->properties.headers)
            c += entryLine(h, EntryPlace::header, {&group->properties.variables}, layout, out);
    for (const auto& h : p.headers)
        c += entryLine(h, EntryPlace::header, {&p.variables, &p.pathVariables}, layout, out);
    c += "};\n";
    // Optional variables may be null, and a header without a value is left out of the request
    // instead of being sent.
    c += "_headers.removeWhere((k, v) => v == null);\n\n";

    c += "final _result = await _dio.fetch<";
    // The type argument has to fit what Dio delivers: a ResponseBody goes with the stream response
    // type set further down, other replies arrive already decoded.
    if (p.isStreamingApi) {
        c += "fw_dio.ResponseBody";
    } else if (const auto* l = p.response.type.list()) {
        // A decoded JSON list holds dynamic items; the decoding casts each one.
        c += std::string("List<dynamic>") + (l->isRequired ? "" : "?");
    } else {
        c += TypeDetailsCode::code(p.response.type, layout, true).code;
    }
    c += ">(fw_dio.RequestOptions(\n";
    // The whole URL is passed as baseUrl, with the path variables interpolated; no separate path
    // is written.
    c += "baseUrl: '" + urlText(api) + "',\n";
    c += "method: '" + upper(kApiMethodNames.name(api.method)) + "',\n";
    if (p.isStreamingApi) c += "responseType: fw_dio.ResponseType.stream,\n";
    if (const auto type = contentType(p.body); !type.empty()) c += "contentType: '" + type + "',\n";
    c += "headers: _headers,\n";
    c += "queryParameters: _queryParams,\n";
    // JSON and text bodies hand over the parameter as it is, the two form bodies write a map of
    // their entries, and an empty body matches no branch and so gets no data line.
    std::visit(
        [&](const auto& b) {
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<B, JsonApiBody> || std::is_same_v<B, TextApiBody>) {
                c += "data: " + bodyParameterName(api) + ",\n";
            } else if constexpr (std::is_same_v<B, MultipartApiBody>) {
                c += "data: fw_dio.FormData.fromMap({\n";
                for (const auto& v : b.values)
                    c += entryLine(v, EntryPlace::multipart, {&p.variables, &p.pathVariables}, layout, out);
                c += "}),\n";
            } else if constexpr (std::is_same_v<B, FormApiBody>) {
                // A plain map is enough here, since Dio encodes it according to the URL-encoded
                // content type written above.
                c += "data: {\n";
                for (const auto& v : b.values)
                    c += entryLine(v, EntryPlace::form, {&p.variables, &p.pathVariables}, layout, out);
                c += "},\n";
            }
        },
        p.body.variant());
    c += "));\n";

    if (p.isStreamingApi) {
        // These libraries supply StreamTransformer, Utf8Decoder with LineSplitter, and Uint8List,
        // all of which the text below uses.
        out.imports.insert({"import 'dart:async'", "import 'dart:convert'", "import 'dart:typed_data'"});
        // Dio delivers chunks of Uint8List while Utf8Decoder is a transformer of List<int>, so the
        // chunks are retyped before decoding.
        c += "final _uint8Transformer = StreamTransformer<Uint8List, List<int>>.fromHandlers(handleData: (data, "
             "sink) => sink.add(List<int>.from(data)));\n";
        // Bytes become text, text becomes lines, and each line is decoded into one item of the
        // stream. An item therefore has to fit on a single line of the reply.
        c += "return _result.data!.stream.transform(_uint8Transformer).transform(const Utf8Decoder()).transform(const "
             "LineSplitter()).map((data) => " +
             ApiCode::streamedResponse(p.response.type, layout, "data") + ");\n";
    } else {
        c += "return " + TypeDetailsCode::decodedResponse(p.response.type, layout, "_result.data") + ";\n";
    }
    c += "}\n";
    return out;
}

// "User" gives "UserGroup". The class and the provider that constructs it both take the name from
// this helper.
std::string groupClass(const ApiGroup& group) { return StringRecase::pascalCase(group.name) + "Group"; }
// The ending is the same as for groups, so an API "getUser" on its own gets the class
// "GetUserGroup".
std::string apiClass(const Api& api) { return StringRecase::pascalCase(api.name) + "Group"; }

// Writes a top-level function that reads dio, constructs the class and forwards its parameters to
// the method. With a group it constructs the group's class, with null the API's own class.
GeneratedCode providerCode(const Api& api, const CodeLayout& layout, const ApiGroup* group) {
    const auto& p = api.properties;
    GeneratedCode out{{},
                      {"import 'package:riverpod_annotation/riverpod_annotation.dart'",
                       "import 'package:hooks_riverpod/hooks_riverpod.dart'", "providers.dart"}};
    std::string& c = out.code;
    dart::require(apiNameProblem(api.name));
    // Gives the reference below something to bind to when there is no group; it must live as long
    // as that reference is used.
    const std::vector<Variable> noVariables;
    const auto& groupVariables = group ? group->properties.variables : noVariables;

    // The provider declares `ref` and `dio` itself.
    Parameters params({"ref", "dio"});
    const auto body = bodyType(api, layout);
    if (body) params.add(bodyParameterName(api), "the body parameter " + inQuotes(bodyParameterName(api)), false);
    for (const auto& v : p.pathVariables) params.add(v.name, "the path variable " + inQuotes(v.name));
    for (const auto& v : p.variables) params.add(v.name, "the variable " + inQuotes(v.name));
    // Here the group's variables join the API's in one parameter list, so a name used by both
    // throws, although methodCode alone would accept it.
    for (const auto& v : groupVariables) params.add(v.name, "the group variable " + inQuotes(v.name));
    const bool named = body || !p.pathVariables.empty() || !p.variables.empty() || !groupVariables.empty();

    const auto response = TypeDetailsCode::code(p.response.type, layout);
    mergeImports(out, response);
    c += "@riverpod\n";
    if (p.isStreamingApi) c += "Future<Stream<" + response.code + ">> " + api.name + "(Ref ref,\n";
    else c += "Future<" + response.code + "> " + api.name + "(Ref ref,";
    if (named) {
        c += "{\n";
        c += bodyParameterLine(api, layout, out);
        for (const auto& v : p.pathVariables) c += parameterLine(v, layout, out);
        for (const auto& v : p.variables) c += parameterLine(v, layout, out);
        for (const auto& v : groupVariables) c += parameterLine(v, layout, out);
        c += "}\n";
    }
    c += ") async {\n\n";
    c += "final dio = ref.read(dioProvider);\n\n";
    c += "return ";
    if (group) {
        const std::string g = groupClass(*group);
        dart::checkTypeName(g, "the class name " + inQuotes(g));
        c += g + "(dio";
        // The group's variables go to the constructor and the others to the method. A group "User"
        // with a variable "token" gives "UserGroup(dio,token: token,)", followed by the call of
        // the method.
        if (!groupVariables.empty()) {
            c += ",";
            for (const auto& v : groupVariables) c += v.name + ": " + v.name + ",";
        }
        c += ")\n";
    } else {
        const std::string cls = apiClass(api);
        dart::checkTypeName(cls, "the class name " + inQuotes(cls));
        c += cls + "(dio)\n";
    }
    // The arguments repeat the list that methodCode declares, the body and then both kinds of
    // variables; a parameter added there has to be passed on here.
    c += "." + api.name + "(";
    if (body) c += bodyParameterName(api) + ": " + bodyParameterName(api) + ",";
    for (const auto& v : p.pathVariables) c += v.name + ": " + v.name + ",";
    for (const auto& v : p.variables) c += v.name + ": " + v.name + ",";
    c += ");\n";
    c += "}";
    return out;
}

// Runs f and puts the prefix in front of a CodegenError; other exceptions pass unchanged. Nested
// calls stack up, so an error in one API of a group names the group first and then the API.
template <typename F>
auto prefixed(const std::string& prefix, F&& f) {
    try {
        return f();
    } catch (const CodegenError& e) {
        throw CodegenError(prefix + e.what());
    }
}

std::string apiPrefix(const Api& api) { return "API " + inQuotes(api.name) + ": "; }

const ApiGroup* groupOf(const Api& api, const CodeLayout& layout) {
    // Null means that the API belongs to no group. A group id that the layout does not know is an
    // error, so callers need not tell the two cases apart.
    if (!api.apiGroupId) return nullptr;
    const ApiGroup* g = layout.findGroup(*api.apiGroupId);
    if (!g) throw CodegenError("the API's group is not in the layout");
    return g;
}

}  // namespace

// An API in a group has no file of its own and gets the path of the group's file. One without a
// group, such as "getUser", gets "apis/get_user.dart".
std::string ApiCode::path(const Api& api, std::span<const ApiGroup> groups) {
    if (!api.apiGroupId) return "apis/" + StringRecase::snakeCase(api.name) + ".dart";
    for (const auto& g : groups)
        if (g.id == *api.apiGroupId) return ApiGroupCode::path(g);
    throw CodegenError(apiPrefix(api) + "the API's group is not in the layout");
}

std::string ApiGroupCode::path(const ApiGroup& group) { return "apis/" + StringRecase::snakeCase(group.name) + ".dart"; }

// Gives the bare method without a class around it, with the group looked up in the layout.
GeneratedCode ApiCode::groupCode(const Api& api, const CodeLayout& layout) {
    return prefixed(apiPrefix(api), [&] { return methodCode(api, layout, groupOf(api, layout)); });
}

// The group comes from the caller and is not looked up: null gives a provider that constructs the
// API's own class even if the API has a group id.
GeneratedCode ApiCode::riverpodCode(const Api& api, const CodeLayout& layout, const ApiGroup* group) {
    return prefixed(apiPrefix(api), [&] { return providerCode(api, layout, group); });
}

GeneratedCode ApiCode::code(const Api& api, const CodeLayout& layout) {
    return prefixed(apiPrefix(api), [&] {
        const std::string snake = StringRecase::snakeCase(api.name);
        dart::require(apiNameProblem(api.name));
        const std::string cls = apiClass(api);
        dart::checkTypeName(cls, "the class name " + inQuotes(cls));
        GeneratedCode out{{}, {kDioImport}};
        std::string& c = out.code;
        // The part name must match the file name that path() gives, because Riverpod's generator
        // writes its output under that name. Both use the snake_case form of the API's name.
        c += "part '" + snake + ".g.dart';\n\n";
        c += "class " + cls + " {\n";
        c += "const " + cls + "(this._dio);\n\n";
        c += "final fw_dio.Dio _dio;\n\n";
        c += append(out, methodCode(api, layout, groupOf(api, layout))) + "\n";
        c += "}\n\n";
        // Null makes the provider construct the class written just above.
        c += append(out, providerCode(api, layout, nullptr)) + "\n";
        return out;
    });
}

GeneratedCode ApiGroupCode::code(const ApiGroup& group, const CodeLayout& layout) {
    return prefixed("API group " + inQuotes(group.name) + ": ", [&] {
        const std::string snake = StringRecase::snakeCase(group.name);
        const std::string g = groupClass(group);
        dart::require(apiGroupNameProblem(group.name));
        dart::checkTypeName(g, "the class name " + inQuotes(g));
        const auto& vars = group.properties.variables;
        // Fields and methods of a Dart class share one set of names, so variables and APIs are
        // checked against each other and against the _dio field. A variable "token" and an API
        // "token" in one group throw.
        std::set<std::string> members{"_dio"};
        for (const auto& v : vars) {
            const std::string what = "the variable " + inQuotes(v.name);
            dart::require(variableNameProblem(v.name), what);
            if (!members.insert(v.name).second) throw CodegenError(what + " is used twice");
        }
        for (const auto& api : group.apis)
            if (!members.insert(api.name).second)
                throw CodegenError(apiPrefix(api) + "the name is used twice in the group");

        GeneratedCode out{{}, {kDioImport}};
        std::string& c = out.code;
        c += "part '" + snake + ".g.dart';\n\n";
        c += "class " + g + " {\n";
        // Dio is a positional parameter and the variables are named ones, so their braces are
        // opened only when the group has variables.
        c += "const " + g + "(this._dio\n";
        if (!vars.empty()) {
            c += ", {\n";
            for (const auto& v : vars) c += std::string(v.type.isRequired() ? "required " : "") + "this." + v.name + ",\n";
            c += "}\n";
        }
        c += ");\n";
        c += "\nfinal fw_dio.Dio _dio;\n";
        for (const auto& v : vars) c += "final " + append(out, TypeDetailsCode::code(v.type, layout)) + " " + v.name + ";\n";
        c += "\n";
        for (const auto& api : group.apis)
            c += append(out, prefixed(apiPrefix(api), [&] { return methodCode(api, layout, &group); })) + "\n";
        c += "}\n\n";
        // The providers follow the closing brace of the class because the @riverpod functions must
        // stand at the top level of the file.
        for (const auto& api : group.apis)
            c += append(out, prefixed(apiPrefix(api), [&] { return providerCode(api, layout, &group); })) + "\n\n";
        return out;
    });
}

// Builds the Dart expression that turns one line of the stream into the response type. x is
// inserted as text, more than once for optional types, so it should be a plain name such as
// "data".
std::string ApiCode::streamedResponse(const TypeDetails& type, const CodeLayout& layout, const std::string& x) {
    const bool r = type.isRequired();
    if (const auto* l = type.list()) {
        // The items of the decoded line are JSON values, decoded as such.
        const std::string each = ".map((e) => " + TypeDetailsCode::decodedItem(*l->type, layout, "e") + ").toList()";
        if (r) return "(json.decode(" + x + ") as List<dynamic>)" + each + "!";
        return "(json.decode(" + x + ") as List<dynamic>?)?" + each;
    }
    const auto* n = type.normal();
    // Lists have returned already, so a type that is not a normal one must be a function here.
    if (!n) throw CodegenError("a function type cannot be read from a streamed response");
    // Called only by the cases that need a data type, so scalar types without a structure id do
    // not run into its errors. The name is checked because it becomes part of the code.
    auto structureName = [&] {
        const Structure* s = n->structureId ? layout.findStructure(*n->structureId) : nullptr;
        if (!s) throw CodegenError("the response names a data type that is not in the layout");
        dart::require(structureNameProblem(s->name), "the data type " + inQuotes(s->name));
        return s->name;
    };
    switch (n->type) {
        // The line is taken as raw text, not as a JSON string, so quotes in it would stay.
        case ValueType::string: return x;
        // With x as "data" this gives "int.parse(data)" for a required type, which throws on
        // malformed text. The optional form uses tryParse, which turns such text into null.
        case ValueType::integer: return r ? "int.parse(" + x + ")" : x + " != null? int.tryParse(" + x + "!) : null";
        case ValueType::double_:
            return r ? "double.parse(" + x + ")" : x + " != null? double.tryParse(" + x + "!) : null";
        // Only the exact text "true" counts as true; "True" or "1" reads as false.
        case ValueType::boolean: return r ? x + " == \"true\"" : x + " != null ? " + x + " == \"true\" : null";
        case ValueType::dateTime:
            return r ? "DateTime.parse(" + x + ")" : x + " != null? DateTime.parse(" + x + "!) : null";
        case ValueType::duration:
            // The line holds a whole number of microseconds: "1500000" becomes one and a half
            // seconds.
            return r ? "Duration(microseconds: int.parse(" + x + "))"
                     : x + " != null? Duration(microseconds: int.parse(" + x + "!)) : null";
        case ValueType::type: {
            const std::string s = structureName();
            return r ? s + ".fromJson(json.decode(" + x + ") as Map<String, dynamic>)"
                     : x + " != null ? " + s + ".fromJson(json.decode(" + x + "!) as Map<String, dynamic>) : null";
        }
        case ValueType::enums: {
            // Values are matched by name, the same form in which entryLine sends them. firstWhere
            // has no fallback here, so an unknown name throws when the app runs.
            const std::string s = structureName();
            const std::string match = s + ".values.firstWhere((e) => e.name == " + x + ")";
            return r ? match : x + " != null ? " + match + " : null";
        }
        // Colors and files are refused while the code is generated, so the app never gets a method
        // that would try to read them from a stream.
        case ValueType::color: throw CodegenError("Color parsing is not supported in API response");
        case ValueType::file: throw CodegenError("File parsing is not supported in API response");
    }
    // The switch has no default, which lets the compiler warn when a new value type lacks a case;
    // this line covers a value outside the enum.
    throw CodegenError("a type of an unknown kind");
}

}  // namespace keystone
