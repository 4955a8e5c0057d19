#include "atrium/state/create_project_view_model.hpp"

#include "atrium/repositories/project_repository.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/progress_toast.hpp"

#include <QDebug>

namespace atrium {

CreateProjectViewModel::CreateProjectViewModel(ProviderContainer& container)
    : services_(*container.read(atriumProvider)) {}

QCoro::Task<void> CreateProjectViewModel::createProject(keystone::ProjectName name) {
    auto self = shared_from_this();
    if (!name.isValid()) {
        state_.setState(State::failure(keystone::FramewrightException("invalid name")));
        co_return;
    }
    state_.setState(State::loading());
    ProgressToast toast(*services_.toasts, "Creating project...");
    auto creating = services_.project->remote->createProject(name.getOrCrash());
    auto created = co_await creating;
    if (!created) {
        toast.fail(created.error().message);
        state_.setState(State::failure(created.error()));
        co_return;
    }
    std::vector<keystone::Project> one{*created};
    auto saving = services_.project->local->saveProjects(std::move(one));
    auto saved = co_await saving;
    if (!saved) qWarning().noquote() << "Saving the new project failed:" << saved.error().message.c_str();
    toast.succeed("Project created");
    services_.router->maybePop();
    auto clearing = services_.tabs->clearTabs();
    co_await clearing;
    services_.router->go(LayoutsRoute{created->id}.location());
    state_.setState(State::data(*created));
}

}  // namespace atrium
