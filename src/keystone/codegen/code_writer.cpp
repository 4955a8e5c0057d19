/*
 * Exports a layout as a Flutter project in the Downloads folder. An export first claims a shared
 * running flag, then checks the tools and settings and generates the sources in memory before the
 * first command. From there a chain of commands creates the project, fetches packages, runs the
 * code generator and formats the result, with files written between them; each completion callback
 * starts the next step. Success and failure both end in one place, which removes an unfinished
 * project, releases the flag and reports the result once.
 */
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
#include <system_error>
#include <vector>

namespace keystone {
namespace {

using dart::inQuotes;

namespace fs = std::filesystem;


// True when `path` is `root` or lies below it, both taken as they are on disk.
bool isWithin(const fs::path& path, const fs::path& root) {
    // weakly_canonical lets the tail of `path` be missing, but `root` must exist or canonical
    // throws. For root /a/b, /a/b/lib gives "lib" and passes, while /a/c gives "../c" and fails.
    const auto rel = fs::weakly_canonical(path).lexically_relative(fs::canonical(root));
    return !rel.empty() && *rel.begin() != "..";
}

// The file at a relative path of "/"-separated segments, kept inside the project.
fs::path projectFile(const fs::path& project, std::string_view relative) {
    fs::path out = project;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash still yields a last, empty segment: "lib/" reaches
    // start = 4 with size 4 and is refused. An empty path and a leading slash are refused the same
    // way.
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
    // Buffered text may fail only when it reaches the disk, so the flush comes before the test. A
    // failed open also leaves the stream in a failed state, and the one test covers both.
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
        // emplace keeps the first owner when the path is taken, so the message can name both
        // records. Without this, the later file would silently overwrite the earlier one.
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
    // Goes through `add` like the rest, so a record that maps to the same path is reported as a
    // clash.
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
        case ExportStep::tools: return "Finding the Flutter tools";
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
    // Reached only for a value outside the enumerators. The switch has no default label, so
    // compilers can warn when a new step lacks a title.
    return "Exporting";
}

std::optional<std::string> exportSettingsProblem(const Layout& layout) {
    // The checks run on the snake-case name, since that is what the manifest and the package
    // imports use. The first problem found is returned; the bundle identifier comes last, and its
    // result is passed on as it is.
    const std::string package = sprig::StringRecase::snakeCase(layout.name);
    if (!CodeFiles::isPackageName(package))
        return "The layout name " + inQuotes(layout.name) + " gives the package name " + inQuotes(package) +
               ", which is not valid: it must start with a letter and hold only letters, digits and underscores";
    if (dart::isReservedWord(package) || dart::isBuiltInWord(package))
        return "The layout name " + inQuotes(layout.name) + " gives the package name " + inQuotes(package) +
               ", which is a reserved word";
    // Pub does not let a package depend on itself, so a project named like one of its dependencies
    // could not fetch its packages.
    if (CodeFiles::isDependency(package))
        return "The layout name " + inQuotes(layout.name) + " gives the package name " + inQuotes(package) +
               ", which is the name of a package the project depends on";
    if (!CodeFiles::isVersion(layout.properties.version))
        return "The version " + inQuotes(layout.properties.version) +
               " must be major.minor.patch with an optional +build, such as 1.0.0+1";
    return bundleIdProblem(layout.properties.bundleId);
}

CodeWriter::CodeWriter(sprig::ProcessRunner& runner, DownloadsFolder downloads)
    : runner_(runner), downloads_(std::move(downloads)) {}

void CodeWriter::dartFile(const fs::path& projectDirectory, const Layout& layout, std::string_view relativePath,
                          const GeneratedCode& generated) {
    // The path is used as given, without the "lib/" that planSources puts in front. Errors reach
    // the caller as exceptions, not as an ExportFailure.
    writeFile(projectDirectory, relativePath, CodeFiles::dartSource(layout.name, generated));
}

namespace {

// One export from its checks to its last command. Each command's completion
// runs the next step; the job keeps itself alive through those callbacks.
class ExportJob : public std::enable_shared_from_this<ExportJob> {
public:
    ExportJob(sprig::ProcessRunner& runner, std::shared_ptr<std::atomic<bool>> running, CodeWriter::Progress progress,
              CodeWriter::Done done)
        : runner_(runner), running_(std::move(running)), progress_(std::move(progress)), done_(std::move(done)) {}

    // Everything before the first command: nothing on disk changes here.
    void begin(const Layout& layout, const CodeWriter::DownloadsFolder& downloadsFolder) {
        guarded([&] {
            enter(ExportStep::downloads);
            // An empty function counts as no folder found, instead of throwing when called.
            const auto downloads = downloadsFolder ? downloadsFolder() : std::nullopt;
            if (!downloads || !fs::is_directory(*downloads)) return fail("No Downloads folder was found");
            downloads_ = *downloads;

            enter(ExportStep::tools);
            // Both tools are looked up before failing, so one message can name both. The wording
            // uses only the first and last entries, so a third tool would need a new way of
            // joining them.
            std::vector<std::string> missing;
            for (const char* tool : {"flutter", "dart"})
                if (!runner_.isAvailable(tool)) missing.push_back(inQuotes(tool));
            if (!missing.empty())
                return fail("The command" + std::string(missing.size() > 1 ? "s " : " ") + missing.front() +
                            (missing.size() > 1 ? " and " + missing.back() + " were" : " was") +
                            " not found on the search path (PATH); install the Flutter SDK and add its bin folder "
                            "to PATH");

            enter(ExportStep::validate);
            if (auto problem = exportSettingsProblem(layout)) return fail(*problem);
            const std::string name = sprig::StringRecase::snakeCase(layout.name);
            pubspec_ = CodeFiles::pubspec(layout);

            enter(ExportStep::generate);
            sources_ = planSources(layout);

            // A folder of that name is the user's: the project goes to the first free name.
            folder_ = name;
            // symlink_status does not follow links, so even a dangling link counts as taken. For
            // "shop" the names tried are shop, shop_2, and so on up to shop_999.
            for (int n = 2; fs::exists(fs::symlink_status(downloads_ / folder_)); ++n) {
                if (n > 999) return fail("No free folder name for " + inQuotes(name) + " in Downloads");
                folder_ = name + "_" + std::to_string(n);
            }
            std::vector<std::string> create{"create", folder_, "--org", layout.properties.bundleId};
            // flutter create names the package after its folder. In shop_2 that would be shop_2,
            // while the generated imports say package:shop/, so the name is passed explicitly.
            if (folder_ != name) create.insert(create.end(), {"--project-name", name});
            // The name was free just now: what appears there from here on is this export's.
            owned_ = true;
            // Ownership is set before the command starts, so a folder left by a create that fails
            // halfway is removed too.
            command(ExportStep::create, {"flutter", std::move(create), downloads_}, &ExportJob::created);
        });
    }

private:
    using Next = void (ExportJob::*)();

    void created() {
        project_ = downloads_ / folder_;
        // symlink_status reports a link as a link, so only a real folder directly in Downloads is
        // accepted before anything in it is deleted or written.
        if (!fs::is_directory(fs::symlink_status(project_)) ||
            fs::canonical(project_).parent_path() != fs::canonical(downloads_))
            return fail("The project folder " + project_.string() + " was not created");

        enter(ExportStep::removeTests);
        const fs::path tests = project_ / "test";
        const auto testStatus = fs::symlink_status(tests);
        if (fs::is_symlink(testStatus)) {
            fs::remove(tests);  // the link only, never what it points to
        } else if (fs::is_directory(testStatus)) {
            if (fs::canonical(tests).parent_path() != fs::canonical(project_))
                return fail("The test folder is not inside the project");
            fs::remove_all(tests);
        }

        enter(ExportStep::writeConfiguration);
        // Replaces the manifest that flutter create wrote. It must be in place before pub get,
        // which resolves the packages listed in it.
        writeFile(project_, "pubspec.yaml", pubspec_);
        writeFile(project_, "analysis_options.yaml", CodeFiles::analysisOptions());

        command(ExportStep::fetchPackages, {"flutter", {"pub", "get"}, project_}, &ExportJob::fetched);
    }

    void fetched() {
        enter(ExportStep::writeSources);
        // The sources must be on disk before build_runner, which reads them to produce the .g.dart
        // and .freezed.dart parts. The -d flag lets it delete conflicting outputs instead of
        // stopping on them.
        for (const auto& file : sources_) writeFile(project_, file.path, file.text);
        command(ExportStep::buildRunner, {"dart", {"run", "build_runner", "build", "-d"}, project_}, &ExportJob::built);
    }

    // Formatting comes last so that it also covers the files build_runner has just written.
    void built() { command(ExportStep::format, {"dart", {"format", "."}, project_}, &ExportJob::formatted); }

    void formatted() { finish(project_); }

    void enter(ExportStep next) {
        // Set before the progress callback runs, so an exception thrown there is reported against
        // the new step.
        step_ = next;
        if (progress_) progress_(next);
    }

    void command(ExportStep next, sprig::ProcessCommand cmd, Next then) {
        enter(next);
        // Needs at least one argument; the text, such as "flutter create", opens the failure
        // message.
        const std::string what = cmd.program + " " + cmd.arguments.front();
        // shared_from_this works only because writeLayoutCode creates the job with make_shared.
        // The captured `self` is what keeps the job alive while a command runs.
        runner_.start(cmd, [self = shared_from_this(), what, then](sprig::ProcessResult result) {
            if (!result) {
                // Calls finish directly because fail has no room for the command's output.
                self->finish(std::unexpected(
                    ExportFailure{self->step_, what + ": " + result.error().message, std::move(result.error().output)}));
                return;
            }
            self->guarded([&] { (self.get()->*then)(); });
        });
    }

    template <class F>
    void guarded(F&& step) {
        // Turns an exception from a step into a reported failure. If it escaped into the runner's
        // callback instead, the running flag would stay set and block later exports.
        try {
            step();
        } catch (const std::exception& e) {
            fail(e.what());
        }
    }

    void fail(std::string message) { finish(std::unexpected(ExportFailure{step_, std::move(message), {}})); }

    void finish(ExportResult result) {
        // An exception thrown by `done_` inside a guarded step comes back here through fail; this
        // test keeps the result from being reported twice.
        if (finished_) return;
        finished_ = true;
        // Failures before the create command leave owned_ false, so the cleanup cannot touch a
        // folder that was there before.
        if (!result && owned_) removeProject();
        *running_ = false;  // before `done`, which may start the next export
        if (done_) done_(std::move(result));
    }

    // The unfinished project goes, so a failed export leaves no folder behind.
    // Only the folder directly in Downloads under the name this export took;
    // a link there is removed, never followed.
    void removeProject() {
        // The file system calls here report through `ec`, so a failed cleanup does not replace the
        // error already being reported.
        std::error_code ec;
        const fs::path target = downloads_ / folder_;
        const auto status = fs::symlink_status(target, ec);
        if (ec || !fs::exists(status)) return;
        if (fs::canonical(downloads_, ec) != fs::canonical(target.parent_path(), ec) || ec) return;
        fs::remove_all(target, ec);
    }

    // Held by reference: the runner must outlive the job.
    sprig::ProcessRunner& runner_;
    // Shared with the CodeWriter, so the job can still clear the flag if the writer is gone by
    // then.
    std::shared_ptr<std::atomic<bool>> running_;
    CodeWriter::Progress progress_;
    CodeWriter::Done done_;
    ExportStep step_ = ExportStep::start;
    bool finished_ = false;
    bool owned_ = false;  // the project folder's name was free when the project was created
    fs::path downloads_;
    fs::path project_;
    std::string folder_;
    // The manifest and sources are kept as finished text because later steps run from callbacks,
    // when the caller's layout may no longer exist.
    std::string pubspec_;
    std::vector<PlannedFile> sources_;
};

}  // namespace

void CodeWriter::writeLayoutCode(const Layout& layout, Done done, Progress progress) {
    bool idle = false;
    // Tests and sets the flag in one atomic step, so two callers cannot both start an export. The
    // refused call gets its own failure and leaves the running job alone; finish clears the flag.
    if (!running_->compare_exchange_strong(idle, true)) {
        if (done) done(std::unexpected(ExportFailure{ExportStep::start, "An export is already running; wait for it to finish", {}}));
        return;
    }
    auto job = std::make_shared<ExportJob>(runner_, running_, std::move(progress), std::move(done));
    // After this returns, only a pending command's callback holds the job; if begin has already
    // failed, the job ends with this function.
    job->begin(layout, downloads_);
}

}  // namespace keystone
