// Strict typed reads against nlohmann's unchecked access on the same records;
// the printed ratio is the strict reads' overhead.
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

}  // namespace

int main(int argc, char** argv) {
    return fwbench::runBenchmarks(argc, argv, {{"strict / unchecked", "BM_StrictReads", "BM_BaselineUncheckedReads"}});
}
