// The palette's filtering per keystroke over 10,000 entries against a plain
// case-insensitive substring scan of the same names, in the same run.

#include "ratio_reporter.hpp"

#include "atrium/search/search.hpp"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using namespace atrium;

// Times the palette's filterSearch against a std::search scan on the same 10,000 generated names.
// entries() builds both inputs once in a single loop, one search element and one plain name per
// pass, so position i means the same entry in either list. The two benchmarks fetch their list
// before timing starts, then run the whole sequence of growing queries in each iteration. main
// pairs them by name for the printed ratio.
struct Entries {
    std::vector<SearchElement> elements;
    std::vector<std::string> names;
};

const Entries& entries() {
    static const Entries e = [] {
        Entries out;
        const char* words[] = {"Shop", "Admin", "Blog", "Checkout", "Orders", "Profile", "Settings", "Catalogue"};
        for (int i = 0; i < 10000; ++i) {
            // The two word indexes step at different rates, so names pair the words in varying
            // ways: 8 gives "Shop Admin 8" and 1224 gives "Shop Admin 1224", which still matches
            // the last and longest query.
            const std::string name = std::string(words[i % 8]) + " " + words[(i / 8) % 8] + " " + std::to_string(i);
            // Out of ten entries in a row one is a tab, one a project and eight are layouts.
            if (i % 10 == 0) {
                out.elements.push_back(tabSearchElement(Tab{"tab_" + std::to_string(i), TabType::code, name, "/", false}));
            } else if (i % 10 == 1) {
                keystone::Project p;
                p.name = name;
                out.elements.push_back(projectSearchElement(p));
            } else {
                keystone::Layout l;
                l.name = name;
                out.elements.push_back(layoutSearchElement(l));
            }
            out.names.push_back(name);
        }
        return out;
    }();
    return e;
}

// What a user types, one keystroke at a time.
const std::vector<std::string>& keystrokes() {
    static const std::vector<std::string> k{"s", "sh", "sho", "shop", "shop ", "shop a", "shop ad", "shop adm",
                                            "shop admi", "shop admin", "shop admin 1", "shop admin 12"};
    return k;
}

void BM_PaletteFilter(benchmark::State& state) {
    const auto& all = entries().elements;
    for (auto _ : state)
        for (const auto& query : keystrokes()) benchmark::DoNotOptimize(filterSearch(all, query));
}
BENCHMARK(BM_PaletteFilter)->Unit(benchmark::kMicrosecond);

void BM_PlainScan(benchmark::State& state) {
    const auto& names = entries().names;
    auto same = [](char a, char b) {
        // The casts matter because std::tolower is undefined for a negative char other than EOF.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (auto _ : state)
        for (const auto& query : keystrokes()) {
            std::vector<std::size_t> hits;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (std::search(names[i].begin(), names[i].end(), query.begin(), query.end(), same) != names[i].end())
                    hits.push_back(i);
            benchmark::DoNotOptimize(hits);
        }
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return fwbench::runBenchmarks(argc, argv,
                                  {{"palette filter / plain scan, 10,000 entries", "BM_PaletteFilter", "BM_PlainScan", 2.0}});
}
