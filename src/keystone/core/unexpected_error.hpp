#pragma once
// Raised where the program meets a case it treats as impossible, such as
// reading the accepted value of an invalid validated value.

#include <exception>

namespace keystone {

class UnexpectedError : public std::exception {
public:
    UnexpectedError() = default;
    const char* what() const noexcept override { return "UnexpectedError"; }
};

}  // namespace keystone
