/*
 * Lets an export run from start to result without launching a real program. The runner notes each
 * command, writes the few files a project creation would leave behind, and reports success or a
 * failure chosen beforehand; exportNow turns the writer's callback into a return value. The
 * layouts are plain records tied together by id strings. The builders form each id from a fixed
 * prefix and the name, so a reference such as "var_page" matches only while a variable named
 * "page" is built alongside it. Renaming an entry therefore means changing the ids that point to
 * it as well.
 */
#pragma once
// What the export tests share: a temporary Downloads folder, a process runner
// that plays the toolkit's tools, and two layouts to export: the small shop
// and a hostile one whose texts hold quotes, dollar signs, backslashes and
// line breaks, with NaN and infinite defaults, every body kind and streaming
// APIs of every response type.

#include "codegen_fixture.hpp"

#include "keystone/codegen/code_writer.hpp"
#include "keystone/layout/layout.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sstream>

namespace export_fixture {

using namespace keystone;
using namespace codegen_fixture;
namespace fs = std::filesystem;

// Owns a folder tree on disk for as long as the object lives, so it must outlive whatever still
// reads or writes below its paths.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // Two random numbers in the name keep test processes running at the same time out of each
        // other's folders.
        path_ = fs::temp_directory_path() / ("fw_export_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_ / "Downloads");
        // This has to follow the creation, because canonical fails on a path that does not exist.
        // It resolves symbolic links in the system's temporary path, so paths built from here
        // compare equal to ones that other code has resolved.
        path_ = fs::canonical(path_);
    }
    ~TempDir() {
        // The overload taking an error code does not report a failed removal by throwing, which
        // inside a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path downloads() const { return path_ / "Downloads"; }

private:
    fs::path path_;
};

// Binary mode keeps line breaks exactly as written, so exported text can be compared byte for
// byte. A file that cannot be opened reads as an empty string, not as an error.
inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates missing parent folders first and replaces a file that is already there. The stream is a
// temporary, so the file is flushed and closed by the end of the statement and can be read
// straight away.
inline void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The id is formed before the name is moved from, and the address then reads the name back from
// the record. "login" gives the id "api_login". Without a group the API stands directly in the
// layout.
inline Api exportApi(std::string name, std::optional<std::string> group) {
    Api a;
    a.id = "api_" + name;
    a.name = std::move(name);
    a.url = "https://x.io/" + a.name;
    a.apiGroupId = std::move(group);
    a.layoutId = "layout_1";
    a.properties.response = variable("response", normal(ValueType::string));
    return a;
}

// Covers both places an API can stand: two inside a group and one directly in the layout.
inline Layout shopLayout() {
    Layout l;
    l.id = "layout_1";
    l.name = "Shop App";
    l.structures = {record("struct_person", "Person",
                           {field("name", normal(ValueType::string)),
                            field("age", normal(ValueType::integer, false), IntegerValue{18}, true)}),
                    enumeration("struct_status", "Status", {"active", "blocked"})};
    // The group's id is repeated in each of its APIs, and the two must stay equal.
    ApiGroup auth{"api-grp_auth", "Auth", std::nullopt, "layout_1", {}, {exportApi("login", "api-grp_auth"), exportApi("logout", "api-grp_auth")}};
    l.apiGroups = {auth};
    l.apis = {exportApi("getUsers", std::nullopt)};
    return l;
}

// Records the commands; creates the project folder for "create"; fails one
// step. With `defer` set it holds each command until `resume()` ends it.
class FakeRunner : public sprig::ProcessRunner {
public:
    std::vector<sprig::ProcessCommand> commands;
    // Compared with the first argument only, not with the program's name. While it is empty, a
    // command fails only if its first argument is itself empty.
    std::string failOn;  // first argument of the command that fails
    std::set<std::string> missing;  // programs that are not on the search path
    // Called after a command is recorded and before its outcome is settled, so a test can look at
    // or change state in the middle of an export, even set failOn for this very command.
    std::function<void()> during;
    bool defer = false;
    std::vector<Done> pending;

    // The outcome and any files are settled here, even when the answer is held back; deferring
    // delays only the callback.
    void start(const sprig::ProcessCommand& c, Done done) override {
        commands.push_back(c);
        if (during) during();
        sprig::ProcessResult result = "ok";
        if (!c.arguments.empty() && c.arguments[0] == failOn) {
            result = std::unexpected(sprig::ProcessFailure{"exited with status 1", "boom"});
        } else if (c.arguments.size() > 1 && c.arguments[0] == "create") {
            // Only the test folder is made directly; lib comes into being when writeText creates
            // the parent of main.dart.
            fs::create_directories(c.workingDirectory / c.arguments[1] / "test");
            writeText(c.workingDirectory / c.arguments[1] / "lib/main.dart", "void main() {}\n");
        }
        if (!defer) return done(std::move(result));
        // The stored callback ignores the argument it is given and passes on the result settled
        // above, so a held command that was set to fail still fails when resumed.
        pending.push_back([done = std::move(done), result](sprig::ProcessResult) { done(result); });
    }
    bool isAvailable(const std::string& program) const override { return !missing.contains(program); }
    // Ends the oldest held command; at least one must be pending. The entry is taken out of the
    // list before it is called, because the callback may start the next command, which appends to
    // the same list. The empty string only satisfies the signature.
    void resume() {
        auto next = std::move(pending.front());
        pending.erase(pending.begin());
        next("");
    }
};

// Runs an export whose runner answers at once.
inline ExportResult exportNow(CodeWriter& writer, const Layout& layout, CodeWriter::Progress progress = {}) {
    // Stays empty if the callback has not run by the time writeLayoutCode returns, which is then
    // reported as a failure of the start step. The callback writes to this local by reference, so
    // it must not run after this function has returned.
    std::optional<ExportResult> out;
    writer.writeLayoutCode(layout, [&](ExportResult r) { out = std::move(r); }, std::move(progress));
    if (!out) return std::unexpected(ExportFailure{ExportStep::start, "the export did not end", {}});
    return *out;
}


// The type must be a normal one, since normal() is dereferenced unchecked; a list type does not
// fit here. Braced initialisers are evaluated left to right, so the id is built before the key is
// moved.
inline SpecificApiValue specificEntry(std::string key, TypeDetails type, Value value) {
    return SpecificApiValue{"api-val_" + key, *type.normal(), std::move(key), std::move(value), std::nullopt};
}

// Takes the variable's id, not its name: "var_page" for a variable built with the name "page".
inline VariableApiValue boundEntry(std::string key, std::string variableId) {
    return VariableApiValue{"api-val_" + key, std::move(key), std::move(variableId), std::nullopt};
}

// Every text a user can type is as awkward as it can be.
inline Layout hostileLayout() {
    // Holds both kinds of quote, a dollar sign before a digit, before a brace and at the very end,
    // a single backslash and a real line break.
    const std::string awkward = "it's \"$5\" \\ ${x}\nsecond 'line' $";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TypeDetails address = normal(ValueType::type, true, "struct_address");
    const TypeDetails order = normal(ValueType::type, true, "struct_order");
    const TypeDetails status = normal(ValueType::enums, true, "struct_status");

    Layout l;
    l.id = "layout_1";
    l.name = "Hostile Shop";

    TypeField created = field("createdAt", normal(ValueType::dateTime));
    created.jsonKey = "created_at";
    TypeField note = field("note", normal(ValueType::string), toValue(awkward), true);
    note.jsonKey = awkward;
    // Keyed by the field's id, not its name: "field_street" is what field("street", ...) produces
    // in the address record below.
    FieldMap<std::optional<Value>> home;
    home.entries = {{"field_street", toValue(awkward)}};
    FieldMap<Unit> unitHome;
    unitHome.entries = {{"field_street", toUnit(awkward)}};
    // The same awkward text serves as a nested value here, next to a key with a quote and a dollar
    // sign, a NaN number, and a list mixing integer, fraction, null, boolean and a multi-line
    // string.
    sprig::Json raw = sprig::Json::object();
    raw["it's $"] = awkward;
    raw["nan"] = nan;
    raw["list"] = sprig::Json::array({1, 2.5, nullptr, true, "a\nb"});
    l.structures = {
        enumeration("struct_status", "Status", {"active", "blockedNow", "x9"}),
        record("struct_address", "Address", {field("street", normal(ValueType::string))}),
        record("struct_empty", "Empty", {}),
        record("struct_order", "Order",
               {created, note,
                field("ratio", normal(ValueType::double_), DoubleValue{nan}, true),
                field("limit", normal(ValueType::double_), DoubleValue{inf}, true),
                field("floor", normal(ValueType::double_), DoubleValue{-inf}, true),
                field("tiny", normal(ValueType::double_), DoubleValue{1e-300}, true),
                field("count", normal(ValueType::integer, false), IntegerValue{-42}, true),
                field("wait", normal(ValueType::duration), DurationValue{DurationData{5400000000, DurationUnit::minutes}}, true),
                field("tint", normal(ValueType::color), ColorValue{Color::fromArgb32(0x80FF0000)}, true),
                field("noTint", normal(ValueType::color, false), ColorValue{std::nullopt}, true),
                field("when", normal(ValueType::dateTime), DateTimeValue{}, true),
                field("tags", listOf(normal(ValueType::string, false)), ListValue{{toValue(awkward), std::nullopt}}, true),
                field("labels", listOf(normal(ValueType::string)), UnitListValue{{toUnit(awkward), toUnit("b")}}, true),
                field("state", status, toValue("enum-val_blockedNow"), true),
                field("home", address, ValueJsonValue{home}, true),
                field("office", address, UnitJsonValue{unitHome}, true),
                field("extra", address, JsonValue{raw}, true),
                field("homes", listOf(address, false)),
                field("callback", FunctionTypeDetails{{variable("name", normal(ValueType::string)),
                                                       variable("count", normal(ValueType::integer, false))},
                                                      Box<TypeDetails>(normal(ValueType::boolean)), false}),
                field("attachment", normal(ValueType::file, false))}),
    };

    // Starts from the plain API and then replaces its address and response. The doubled backslash
    // in the source is one backslash in the address.
    auto hostileApi = [&](std::string name, std::optional<std::string> group, TypeDetails response) {
        Api a = exportApi(std::move(name), std::move(group));
        a.url = "https://x.io/it's/$money/\\path/" + a.name;
        a.properties.response = variable("response", std::move(response));
        return a;
    };
    const std::string auth = "api-grp_auth";
    std::vector<Api> apis;
    {
        Api a = hostileApi("login", auth, order);
        a.method = ApiMethod::post;
        a.properties.body = JsonApiBody{ValueJsonValue{}, address};
        a.properties.queries = {specificEntry(awkward, normal(ValueType::string), toValue(awkward)),
                                specificEntry("state", status, toValue("enum-val_active")),
                                boundEntry("page", "var_page")};
        // Supplies the "var_page" that the last query is bound to.
        a.properties.variables = {variable("page", normal(ValueType::integer, false))};
        apis.push_back(std::move(a));
    }
    {
        Api a = hostileApi("upload", auth, normal(ValueType::string, false));
        a.method = ApiMethod::post;
        a.properties.variables = {variable("avatar", normal(ValueType::file)),
                                  variable("cover", normal(ValueType::file, false)),
                                  variable("caption", normal(ValueType::string))};
        // The awkward key is bound to the caption variable, so here the key sent and the
        // variable's name differ.
        a.properties.body = MultipartApiBody{{boundEntry("avatar", "var_avatar"), boundEntry("cover", "var_cover"),
                                              boundEntry(awkward, "var_caption"),
                                              specificEntry("size", normal(ValueType::double_), DoubleValue{nan})}};
        apis.push_back(std::move(a));
    }
    {
        Api a = hostileApi("save", auth, normal(ValueType::boolean));
        a.method = ApiMethod::put;
        a.properties.body = FormApiBody{{specificEntry(awkward, normal(ValueType::duration),
                                                       DurationValue{DurationData{1500, DurationUnit::microseconds}})}};
        apis.push_back(std::move(a));
    }
    {
        Api a = hostileApi("note", auth, listOf(order, false));
        a.method = ApiMethod::patch;
        a.properties.body = TextApiBody{awkward};
        apis.push_back(std::move(a));
    }
    {
        Api a = hostileApi("remove", auth, normal(ValueType::integer, false));
        a.method = ApiMethod::delete_;
        // Replaces the address set by the helper. The "x" directly after the second placeholder
        // and the lone dollar sign at the end check that only the braces delimit a path variable.
        a.url = "https://x.io/it's/{userId}/items/{itemId}x/$";
        a.properties.pathVariables = {variable("userId", normal(ValueType::string)),
                                      variable("itemId", normal(ValueType::integer))};
        apis.push_back(std::move(a));
    }
    // Streamed replies of every type that a line can be read as.
    const std::pair<const char*, TypeDetails> streams[] = {
        {"watchOrders", order},
        {"watchOrderLists", listOf(order)},
        {"watchCounts", normal(ValueType::integer, false)},
        {"watchRatios", normal(ValueType::double_)},
        {"watchFlags", normal(ValueType::boolean, false)},
        {"watchTimes", normal(ValueType::dateTime)},
        {"watchWaits", normal(ValueType::duration, false)},
        {"watchStates", status},
        {"watchLines", normal(ValueType::string)},
        {"watchMaybeLists", listOf(normal(ValueType::integer), false)},
    };
    for (const auto& [name, type] : streams) {
        Api a = hostileApi(name, auth, type);
        a.properties.isStreamingApi = true;
        apis.push_back(std::move(a));
    }
    // Moves the collected APIs out, so every grouped API has to be added above this point.
    ApiGroup group{auth, "Auth", std::nullopt, "layout_1", {}, std::move(apis)};
    group.properties.variables = {variable("token", normal(ValueType::string)),
                                  variable("tenant", normal(ValueType::string, false))};
    // Two headers draw on the group's own variables, one of them optional and under the awkward
    // key; the third carries a fixed value.
    group.properties.headers = {boundEntry("Authorization", "var_token"), boundEntry(awkward, "var_tenant"),
                                specificEntry("X-Key", normal(ValueType::string), toValue(awkward))};
    l.apiGroups = {std::move(group)};

    // These three stay outside the group, so ungrouped code also meets a plain reply, a list with
    // nullable items and a stream of nullable enum values.
    Api ping = hostileApi("ping", std::nullopt, normal(ValueType::string));
    Api times = hostileApi("getTimes", std::nullopt, listOf(normal(ValueType::dateTime, false)));
    Api states = hostileApi("streamStates", std::nullopt, normal(ValueType::enums, false, "struct_status"));
    states.properties.isStreamingApi = true;
    l.apis = {ping, times, states};
    return l;
}

}  // namespace export_fixture
