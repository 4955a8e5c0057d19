#pragma once
// Relative time texts such as "5 minutes ago".

#include "sprig/clock.hpp"

#include <string>

namespace sprig {

struct Timeago {
    static std::string format(TimePoint date, TimePoint now);
    static std::string format(TimePoint date, const Clock& clock) { return format(date, clock.now()); }
};

}  // namespace sprig
