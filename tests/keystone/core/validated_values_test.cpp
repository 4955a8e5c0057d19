/*
 * Checks the value objects that validate text on construction and then hold either a failure
 * message or the normalised value. The tests read them through isValid(), failure() and
 * getOrCrash(), and compare them across subtypes through their common base.
 */
#include "keystone/core/validated_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

using keystone::ColorStyleName;
using keystone::PageRoute;

TEST(ColorStyleName, TrimsAndRefusesEmpty) {
    EXPECT_EQ(ColorStyleName("  Primary  ").getOrCrash(), "Primary");
    // Trimming covers Unicode spaces as well, here a no-break space in front and an ideographic
    // space behind.
    EXPECT_EQ(ColorStyleName("\u00A0Brand blue\u3000").getOrCrash(), "Brand blue");
    for (const char* empty : {"", "   ", "\t\n", "\u2003"}) {
        const ColorStyleName name(empty);
        EXPECT_FALSE(name.isValid());
        EXPECT_EQ(name.failure(), "Enter a name");
    }
    EXPECT_EQ(ColorStyleName("x").failure(), std::nullopt);
}

TEST(PageRoute, AcceptsAndNormalises) {
    // Normalising adds a missing leading slash and drops one at the end, so "users/{id}/" becomes
    // "/users/{id}", while "/" stays as it is. A tab inside the route and an empty inner segment
    // are accepted. "/{a}b}" passes because the segment starts and ends with a brace.
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"users", "/users"},   {"/users/", "/users"}, {"/", "/"},           {"  /users  ", "/users"},
        {"//", "/"},           {"/users/{id}", "/users/{id}"},              {"/{a}{b}", "/{a}{b}"}, {"/{a}b}", "/{a}b}"},
        {"users/{id}/", "/users/{id}"},               {"/a\tb", "/a\tb"},  {"a//b", "/a//b"},
    };
    for (const auto& r : rows) {
        const PageRoute route(r.in);
        ASSERT_TRUE(route.isValid()) << r.in << ": " << route.failure().value_or("");
        EXPECT_EQ(route.getOrCrash(), r.out) << r.in;
    }
}

TEST(PageRoute, RefusesWithTheFirstFailure) {
    const std::string braces = "Page route parameter should start and end with curly braces";
    // Rows with two faults fix the order of the checks: "/a b?c" reports the space, and "/a?{b"
    // reports the question mark before the brace.
    const struct {
        const char* in;
        std::string failure;
    } rows[] = {
        {"", "Page route must be at least 1 character long"},
        {"   ", "Page route must be at least 1 character long"},
        {"/a b", "Page route cannot contain spaces"},
        {"/a b?c", "Page route cannot contain spaces"},
        {"/a?b=1", "Page route cannot contain & or ?"},
        {"/a&b", "Page route cannot contain & or ?"},
        {"/a?{b", "Page route cannot contain & or ?"},
        {"/users/{id", braces},
        {"/users/id}", braces},
        {"/a{b}", braces},
        {"/b}{a}", braces},
        {"/{", braces},
        {"}", braces},
    };
    for (const auto& r : rows) {
        const PageRoute route(r.in);
        EXPECT_FALSE(route.isValid()) << r.in;
        EXPECT_EQ(route.failure(), r.failure) << r.in;
    }
    // Reading the value of an invalid object throws instead of returning the failure text.
    EXPECT_THROW(PageRoute("").getOrCrash(), keystone::UnexpectedError);
}

TEST(ValueObject, EqualityHashAndTextAcrossSubtypes) {
    // The route gains its slash during validation, so both objects hold "/users" and are equal
    // although their types differ.
    const ColorStyleName name("/users");
    const PageRoute route("users");
    EXPECT_TRUE(name == route);
    EXPECT_FALSE(ColorStyleName("/user") == route);
    // Same text, different sides.
    EXPECT_FALSE(ColorStyleName("Enter a name") == ColorStyleName(""));
    using Base = keystone::ValueObject<std::string>;
    std::hash<Base> h;
    EXPECT_EQ(h(name), h(route));
    EXPECT_EQ(h(name), std::hash<std::string>{}("/users"));
    EXPECT_EQ(route.toString(), "ValueObject(Right(/users))");
    EXPECT_EQ(ColorStyleName(" ").toString(), "ValueObject(Left(Enter a name))");
}
