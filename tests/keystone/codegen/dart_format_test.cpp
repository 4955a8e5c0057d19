#include "keystone/codegen/dart_format.hpp"

#include <gtest/gtest.h>

using namespace keystone::dart;

namespace {

std::vector<std::string> texts(std::string_view source) {
    std::vector<std::string> out;
    for (const auto& t : tokenize(source)) out.push_back(t.text);
    return out;
}

std::size_t errorLine(std::string_view source) {
    try {
        formatSource(source);
    } catch (const SyntaxError& e) {
        return e.line();
    }
    return 0;
}

}  // namespace

TEST(DartFormat, TokensOfStringsCommentsAndNumbers) {
    EXPECT_EQ(texts("final x = 'a${b['k']}c' + r'\\$' /* c /* nested */ */ + 0xFF; // end"),
              (std::vector<std::string>{"final", "x", "=", "'a${b['k']}c'", "+", "r'\\$'", "+", "0xFF", ";"}));
    EXPECT_EQ(texts("x = '''one\n'two'\nthree''' + 2.5e-3;"),
              (std::vector<std::string>{"x", "=", "'''one\n'two'\nthree'''", "+", "2.5e-3", ";"}));
}

TEST(DartFormat, LinesIndentedByNesting) {
    const std::string source =
        "      import 'a.dart';\n\n\n      class A {\nconst A({required this.x,\n});   \n\n\n"
        "final s = '''\n  kept   \n\n as is''';\nvoid f() {\n// note\nif (x) {\ng(\n1,\n);\n}\n}\n}\n      ";
    EXPECT_EQ(formatSource(source),
              "import 'a.dart';\n\nclass A {\n  const A({required this.x,\n  });\n\n"
              "  final s = '''\n  kept   \n\n as is''';\n  void f() {\n    // note\n    if (x) {\n      g(\n        1,\n"
              "      );\n    }\n  }\n}\n");
    EXPECT_EQ(texts(formatSource(source)), texts(source));
}

TEST(DartFormat, TextThatCannotBeReadIsRefused) {
    const struct {
        const char* source;
        std::size_t line;
    } rows[] = {
        {"class A {\n", 2},
        {"f(a];", 1},
        {"}", 1},
        {"x = 'open\n';", 1},
        {"x = '''never closed", 1},
        {"x = '${a';", 1},
        {"/* open", 1},
    };
    for (const auto& r : rows) EXPECT_EQ(errorLine(r.source), r.line) << r.source;
}
