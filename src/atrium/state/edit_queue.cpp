#include "atrium/state/edit_queue.hpp"

#include "atrium/providers/serial_queue.hpp"
#include "atrium/repositories/project_data_repository.hpp"

#include <QDebug>

namespace atrium {

struct EditQueue::Shared {
    std::shared_ptr<EditRoad> road;
    std::shared_ptr<ProjectDataRepository> repository;
    SerialQueue queue;
    int pending = 0;
};

EditQueue::EditQueue(std::shared_ptr<EditRoad> road, std::shared_ptr<ProjectDataRepository> repository)
    : shared_(std::make_shared<Shared>()) {
    shared_->road = std::move(road);
    shared_->repository = std::move(repository);
}

int EditQueue::pending() const { return shared_->pending; }

QCoro::Task<EditQueue::Outcome> EditQueue::run(Build build, EditRoad::Share share) {
    return runIn(shared_, std::move(build), share);
}

QCoro::Task<EditQueue::Outcome> EditQueue::runIn(std::shared_ptr<Shared> shared, Build build, EditRoad::Share share) {
    ++shared->pending;
    Outcome outcome = Outcome::declined;
    auto running = shared->queue.run([shared, &build, &outcome, share]() -> QCoro::Task<void> {
        // The store's worker runs jobs in order: this read sees every earlier write.
        auto reading = shared->repository->local->getProjectData(shared->road->projectId());
        auto read = co_await reading;
        if (!read || !*read) {
            if (!read) qWarning().noquote() << "Project data could not be read for an edit:" << read.error().message.c_str();
            co_return;
        }
        auto edit = build(**read);
        if (!edit) co_return;
        auto committing = shared->road->commit(std::move(edit->actions), std::move(edit->undo), share);
        outcome = co_await committing ? Outcome::accepted : Outcome::refused;
    });
    co_await running;
    --shared->pending;
    co_return outcome;
}

}  // namespace atrium
