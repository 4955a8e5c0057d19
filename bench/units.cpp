// Reading and writing 10,000 units of mixed kinds through the value model,
// next to a plain parse and dump of the same text: the printed ratio of the two
// is the model's overhead.

#include "keystone/actions/node.hpp"
#include "keystone/values/unit.hpp"

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <string>

namespace {

using namespace keystone;
using sprig::Json;

// An action node to nest inside a function unit: sampleStep(5) is "node_5", which sets var_5 to
// the integer 5.
Node sampleStep(int i) {
    return Node{"node_" + std::to_string(i), "Set", NodeType::setVariable, std::nullopt,
                NodeProperties{SetVariableNode{"var_" + std::to_string(i), toUnit(std::int64_t(i))}}};
}

Unit sampleUnit(int i) {
    // The remainder picks the kind, so 10,000 units hold 1,250 of each, spread evenly through the
    // document.
    switch (i % 8) {
        case 0: return toUnit("text " + std::to_string(i));
        case 1: return toUnit(std::int64_t(i));
        // Quarters are exact in binary, and with i % 8 == 2 the result always ends in .5 (2 gives
        // 0.5, 10 gives 2.5), so the number keeps its fraction in the text.
        case 2: return toUnit(i * 0.25);
        // Opaque alpha with the index in the low bits: 11 gives 0xFF00000B. Indexes below 10,000
        // never reach the alpha byte.
        case 3: return toUnit(Color::fromArgb32(0xFF000000u + static_cast<std::uint32_t>(i)));
        case 4:
            // A variable with two chained path steps, the second carrying an argument that is
            // itself a unit, so reading has to recurse.
            return Unit::ofVariable("var_" + std::to_string(i),
                                    {VariablePath{"method_string-trim", {}},
                                     VariablePath{"method_string-length", {VariableValue{"p", toUnit(true)}}}});
        case 5: return Unit{FunctionUnit("fn", "d", sampleStep(i), IntegerValue{i}), std::nullopt};
        case 6:
            // The empty third entry checks that a missing list item survives the round trip in its
            // place.
            return Unit::ofValue(ListValue{{toValue("a"), IntegerValue{i}, std::nullopt, BooleanValue{true}}});
        default:
            return Unit::ofValue(UnitJsonValue{FieldMap<Unit>{{{"name", toUnit("n")}, {"age", toUnit(std::int64_t(i))}}}});
    }
}

const std::string& documentText() {
    // Built on first use and kept, so both benchmarks read the same text. Its cost falls outside
    // their timed loops, as each fetches the text beforehand.
    static const std::string text = [] {
        Json arr = Json::array();
        for (int i = 0; i < 10'000; ++i) arr.push_back(UnitConverter::toJson(sampleUnit(i)));
        return arr.dump();
    }();
    return text;
}

void PlainJsonParseAndDump(benchmark::State& state) {
    const std::string& text = documentText();
    for (auto _ : state) {
        Json doc = Json::parse(text);
        std::string out = doc.dump();
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(PlainJsonParseAndDump)->Unit(benchmark::kMillisecond);

void UnitsReadAndWrite(benchmark::State& state) {
    const std::string& text = documentText();
    for (auto _ : state) {
        Json doc = Json::parse(text);
        std::vector<Unit> units;
        units.reserve(doc.size());
        // All units are read into the vector before any is written, so the whole document exists
        // as model values at once.
        for (const Json& u : doc) units.push_back(UnitConverter::fromJson(u));
        Json arr = Json::array();
        for (const Unit& u : units) arr.push_back(UnitConverter::toJson(u));
        std::string out = arr.dump();
        // The text must come back byte for byte. That can be demanded because documentText was
        // itself produced by UnitConverter::toJson and dump.
        if (out != text) state.SkipWithError("round trip changed the text");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(UnitsReadAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return fwbench::runBenchmarks(argc, argv, {{"units / plain", "UnitsReadAndWrite", "PlainJsonParseAndDump"}});
}
