#pragma once
// The project export: a new app project for the exported toolkit in the user's
// Downloads folder, created and built by the toolkit's command-line tools and
// filled with the layout's generated sources.

#include "keystone/codegen/generated_code.hpp"
#include "keystone/codegen/process_runner.hpp"

#include <atomic>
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

    CodeWriter(ProcessRunner& runner, DownloadsFolder downloads);

    // The whole export, one awaited command after the other. Everything that
    // can be checked is checked before the first command runs; a failure later
    // leaves what was written. A call while an export runs is refused.
    ExportResult writeLayoutCode(const Layout& layout, const Progress& progress = {});

    // Writes one formatted source file at `relativePath` ("lib/…", segments
    // separated by "/") inside the project. Throws CodegenError for a path that
    // would leave the project, dart::SyntaxError for text that cannot be read,
    // and std::filesystem::filesystem_error when the file cannot be written.
    static void dartFile(const std::filesystem::path& projectDirectory, const Layout& layout,
                         std::string_view relativePath, const GeneratedCode& generated);

private:
    ExportResult run(const Layout& layout, const Progress& progress);

    ProcessRunner& runner_;
    DownloadsFolder downloads_;
    std::atomic<bool> running_{false};
};

}  // namespace keystone
