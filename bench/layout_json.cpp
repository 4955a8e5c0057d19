// Reading and writing a layout of 10,000 elements of every kind through the
// records, next to a plain ordered_json parse and dump of the same text; the
// printed ratio is the records' time over the plain time.

#include "keystone/layout/layout.hpp"
#include "sprig/json.hpp"

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace keystone;
using sprig::Json;

Json load(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return sprig::parse(text.str());
}

// The test fixture's layout with its 25 elements copied 400 times under
// fresh ids (parents and children renamed alike).
const std::string& layoutText() {
    static const std::string text = [] {
        const std::filesystem::path tests = std::filesystem::path(FW_SOURCE_DIR) / "tests" / "keystone";
        Json layout = load(tests / "layout" / "fixtures" / "layout.json");
        const Json content = load(tests / "elements" / "fixtures" / "content.json");
        layout["pages"] = content.at("pages");
        layout["components"] = content.at("components");
        Json elements = Json::array();
        for (int copy = 0; elements.size() < 10'000; ++copy) {
            const std::string suffix = "_" + std::to_string(copy);
            for (Json e : content.at("elements")) {
                e["id"] = e["id"].get<std::string>() + suffix;
                if (e["elementId"].is_string()) e["elementId"] = e["elementId"].get<std::string>() + suffix;
                for (Json& child : e["children"]) child = child.get<std::string>() + suffix;
                elements.push_back(std::move(e));
            }
        }
        layout["elements"] = std::move(elements);
        return layout.dump();
    }();
    return text;
}

void PlainParseAndDump(benchmark::State& state) {
    const std::string& text = layoutText();
    for (auto _ : state) {
        const Json doc = Json::parse(text);
        std::string out = doc.dump();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(PlainParseAndDump)->Unit(benchmark::kMillisecond);

void LayoutReadAndWrite(benchmark::State& state) {
    const std::string& text = layoutText();
    if (Layout::fromJson(Json::parse(text)).toJson().dump() != text) state.SkipWithError("round trip changed the text");
    for (auto _ : state) {
        const Layout layout = Layout::fromJson(Json::parse(text));
        std::string out = layout.toJson().dump();
        benchmark::DoNotOptimize(out);
    }
    state.counters["elements"] = 10'000;
}
BENCHMARK(LayoutReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return fwbench::runBenchmarks(argc, argv, {{"records / plain", "LayoutReadAndWrite", "PlainParseAndDump"}});
}
