#pragma once
// The project export: a new app project for the exported toolkit in the user's
// Downloads folder, created and built by the toolkit's command-line tools and
// filled with the layout's generated sources.

#include "keystone/codegen/generated_code.hpp"
#include "sprig/process.hpp"

#include <atomic>
#include <memory>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keystone {

struct Layout;

enum class ExportStep {
    start,               // another export is running
    downloads,           // finding the Downloads folder
    tools,               // finding `flutter` and `dart` on the search path
    validate,            // checking the layout's name, version and bundle id
    generate,            // generating and formatting the sources
    create,              // flutter create
    removeTests,         // removing the generated test folder
    writeConfiguration,  // the manifest and analysis options
    fetchPackages,       // flutter pub get
    writeSources,        // the generated files
    buildRunner,         // dart run build_runner build
    format,              // dart format
};

// What the user reads: "Creating the project" and so on.
std::string_view exportStepTitle(ExportStep step);

struct ExportFailure {
    ExportStep step;
    std::string message;
    std::string output;  // a tool's output when a command failed

    bool operator==(const ExportFailure&) const = default;
};

// The project folder, or why and where the export stopped.
using ExportResult = std::expected<std::filesystem::path, ExportFailure>;

// Why the layout cannot be exported under its settings, or none.
std::optional<std::string> exportSettingsProblem(const Layout& layout);

class CodeWriter {
public:
    using DownloadsFolder = std::function<std::optional<std::filesystem::path>()>;
    using Progress = std::function<void(ExportStep)>;
    using Done = std::function<void(ExportResult)>;

    // The runner must outlive every export started here.
    CodeWriter(sprig::ProcessRunner& runner, DownloadsFolder downloads);

    // Starts the whole export: one command after the other, each awaited
    // before the next step. Everything that can be checked is checked before
    // the first command runs, the tools on the search path included; a failure
    // once the project is being created removes the project folder this export
    // made (never a folder that was there before), so a retry gets the same
    // name. A call
    // while an export runs is refused. `done` gets the result once, possibly
    // before this returns; the layout is copied, so the caller need not wait.
    void writeLayoutCode(const Layout& layout, Done done, Progress progress = {});

    bool isRunning() const { return *running_; }

    // Writes one formatted source file at `relativePath` ("lib/…", segments
    // separated by "/") inside the project. Throws CodegenError for a path that
    // would leave the project, dart::SyntaxError for text that cannot be read,
    // and std::filesystem::filesystem_error when the file cannot be written.
    static void dartFile(const std::filesystem::path& projectDirectory, const Layout& layout,
                         std::string_view relativePath, const GeneratedCode& generated);

private:
    sprig::ProcessRunner& runner_;
    DownloadsFolder downloads_;
    // Shared with the running export, which may outlive this writer.
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace keystone
