#pragma once
// Drives the project export of a layout for the screens: the writer runs the
// steps, this keeps what the user is shown of them (the steps reached so far,
// the result with the project folder, or the failing step with its message
// and the tool's output) and announces every change. One export runs at a
// time, for the whole program: a start while one runs is refused with an
// info toast and leaves the running export's state alone. The result is also
// told as a toast, so it is seen after its panel was closed.

#include "atrium/providers/state_holder.hpp"

#include "keystone/codegen/code_writer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace keystone {
class Toasts;
struct Layout;
}  // namespace keystone

namespace atrium {

struct ExportState {
    bool running = false;
    std::string layoutName;
    std::vector<keystone::ExportStep> steps;  // in the order they began
    std::optional<keystone::ExportResult> result;

    bool operator==(const ExportState&) const = default;
};

class LayoutExport : public std::enable_shared_from_this<LayoutExport> {
public:
    static constexpr char kRefused[] = "An export is already running; wait for it to finish";

    LayoutExport(keystone::CodeWriter& writer, std::shared_ptr<keystone::Toasts> toasts);
    LayoutExport(const LayoutExport&) = delete;
    LayoutExport& operator=(const LayoutExport&) = delete;

    const ExportState& state() const { return state_.state(); }
    sprig::Stream<ExportState> changes() const { return state_.changes(); }

    // Starts exporting `layout`; false when refused because one runs.
    bool start(const keystone::Layout& layout);

private:
    keystone::CodeWriter& writer_;
    std::shared_ptr<keystone::Toasts> toasts_;
    StateHolder<ExportState> state_;
};

}  // namespace atrium
