#pragma once
// Creating a layout: the layout and its home page go to the server as one
// transaction, and only what the server answers is stored here. No edit road:
// nothing is written locally before the server has it.

#include "atrium/providers/async_value.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/layout/layout.hpp"
#include "keystone/layout/layout_name.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace atrium {

class CreateLayoutViewModel : public std::enable_shared_from_this<CreateLayoutViewModel> {
public:
    using State = AsyncValue<std::optional<keystone::Layout>>;

    CreateLayoutViewModel(ProviderContainer& container, std::string projectId);
    CreateLayoutViewModel(const CreateLayoutViewModel&) = delete;
    CreateLayoutViewModel& operator=(const CreateLayoutViewModel&) = delete;

    const std::string& projectId() const { return projectId_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    // Completes once the toasts, the store and the state show the outcome.
    QCoro::Task<void> createLayout(keystone::LayoutName name);

private:
    AtriumServices services_;
    std::string projectId_;
    StateHolder<State> state_{State::data(std::nullopt)};
};

// Released when no form of the project holds it.
extern const Family<CreateLayoutViewModel, std::string> createLayoutViewModelProvider;

}  // namespace atrium
