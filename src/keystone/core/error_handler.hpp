#pragma once
// User messages for the error codes of the account server and of the project
// server. Codes compare exactly; an unknown code is logged and gets the
// generic message.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace keystone {

struct ErrorHandler {
    static constexpr std::string_view kServerError = "Server error. Try again later";

    static std::string auth(std::optional<std::string_view> code);
    static std::string project(std::string_view code);

    // Where unknown codes are written (standard error unless a test swaps it).
    static std::ostream*& diagnosticLog();
};

}  // namespace keystone
