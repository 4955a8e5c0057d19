#include "atrium/layout/layout_bundle_id.hpp"

#include <gtest/gtest.h>

using atrium::LayoutBundleId;

TEST(LayoutBundleId, AcceptsThreeDottedPartsAtTheStartOfTheTrimmedText) {
    struct Case {
        const char* input;
        const char* value;  // null: refused
    };
    const Case cases[] = {
        {"com.example.app", "com.example.app"},
        {"  Com.Example.App \t", "Com.Example.App"},
        {"com.example.app-beta", "com.example.app-beta"},
        {"com.example.app/x", "com.example.app/x"},
        {"a1.b2.c3.d4", "a1.b2.c3.d4"},
        {"com.example", nullptr},
        {"com..example.app", nullptr},
        {".com.example.app", nullptr},
        {"com_example.app.x", nullptr},
        {"x com.example.app", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const auto& c : cases) {
        const LayoutBundleId id(c.input);
        if (c.value) {
            ASSERT_TRUE(id.isValid()) << '"' << c.input << '"';
            EXPECT_EQ(id.getOrCrash(), c.value);
        } else {
            EXPECT_EQ(id.failure(), "Invalid bundle id") << '"' << c.input << '"';
        }
    }
}
