/*
 * Checks how text is split into words, how the words are joined in each case style, and how white
 * space is recognised beyond ASCII. SprigRecase does the splitting and the StringRecase functions
 * give the converted text, so a change in the word rules shows up in every style at once. The
 * Unicode tests cover trim and containsPatternSpace, whose sets of white space differ.
 */
#include "sprig/text/recase.hpp"
#include "sprig/text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sprig::SprigRecase;
using sprig::StringRecase;

namespace {

// One input with its expected text in each style; the members follow the order in which the rows
// below are written.
struct Row {
    const char* input;
    const char* snake;
    const char* pascal;
    const char* camel;
    const char* title;
    const char* sentence;
    const char* constant;
    const char* header;
    const char* dot;
    const char* path;
    const char* param;
};

}  // namespace

TEST(StringRecase, ConvertsEveryCase) {
    // HELLO_WORLD is all capitals, so its capitals do not split it. HTTPRequest is mixed, so each
    // capital starts a word: H, T, T, P, Request. Input that is empty or made of symbols alone has
    // no words and gives empty text, which the styles that treat the first word specially must
    // cope with.
    const Row rows[] = {
        {"helloWorld", "hello_world", "HelloWorld", "helloWorld", "Hello World", "Hello world", "HELLO_WORLD",
         "Hello-World", "hello.world", "hello/world", "hello-world"},
        {"HELLO_WORLD", "hello_world", "HelloWorld", "helloWorld", "Hello World", "Hello world", "HELLO_WORLD",
         "Hello-World", "hello.world", "hello/world", "hello-world"},
        {"HTTPRequest", "h_t_t_p_request", "HTTPRequest", "hTTPRequest", "H T T P Request", "H t t p request",
         "H_T_T_P_REQUEST", "H-T-T-P-Request", "h.t.t.p.request", "h/t/t/p/request", "h-t-t-p-request"},
        {"", "", "", "", "", "", "", "", "", "", ""},
        {" ./_\\-", "", "", "", "", "", "", "", "", "", ""},
        {"item2Name", "item2_name", "Item2Name", "item2Name", "Item2 Name", "Item2 name", "ITEM2_NAME",
         "Item2-Name", "item2.name", "item2/name", "item2-name"},
    };
    for (const Row& r : rows) {
        // Adds the input to any failure message, since the checks below would otherwise not tell
        // which row failed.
        SCOPED_TRACE(r.input);
        EXPECT_EQ(StringRecase::snakeCase(r.input), r.snake);
        EXPECT_EQ(StringRecase::pascalCase(r.input), r.pascal);
        EXPECT_EQ(StringRecase::camelCase(r.input), r.camel);
        EXPECT_EQ(StringRecase::titleCase(r.input), r.title);
        EXPECT_EQ(StringRecase::sentenceCase(r.input), r.sentence);
        EXPECT_EQ(StringRecase::constantCase(r.input), r.constant);
        EXPECT_EQ(StringRecase::headerCase(r.input), r.header);
        EXPECT_EQ(StringRecase::dotCase(r.input), r.dot);
        EXPECT_EQ(StringRecase::pathCase(r.input), r.path);
        EXPECT_EQ(StringRecase::paramCase(r.input), r.param);
    }
}

TEST(SprigRecase, SymbolsSeparateWordsAndNeverMakeEmptyOnes) {
    using W = std::vector<std::string>;
    // Leading, trailing and doubled symbols would each leave an empty word if the text were simply
    // cut at every symbol.
    EXPECT_EQ(SprigRecase("__a__b__").words(), (W{"a", "b"}));
    EXPECT_EQ(SprigRecase("a\\b/c.d-e f").words(), (W{"a", "b", "c", "d", "e", "f"}));
    for (const char* s : {"user id", "user-id", "user.id", "user_id", "userId"}) {
        EXPECT_EQ(StringRecase::pascalCase(s), "UserId") << s;
    }
    // Tabs are not symbols.
    EXPECT_EQ(SprigRecase("a\tb").words(), (W{"a\tb"}));
}

TEST(SprigRecase, HandlesTextBeyondAscii) {
    using W = std::vector<std::string>;
    // All caps by Unicode upper-casing; only A-Z start a new word.
    EXPECT_EQ(SprigRecase("ÉCOLE_NORMALE").words(), (W{"ÉCOLE", "NORMALE"}));
    EXPECT_EQ(StringRecase::camelCase("ÉCOLE_NORMALE"), "écoleNormale");
    // The capital in the middle is not one of A-Z, so it starts no new word.
    EXPECT_EQ(SprigRecase("caféÉlan").words(), (W{"caféÉlan"}));
    EXPECT_EQ(StringRecase::pascalCase("über straße"), "ÜberStraße");
    // Upper-casing can lengthen text: ß becomes SS, so code must not assume one letter out for
    // each letter in.
    EXPECT_EQ(StringRecase::constantCase("straße"), "STRASSE");
    // These scripts have no upper and lower case, so every letter counts as unchanged by
    // upper-casing; the words are still parted at the space and left as they are.
    EXPECT_EQ(StringRecase::snakeCase("日本語 テキスト"), "日本語_テキスト");
}

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(sprig::trim("  Primary  "), "Primary");
    // Strips several kinds of white space from both ends, including the byte order mark U+FEFF and
    // the next-line character U+0085, while the space inside the text stays.
    EXPECT_EQ(sprig::trim("\u00A0\u3000\uFEFF\t\nPri mary\u2029\u0085"), "Pri mary");
    EXPECT_EQ(sprig::trim(" \t \u2003 "), "");
    EXPECT_EQ(sprig::trim(""), "");
    EXPECT_EQ(sprig::trim("\u200Bx"), "\u200Bx");  // a zero-width space is not white space
}

TEST(Unicode, PatternSpaceFollowsTheRegexClass) {
    for (const char* s : {"a b", "a\tb", "a\u00A0b", "a\u2028b", "a\uFEFFb", "a\u3000b"}) {
        EXPECT_TRUE(sprig::containsPatternSpace(s)) << s;
    }
    // U+0085 is not matched here although trim removes it, so the two functions cannot share one
    // table of white space.
    for (const char* s : {"ab", "a\u0085b", "", "a\u200Bb"}) {
        EXPECT_FALSE(sprig::containsPatternSpace(s)) << s;
    }
}
