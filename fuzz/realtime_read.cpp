// The realtime messages other members send (ProjectRealtime::fromJson, read
// as the project's realtime view model reads them); their text form must
// not fail either.
#include "keystone/fonts/font.hpp"
#include "keystone/project_data/realtime.hpp"
#include "record_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = fwfuzz::json(data, size);
    if (!document) return 0;
    keystone::LenientFontReads lenient([](std::string_view) {});
    fwfuzz::roundTrip(
        *document,
        [](const sprig::Json& j) {
            keystone::ProjectRealtime message = keystone::ProjectRealtime::fromJson(j);
            (void)message.toString();
            return message;
        },
        [](const keystone::ProjectRealtime& message) { return message.toJson(); }, "ProjectRealtime::fromJson");
    return 0;
}
