// The project-data readers: a project's whole content as downloaded (an
// object) and a list of steps as the server relays it (an array), both read
// as the repositories read them, with unknown fonts taken leniently.
#include "keystone/fonts/font.hpp"
#include "keystone/project_data/project_data.hpp"
#include "record_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = fwfuzz::json(data, size);
    if (!document) return 0;
    keystone::LenientFontReads lenient([](std::string_view) {});
    if (document->is_array()) {
        fwfuzz::roundTrip(
            *document, [](const sprig::Json& j) { return keystone::projectDataActionsFromJson(j); },
            [](const std::vector<keystone::ProjectDataAction>& steps) { return keystone::toJson(steps); },
            "projectDataActionsFromJson");
    } else {
        fwfuzz::roundTrip(
            *document, [](const sprig::Json& j) { return keystone::ProjectData::fromJson(j); },
            [](const keystone::ProjectData& project) { return project.toJson(); }, "ProjectData::fromJson");
    }
    return 0;
}
