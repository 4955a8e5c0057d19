#include "keystone/codegen/code_writer.hpp"

#include "keystone/codegen/api_code.hpp"
#include "keystone/codegen/code_files.hpp"
#include "keystone/codegen/dart_format.hpp"
#include "keystone/codegen/dart_text.hpp"
#include "keystone/codegen/structure_code.hpp"
#include "keystone/layout/layout.hpp"
#include "sprig/text/recase.hpp"

#include <fstream>
#include <map>
#include <regex>
#include <system_error>
#include <vector>

namespace keystone {
namespace {

namespace fs = std::filesystem;

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::unexpected<ExportFailure> failure(ExportStep step, std::string message, std::string output = {}) {
    return std::unexpected(ExportFailure{step, std::move(message), std::move(output)});
}

// True when `path` is `root` or lies below it, both taken as they are on disk.
bool isWithin(const fs::path& path, const fs::path& root) {
    const auto rel = fs::weakly_canonical(path).lexically_relative(fs::canonical(root));
    return !rel.empty() && *rel.begin() != "..";
}

// The file at a relative path of "/"-separated segments, kept inside the project.
fs::path projectFile(const fs::path& project, std::string_view relative) {
    fs::path out = project;
    std::size_t start = 0;
    while (start <= relative.size()) {
        auto end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const auto segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
            segment.find('\0') != std::string_view::npos)
            throw CodegenError("The file path " + inQuotes(relative) + " would leave the project folder");
        out /= std::string(segment);
        start = end + 1;
    }
    return out;
}

void writeFile(const fs::path& project, std::string_view relative, const std::string& text) {
    const fs::path path = projectFile(project, relative);
    fs::create_directories(path.parent_path());
    // A folder reached through a link could lie anywhere.
    if (!isWithin(path.parent_path(), project))
        throw CodegenError("The file path " + inQuotes(relative) + " leads out of the project folder");
    // A link in the file's place is replaced, never written through.
    if (fs::is_symlink(fs::symlink_status(path))) fs::remove(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) throw fs::filesystem_error("cannot write the file", path, std::make_error_code(std::errc::io_error));
}

struct PlannedFile {
    std::string path;  // inside the project
    std::string text;
};

// Every source file of the export, generated and formatted before anything
// runs, so a layout that cannot be written changes nothing.
std::vector<PlannedFile> planSources(const Layout& layout) {
    const CodeLayout code{layout.name, layout.structures, layout.apiGroups};
    std::vector<PlannedFile> files;
    std::map<std::string, std::string> owners;  // file → the record that gives it
    auto add = [&](std::string path, const std::string& owner, const GeneratedCode& generated) {
        path = "lib/" + path;
        if (auto [it, fresh] = owners.emplace(path, owner); !fresh)
            throw CodegenError("The " + it->second + " and the " + owner + " would both be written to " + path +
                               "; give one of them another name");
        try {
            files.push_back({path, CodeFiles::dartSource(layout.name, generated)});
        } catch (const dart::SyntaxError& e) {
            throw CodegenError("The generated file " + path + " cannot be read (" + e.what() + ")");
        }
    };
    for (const auto& s : layout.structures)
        add(StructureCode::path(s), "data type " + inQuotes(s.name), StructureCode::code(s, code));
    add("providers.dart", "providers file", CodeFiles::providers());
    for (const auto& g : layout.apiGroups)
        add(ApiGroupCode::path(g), "API group " + inQuotes(g.name), ApiGroupCode::code(g, code));
    for (const auto& a : layout.apis) add(ApiCode::path(a, layout.apiGroups), "API " + inQuotes(a.name), ApiCode::code(a, code));
    return files;
}

}  // namespace

std::string_view exportStepTitle(ExportStep step) {
    switch (step) {
        case ExportStep::start: return "Starting the export";
        case ExportStep::downloads: return "Finding the Downloads folder";
        case ExportStep::validate: return "Checking the layout settings";
        case ExportStep::generate: return "Generating the source";
        case ExportStep::create: return "Creating the project";
        case ExportStep::removeTests: return "Removing the test folder";
        case ExportStep::writeConfiguration: return "Writing the project settings";
        case ExportStep::fetchPackages: return "Fetching packages";
        case ExportStep::writeSources: return "Writing the source files";
        case ExportStep::buildRunner: return "Running the code generator";
        case ExportStep::format: return "Formatting the source";
    }
    return "Exporting";
}

std::optional<std::string> exportSettingsProblem(const Layout& layout) {
    const std::string package = sprig::StringRecase::snakeCase(layout.name);
    static const std::regex packagePattern("[a-z][a-z0-9_]*");
    if (!std::regex_match(package, packagePattern))
        return "The layout name " + inQuotes(layout.name) + " gives the package name " + inQuotes(package) +
               ", which is not valid: it must start with a letter and hold only letters, digits and underscores";
    if (dart::isReservedWord(package) || dart::isBuiltInWord(package))
        return "The layout name " + inQuotes(layout.name) + " gives the package name " + inQuotes(package) +
               ", which is a reserved word";
    if (CodeFiles::isDependency(package))
        return "The layout name " + inQuotes(layout.name) + " gives the package name " + inQuotes(package) +
               ", which is the name of a package the project depends on";
    static const std::regex versionPattern(R"(\d+\.\d+\.\d+(\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?)");
    if (!std::regex_match(layout.properties.version, versionPattern))
        return "The version " + inQuotes(layout.properties.version) +
               " must be major.minor.patch with an optional +build, such as 1.0.0+1";
    static const std::regex bundlePattern(R"([A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+)");
    if (!std::regex_match(layout.properties.bundleId, bundlePattern))
        return "The bundle id " + inQuotes(layout.properties.bundleId) +
               " must be a reverse-domain name, such as com.example.app";
    return std::nullopt;
}

CodeWriter::CodeWriter(ProcessRunner& runner, DownloadsFolder downloads)
    : runner_(runner), downloads_(std::move(downloads)) {}

void CodeWriter::dartFile(const fs::path& projectDirectory, const Layout& layout, std::string_view relativePath,
                          const GeneratedCode& generated) {
    writeFile(projectDirectory, relativePath, CodeFiles::dartSource(layout.name, generated));
}

ExportResult CodeWriter::writeLayoutCode(const Layout& layout, const Progress& progress) {
    bool idle = false;
    if (!running_.compare_exchange_strong(idle, true))
        return failure(ExportStep::start, "An export is already running; wait for it to finish");
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = false; }
    } release{running_};
    return run(layout, progress);
}

ExportResult CodeWriter::run(const Layout& layout, const Progress& progress) {
    ExportStep step = ExportStep::downloads;
    auto enter = [&](ExportStep next) {
        step = next;
        if (progress) progress(next);
    };
    auto command = [&](ExportStep next, ProcessCommand cmd) -> std::optional<ExportFailure> {
        enter(next);
        auto result = runner_.run(cmd);
        if (result) return std::nullopt;
        return ExportFailure{next, cmd.program + " " + cmd.arguments.front() + ": " + result.error().message,
                             std::move(result.error().output)};
    };

    try {
        enter(ExportStep::downloads);
        const auto downloads = downloads_ ? downloads_() : std::nullopt;
        if (!downloads || !fs::is_directory(*downloads)) return failure(step, "No Downloads folder was found");

        enter(ExportStep::validate);
        if (auto problem = exportSettingsProblem(layout)) return failure(step, *problem);
        const std::string name = sprig::StringRecase::snakeCase(layout.name);

        enter(ExportStep::generate);
        const auto sources = planSources(layout);

        // A folder of that name is the user's: the project goes to the first free name.
        std::string folder = name;
        for (int n = 2; fs::exists(fs::symlink_status(*downloads / folder)); ++n) {
            if (n > 999) return failure(ExportStep::create, "No free folder name for " + inQuotes(name) + " in Downloads");
            folder = name + "_" + std::to_string(n);
        }
        std::vector<std::string> create{"create", folder, "--org", layout.properties.bundleId};
        if (folder != name) create.insert(create.end(), {"--project-name", name});
        if (auto f = command(ExportStep::create, {"flutter", create, *downloads})) return std::unexpected(*f);

        const fs::path project = *downloads / folder;
        if (!fs::is_directory(fs::symlink_status(project)) ||
            fs::canonical(project).parent_path() != fs::canonical(*downloads))
            return failure(step, "The project folder " + project.string() + " was not created");

        enter(ExportStep::removeTests);
        const fs::path tests = project / "test";
        const auto testStatus = fs::symlink_status(tests);
        if (fs::is_symlink(testStatus)) {
            fs::remove(tests);  // the link only, never what it points to
        } else if (fs::is_directory(testStatus)) {
            if (fs::canonical(tests).parent_path() != fs::canonical(project))
                return failure(step, "The test folder is not inside the project");
            fs::remove_all(tests);
        }

        enter(ExportStep::writeConfiguration);
        writeFile(project, "pubspec.yaml", CodeFiles::pubspec(layout));
        writeFile(project, "analysis_options.yaml", CodeFiles::analysisOptions());

        if (auto f = command(ExportStep::fetchPackages, {"flutter", {"pub", "get"}, project})) return std::unexpected(*f);

        enter(ExportStep::writeSources);
        for (const auto& file : sources) writeFile(project, file.path, file.text);

        if (auto f = command(ExportStep::buildRunner, {"dart", {"run", "build_runner", "build", "-d"}, project}))
            return std::unexpected(*f);
        if (auto f = command(ExportStep::format, {"dart", {"format", "."}, project})) return std::unexpected(*f);
        return project;
    } catch (const std::exception& e) {
        return failure(step, e.what());
    }
}

}  // namespace keystone
