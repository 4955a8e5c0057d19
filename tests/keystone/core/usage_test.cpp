/*
 * Checks how a Usage, the record of where ids are used, is built for an element and how it
 * compares, hashes and prints.
 */
#include "keystone/core/usage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using keystone::InfoPlace;
using keystone::Usage;

namespace {

// The three members are what forElement reads: name and property form the title "Title Line
// Height", usageId and id form the fileId "page_9 ele_1".
struct FakeElement {
    std::string id;
    std::string name;
    std::string usageId;
};

}  // namespace

TEST(Usage, ForElementNamesThePropertyAndTheOwner) {
    const FakeElement e{.id = "ele_1", .name = "Title", .usageId = "page_9"};
    const Usage u = Usage::forElement(e, {"color_a", "var_b"}, "Line Height");
    EXPECT_EQ(u, (Usage{.title = "Title Line Height", .place = InfoPlace::element, .fileId = "page_9 ele_1",
                        .idsList = {"color_a", "var_b"}}));
    EXPECT_EQ(u.toString(),
              "Usage(title: Title Line Height, place: InfoPlace.element, fileId: page_9 ele_1, idsList: [color_a, var_b])");
    EXPECT_TRUE(Usage::forElement(e, {}, "Size").idsList.empty());
}

TEST(Usage, IdOrderCounts) {
    const Usage a{.title = "t", .place = InfoPlace::page, .fileId = "page_1", .idsList = {"a", "b"}};
    Usage b = a;
    b.idsList = {"b", "a"};
    EXPECT_NE(a, b);
    // The hash must depend on the order of the ids too, not just on which ids are present.
    EXPECT_NE(std::hash<Usage>{}(a), std::hash<Usage>{}(b));
    Usage c = a;
    c.place = InfoPlace::component;
    EXPECT_NE(a, c);
    EXPECT_EQ(std::hash<Usage>{}(a), std::hash<Usage>{}(Usage(a)));
}
