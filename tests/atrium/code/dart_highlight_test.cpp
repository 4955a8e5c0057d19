#include "atrium/code/dart_highlight.hpp"

#include <gtest/gtest.h>

#include <QString>

using atrium::CodeStyle;
using atrium::highlightDart;

namespace {

// Each marked span as "style:text", in order.
std::vector<std::string> marks(const QString& source) {
    static const char* names[] = {"keyword", "string", "interpolation", "number", "annotation", "type", "comment"};
    std::vector<std::string> out;
    for (const auto& s : highlightDart(source))
        out.push_back(std::string(names[static_cast<int>(s.style)]) + ":" +
                      source.mid(s.begin, s.length).toStdString());
    return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(DartHighlight, MarksEachKindOfToken) {
    const struct {
        const char* source;
        V expected;
    } cases[] = {
        {"class Person extends Object {}", {"keyword:class", "type:Person", "keyword:extends", "type:Object"}},
        {"final int age = 18;", {"keyword:final", "type:int", "number:18"}},
        {"x = 0x1F + 2.5e-3 + .5;", {"number:0x1F", "number:2.5e-3", "number:.5"}},
        {"@JsonKey(name: 'a_b') @freezed", {"annotation:@JsonKey", "string:'a_b'", "annotation:@freezed"}},
        {"// note\nvoid f() {} /// doc", {"comment:// note", "keyword:void", "comment:/// doc"}},
        {"/* a /* nested */ still */ null", {"comment:/* a /* nested */ still */", "keyword:null"}},
        {"'Hi \\' $name!'", {"string:'Hi \\' ", "interpolation:$name", "string:!'"}},
        {"\"${user.name} is ${a + 1}\"",
         {"string:\"", "interpolation:${", "interpolation:}", "string: is ", "interpolation:${", "number:1", "interpolation:}",
          "string:\""}},
        {"r'raw $x \\n' _Internal",  {"string:r'raw $x \\n'", "type:_Internal"}},
        {"'''one\n'two'\nthree''' async", {"string:'''one\n'two'\nthree'''", "keyword:async"}},
        {"'open\nreturn", {"string:'open", "keyword:return"}},  // unterminated: the line ends it
        {"ageNumber person2 _x", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(marks(QString::fromUtf8(c.source)), c.expected) << c.source;
}

TEST(DartHighlight, InterpolatedExpressionsAreCodeAndNestedStringsCloseInside) {
    // The opening quote run, then the interpolation with its own string inside.
    const QString source = QStringLiteral("\"${m['k']} ok\"");
    EXPECT_EQ(marks(source), (V{"string:\"", "interpolation:${", "string:'k'", "interpolation:}", "string: ok\""}));
    // Spans never overlap and stay inside the text, whatever it holds.
    for (const QString& text : {QStringLiteral("'${'${'"), QStringLiteral("/* open"), QStringLiteral("@"),
                                QStringLiteral("'$"), QStringLiteral("\"${}}}\"")}) {
        std::uint32_t end = 0;
        for (const auto& s : highlightDart(text)) {
            EXPECT_GE(s.begin, end);
            end = s.begin + s.length;
        }
        EXPECT_LE(end, static_cast<std::uint32_t>(text.size()));
    }
}
