#pragma once
// Prints the runs as usual, then each named ratio of two runs' times, both
// measured in the same program run. A run is named by its function and its
// arguments ("BM_StoreClear/1000"), whatever iteration settings it has.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fwbench {

struct Ratio {
    std::string label;
    std::string over;
    std::string under;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                std::string key = run.run_name.function_name;
                if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
                times_[key] = run.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& r : ratios_) {
            const auto a = times_.find(r.over);
            const auto b = times_.find(r.under);
            if (a != times_.end() && b != times_.end() && b->second > 0)
                std::cout << r.label << ": " << a->second / b->second << "\n";
        }
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
};

}  // namespace fwbench
