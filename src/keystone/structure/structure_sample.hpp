#pragma once
// A record type derived from a pasted JSON sample: every member of the object
// becomes a field, and every member holding an object (or a list leading to
// one) becomes a nested record type of its own. The sample is parsed once and
// walked once; nothing is encoded again per level.

#include "keystone/project_data/project_data.hpp"
#include "keystone/structure/structure.hpp"
#include "sprig/json.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

// Deeper samples would make records too deep to read back.
inline constexpr int kMaxSampleDepth = 32;
inline constexpr std::size_t kMaxSampleBytes = 8u << 20;

// `type` with its fields replaced by those of the sample, followed by the
// nested record types in the order met, each directly followed by those inside
// it. Nested types are named after their path ("OrderCustomer") and numbered
// against `existing` and the names made in this run; field names colliding in
// one object are numbered too, keeping the key as `jsonKey`. Fails with the
// message to show under the sample.
std::expected<std::vector<Structure>, std::string> structuresFromSample(const Structure& type, std::string_view sample,
                                                                        const std::vector<Structure>& existing);

// The type of a field whose sample is `value`; `structureId` names the nested
// record type the value led to. Without `isRequired`, a null is optional.
TypeDetails sampleValueType(const sprig::Json& value, const std::optional<std::string>& structureId,
                            std::optional<bool> isRequired = std::nullopt);

// Whether a sample text is a date: an ISO 8601 date, optionally with a time.
bool readsAsDate(std::string_view text);

// The one transaction that stores the built types, and its undo.
struct SampleTypesEdit {
    std::vector<ProjectDataAction> actions;
    std::vector<ProjectDataAction> undo;
};
SampleTypesEdit sampleTypesEdit(const std::vector<Structure>& built);

}  // namespace keystone
