/*
 * Turns a server's error code into the text shown to the user. Each server has its own table of
 * code and message pairs, and both public lookups hand theirs to one shared search. A miss is
 * written to the diagnostic log and answered with the generic message.
 */
#include "keystone/core/error_handler.hpp"

#include <iostream>
#include <utility>

namespace keystone {
namespace {

using Row = std::pair<std::string_view, std::string_view>;

constexpr Row kAuthRows[] = {
    {"unauthenticated", "You are not authenticated"},
    {"unauthorized", "You are not authorized to perform this action"},
    {"invalid_data", "Invalid data provided"},
    {"code_expired", "Login expired. Restart login process"},
    {"state_expired", "Login expired. Restart login process"},
    {"restart_oauth_process", "Login error. Restart login process"},
    {"image_too_large", "Image is too large"},
    {"invalid_image", "Invalid image type"},
};

constexpr Row kProjectRows[] = {
    {"unauthenticated", "You are not authenticated"},
    {"invitee_access_required", "Either you are already a member or you are not invited"},
    {"owner_access_required", "You must be the owner of the project to perform this action"},
    {"editor_access_required", "You must either be the owner or editor of the project to perform this action"},
    {"project_not_found", "Project you are trying to access does not exist"},
    {"member_not_found", "Member you are trying to access is not a member of the project"},
    {"invalid_data", "Invalid data provided"},
    {"image_too_large", "Image is too large"},
    {"invalid_image", "Invalid image type"},
    {"only_owner", "You are the only owner of the project and cannot leave the project"},
};

// The scan stops at the first equal key. An absent code skips it and is logged as "null"; `table`
// only names the table in that log line.
template <std::size_t N>
std::string lookUp(const Row (&rows)[N], std::string_view table, std::optional<std::string_view> code) {
    if (code) {
        for (const auto& [key, message] : rows) {
            if (key == *code) return std::string(message);
        }
    }
    // A null log pointer turns logging off without changing the returned message.
    if (std::ostream* log = ErrorHandler::diagnosticLog()) {
        *log << "Unknown " << table << " error code: " << (code ? *code : std::string_view("null")) << '\n';
    }
    return std::string(ErrorHandler::kServerError);
}

}  // namespace

// Returns a reference to the pointer itself, so assigning through it redirects later log lines for
// the whole process. The stream is not owned and must outlive its use here.
std::ostream*& ErrorHandler::diagnosticLog() {
    static std::ostream* log = &std::clog;
    return log;
}

std::string ErrorHandler::auth(std::optional<std::string_view> code) { return lookUp(kAuthRows, "auth", code); }

std::string ErrorHandler::project(std::string_view code) { return lookUp(kProjectRows, "project", code); }

}  // namespace keystone
