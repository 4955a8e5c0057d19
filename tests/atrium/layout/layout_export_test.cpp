// The export from the top bar, end to end: the real writer and process runner
// with stand-in `flutter` and `dart` commands on PATH, into a temporary
// Downloads folder.

#include "layout_window_fixture.hpp"

#include "atrium/layout/layout_export.hpp"

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <filesystem>

using namespace atriumtest;
namespace fs = std::filesystem;

namespace {

class LayoutExportTest : public LayoutWindowTest {
protected:
    void SetUp() override {
        LayoutWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        downloads = fs::path(dir.path().toStdString()) / "Downloads";
        fs::create_directories(downloads);
        hold = fs::path(dir.path().toStdString()) / "hold";
        oldPath = std::getenv("PATH");
        const fs::path standIns = fwtest::sourceDir() / "tests/atrium/layout/standins";
        setenv("PATH", (standIns.string() + ":" + oldPath).c_str(), 1);
        setenv("FRAMEWRIGHT_DOWNLOADS_DIR", downloads.c_str(), 1);
        unsetenv("FW_STANDIN_FAIL");
        unsetenv("FW_STANDIN_HOLD");
    }
    void TearDown() override {
        // An export still running finishes before the window goes.
        std::ofstream(hold).put('\n');
        if (page()) {
            EXPECT_TRUE(waitUntil([&] { return !exportButton() || !running(); }));
        }
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("FRAMEWRIGHT_DOWNLOADS_DIR");
        unsetenv("FW_STANDIN_FAIL");
        unsetenv("FW_STANDIN_HOLD");
        LayoutWindowTest::TearDown();
    }

    lumen::LumenButton* exportButton() const { return page() ? page()->topBar()->exportButton() : nullptr; }
    bool running() const { return atrium->codeWriter->isRunning(); }
    QStringList panel() const {
        auto* p = page() ? page()->topBar()->exportPanel() : nullptr;
        return p ? p->lines() : QStringList();
    }
    bool panelHas(const QString& line) const { return panel().contains(line); }

    QTemporaryDir dir;
    fs::path downloads;
    fs::path hold;
    std::string oldPath;
};

}  // namespace

TEST_F(LayoutExportTest, ShowsEachStepThenTheFolderAndRefusesASecondExportMeanwhile) {
    setenv("FW_STANDIN_HOLD", hold.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(open());
    click(exportButton());
    // Held in "flutter create": the steps so far, the current one last.
    ASSERT_TRUE(waitUntil([&] { return panelHas("… Creating the project"); })) << panel().join("\n").toStdString();
    EXPECT_EQ(panel().first(), "Export of \"Shop App\"");
    EXPECT_TRUE(panelHas("✓ Generating the source"));
    EXPECT_TRUE(running());

    // The panel closes by a click outside; the export goes on.
    click(page()->content());
    ASSERT_TRUE(waitUntil([&] { return page()->topBar()->exportPanel() == nullptr; }));
    EXPECT_TRUE(running());
    // A second export while it runs starts nothing, says so, and shows the running one.
    click(exportButton());
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::count(toastTexts(), "info: " + std::string(LayoutExport::kRefused)) == 1;
    }));
    EXPECT_TRUE(panelHas("… Creating the project")) << panel().join("\n").toStdString();
    EXPECT_TRUE(running());

    std::ofstream(hold).put('\n');
    const fs::path project = downloads / "shop_app";
    const QString done = "Exported to " + QString::fromStdString(project.string());
    ASSERT_TRUE(waitUntil([&] { return panelHas(done); })) << panel().join("\n").toStdString();
    EXPECT_EQ(panel(), (QStringList{"Export of \"Shop App\"", "✓ Finding the Downloads folder",
                                    "✓ Finding the Flutter tools", "✓ Checking the layout settings", "✓ Generating the source",
                                    "✓ Creating the project", "✓ Removing the test folder",
                                    "✓ Writing the project settings", "✓ Fetching packages",
                                    "✓ Writing the source files", "✓ Running the code generator",
                                    "✓ Formatting the source", done}));
    EXPECT_TRUE(fs::exists(project / "lib/structures/person.dart"));
    const auto toasts = toastTexts();
    EXPECT_EQ(std::ranges::count(toasts, "success: Exported \"Shop App\" to " + project.string()), 1);
    EXPECT_FALSE(running());
}

TEST_F(LayoutExportTest, AFailingToolShowsItsStepMessageAndOutput) {
    setenv("FW_STANDIN_FAIL", "run", 1);  // dart run build_runner build
    ASSERT_NO_FATAL_FAILURE(open());
    click(exportButton());
    ASSERT_TRUE(waitUntil([&] { return !running() && !panel().isEmpty() && panel().size() > 2 &&
                                       panel().last().contains("stand-in failure"); }))
        << panel().join("\n").toStdString();
    auto* exporter = page()->topBar()->exportPanel();
    ASSERT_TRUE(exporter);
    const QStringList lines = panel();
    EXPECT_TRUE(lines.contains("✗ Running the code generator")) << lines.join("\n").toStdString();
    EXPECT_FALSE(lines.contains("✓ Formatting the source"));
    // The writer's message under the failing step's title, then the tool's output.
    const auto failed = std::ranges::find_if(lines, [](const QString& l) { return l.startsWith("Running the code generator failed: "); });
    ASSERT_NE(failed, lines.end());
    EXPECT_GT(failed->size(), QStringLiteral("Running the code generator failed: ").size());
    EXPECT_EQ(lines.last(), "stand-in failure of run\n");
    const auto toasts = toastTexts();
    EXPECT_EQ(std::ranges::count_if(toasts, [](const std::string& t) {
                  return t.starts_with("error: Running the code generator failed: ");
              }),
              1);
    // The unfinished project is gone; Downloads is as it was.
    EXPECT_TRUE(fs::is_empty(downloads));
}

TEST_F(LayoutExportTest, AMissingToolIsNamedBeforeAnythingRuns) {
    // Only `flutter` is on the search path.
    const fs::path bin = fs::path(dir.path().toStdString()) / "bin";
    fs::create_directories(bin);
    fs::copy_file(fwtest::sourceDir() / "tests/atrium/layout/standins/flutter", bin / "flutter");
    ASSERT_NO_FATAL_FAILURE(open());
    setenv("PATH", bin.c_str(), 1);  // the fixture restores it
    click(exportButton());
    ASSERT_TRUE(waitUntil([&] { return !running() && panelHas("✗ Finding the Flutter tools"); }))
        << panel().join("\n").toStdString();
    EXPECT_TRUE(panelHas("Finding the Flutter tools failed: The command \"dart\" was not found on the search path "
                         "(PATH); install the Flutter SDK and add its bin folder to PATH"))
        << panel().join("\n").toStdString();
    EXPECT_TRUE(fs::is_empty(downloads));
}

TEST_F(LayoutExportTest, TheResultPanelClosesOnEscapeAndTheClickOutsideThatClosesItStillActs) {
    ASSERT_NO_FATAL_FAILURE(open());
    click(exportButton());
    ASSERT_TRUE(waitUntil([&] { return !running() && page()->topBar()->exportPanel() != nullptr; }));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return page()->topBar()->exportPanel() == nullptr; }));

    // Open again (it shows the last result), then one click on the side bar:
    // the panel closes and the data types open.
    click(exportButton());
    ASSERT_TRUE(waitUntil([&] { return !running() && page()->topBar()->exportPanel() != nullptr; }));
    click(page()->sidebar()->entry(LayoutTab::structure));
    EXPECT_TRUE(at(BaseStructureRoute{project.id, layout.id}.location()));
    EXPECT_TRUE(waitUntil([&] { return !page() || page()->topBar()->exportPanel() == nullptr; }));
}
