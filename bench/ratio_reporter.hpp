#pragma once
// Runs a program's benchmarks and prints named ratios of two runs' times, both
// measured in the same program run:
//
//   int main(int argc, char** argv) {
//       return fwbench::runBenchmarks(argc, argv, {{"store / plain", "BM_Store", "BM_Plain"},
//                                                  {"8,000 / 1,000 items", "BM_List/8000", "BM_List/1000", 8.5}});
//   }
//
// A run is named by its function and its arguments ("BM_StoreClear/1000"),
// whatever iteration settings it has. Each benchmark runs kRepetitions times by
// default, the repetitions of all benchmarks shuffled into one order, so the
// baseline and the subject share the machine's load; a ratio is of the median
// repetition of each. Command-line flags still win
// (--benchmark_repetitions=9, --benchmark_filter=...).
#include "sprig/heap.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fwbench {

inline constexpr int kRepetitions = 5;

struct Ratio {
    std::string label;
    std::string over;   // the subject
    std::string under;  // the baseline
    std::optional<double> atMost = std::nullopt;  // the bound the ratio should keep, shown next to it
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                std::string key = run.run_name.function_name;
                if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
                seconds_[key].push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& r : ratios_) {
            const auto a = seconds_.find(r.over);
            const auto b = seconds_.find(r.under);
            if (a == seconds_.end() || b == seconds_.end()) {
                std::printf("%s: not run (%s over %s)\n", r.label.c_str(), r.over.c_str(), r.under.c_str());
                continue;
            }
            const double over = median(a->second), under = median(b->second);
            const double ratio = under > 0 ? over / under : 0;
            std::printf("%s: %.3f (median of %zu and %zu repetitions: %s over %s)", r.label.c_str(), ratio,
                        a->second.size(), b->second.size(), format(over).c_str(), format(under).c_str());
            if (r.atMost) std::printf(", at most %g: %s", *r.atMost, ratio <= *r.atMost ? "kept" : "NOT KEPT");
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    // Median seconds of each run, by name.
    std::map<std::string, double> medians() const {
        std::map<std::string, double> out;
        for (const auto& [name, times] : seconds_) out[name] = median(times);
        return out;
    }

private:
    static std::string format(double seconds) {
        char text[32];
        if (seconds >= 1) std::snprintf(text, sizeof text, "%.3f s", seconds);
        else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        else std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
        return text;
    }

    std::vector<Ratio> ratios_;
    std::map<std::string, std::vector<double>> seconds_;
};

// Google Benchmark's main with the defaults above; returns the exit status.
inline int runBenchmarks(int argc, char** argv, std::vector<Ratio> ratios = {}, int defaultRepetitions = kRepetitions) {
    // The heap is kept as the program keeps it.
    sprig::keepFreedHeap();
    // Defaults go first, so the command line's own flags override them.
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(defaultRepetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), {repetitions.data(), interleave.data()});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace fwbench
