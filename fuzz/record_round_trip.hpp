#pragma once
// The property of the record readers: a document is refused only with a
// format error, and a record read is written, read back and written again to
// the same record and the same JSON.

#include "fuzz_check.hpp"
#include "sprig/json.hpp"

namespace fwfuzz {

// The input as JSON, or none for text the parser refuses.
inline std::optional<sprig::Json> json(const std::uint8_t* data, std::size_t size) {
    return readOrRefuse<sprig::FormatError>([&] { return sprig::parse(text(data, size)); }, "sprig::parse");
}

template <typename Read, typename Write>
void roundTrip(const sprig::Json& document, Read&& read, Write&& write, const char* name) {
    const auto record = readOrRefuse<sprig::FormatError>([&] { return read(document); }, name);
    if (!record) return;
    const sprig::Json written = mustNotThrow([&] { return write(*record); }, "write");
    // Through text, as a peer or the store gets it.
    const std::string text = mustNotThrow([&] { return written.dump(); }, "dump of the written record");
    const auto again = mustNotThrow([&] { return read(sprig::parse(text)); }, "read of the written record");
    FW_FUZZ_CHECK(again == *record);
    FW_FUZZ_CHECK(write(again) == written);
}

}  // namespace fwfuzz
