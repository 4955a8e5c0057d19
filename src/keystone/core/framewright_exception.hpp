#pragma once
// How repositories report a failed server call to their view models: the
// message is already the user-facing text.

#include <exception>
#include <string>

namespace keystone {

class FramewrightException : public std::exception {
public:
    explicit FramewrightException(std::string message)
        : message(std::move(message)), text_("FramewrightException: " + this->message) {}

    // "FramewrightException: <message>"
    std::string toString() const { return "FramewrightException: " + message; }
    const char* what() const noexcept override { return text_.c_str(); }

    bool operator==(const FramewrightException& other) const { return message == other.message; }

    std::string message;

private:
    std::string text_;
};

}  // namespace keystone
