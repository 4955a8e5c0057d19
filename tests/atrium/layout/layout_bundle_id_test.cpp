#include "atrium/layout/layout_bundle_id.hpp"
#include "keystone/codegen/code_writer.hpp"
#include "keystone/layout/layout.hpp"

#include <gtest/gtest.h>

using atrium::LayoutBundleId;

TEST(LayoutBundleId, TheTrimmedTextPassesTheRuleOfTheExport) {
    struct Case {
        const char* input;
        const char* value;  // null: refused
    };
    const Case cases[] = {
        {"com.example.app", "com.example.app"},
        {"  Com.Example.App \t", "Com.Example.App"},
        {"a1.b2.c3.d4", "a1.b2.c3.d4"},
        // The export could not create a project with these.
        {"com.example.app-beta", nullptr},
        {"com.example.app/x", nullptr},
        {"1com.example.app", nullptr},
        {"com.example.app.", nullptr},
        {"com.example", nullptr},
        {"com..example.app", nullptr},
        {".com.example.app", nullptr},
        {"com_example.app.x", nullptr},
        {"x com.example.app", nullptr},
    };
    for (const auto& c : cases) {
        const LayoutBundleId id(c.input);
        keystone::Layout layout;
        layout.name = "Shop";
        layout.properties.bundleId = id.isValid() ? id.getOrCrash() : std::string(c.input);
        const auto exportProblem = keystone::exportSettingsProblem(layout);
        if (c.value) {
            ASSERT_TRUE(id.isValid()) << '"' << c.input << '"';
            EXPECT_EQ(id.getOrCrash(), c.value);
            EXPECT_EQ(exportProblem, std::nullopt) << '"' << c.input << '"';
        } else {
            EXPECT_EQ(id.failure(), "Invalid bundle id") << '"' << c.input << '"';
            // What the field refuses, the export refuses too.
            EXPECT_NE(exportProblem, std::nullopt) << '"' << c.input << '"';
        }
    }
    EXPECT_EQ(LayoutBundleId("").failure(), "Invalid bundle id");
    EXPECT_EQ(LayoutBundleId("   ").failure(), "Invalid bundle id");
}
