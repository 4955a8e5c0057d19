// Highlighting a generated source file of 5,000 lines against formatting the
// same text with our own formatter, in the same run.

#include "ratio_reporter.hpp"

#include "atrium/code/dart_highlight.hpp"

#include "keystone/codegen/dart_format.hpp"
#include "keystone/codegen/structure_code.hpp"

#include <QGuiApplication>
#include <QTextDocument>

#include <string>

namespace {

using namespace keystone;

// Data types with a field of each kind, generated and formatted until the
// file has at least 5,000 lines.
const std::string& source() {
    // The text is built on the first call and then shared by reference, so the benchmarks work on
    // the same source.
    static const std::string text = [] {
        std::vector<Structure> types;
        std::string code;
        // The lines are counted before formatting, so the final count can differ from the one that
        // ends the loop. Each pass adds at least one newline, so the loop ends.
        for (int i = 0; std::count(code.begin(), code.end(), '\n') < 5000; ++i) {
            std::vector<TypeField> fields;
            const ValueType kinds[] = {ValueType::string, ValueType::integer, ValueType::double_, ValueType::boolean,
                                       ValueType::dateTime};
            // The bound has to match the length of kinds. The flag is true for fields 0, 2 and 4.
            for (int f = 0; f < 5; ++f)
                fields.push_back(TypeField{"field_" + std::to_string(f), "value" + std::to_string(f), std::nullopt,
                                           std::nullopt, NormalTypeDetails{kinds[f], f % 2 == 0, std::nullopt},
                                           false, std::nullopt});
            Structure s{"struct_" + std::to_string(i), "Record" + std::to_string(i), std::nullopt, StructureType::type,
                        std::nullopt, "layout_1", TypeProperties{std::move(fields)}};
            // The span only borrows s, so s must outlive the layout.
            const CodeLayout layout{"Shop App", std::span<const Structure>(&s, 1), {}};
            code += StructureCode::code(s, layout).code + "\n";
        }
        return dart::formatSource(code);
    }();
    return text;
}

// The denominator of both ratios. Its input has already been through the formatter once.
void BM_Format(benchmark::State& state) {
    const std::string& text = source();
    for (auto _ : state) benchmark::DoNotOptimize(dart::formatSource(text));
}
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond);

void BM_Highlight(benchmark::State& state) {
    // Converted outside the loop, so only the highlighting is timed.
    const QString text = QString::fromStdString(source());
    for (auto _ : state) benchmark::DoNotOptimize(atrium::highlightDart(text));
}
BENCHMARK(BM_Highlight)->Unit(benchmark::kMillisecond);

// The viewer's whole colouring: the spans applied to every block of a document.
void BM_HighlightDocument(benchmark::State& state) {
    QTextDocument document;
    document.setPlainText(QString::fromStdString(source()));
    // Declared after the document it points to, so it is destroyed first.
    atrium::DartHighlighter highlighter(&document, false);
    bool dark = false;
    // Starting from the false given to the constructor, the value flips on every pass, so no call
    // repeats the theme already set.
    for (auto _ : state) highlighter.setDark(dark = !dark);
}
BENCHMARK(BM_HighlightDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this has to come first;
    // no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // This first call of source() generates the text before any benchmark starts, keeping that
    // cost out of the timings.
    std::printf("source: %lld lines\n", static_cast<long long>(std::count(source().begin(), source().end(), '\n')));
    return fwbench::runBenchmarks(argc, argv,
                                  {{"highlight / format, 5,000 lines", "BM_Highlight", "BM_Format", 3.0},
                                   {"highlight into a document / format", "BM_HighlightDocument", "BM_Format"}});
}
