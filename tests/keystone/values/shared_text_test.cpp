/*
 * Checks two text types that read like std::string and std::optional<std::string> while sharing
 * their storage. Equal texts made on one thread can end up in the same block, and copies stay
 * readable after the originals and the creating thread are gone. Comparison and hashing must agree
 * with the standard string types, and an absent optional text must stay distinct from an empty
 * one.
 */
#include "keystone/values/shared_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace keystone;

TEST(SharedText, ReadsAndComparesLikeTheString) {
    const std::string layout = "layout_1";
    const SharedText text(layout);
    EXPECT_EQ(text.str(), layout);
    EXPECT_TRUE(text == layout);
    EXPECT_TRUE(text == "layout_1");
    EXPECT_TRUE(text == std::string_view("layout_1"));
    EXPECT_FALSE(text == "layout_2");
    EXPECT_TRUE(SharedText("a") < SharedText("b"));
    const std::string& read = text;
    EXPECT_EQ(read, "layout_1");

    // The empty text holds nothing and still reads as a string.
    const SharedText empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.str(), "");
    EXPECT_TRUE(empty == SharedText(""));
    EXPECT_FALSE(empty == text);
}

TEST(SharedText, EqualTextsMadeTogetherShareOneBlockAndHashLikeStrings) {
    const SharedText a(std::string("page_1"));
    const SharedText b("page_1");
    // Equal addresses prove that the two objects read the same stored string; comparing contents
    // would pass without any sharing.
    EXPECT_EQ(&a.str(), &b.str());
    // The tree build compares these hashes with those of plain ids.
    EXPECT_EQ(a.hash(), std::hash<std::string_view>{}("page_1"));
    EXPECT_EQ(SharedText().hash(), std::hash<std::string_view>{}(""));
    const OptionalText parent("ele_1");
    EXPECT_EQ(parent.hash(), std::hash<std::string_view>{}("ele_1"));

    // A text outlives the thread's table of recent blocks and other threads.
    std::vector<SharedText> many;
    for (int i = 0; i < 2000; ++i) many.emplace_back("text_" + std::to_string(i));
    std::vector<SharedText> copies;
    // The copies are made on a second thread and the originals are cleared afterwards, so the
    // copies alone keep the blocks alive. join must come before the reads, because both threads
    // use the same vectors.
    std::thread([&] {
        for (const SharedText& t : many) copies.push_back(t);
        // This text is created on the second thread and read after that thread has ended, so its
        // block must not depend on thread-local storage.
        copies.emplace_back("made_elsewhere");
    }).join();
    many.clear();
    ASSERT_EQ(copies.size(), 2001u);
    EXPECT_EQ(copies[0], "text_0");
    EXPECT_EQ(copies[1999], "text_1999");
    EXPECT_EQ(copies[2000], "made_elsewhere");
    EXPECT_EQ(a, "page_1");
}

TEST(OptionalText, ReadsAndComparesLikeAnOptionalString) {
    const OptionalText none;
    const OptionalText empty("");
    const OptionalText some(std::optional<std::string>("ele_1"));
    EXPECT_FALSE(none.has_value());
    EXPECT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    EXPECT_EQ(*some, "ele_1");
    EXPECT_EQ(some->size(), 5u);
    EXPECT_EQ(none.value_or("root"), "root");
    EXPECT_THROW((void)none.value(), std::bad_optional_access);

    // text is a reference to avoid a copy; the three objects it is bound to live until the end of
    // the test.
    struct Case {
        const OptionalText& text;
        std::optional<std::string> same;
    };
    for (const Case& c : {Case{none, std::nullopt}, Case{empty, ""}, Case{some, "ele_1"}}) {
        const std::optional<std::string> read = c.text;
        EXPECT_EQ(read, c.same);
        EXPECT_TRUE(c.text == c.same);
        EXPECT_TRUE(c.text == OptionalText(c.same));
        // The right side is true just for the case with no text, so an empty text must not compare
        // equal to nullopt.
        EXPECT_EQ(c.text == std::nullopt, !c.same);
    }
    EXPECT_FALSE(none == empty);
    EXPECT_FALSE(empty == some);
    EXPECT_FALSE(some == std::string("ele_2"));
    EXPECT_FALSE(none == "");
    // A default SharedText converts to a present, empty text and not to an absent one.
    EXPECT_TRUE(OptionalText(SharedText()) == "");

    OptionalText changed = some;
    // Clearing the copy must leave the original alone even though both came from one text.
    changed = std::nullopt;
    EXPECT_FALSE(changed.has_value());
    EXPECT_EQ(*some, "ele_1");
}

}  // namespace
