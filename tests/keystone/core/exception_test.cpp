/*
 * Pins the text form of FramewrightException and checks that both exception types can be caught as
 * std::exception. toString() and what() must give the same prefixed text, while the message field
 * stays bare.
 */
#include "keystone/core/framewright_exception.hpp"
#include "keystone/core/unexpected_error.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(FramewrightException, TextFormIsPrefixDirectlyFollowedByMessage) {
    const keystone::FramewrightException e("Invalid data provided");
    EXPECT_EQ(e.message, "Invalid data provided");
    EXPECT_EQ(e.toString(), "FramewrightException: Invalid data provided");
    EXPECT_STREQ(e.what(), "FramewrightException: Invalid data provided");
}

TEST(FramewrightException, CaughtAsStdExceptionAndCopiedIntact) {
    try {
        throw keystone::FramewrightException("Image is too large");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "FramewrightException: Image is too large");
    }
    keystone::FramewrightException a("x");
    // The copy must own its text: assigning a new exception to a afterwards must leave what() of b
    // at the old message.
    keystone::FramewrightException b = a;
    a = keystone::FramewrightException("y");
    EXPECT_STREQ(b.what(), "FramewrightException: x");
    EXPECT_EQ(a.toString(), "FramewrightException: y");
}

TEST(UnexpectedError, IsAnExceptionWithoutFields) {
    EXPECT_THROW(throw keystone::UnexpectedError(), std::exception);
}
