/*
 * Exports whole layouts into temporary folders and checks the project on disk, the commands run,
 * the reported steps and the errors. A CodeWriter is given a runner and a callback that names the
 * downloads folder. With PosixRunner, real processes are started, and StandIns puts substitute
 * tools on PATH whose log readLog turns back into a list. With FakeRunner, the commands are kept
 * in memory, and a test can make one fail, act while it runs or hold it back. PATH and the log
 * settings belong to the whole process, so they must be set before an export and restored after
 * it.
 */
#include "codegen_fixture.hpp"
#include "export_fixture.hpp"
#include "posix_runner.hpp"

#include "keystone/codegen/api_code.hpp"
#include "keystone/codegen/code_files.hpp"
#include "keystone/codegen/code_writer.hpp"
#include "keystone/codegen/dart_format.hpp"
#include "keystone/codegen/structure_code.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

using namespace keystone;
using namespace codegen_fixture;
using namespace export_fixture;
namespace fs = std::filesystem;

namespace {

// One run of a tool. The defaulted comparison lets a test check program, folder, arguments and
// order of all runs with a single EXPECT_EQ.
struct Invocation {
    std::string program;
    fs::path cwd;
    std::vector<std::string> args;
    bool operator==(const Invocation&) const = default;
};

// The stand-in tools' record of their runs.
std::vector<Invocation> readLog(const fs::path& log) {
    std::vector<Invocation> out;
    std::istringstream in(readText(log));
    std::string line;
    while (std::getline(in, line)) {
        // A bare program name opens a new record, and the prefixed lines after it fill that
        // record. The name must therefore come first in the log, because back() on an empty list
        // is undefined. The lines "flutter", "cwd=/d", "arg=pub" and "arg=get" make one record
        // with two arguments.
        if (line == "flutter" || line == "dart") out.push_back({line, {}, {}});
        else if (line.starts_with("cwd=")) out.back().cwd = line.substr(4);
        else if (line.starts_with("arg=")) out.back().args.push_back(line.substr(4));
    }
    return out;
}

// Puts the stand-in `flutter` and `dart` first on PATH while it lives.
class StandIns {
public:
    // The old PATH is copied before it is changed, and it must be set, as a string cannot be built
    // from a null pointer. The optional fail names the subcommand that should fail, such as "run".
    explicit StandIns(const fs::path& log, const char* fail = nullptr) : oldPath_(std::getenv("PATH")) {
        // FW_SOURCE_DIR gives the source root when it is set; otherwise the folder is looked up
        // next to this source file.
        const char* root = std::getenv("FW_SOURCE_DIR");
        const fs::path dir = root ? fs::path(root) / "tests/keystone/codegen/standins"
                                  : fs::path(__FILE__).parent_path() / "standins";
        // The entry has to be absolute: the tools are started in other working folders, where a
        // relative entry would point elsewhere. Being first, it wins over an installed Flutter.
        setenv("PATH", (fs::absolute(dir).string() + ":" + oldPath_).c_str(), 1);
        setenv("FW_STANDIN_LOG", log.c_str(), 1);
        // Without a failure to simulate, the variable is removed, so that a value inherited from
        // the environment cannot make a tool fail.
        if (fail) setenv("FW_STANDIN_FAIL", fail, 1);
        else unsetenv("FW_STANDIN_FAIL");
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~StandIns() {
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("FW_STANDIN_LOG");
        unsetenv("FW_STANDIN_FAIL");
    }

private:
    std::string oldPath_;
};

// Reduces source to its token texts, so two files compare equal when they differ only in spacing
// and line breaks.
std::vector<std::string> tokens(std::string_view source) {
    std::vector<std::string> out;
    for (const auto& t : dart::tokenize(source)) out.push_back(t.text);
    return out;
}

}  // namespace

TEST(CodeFilesTest, ManifestOptionsProvidersAndImports) {
    const std::string pubspec = CodeFiles::pubspec("shop_app", "1.0.0+1");
    // The name and version stand plain, as the manifest format has them.
    EXPECT_TRUE(pubspec.starts_with("name: shop_app\ndescription: 'A new Framewright layout'\npublish_to: 'none'\n"))
        << pubspec;
    EXPECT_NE(pubspec.find("version: 1.0.0+1\n\nenvironment:\n  sdk: ^3.7.2\n\ndependencies:\n  flutter:\n    sdk: flutter\n"
                           "  flutter_web_plugins:\n    sdk: flutter\n\n  collection: ^1.19.0\n  dio: ^5.7.0\n"),
              std::string::npos);
    EXPECT_NE(pubspec.find("  simple_animations: ^5.1.0\n\ndev_dependencies:\n  flutter_lints: ^5.0.0\n  build_runner: ^2.4.13\n"),
              std::string::npos);
    EXPECT_TRUE(pubspec.ends_with("  riverpod_generator: ^2.6.5\n\nflutter:\n  uses-material-design: true\n"));
    // Text that fails its check is quoted, so it cannot break the file.
    EXPECT_NE(CodeFiles::pubspec("a", "it's").find("version: 'it''s'\n"), std::string::npos);
    EXPECT_NE(CodeFiles::pubspec("a: b", "1.0.0").find("name: 'a: b'\n"), std::string::npos);
    // A version is three dot-separated numbers, optionally followed by a plus sign and a build
    // part, which may itself have dots and hyphens.
    for (const char* v : {"1.0.0", "12.3.45+6", "1.0.0+build.7-x"}) EXPECT_TRUE(CodeFiles::isVersion(v)) << v;
    // The cases include too few and too many numbers, empty parts and a leading letter. The one
    // with a line break would otherwise add a second name line to the manifest.
    for (const char* v : {"1.0", "1.0.0.0", "1..0", "1.0.0+", "1.0.0+a..b", "v1.0.0", "1.0.0\nname: x", ""})
        EXPECT_FALSE(CodeFiles::isVersion(v)) << v;
    EXPECT_EQ(CodeFiles::analysisOptions(),
              "include: package:flutter_lints/flutter.yaml\n\nanalyzer:\n  exclude:\n    - \"build/**\"\n"
              "    - \"**/*.g.dart\"\n    - \"**/*.freezed.dart\"\n\nformatter:\n  page_width: 100\n");

    // The package name is derived from the layout name, so "Shop App" becomes shop_app in the
    // import.
    EXPECT_EQ(CodeFiles::getLayoutImportPath("Shop App", "structures/user.dart"),
              "import 'package:shop_app/structures/user.dart'");
    // An entry that is already an import passes through unchanged; just bare paths are resolved
    // against the package.
    EXPECT_EQ(CodeFiles::getLayoutImportPath("Shop App", "import 'dart:io'"), "import 'dart:io'");
    // Import lines are sorted by plain text comparison.
    EXPECT_EQ(CodeFiles::dartSource("Shop App", GeneratedCode{"File? f;", {"structures/user.dart", "import 'dart:io'"}}),
              "import 'dart:io';\nimport 'package:shop_app/structures/user.dart';\n\nFile? f;\n");
    // The imports must come before the part directive, as Dart requires. The dio function is what
    // the riverpod generator turns into dioProvider, which the API providers read.
    EXPECT_EQ(CodeFiles::dartSource("Shop App", CodeFiles::providers()),
              "import 'package:dio/dio.dart';\nimport 'package:hooks_riverpod/hooks_riverpod.dart';\n"
              "import 'package:riverpod_annotation/riverpod_annotation.dart';\n\npart 'providers.g.dart';\n\n"
              "@riverpod\nDio dio(Ref ref) => Dio();\n");
}

// Follows a full successful export with real processes, from the commands down to the contents of
// the files.
TEST(CodeWriterTest, ExportWithTheStandInTools) {
    TempDir tmp;
    StandIns standIns(tmp.path() / "log");
    codegen_test::PosixRunner runner;
    CodeWriter writer(runner, [&] { return tmp.downloads(); });
    const Layout layout = shopLayout();
    std::vector<ExportStep> steps;
    const auto result = exportNow(writer, layout, [&](ExportStep s) { steps.push_back(s); });
    ASSERT_TRUE(result.has_value()) << result.error().message << "\n" << result.error().output;
    const fs::path project = tmp.downloads() / "shop_app";
    EXPECT_EQ(*result, project);

    // The create command runs in the downloads folder because the project does not exist yet; the
    // other three run inside the project. The packages must be fetched before build_runner, which
    // is one of them.
    EXPECT_EQ(readLog(tmp.path() / "log"),
              (std::vector<Invocation>{{"flutter", tmp.downloads(), {"create", "shop_app", "--org", "com.example.app"}},
                                       {"flutter", project, {"pub", "get"}},
                                       {"dart", project, {"run", "build_runner", "build", "-d"}},
                                       {"dart", project, {"format", "."}}}));
    // Generating comes before creating, so a layout that cannot become code is found while the
    // disk is still untouched. The manifest is written before the fetch that reads it, and the
    // sources only after that fetch.
    EXPECT_EQ(steps, (std::vector<ExportStep>{ExportStep::downloads, ExportStep::tools, ExportStep::validate,
                                              ExportStep::generate,
                                              ExportStep::create, ExportStep::removeTests,
                                              ExportStep::writeConfiguration, ExportStep::fetchPackages,
                                              ExportStep::writeSources, ExportStep::buildRunner, ExportStep::format}));

    EXPECT_FALSE(fs::exists(project / "test"));
    EXPECT_EQ(readText(project / "lib/main.dart"), "void main() {}\n");
    EXPECT_EQ(readText(project / "pubspec.yaml"), CodeFiles::pubspec("shop_app", "1.0.0+1"));
    EXPECT_EQ(readText(project / "analysis_options.yaml"), CodeFiles::analysisOptions());

    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(project / "lib"))
        if (e.is_regular_file()) written.push_back(e.path().lexically_relative(project).string());
    // Directory iteration has no defined order, so the list is sorted before it is compared.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"lib/apis/auth.dart", "lib/apis/get_users.dart", "lib/main.dart",
                                                 "lib/providers.dart", "lib/structures/person.dart",
                                                 "lib/structures/status.dart"}));

    // The written file holds the import lines and the generated code, token for token.
    const CodeLayout code{layout.name, layout.structures, layout.apiGroups};
    const auto person = StructureCode::code(layout.structures[0], code);
    // The file on disk has been laid out, while person.code is raw, so the tokens are compared and
    // not the text.
    EXPECT_EQ(tokens(readText(project / "lib/structures/person.dart")),
              tokens("import 'package:freezed_annotation/freezed_annotation.dart';\n" + person.code));
    const std::string auth = readText(project / "lib/apis/auth.dart");
    EXPECT_NE(auth.find("Future<String> login("), std::string::npos);
    EXPECT_NE(auth.find("Future<String> logout("), std::string::npos);
    EXPECT_NE(auth.find("import 'package:shop_app/providers.dart';"), std::string::npos);
    // This comparison starts from dartSource and not from the raw code, because splitting long
    // argument lists adds trailing commas, which would count as extra tokens.
    EXPECT_EQ(tokens(auth), tokens(CodeFiles::dartSource(layout.name, ApiGroupCode::code(layout.apiGroups[0], code))));
}

// With shop_app and shop_app_2 both taken, the export goes to shop_app_3 and leaves the contents
// of the other two alone.
TEST(CodeWriterTest, AnExistingFolderIsKeptAndTheNextFreeNameUsed) {
    TempDir tmp;
    StandIns standIns(tmp.path() / "log");
    codegen_test::PosixRunner runner;
    CodeWriter writer(runner, [&] { return tmp.downloads(); });
    writeText(tmp.downloads() / "shop_app/test/mine.txt", "my notes");
    writeText(tmp.downloads() / "shop_app_2/keep.txt", "mine too");

    Layout layout;
    layout.name = "Shop App";
    const auto result = exportNow(writer, layout);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(*result, tmp.downloads() / "shop_app_3");
    EXPECT_EQ(readText(tmp.downloads() / "shop_app/test/mine.txt"), "my notes");
    EXPECT_EQ(readText(tmp.downloads() / "shop_app_2/keep.txt"), "mine too");
    const auto log = readLog(tmp.path() / "log");
    ASSERT_FALSE(log.empty());
    // The folder name carries the number but the package name must not, or the package imports in
    // the sources would not resolve. The extra --project-name option is passed when the two
    // differ; the plain export above does without it.
    EXPECT_EQ(log[0].args,
              (std::vector<std::string>{"create", "shop_app_3", "--org", "com.example.app", "--project-name", "shop_app"}));
    // A layout without data types or APIs gets only the providers file.
    EXPECT_TRUE(fs::exists(*result / "lib/providers.dart"));
    EXPECT_FALSE(fs::exists(*result / "lib/structures"));
    EXPECT_FALSE(fs::exists(*result / "lib/apis"));
    // Fifteen characters cover "name: shop_app" and its line break. Including the break matters,
    // since a name of shop_app_3 would otherwise match as well.
    EXPECT_EQ(readText(*result / "pubspec.yaml").substr(0, 15), "name: shop_app\n");
}

// A failure must name its step, pass on the tool's output and remove the folder this export made,
// but never one that was there before.
TEST(CodeWriterTest, AFailingToolEndsTheExportAtItsStep) {
    TempDir tmp;
    {
        StandIns standIns(tmp.path() / "log", "run");
        codegen_test::PosixRunner runner;
        CodeWriter writer(runner, [&] { return tmp.downloads(); });
        const auto result = exportNow(writer, shopLayout());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().step, ExportStep::buildRunner);
        // The message joins the program, its first argument and the exit status.
        EXPECT_EQ(result.error().message, "dart run: exited with status 3");
        EXPECT_EQ(result.error().output, "stand-in failure of run\n");
        // The three runs are create, pub get and the failing build_runner.
        EXPECT_EQ(readLog(tmp.path() / "log").size(), 3u);  // the formatter never ran
        // The unfinished project goes with all it held, so no half-made folders pile up.
        EXPECT_FALSE(fs::exists(tmp.downloads() / "shop_app"));
    }
    // A fetch that fails stops before any source is written, and the retry takes the same name.
    FakeRunner fake;
    fake.failOn = "pub";
    int fetchesBeforeSources = 0;
    // Runs while a command is in progress, when the last recorded command is the current one. It
    // counts a fetch only if the manifest is already there and the providers file is not, which
    // proves the order on disk.
    fake.during = [&] {
        if (fake.commands.back().arguments[0] == "pub" && fs::exists(tmp.downloads() / "shop_app/pubspec.yaml") &&
            !fs::exists(tmp.downloads() / "shop_app/lib/providers.dart"))
            ++fetchesBeforeSources;
    };
    CodeWriter writer(fake, [&] { return tmp.downloads(); });
    // The first attempt removes its folder, so the second finds shop_app free again and does not
    // move on to shop_app_2.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto result = exportNow(writer, shopLayout());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), (ExportFailure{ExportStep::fetchPackages, "flutter pub: exited with status 1", "boom"}));
        // The failing fetch is the last command, so the one before it is create, and its second
        // argument is the folder name.
        EXPECT_EQ(fake.commands[fake.commands.size() - 2].arguments[1], "shop_app");
        EXPECT_TRUE(fs::is_empty(tmp.downloads()));
    }
    // One counted fetch for each of the two attempts.
    EXPECT_EQ(fetchesBeforeSources, 2);
    // A folder that was there before is the user's: a failed export into the next free name leaves it.
    writeText(tmp.downloads() / "shop_app/notes.txt", "mine");
    fake.failOn = "create";
    // Leaves a half-made folder behind, as a tool may do before it fails. The name is shop_app_2
    // because the notes now occupy shop_app.
    fake.during = [&] { fs::create_directories(tmp.downloads() / "shop_app_2/lib"); };
    ASSERT_FALSE(exportNow(writer, shopLayout()).has_value());
    EXPECT_EQ(readText(tmp.downloads() / "shop_app/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(tmp.downloads() / "shop_app_2"));
    // Nor does a failure before the project is created touch a folder of its name.
    fake.failOn.clear();
    Layout broken = shopLayout();
    // Two numbers are not a valid version, so this export ends at validation, before a folder has
    // been chosen for removal or creation.
    broken.properties.version = "1.0";
    ASSERT_FALSE(exportNow(writer, broken).has_value());
    EXPECT_EQ(readText(tmp.downloads() / "shop_app/notes.txt"), "mine");
    // A tool that is missing cannot be started.
    {
        codegen_test::PosixRunner runner;
        // A program that cannot be started is an error of its own kind, distinct from one that ran
        // and returned a non-zero status.
        const auto missing = runner.run({"fw-no-such-tool", {}, tmp.path()});
        ASSERT_FALSE(missing.has_value());
        EXPECT_EQ(missing.error().message, "could not be started");
    }
}

// Both tools are looked up before either is run, so a missing dart is reported even though flutter
// is there and create would have worked.
TEST(CodeWriterTest, MissingToolsStopTheExportBeforeAnythingRuns) {
    TempDir tmp;
    // Only the stand-in `flutter` is on the search path.
    const fs::path bin = tmp.path() / "bin";
    fs::create_directories(bin);
    const char* root = std::getenv("FW_SOURCE_DIR");
    const fs::path standins = root ? fs::path(root) / "tests/keystone/codegen/standins"
                                   : fs::path(__FILE__).parent_path() / "standins";
    // The copy keeps the file's permissions, so the tool stays executable and counts as found.
    fs::copy_file(standins / "flutter", bin / "flutter");
    // A copy is needed because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", bin.c_str(), 1);
    setenv("FW_STANDIN_LOG", (tmp.path() / "log").c_str(), 1);
    codegen_test::PosixRunner runner;
    CodeWriter writer(runner, [&] { return tmp.downloads(); });
    const auto result = exportNow(writer, shopLayout());
    // The environment is put back before the first ASSERT, which would leave the test on failure
    // and pass the shortened PATH on to later tests.
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("FW_STANDIN_LOG");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().step, ExportStep::tools);
    EXPECT_EQ(result.error().message,
              "The command \"dart\" was not found on the search path (PATH); install the Flutter SDK and add its bin "
              "folder to PATH");
    EXPECT_FALSE(fs::exists(tmp.path() / "log"));
    EXPECT_TRUE(fs::is_empty(tmp.downloads()));

    FakeRunner fake;
    fake.missing = {"flutter", "dart"};
    CodeWriter other(fake, [&] { return tmp.downloads(); });
    const auto neither = exportNow(other, shopLayout());
    ASSERT_FALSE(neither.has_value());
    // Searching backwards from position 0 can only match at the start, so this is a prefix check;
    // the rest of the message is left open.
    EXPECT_EQ(neither.error().message.rfind("The commands \"flutter\" and \"dart\" were not found", 0), 0u)
        << neither.error().message;
    EXPECT_TRUE(fake.commands.empty());
}

// Each row breaks one thing in a valid layout and names the step that must catch it. Names,
// versions and bundle ids are caught in validation, while clashing files and bad type names show
// up when code is generated.
TEST(CodeWriterTest, NothingRunsForALayoutThatCannotBeExported) {
    TempDir tmp;
    // Hands the change a fresh shop layout, so the rows cannot affect each other.
    auto with = [](auto change) {
        Layout l = shopLayout();
        change(l);
        return l;
    };
    const struct {
        Layout layout;
        ExportStep step;
        // Holds the start of the expected message, not necessarily all of it. In the first row,
        // spaces and the hyphen turn into underscores but the semicolon and tilde remain, which
        // makes "shop_app;_rm_rf_~" an invalid package name.
        std::string message;
    } rows[] = {
        {with([](Layout& l) { l.name = "Shop App; rm -rf ~"; }), ExportStep::validate,
         "The layout name \"Shop App; rm -rf ~\" gives the package name \"shop_app;_rm_rf_~\", which is not valid"},
        {with([](Layout& l) { l.name = "9 Lives"; }), ExportStep::validate, "The layout name \"9 Lives\""},
        {with([](Layout& l) { l.name = "Class"; }), ExportStep::validate, "The layout name \"Class\" gives the package name \"class\", which is a reserved word"},
        {with([](Layout& l) { l.name = "Dio"; }), ExportStep::validate,
         "The layout name \"Dio\" gives the package name \"dio\", which is the name of a package"},
        {with([](Layout& l) { l.properties.version = "1.0"; }), ExportStep::validate, "The version \"1.0\" must be"},
        {with([](Layout& l) { l.properties.version = "1.0.0\nname: evil"; }), ExportStep::validate, "The version"},
        {with([](Layout& l) { l.properties.bundleId = "com.example app"; }), ExportStep::validate, "Bundle id must be"},
        {with([](Layout& l) { l.properties.bundleId = "com.ex'; x"; }), ExportStep::validate, "Bundle id must be"},
        {with([](Layout& l) { l.properties.bundleId = "app"; }), ExportStep::validate, "Bundle id must be"},
        {with([](Layout& l) { l.properties.bundleId = "com.example.app-beta"; }), ExportStep::validate, "Bundle id must be"},
        {with([](Layout& l) { l.structures.push_back(record("struct_x", "User", {})); l.structures.push_back(record("struct_y", "User", {})); }),
         ExportStep::generate,
         "The data type \"User\" and the data type \"User\" would both be written to lib/structures/user.dart"},
        {with([](Layout& l) { l.apis.push_back(exportApi("auth", std::nullopt)); }), ExportStep::generate,
         "The API group \"Auth\" and the API \"auth\" would both be written to lib/apis/auth.dart"},
        {with([](Layout& l) { l.structures[0].name = "Person {} void x() {"; }), ExportStep::generate,
         "Data type \"Person {} void x() {\": Structure name must be in PascalCase"},
    };
    for (const auto& r : rows) {
        // A new runner per row, so that the empty command list speaks for that row alone.
        FakeRunner fake;
        CodeWriter writer(fake, [&] { return tmp.downloads(); });
        const auto result = exportNow(writer, r.layout);
        ASSERT_FALSE(result.has_value()) << r.message;
        EXPECT_EQ(result.error().step, r.step) << r.message;
        EXPECT_EQ(result.error().message.rfind(r.message, 0), 0u) << result.error().message;
        EXPECT_TRUE(fake.commands.empty()) << r.message;
    }
    // After all the rows the folder is still empty: neither validation nor generation writes to
    // it.
    EXPECT_TRUE(fs::is_empty(tmp.downloads()));
    EXPECT_TRUE(fs::exists(tmp.path() / "Downloads"));

    // Without a Downloads folder nothing is done.
    FakeRunner fake;
    // The callback may return no folder at all, and the export then fails at its first step.
    CodeWriter writer(fake, [] { return std::nullopt; });
    const auto result = exportNow(writer, shopLayout());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().step, ExportStep::downloads);
    EXPECT_TRUE(fake.commands.empty());
}

TEST(CodeWriterTest, CommandsAreAwaitedOneByOneAndASecondExportIsRefused) {
    TempDir tmp;
    FakeRunner fake;
    // Deferred commands are recorded but stay pending until resume() is called, which lets the
    // test look at the state between two commands.
    fake.defer = true;
    // Declared outside the block because the callback writes to it after the writer is gone.
    std::optional<ExportResult> result;
    {
        CodeWriter writer(fake, [&] { return tmp.downloads(); });
        // The layout is a temporary: the export keeps what it needs.
        writer.writeLayoutCode(shopLayout(), [&](ExportResult r) { result = std::move(r); });
        ASSERT_EQ(fake.commands.size(), 1u);
        EXPECT_TRUE(writer.isRunning());

        // A second export on a busy writer is refused at once, through its own callback and with
        // the step start. It must neither run a command nor claim the next folder name.
        std::optional<ExportResult> second;
        writer.writeLayoutCode(shopLayout(), [&](ExportResult r) { second = std::move(r); });
        ASSERT_TRUE(second.has_value());
        ASSERT_FALSE(second->has_value());
        EXPECT_EQ(second->error().step, ExportStep::start);
        EXPECT_EQ(fake.commands.size(), 1u);
        EXPECT_FALSE(fs::exists(tmp.downloads() / "shop_app_2"));
        // The writer may go while its export runs.
    }
    // Each command starts only once the one before it has ended.
    for (std::size_t n = 1; n <= 4; ++n) {
        ASSERT_EQ(fake.commands.size(), n);
        ASSERT_EQ(fake.pending.size(), 1u);
        EXPECT_FALSE(result.has_value());
        // While the packages are being fetched, the manifest is written and the sources are not.
        if (n == 2) {
            EXPECT_TRUE(fs::exists(tmp.downloads() / "shop_app/pubspec.yaml"));
            EXPECT_FALSE(fs::exists(tmp.downloads() / "shop_app/lib/providers.dart"));
        }
        // Ends the waiting command, upon which the export carries on up to its next command or,
        // after the fourth, to its result.
        fake.resume();
    }
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value()) << result->error().message;
    EXPECT_EQ(**result, tmp.downloads() / "shop_app");
    EXPECT_TRUE(fs::exists(tmp.downloads() / "shop_app/lib/structures/person.dart"));

    // Once it ended, the next export runs.
    fake.defer = false;
    CodeWriter writer(fake, [&] { return tmp.downloads(); });
    const auto next = exportNow(writer, shopLayout());
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, tmp.downloads() / "shop_app_2");
    EXPECT_FALSE(writer.isRunning());
    // The same writer can be used again after it has finished. A failure would give an empty path
    // here and so a readable mismatch.
    EXPECT_EQ(exportNow(writer, shopLayout()).value_or(fs::path()), tmp.downloads() / "shop_app_3");
}

// Writing must not leave the project folder, whether through links left by a tool or through the
// path of a file to be written.
TEST(CodeWriterTest, FilesStayInsideTheProject) {
    TempDir tmp;
    const fs::path outside = tmp.path() / "outside";
    writeText(outside / "keep.txt", "keep");
    // The tool leaves a test folder that links elsewhere: the link goes, what it points to stays.
    FakeRunner fake;
    fake.during = [&] {
        // Only the first command, create, sets up the links; repeating this for later commands
        // would fail on links that exist or bring back the removed one.
        if (fake.commands.size() == 1) {
            fs::create_directories(tmp.downloads() / "shop_app/lib");
            fs::create_directory_symlink(outside, tmp.downloads() / "shop_app/test");
            fs::create_symlink(outside / "keep.txt", tmp.downloads() / "shop_app/pubspec.yaml");
        }
    };
    CodeWriter writer(fake, [&] { return tmp.downloads(); });
    ASSERT_TRUE(exportNow(writer, shopLayout()).has_value());
    // symlink_status looks at the link itself. A plain exists() on the path would follow a
    // leftover link instead of reporting on it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.downloads() / "shop_app/test")));
    EXPECT_EQ(readText(outside / "keep.txt"), "keep");
    // The manifest has to replace the link. Writing through it would have changed keep.txt, which
    // is checked just above.
    EXPECT_FALSE(fs::is_symlink(tmp.downloads() / "shop_app/pubspec.yaml"));

    const fs::path project = tmp.downloads() / "shop_app";
    // The paths climb out at the start or in the middle, are absolute, have an empty part or use
    // backslashes. They are refused by their text alone.
    for (const char* path : {"../escape.dart", "lib/../../escape.dart", "/etc/x.dart", "lib//x.dart", "lib\\..\\x.dart"})
        EXPECT_THROW(CodeWriter::dartFile(project, shopLayout(), path, GeneratedCode{"", {}}), CodegenError) << path;
    // This path looks harmless as text but leads outside through a linked folder, so the check has
    // to look at the disk as well.
    fs::create_directory_symlink(outside, project / "lib/linked");
    EXPECT_THROW(CodeWriter::dartFile(project, shopLayout(), "lib/linked/x.dart", GeneratedCode{"", {}}), CodegenError);
    EXPECT_FALSE(fs::exists(outside / "x.dart"));
    // An unclosed bracket is found when the code is laid out, and it surfaces as a SyntaxError,
    // not a CodegenError.
    EXPECT_THROW(CodeWriter::dartFile(project, shopLayout(), "lib/bad.dart", GeneratedCode{"f(", {}}), dart::SyntaxError);
    // Missing parent folders are created on the way. Without imports the file starts directly with
    // the code, and a final line break is added.
    CodeWriter::dartFile(project, shopLayout(), "lib/deep/new/ok.dart", GeneratedCode{"int x = 1;", {}});
    EXPECT_EQ(readText(project / "lib/deep/new/ok.dart"), "int x = 1;\n");
}
