/*
 * Checks that the two lookup tables of ErrorHandler turn error codes into exact user texts, and
 * that a code missing from a table yields one generic text plus a line in the diagnostic log. The
 * log is reached through a static function that hands out a stream pointer by reference. Each test
 * therefore holds a LogCapture, which points it at a string buffer until the test ends.
 */
#include "keystone/core/error_handler.hpp"

#include <gtest/gtest.h>

#include <sstream>

using keystone::ErrorHandler;

namespace {

struct LogCapture {
    std::ostringstream out;
    // Member initialisers run before the constructor body, so the old pointer is read here before
    // it is overwritten, and the destructor can put it back.
    std::ostream* saved = ErrorHandler::diagnosticLog();
    LogCapture() { ErrorHandler::diagnosticLog() = &out; }
    ~LogCapture() { ErrorHandler::diagnosticLog() = saved; }
};

}  // namespace

TEST(ErrorHandler, AuthTable) {
    LogCapture log;
    EXPECT_EQ(ErrorHandler::auth("state_expired"), "Login expired. Restart login process");
    EXPECT_EQ(ErrorHandler::auth("restart_oauth_process"), "Login error. Restart login process");
    EXPECT_EQ(ErrorHandler::auth("unauthorized"), "You are not authorized to perform this action");
    EXPECT_EQ(log.out.str(), "");
    EXPECT_EQ(ErrorHandler::auth("Unauthenticated"), "Server error. Try again later");
    // This code belongs to the project table, so the two tables do not fall back on each other.
    EXPECT_EQ(ErrorHandler::auth("only_owner"), "Server error. Try again later");
    EXPECT_EQ(ErrorHandler::auth(std::nullopt), "Server error. Try again later");
    EXPECT_EQ(log.out.str(), "Unknown auth error code: Unauthenticated\nUnknown auth error code: only_owner\n"
                             "Unknown auth error code: null\n");
}

TEST(ErrorHandler, ProjectTable) {
    LogCapture log;
    EXPECT_EQ(ErrorHandler::project("editor_access_required"),
              "You must either be the owner or editor of the project to perform this action");
    EXPECT_EQ(ErrorHandler::project("only_owner"), "You are the only owner of the project and cannot leave the project");
    EXPECT_EQ(ErrorHandler::project("unauthenticated"), "You are not authenticated");
    EXPECT_EQ(log.out.str(), "");
    EXPECT_EQ(ErrorHandler::project("unauthorized"), "Server error. Try again later");
    EXPECT_EQ(ErrorHandler::project("server_error"), "Server error. Try again later");
    EXPECT_EQ(ErrorHandler::project(""), "Server error. Try again later");
    EXPECT_NE(log.out.str().find("Unknown project error code: unauthorized\n"), std::string::npos);
}
