// Building a record type and its nested types from a 5 MiB sample against
// parsing the same text; the printed ratio is what the walk adds to the parse.
#include "keystone/structure/structure_sample.hpp"
#include "sprig/json.hpp"

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <string>

namespace {

// An API reply: a few members, then a long list of records with nested objects and lists.
const std::string& sample() {
    static const std::string text = [] {
        std::string t = R"({"page":1,"total_count":123456789,"generated_at":"2024-03-01T09:05:00Z","data":[)";
        for (int i = 0; t.size() < (5u << 20); ++i) {
            if (i) t += ",";
            const std::string n = std::to_string(i);
            t += R"({"id":)" + n + R"(,"created_at":"2024-03-01T09:05:00Z","name":"item )" + n +
                 R"(","price":)" + n + R"(.5,"paid":false,"note":null,"tags":["a","b",null],)"
                 R"("customer":{"id":)" + n + R"(,"email":"user)" + n + R"(@example.com","address":{"city":"c","zip":"0"}},)"
                 R"("lines":[{"sku":"s)" + n + R"(","qty":2,"options":[{"key":"k","value":"v"}]}]})";
        }
        return t + "]}";
    }();
    return text;
}

void BM_ParseSample(benchmark::State& state) {
    const std::string& text = sample();
    for (auto _ : state) benchmark::DoNotOptimize(sprig::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSample)->Unit(benchmark::kMillisecond);

void BM_TypeFromSample(benchmark::State& state) {
    const std::string& text = sample();
    keystone::Structure type = keystone::Structure::empty(keystone::StructureType::type, "layout_1");
    type.name = "Order";
    for (auto _ : state) {
        auto built = keystone::structuresFromSample(type, text, {});
        if (!built) state.SkipWithError(built.error().c_str());
        benchmark::DoNotOptimize(built);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TypeFromSample)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return fwbench::runBenchmarks(argc, argv, {{"type from 5 MiB sample / parse", "BM_TypeFromSample", "BM_ParseSample", 3}});
}
