// Every file that the export writes is read by real parsers: the tree-sitter
// grammar of the exported language for the sources, a YAML parser for the
// manifest and options (tests/support/export_syntax.js, with the parsers from
// the test server's npm packages). Our own formatter only checks brackets.

#include "export_fixture.hpp"
#include "posix_runner.hpp"

#include "keystone/codegen/dart_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace export_fixture;

namespace {

fs::path sourceRoot() {
    if (const char* root = std::getenv("FW_SOURCE_DIR")) return root;
    // __FILE__ may be relative to the build folder, and node runs elsewhere.
    return fs::absolute(fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path());
}

// The parsers' verdict on the files: their output, or the failure with it.
sprig::ProcessResult parse(const std::vector<fs::path>& files) {
    std::vector<std::string> args{(sourceRoot() / "tests/support/export_syntax.js").string()};
    for (const auto& f : files) args.push_back(f.string());
    return codegen_test::PosixRunner::run({"node", std::move(args), fs::temp_directory_path()});
}

// What the export itself wrote: the toolkit's stand-in leaves lib/main.dart.
std::vector<fs::path> writtenFiles(const fs::path& project) {
    std::vector<fs::path> out{project / "pubspec.yaml", project / "analysis_options.yaml"};
    for (const auto& e : fs::recursive_directory_iterator(project / "lib"))
        if (e.is_regular_file() && e.path() != project / "lib/main.dart") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ExportSyntax, EveryWrittenFileParses) {
    for (const Layout& layout : {shopLayout(), hostileLayout()}) {
        SCOPED_TRACE(layout.name);
        TempDir tmp;
        FakeRunner fake;
        CodeWriter writer(fake, [&] { return tmp.downloads(); });
        const auto project = exportNow(writer, layout);
        ASSERT_TRUE(project.has_value()) << project.error().message;
        const auto files = writtenFiles(*project);
        ASSERT_GE(files.size(), 5u);

        const auto verdict = parse(files);
        EXPECT_TRUE(verdict.has_value()) << verdict.error().message << "\n" << verdict.error().output;

        // The written sources are formatted already: formatting again changes nothing.
        for (const auto& f : files) {
            if (f.extension() != ".dart") continue;
            const std::string text = readText(f);
            EXPECT_EQ(dart::formatSource(text), text) << f;
        }
    }
}

TEST(ExportSyntax, TheParsersReportWhatTheyCannotRead) {
    TempDir tmp;
    const fs::path dart = tmp.path() / "broken.dart";
    const fs::path yaml = tmp.path() / "pubspec.yaml";
    writeText(dart, "class A {\n  final x = ;\n}\n");
    writeText(yaml, "name: a\nname: b\n");
    const auto verdict = parse({dart, yaml});
    ASSERT_FALSE(verdict.has_value()) << *verdict;
    EXPECT_EQ(verdict.error().message, "exited with status 1") << verdict.error().output;
    EXPECT_NE(verdict.error().output.find(dart.string() + ":2:"), std::string::npos) << verdict.error().output;
    EXPECT_NE(verdict.error().output.find(yaml.string() + ":2:1: DUPLICATE_KEY"), std::string::npos)
        << verdict.error().output;
}
