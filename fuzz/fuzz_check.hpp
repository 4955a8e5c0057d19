#pragma once
// What the fuzz targets share: the input as text, and the two ways a target
// stops on a broken property (a message, then a trap that libFuzzer and the
// replay test both report as a crash).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <typeinfo>

#define FW_FUZZ_CHECK(condition)                                                                          \
    do {                                                                                                  \
        if (!(condition)) {                                                                               \
            std::fprintf(stderr, "fuzz property broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            __builtin_trap();                                                                             \
        }                                                                                                 \
    } while (0)

namespace fwfuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void escaped(const std::exception& e, const char* where) {
    std::fprintf(stderr, "fuzz property broken: %s threw %s: %s\n", where, typeid(e).name(), e.what());
    __builtin_trap();
}

// Runs `read`: its value, or none when it refused the input with `Refusal`.
// Any other exception breaks the property that readers fail only with their
// own format error.
template <typename Refusal, typename F>
auto readOrRefuse(F&& read, const char* where) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const Refusal&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        escaped(e, where);
    }
}

// Runs `f`, which must not throw at all (a reader given what its own writer wrote).
template <typename F>
auto mustNotThrow(F&& f, const char* where) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        escaped(e, where);
    }
}

}  // namespace fwfuzz
