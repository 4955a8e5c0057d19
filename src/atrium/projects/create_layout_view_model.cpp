#include "atrium/projects/create_layout_view_model.hpp"

#include "atrium/repositories/project_data_local_repository.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/progress_toast.hpp"

#include "sprig/clock.hpp"

#include <QDebug>

#include <chrono>

namespace atrium {

const Family<CreateLayoutViewModel, std::string> createLayoutViewModelProvider{
    "createLayoutViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const std::string& projectId) {
        return std::make_shared<CreateLayoutViewModel>(c, projectId);
    }};

CreateLayoutViewModel::CreateLayoutViewModel(ProviderContainer& container, std::string projectId)
    : services_(*container.read(atriumProvider)), projectId_(std::move(projectId)) {}

QCoro::Task<void> CreateLayoutViewModel::createLayout(keystone::LayoutName name) {
    auto self = shared_from_this();
    if (!name.isValid()) {
        state_.setState(State::failure(keystone::FramewrightException("invalid name")));
        co_return;
    }
    state_.setState(State::loading());
    ProgressToast toast(*services_.toasts, "Creating layout...");
    const auto now = services_.clock ? services_.clock->now() : std::chrono::system_clock::now();
    auto made = keystone::Layout::create(name.getOrCrash(), projectId_, now);
    std::vector<keystone::ProjectDataAction> steps{
        keystone::ProjectDataAction::save(keystone::LayoutElement(made.layout)),
        keystone::ProjectDataAction::save(keystone::LayoutElement(made.homePage))};
    auto sending = services_.projectData->remote->projectDataTransaction(projectId_, std::move(steps));
    auto applied = co_await sending;
    if (!applied) {
        toast.fail(applied.error().message);
        state_.setState(State::failure(applied.error()));
        co_return;
    }
    auto storing = services_.projectData->local->projectDataTransaction(*applied);
    auto stored = co_await storing;
    if (!stored) qWarning().noquote() << "Storing the new layout failed:" << stored.error().message.c_str();
    toast.succeed("Layout created");
    state_.setState(State::data(made.layout));
}

}  // namespace atrium
