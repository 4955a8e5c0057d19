#include "atrium/layout/layout_export.hpp"

#include "keystone/core/toasts.hpp"
#include "keystone/layout/layout.hpp"

namespace atrium {

namespace {

constexpr sprig::Millis kToastTime{std::chrono::seconds{5}};

}  // namespace

LayoutExport::LayoutExport(keystone::CodeWriter& writer, std::shared_ptr<keystone::Toasts> toasts)
    : writer_(writer), toasts_(std::move(toasts)) {}

bool LayoutExport::start(const keystone::Layout& layout) {
    if (state_.state().running || writer_.isRunning()) {
        if (toasts_) toasts_->addMessage(kRefused, keystone::ToastType::info, kToastTime);
        return false;
    }
    state_.setState(ExportState{true, layout.name, {}, std::nullopt});
    std::weak_ptr<LayoutExport> weak = weak_from_this();
    writer_.writeLayoutCode(
        layout,
        [weak](keystone::ExportResult result) {
            auto self = weak.lock();
            if (!self) return;
            ExportState next = self->state_.state();
            next.running = false;
            next.result = result;
            if (self->toasts_) {
                if (result)
                    self->toasts_->addMessage("Exported \"" + next.layoutName + "\" to " + result->string(),
                                              keystone::ToastType::success, kToastTime);
                else
                    self->toasts_->addMessage(std::string(keystone::exportStepTitle(result.error().step)) +
                                                  " failed: " + result.error().message,
                                              keystone::ToastType::error, kToastTime);
            }
            self->state_.setState(std::move(next));
        },
        [weak](keystone::ExportStep step) {
            auto self = weak.lock();
            if (!self || !self->state_.state().running) return;
            ExportState next = self->state_.state();
            next.steps.push_back(step);
            self->state_.setState(std::move(next));
        });
    return true;
}

}  // namespace atrium
