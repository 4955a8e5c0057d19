// The layout reader (Layout::fromJson), the biggest record a project holds.
#include "keystone/layout/layout.hpp"
#include "record_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = fwfuzz::json(data, size);
    if (!document) return 0;
    fwfuzz::roundTrip(
        *document, [](const sprig::Json& j) { return keystone::Layout::fromJson(j); },
        [](const keystone::Layout& layout) { return layout.toJson(); }, "Layout::fromJson");
    return 0;
}
