// Runs every fuzz target's function over its seed corpus (one folder per
// target under the given root), so the targets keep building with g++ and
// their seeds keep passing in the test build. A broken property traps as it
// does under libFuzzer. Optional further arguments name the targets to run.
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define FW_FUZZ_TARGET(name) extern "C" int fwFuzz_##name(const std::uint8_t* data, std::size_t size);
#include "fuzz_targets.inc"
#undef FW_FUZZ_TARGET

namespace {

struct Target {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
#define FW_FUZZ_TARGET(name) {#name, fwFuzz_##name},
#include "fuzz_targets.inc"
#undef FW_FUZZ_TARGET
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEEDS_DIR [TARGET...]\n", argv[0]);
        return 2;
    }
    // Torn down before the leak check at exit, which would otherwise report
    // the font caches the application keeps for its life.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::filesystem::path root = argv[1];
    const std::vector<std::string> only(argv + 2, argv + argc);
    int status = 0;
    for (const Target& target : kTargets) {
        if (!only.empty() && std::find(only.begin(), only.end(), target.name) == only.end()) continue;
        std::vector<std::filesystem::path> files;
        const auto dir = root / target.name;
        if (std::filesystem::is_directory(dir))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
                if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            std::fprintf(stderr, "%s: no seeds in %s\n", target.name, dir.c_str());
            status = 1;
            continue;
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Named before it runs: a trap leaves the last name printed.
            std::fprintf(stderr, "%s: %s\n", target.name, file.filename().c_str());
            target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
        std::printf("%s: %zu seeds\n", target.name, files.size());
    }
    return status;
}
