#pragma once

#include "sprig/clock.hpp"

#include <chrono>

namespace atrium {

// How long the view models' success and error toasts stay.
inline constexpr sprig::Millis kToastLifetime{std::chrono::seconds{5}};

}  // namespace atrium
