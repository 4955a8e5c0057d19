#pragma once
// Creating a project: on success the new project is stored, the workspace
// tabs are closed and its layouts open.

#include "atrium/providers/async_value.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/project/project.hpp"
#include "keystone/project/project_name.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace atrium {

class CreateProjectViewModel : public std::enable_shared_from_this<CreateProjectViewModel> {
public:
    using State = AsyncValue<std::optional<keystone::Project>>;

    explicit CreateProjectViewModel(ProviderContainer& container);
    CreateProjectViewModel(const CreateProjectViewModel&) = delete;
    CreateProjectViewModel& operator=(const CreateProjectViewModel&) = delete;

    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    QCoro::Task<void> createProject(keystone::ProjectName name);

private:
    AtriumServices services_;
    StateHolder<State> state_{State::data(std::nullopt)};
};

}  // namespace atrium
