#include "atrium/projects/create_layout_view_model.hpp"

#include "atrium/repositories/project_data_local_repository.hpp"
#include "atrium/repositories/project_data_repository.hpp"

#include "keystone/core/toasts.hpp"
#include "sprig/clock.hpp"

#include <QDebug>

#include <chrono>

namespace atrium {

using keystone::ToastType;

namespace {
constexpr sprig::Millis kLayoutResultToast{std::chrono::seconds{5}};
}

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
    keystone::Toasts& toasts = *services_.toasts;
    const std::string toastId = toasts.addMessage("Creating layout...", ToastType::loading).id;
    const auto now = services_.clock ? services_.clock->now() : std::chrono::system_clock::now();
    auto made = keystone::Layout::create(name.getOrCrash(), projectId_, now);
    std::vector<keystone::ProjectDataAction> steps{
        keystone::ProjectDataAction::save(keystone::LayoutElement(made.layout)),
        keystone::ProjectDataAction::save(keystone::LayoutElement(made.homePage))};
    auto sending = services_.projectData->remote->projectDataTransaction(projectId_, std::move(steps));
    auto applied = co_await sending;
    if (!applied) {
        toasts.removeMessage(toastId);
        toasts.addMessage(applied.error().message, ToastType::error, kLayoutResultToast);
        state_.setState(State::failure(applied.error()));
        co_return;
    }
    auto storing = services_.projectData->local->projectDataTransaction(*applied);
    auto stored = co_await storing;
    if (!stored) qWarning().noquote() << "Storing the new layout failed:" << stored.error().message.c_str();
    toasts.removeMessage(toastId);
    toasts.addMessage("Layout created", ToastType::success, kLayoutResultToast);
    state_.setState(State::data(made.layout));
}

}  // namespace atrium
