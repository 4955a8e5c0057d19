// sprig's JSON parser, which every text from outside goes through: it fails
// only with FormatError, agrees with its exception-free twin, and what it
// reads is written and read back as the same value.
#include "fuzz_check.hpp"
#include "sprig/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fwfuzz::text(data, size);
    const auto parsed = fwfuzz::readOrRefuse<sprig::FormatError>([&] { return sprig::parse(input); }, "sprig::parse");
    const std::optional<sprig::Json> tried = sprig::tryParse(input);
    FW_FUZZ_CHECK(parsed.has_value() == tried.has_value());
    if (!parsed) return 0;
    FW_FUZZ_CHECK(*tried == *parsed);

    const std::string written = fwfuzz::mustNotThrow([&] { return parsed->dump(); }, "dump");
    const sprig::Json again = fwfuzz::mustNotThrow([&] { return sprig::parse(written); }, "parse of dump");
    FW_FUZZ_CHECK(again == *parsed);
    FW_FUZZ_CHECK(again.dump() == written);
    return 0;
}
