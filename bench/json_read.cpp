// Strict typed reads against nlohmann's unchecked access on the same records;
// the printed ratio is the strict reads' overhead. And reading the text of a
// project's elements (objects nested a few levels, as the server sends them)
// with our reader against the library's own: the ratio is ours over theirs.
#include "sprig/json.hpp"

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

namespace {

sprig::Json makeRecords(int n) {
    sprig::Json arr = sprig::Json::array();
    for (int i = 0; i < n; ++i)
        arr.push_back({{"id", "el_" + std::to_string(i)}, {"index", i}, {"width", i * 0.5}, {"visible", i % 2 == 0}});
    return arr;
}

void BM_BaselineUncheckedReads(benchmark::State& state) {
    const auto records = makeRecords(10000);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& r : records)
            sum += r["id"].get_ref<const std::string&>().size() + r["index"].get<std::int64_t>() + r["width"].get<double>() +
                   r["visible"].get<bool>();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineUncheckedReads);

void BM_StrictReads(benchmark::State& state) {
    const auto records = makeRecords(10000);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& r : records)
            sum += sprig::readString(r, "id").size() + sprig::readInt(r, "index") + sprig::readDouble(r, "width") +
                   sprig::readBool(r, "visible");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StrictReads);

// Two thousand element-like records, each a few objects deep.
const std::string& elementsText() {
    static const std::string text = [] {
        sprig::Json arr = sprig::Json::array();
        for (int i = 0; i < 2000; ++i) {
            sprig::Json unit = {{"runtimeType", "value"}, {"value", i * 0.5}, {"unit", "px"}};
            sprig::Json general = {{"size", {{"width", unit}, {"height", unit}, {"min", nullptr}}},
                                   {"padding", {{"top", unit}, {"left", unit}, {"right", unit}, {"bottom", unit}}},
                                   {"transform", {{"opacity", unit}, {"rotation", unit}}}};
            arr.push_back({{"id", "ele_" + std::to_string(i)},
                           {"name", "Text " + std::to_string(i)},
                           {"properties", {{"general", general}, {"core", {{"text", {{"content", unit}}}}}}},
                           {"children", sprig::Json::array()}});
        }
        return arr.dump();
    }();
    return text;
}

void BM_BaselineLibraryParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sprig::Json::parse(elementsText()));
}
BENCHMARK(BM_BaselineLibraryParse)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sprig::parse(elementsText()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return fwbench::runBenchmarks(argc, argv, {{"strict / unchecked", "BM_StrictReads", "BM_BaselineUncheckedReads"},
                                            {"parse: ours / the library's", "BM_Parse", "BM_BaselineLibraryParse"}});
}
