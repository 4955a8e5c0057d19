/*
 * Checks the shape and the uniqueness of generated ids, with and without a prefix. The tests draw
 * real random ids, so they assert on length, alphabet and repeats, not on fixed values.
 */
#include "keystone/core/id.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool isLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

TEST(GenerateId, PrefixUnderscoreAndTwentyFourCharacterRandomPart) {
    for (const char* prefix : {"page", "enum-val", "api-grp", "fol"}) {
        const std::string id = keystone::generateId(prefix);
        const std::string head = std::string(prefix) + "_";
        ASSERT_EQ(id.substr(0, head.size()), head);
        const std::string rest = id.substr(head.size());
        ASSERT_EQ(rest.size(), keystone::kRandomIdLength) << id;
        // The first random character must be a letter; digits are allowed from the second one on.
        EXPECT_TRUE(rest[0] >= 'a' && rest[0] <= 'z') << id;
        for (char c : rest) EXPECT_TRUE(isLowerOrDigit(c)) << id;
    }
}

TEST(GenerateId, EveryCallGivesANewIdAndUsesTheWholeAlphabet) {
    std::set<std::string> seen;
    std::set<char> chars;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = keystone::generateId("page");
        EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
        // Five is the length of "page_", so the set gathers characters of the random part and the
        // underscore stays out.
        for (char c : id.substr(5)) chars.insert(c);
    }
    // 2000 ids of 23 free characters: every one of the 36 must have turned up.
    EXPECT_EQ(chars.size(), 36u);
}

TEST(RandomId, IsBareWithoutPrefix) {
    const std::string id = keystone::randomId();
    EXPECT_EQ(id.size(), keystone::kRandomIdLength);
    EXPECT_EQ(id.find('_'), std::string::npos);
    EXPECT_NE(id, keystone::randomId());
}
