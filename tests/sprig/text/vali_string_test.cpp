/*
 * Tests a chain of text checks and the email check used by it. A chain starts from a text, each
 * check passes it on or records a message, and the first failure sticks while later checks are
 * skipped. An absent text is a third state, apart from empty, that passes everything. The email
 * check is tested by hand-picked addresses, by very long input and against a regular expression on
 * random texts.
 */
#include "sprig/text/vali_string.hpp"

#include <gtest/gtest.h>

#include <string>

using sprig::ValiSprig;
using sprig::ValiString;

TEST(ValiChain, FirstFailureWinsAndLaterChecksAreNotConsulted) {
    // The message alone cannot show whether a later check ran and was ignored; this flag can.
    bool consulted = false;
    const auto chain = ValiSprig::sprigString("")
                           .min("Enter a name")
                           .equals("x", "Must be x")
                           .custom([&](const std::string& t) -> sprig::Result<std::string> {
                               consulted = true;
                               return t;
                           });
    EXPECT_EQ(chain.failure(), "Enter a name");
    // A failed chain gives out no text, so a caller cannot take the refused input by mistake.
    EXPECT_EQ(chain.text(), std::nullopt);
    EXPECT_FALSE(consulted);

    const auto passed = ValiSprig::sprigString("Name").min("Enter a name").equals("Name", "Must be Name").matches();
    EXPECT_FALSE(passed.isFailure());
    EXPECT_EQ(passed.text(), "Name");
    // The comparison respects case.
    EXPECT_EQ(ValiSprig::sprigString("name").equals("Name", "case").failure(), "case");
}

TEST(ValiChain, CustomReplacesTheTextOrFails) {
    const auto slash = [](const std::string& t) -> sprig::Result<std::string> { return "/" + t; };
    const auto refuse = [](const std::string&) -> sprig::Result<std::string> { return sprig::fail("nope"); };
    // Each custom step receives the result of the one before: a becomes /a, then //a.
    EXPECT_EQ(ValiSprig::sprigString("a").custom(slash).custom(slash).text(), "//a");
    // Here the failing step comes first, so the later one must neither run nor replace the
    // message.
    EXPECT_EQ(ValiSprig::sprigString("a").custom(refuse).custom(slash).failure(), "nope");
}

TEST(ValiChain, AbsentTextPassesEveryCheck) {
    // Calling the ValiString object starts the chain. The last callback would always refuse, so a
    // pass shows that it is not consulted for absent text.
    const auto chain = ValiString{std::nullopt}().min("m").equals("x", "e").matches().isEmail().custom(
        [](const std::string&) -> sprig::Result<std::string> { return sprig::fail("c"); });
    EXPECT_FALSE(chain.isFailure());
    EXPECT_EQ(chain.result(), (ValiString{std::nullopt}));
}

TEST(ValiChain, MatchesRefusesAnyWhiteSpace) {
    EXPECT_EQ(ValiSprig::sprigString("my value").matches().failure(), "Value name cannot contain spaces");
    EXPECT_EQ(ValiSprig::sprigString("my\tvalue").matches().failure(), "Value name cannot contain spaces");
    EXPECT_EQ(ValiSprig::sprigString("my\u00A0value").matches().failure(), "Value name cannot contain spaces");
    EXPECT_FALSE(ValiSprig::sprigString("myValue").matches().isFailure());
    // Empty text contains no white space and passes; refusing it is the job of min.
    EXPECT_FALSE(ValiSprig::sprigString("").matches().isFailure());
}

TEST(ValiChain, IsEmail) {
    // Upper case, a one-character name and an underscore or hyphen right before the @ are all
    // allowed.
    for (const char* ok : {"first.last+tag@example.de", "FIRST.LAST+TAG@EXAMPLE.DE", "a@b.co", "o'neil_-@mail.example.org",
                           "x@a-b.c-d.info", "1@2.xy"}) {
        EXPECT_FALSE(ValiSprig::sprigString(ok).isEmail().isFailure()) << ok;
    }
    // An apostrophe may stand inside the name but not right before the @, the last label needs at
    // least two letters and no digits, and no label may begin with a hyphen. Unlike absent text,
    // empty text is refused.
    for (const char* bad : {".first@example.com", "first..last@example.com", "first@example.c", "first@example..com",
                            "first.@example.com", "first'@example.com", "@example.com", "first@.example.com",
                            "first@-example.com", "first@example", "first@example.c0m", "a@b@c.com", "a b@c.com",
                            "first@example.com.", "", "é@example.com", "first@exa_mple.com"}) {
        EXPECT_EQ(ValiSprig::sprigString(bad).isEmail().failure(), "Enter a valid email address") << bad;
    }
    // A long text is refused without exhausting the stack.
    EXPECT_FALSE(sprig::isEmailAddress(std::string(1'000'000, 'a') + "@x"));
    // The same length with a valid domain must be accepted, which rules out a check that simply
    // refuses long input.
    EXPECT_TRUE(sprig::isEmailAddress(std::string(1'000'000, 'a') + "@x.com"));
}

#include <random>
#include <regex>

// The hand-written check must agree with the pattern it stands for; short
// random texts over the characters that matter exercise every branch.
TEST(ValiChain, IsEmailAgreesWithThePattern) {
    // The two lookaheads forbid a leading dot and two dots in a row anywhere. The class before the
    // @ leaves out the dot and the apostrophe, so a name cannot end in either. The icase flag lets
    // A-Z cover small letters too.
    const std::regex pattern(R"(^(?!\.)(?!.*\.\.)([A-Z0-9_'+\-\.]*)[A-Z0-9_+-]@([A-Z0-9][A-Z0-9\-]*\.)+[A-Z]{2,}$)",
                             std::regex::ECMAScript | std::regex::icase);
    // Characters are drawn byte by byte, so in UTF-8 the é can also appear as half a character,
    // which both sides must refuse.
    const std::string alphabet = "aZ9._'+-@ é";
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    int accepted = 0;
    for (int i = 0; i < 40000; ++i) {
        std::string s;
        // Zero to eleven characters, so the regular expression stays cheap and the empty text is
        // covered too.
        const int length = static_cast<int>(rng() % 12);
        for (int k = 0; k < length; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
        // Bias towards the address shape so that accepted cases occur often.
        if (i % 2 == 0) s += "@ab.cd";
        const bool expected = std::regex_search(s, pattern);
        accepted += expected ? 1 : 0;
        // Stops at the first disagreement rather than printing thousands.
        ASSERT_EQ(sprig::isEmailAddress(s), expected) << '"' << s << '"';
    }
    // Without this the loop could pass by agreeing on refusals alone.
    EXPECT_GT(accepted, 1000);
}
