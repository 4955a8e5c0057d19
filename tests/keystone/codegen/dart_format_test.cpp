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

const std::string kNesting =
    "      import 'a.dart';\n\n\n      class A {\nconst A({required this.x,\n});   \n\n\n"
    "final s = '''\n  kept   \n\n as is''';\nvoid f() {\n// note\nif (x) {\ng(\n1,\n);\n}\n}\n}\n      ";

TEST(DartFormat, LinesIndentedByNesting) {
    const std::string& source = kNesting;
    EXPECT_EQ(formatSource(source),
              "import 'a.dart';\n\nclass A {\n  const A({\n    required this.x,\n  });\n\n"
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

namespace {

// Tokens with the commas before closing brackets left out: the formatter adds
// them where it splits a list, and they change nothing.
std::vector<std::string> withoutTrailingCommas(std::string_view source) {
    auto all = texts(source);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!(all[i] == "," && i + 1 < all.size() && (all[i + 1] == ")" || all[i + 1] == "]" || all[i + 1] == "}")))
            out.push_back(all[i]);
    return out;
}

// The text with each line that goes on four blanks further in joined to the one before.
std::string joinedContinuations(std::string text) {
    for (std::size_t at; (at = text.find("\n    ")) != std::string::npos;) text.replace(at, 5, " ");
    return text;
}

std::size_t widest(const std::string& text) {
    std::size_t w = 0, start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) w = std::max(w, end - start);
    return w;
}

}  // namespace

const std::string kCall =
    "    return AuthenticationGroup(dio, tenant: tenant, region: region).login(userName: userName, "
    "password: password, remember: true);\n";
const std::string kNested =
    "final items = <String, dynamic>{'first': computeAll(alphaValue, betaValue, gammaValue, deltaValue, epsilonValue), "
    "'second': [1, 2, 3],};";

TEST(DartFormat, WideLinesSplitTheirListsWithTrailingCommas) {
    const std::string& call = kCall;
    EXPECT_EQ(formatSource("f() {\n" + call + "}\n"),
              "f() {\n"
              "  return AuthenticationGroup(dio, tenant: tenant, region: region).login(\n"
              "    userName: userName,\n"
              "    password: password,\n"
              "    remember: true,\n"
              "  );\n"
              "}\n");
    // An item still too wide is split in turn; a trailing comma already there is kept once.
    EXPECT_EQ(formatSource(kNested),
              "final items = <String, dynamic>{\n"
              "  'first': computeAll(\n"
              "    alphaValue,\n"
              "    betaValue,\n"
              "    gammaValue,\n"
              "    deltaValue,\n"
              "    epsilonValue,\n"
              "  ),\n"
              "  'second': [1, 2, 3],\n"
              "};\n");

    const struct {
        const char* source;
        bool split;
    } rows[] = {
        // Lists that take a trailing comma.
        {"void longFunctionName(String firstParameter, int secondParameter, double thirdParameter) {}", true},
        {"final list = [firstElementOfTheList, secondElementOfTheList, thirdElementOfTheList, four];", true},
        {"final f = (firstParameterName, secondParameterName, thirdParameterName, fourth) => first;", true},
        {"const Person({required this.firstName, required this.lastName, this.age = 18, this.nick});", true},
        // Parenthesised expressions, conditions and indexes do not: a comma there would change
        // the code. Such a line breaks after `=` or `=>` instead, or stays whole.
        {"final decoded = (someVeryLongExpressionName! as List<dynamic>) + anotherVeryLongNameForIt;", false},
        {"if (someVeryLongConditionName && anotherVeryLongConditionName || yetAnotherConditionName) {}", false},
        {"final value = someVeryLongMapNameForTheTest['aVeryLongKeyNameHere'] + otherMap?['anotherKey'];", false},
        {"int get total => (someVeryLongExpressionName + anotherVeryLongExpressionName + thirdName);", false},
        {"final text = 'a string literal that is longer than the page is wide, and has no list in it';", false},
        {"final x = f(a, b); // a comment after the code keeps the line as it is, however wide it is", false},
    };
    for (const auto& r : rows) {
        const std::string out = formatSource(r.source);
        EXPECT_EQ(withoutTrailingCommas(out), withoutTrailingCommas(r.source)) << r.source;
        if (r.split) {
            EXPECT_NE(texts(out), texts(r.source)) << "a trailing comma is added\n" << out;
            EXPECT_LE(widest(out), kPageWidth) << out;
        } else {
            EXPECT_EQ(joinedContinuations(out), std::string(r.source) + "\n") << out;
        }
        EXPECT_EQ(formatSource(out), out) << "formatting again changes nothing";
    }
}

TEST(DartFormat, FormattingAgainChangesNothing) {
    // A block's last statement without its `;` ends before the block's brace.
    const std::string closers =
        "{\n  foo(alphaValueName, betaValueName, gammaValueName, deltaValueName, epsilonValue) }";
    EXPECT_EQ(formatSource(closers),
              "{\n"
              "  foo(\n"
              "    alphaValueName,\n"
              "    betaValueName,\n"
              "    gammaValueName,\n"
              "    deltaValueName,\n"
              "    epsilonValue,\n"
              "  )\n"
              "}\n");
    const std::string sources[] = {
        closers,
        kNesting,
        "f() {\n" + kCall + "}\n",
        kNested,
        "final m = {\n  'a': [\n    1,\n  ]};\nfinal n = [\n[1,\n2]];\n",
        "g(() {\n  x;\n}, computeAll(alphaValue, betaValue, gammaValue, deltaValue, epsilonValue, zeta) + 1);\n",
        "class A {\n  void f() {\n    if (x) { y(alphaValueName, betaValueName, gammaValueName, deltaValueName, e); } }\n}\n",
        "x = '''\n  }\n''' + f(alphaValueName, betaValueName, gammaValueName, deltaValueName, epsilonValu);\n",
    };
    for (const auto& source : sources) {
        const std::string once = formatSource(source);
        EXPECT_EQ(formatSource(once), once) << source << "\n---\n" << once;
    }
}

TEST(DartFormat, DeepNestingFormatsInTimeAndDeepInterpolationsAreRefused) {
    // Each bracket on a wide line was matched by scanning to its partner, for
    // every split: brackets nested a hundred thousand deep would have taken
    // half an hour.
    const std::string group = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(formatSource("x = f(alpha, " + group + ");"), "x = f(\n  alpha,\n  " + group + ",\n);\n");

    // A list nested in the item of a list is split in turn, level by level.
    const std::size_t depth = 200;
    std::string calls = "x = f(";
    for (std::size_t i = 0; i < depth; ++i) calls += "f(";
    calls += "1" + std::string(depth + 1, ')') + ";\n";
    const std::string out = formatSource(calls);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::ptrdiff_t(2 * depth + 3));
    EXPECT_EQ(out.substr(0, 16), "x = f(\n  f(\n    ");
    EXPECT_EQ(withoutTrailingCommas(out), withoutTrailingCommas(calls));
    EXPECT_EQ(formatSource(out), out);

    // Each interpolation inside a string is read by a call of its own: nesting
    // deeper than generated code ever does is refused, not a stack overflow.
    const auto nested = [](std::size_t levels) {
        std::string s = "x = ";
        for (std::size_t i = 0; i < levels; ++i) s += "'${";
        s += "1";
        for (std::size_t i = 0; i < levels; ++i) s += "}'";
        return s + ";\n";
    };
    EXPECT_EQ(texts(nested(100)).size(), 4u);
    for (const std::size_t levels : {std::size_t{101}, std::size_t{200000}}) {
        try {
            tokenize(nested(levels));
            ADD_FAILURE() << levels << " levels were read";
        } catch (const SyntaxError& e) {
            EXPECT_STREQ(e.what(), "line 1: interpolations nested too deeply");
        }
    }
}

TEST(DartFormat, LaidOutAsTheLanguageFormatterDoes) {
    // The line breaks of the source count for nothing: each row's source is
    // broken where generated code breaks its lines.
    const struct {
        const char* source;
        std::size_t width;
        const char* formatted;
    } rows[] = {
        // A list without a trailing comma joins its line when it fits, wherever the source broke it.
        {"class AuthGroup {\nconst AuthGroup(this._dio\n);\n}", 80, "class AuthGroup {\n  const AuthGroup(this._dio);\n}\n"},
        {"f(\na,\nb\n);", 80, "f(a, b);\n"},
        // A trailing comma splits the list, however short.
        {"f(a, b,);", 80, "f(\n  a,\n  b,\n);\n"},
        {"enum Status {\n\tactive,\n\tblocked,\n}\nenum Mode {on, off}", 80,
         "enum Status {\n  active,\n  blocked,\n}\nenum Mode { on, off }\n"},
        // Named parameters follow the last positional one; alone, they hug the parenthesis.
        {"const AuthGroup(this._dio\n, {\nrequired this.tenant,\n}\n);", 80,
         "const AuthGroup(\n  this._dio, {\n  required this.tenant,\n});\n"},
        {"Future<String> login(Ref ref,{\nrequired String id,\n}\n) async {\nreturn id;\n}", 80,
         "Future<String> login(\n  Ref ref, {\n  required String id,\n}) async {\n  return id;\n}\n"},
        // Type arguments never break, even where the list around them must.
        {"f(Map<String, dynamic> json, List<Map<String, int>> rows) {}", 40,
         "f(\n  Map<String, dynamic> json,\n  List<Map<String, int>> rows,\n) {}\n"},
        // A body after `=>` or a value after `=` too wide for its line goes on the next, four blanks in.
        {"class VeryLongPersonName {\nfactory VeryLongPersonName.fromJson(Map<String, dynamic> json) => "
         "_$VeryLongPersonNameFromJson(json);\n}",
         80,
         "class VeryLongPersonName {\n  factory VeryLongPersonName.fromJson(Map<String, dynamic> json) =>\n"
         "      _$VeryLongPersonNameFromJson(json);\n}\n"},
        {"f() {\nfinal _uint8Transformer = StreamTransformer<Uint8List, List<int>>.fromHandlers(handleData: "
         "(data, sink) => sink.add(List<int>.from(data)));\n}",
         80,
         "f() {\n  final _uint8Transformer =\n      StreamTransformer<Uint8List, List<int>>.fromHandlers(\n"
         "        handleData: (data, sink) => sink.add(List<int>.from(data)),\n      );\n}\n"},
        // A final collection or block argument hugs its call.
        {"data: fw_dio.FormData.fromMap({\n'file': file,\n});", 80, "data: fw_dio.FormData.fromMap({\n  'file': file,\n});\n"},
        {"g(1, (x) {\nreturn x;\n});", 80, "g(1, (x) {\n  return x;\n});\n"},
        // A list holding a split list is split too.
        {"final r = await dio.fetch<String>(RequestOptions(\nbaseUrl: 'https://x.io',\nmethod: 'GET',\n));", 80,
         "final r = await dio.fetch<String>(\n  RequestOptions(\n    baseUrl: 'https://x.io',\n    method: 'GET',\n  ),\n);\n"},
        // A method chain too wide for its line puts each call on a line of its own.
        {"f() {\nreturn (_result.data! as List<dynamic>).map((e) => Person.fromJson(e as Map<String, dynamic>)).toList();\n}",
         80,
         "f() {\n  return (_result.data! as List<dynamic>)\n      .map((e) => Person.fromJson(e as Map<String, dynamic>))\n"
         "      .toList();\n}\n"},
        {"f() {\nreturn AuthGroup(dio)\n.login();\n}", 80, "f() {\n  return AuthGroup(dio).login();\n}\n"},
        // One empty line is kept between members, none at a block's edges.
        {"class A {\n\n\nint a;\n\n\n\nint b; // last\n\n}", 80, "class A {\n  int a;\n\n  int b; // last\n}\n"},
    };
    for (const auto& r : rows) {
        const std::string out = formatSource(r.source, r.width);
        EXPECT_EQ(out, r.formatted) << r.source;
        EXPECT_EQ(formatSource(out, r.width), out) << r.source;
        EXPECT_EQ(withoutTrailingCommas(out), withoutTrailingCommas(r.source)) << r.source;
    }
}
