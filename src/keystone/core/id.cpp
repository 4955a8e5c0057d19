/*
 * Builds random record ids. Random bytes are fetched in blocks and turned into evenly spread
 * indices, which pick characters from a fixed alphabet. Every id uses a fresh byte source, so
 * calls share no state.
 */
#include "keystone/core/id.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#if defined(__APPLE__)
#include <stdlib.h>
#else
#include <sys/random.h>
#endif

namespace keystone {
namespace {

void secureRandomBytes(std::uint8_t* out, std::size_t size) {
#if defined(__APPLE__)
    arc4random_buf(out, size);
#else
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes from `done`.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("secure random source unavailable");
        }
        done += static_cast<std::size_t>(n);
    }
#endif
}

// Draws unbiased indices below `bound` by rejecting bytes past the largest
// multiple of `bound`.
class IndexSource {
public:
    std::size_t next(std::size_t bound) {
        // `bound` must be 1 to 256. For 36 the limit is 252: byte 251 gives index 35, while 252 to
        // 255 are dropped because they would favour indices 0 to 3.
        const std::size_t limit = 256 - 256 % bound;
        for (;;) {
            if (pos_ == buffer_.size()) {
                secureRandomBytes(buffer_.data(), buffer_.size());
                pos_ = 0;
            }
            const std::uint8_t b = buffer_[pos_++];
            if (b < limit) return b % bound;
        }
    }

private:
    std::array<std::uint8_t, 64> buffer_{};
    // Starting at the end makes the first next() fill the buffer.
    std::size_t pos_ = buffer_.size();
};

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string randomId() {
    IndexSource source;
    std::string id;
    id.reserve(kRandomIdLength);
    id.push_back(kAlphabet[source.next(26)]);
    while (id.size() < kRandomIdLength) id.push_back(kAlphabet[source.next(kAlphabet.size())]);
    return id;
}

std::string generateId(std::string_view prefix) {
    std::string id(prefix);
    id.push_back('_');
    id += randomId();
    return id;
}

}  // namespace keystone
