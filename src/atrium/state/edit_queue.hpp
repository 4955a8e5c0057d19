#pragma once
// The transactions of one form view model, one at a time and in the order they
// were started. Each is built only when its turn comes, from the project's
// data as the local store holds it then (so it sees every earlier edit of the
// queue, accepted or put back), and goes down the project's edit road without
// a broadcast. A transaction runs to its end even when its starter is gone:
// the queue's state and the road are kept alive by the running operation.

#include "atrium/state/edit_road.hpp"

#include "keystone/project_data/project_data.hpp"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace atrium {

class ProjectDataRepository;

class EditQueue {
public:
    struct Edit {
        EditRoad::Actions actions;
        EditRoad::Actions undo;
    };
    // Given the project's data as stored when the turn comes; none declines
    // (a check failed), and nothing is written or sent.
    using Build = std::function<std::optional<Edit>(const keystone::ProjectData&)>;

    enum class Outcome { accepted, refused, declined };

    EditQueue(std::shared_ptr<EditRoad> road, std::shared_ptr<ProjectDataRepository> repository);
    EditQueue(const EditQueue&) = delete;
    EditQueue& operator=(const EditQueue&) = delete;

    // Waits for the transactions started before, builds this one and commits it.
    // `refused`: the road refused it (server, local write or no edit right).
    QCoro::Task<Outcome> run(Build build, EditRoad::Share share = EditRoad::Share::serverOnly);

    // Transactions started and not yet ended.
    int pending() const;

private:
    struct Shared;
    static QCoro::Task<Outcome> runIn(std::shared_ptr<Shared> shared, Build build, EditRoad::Share share);
    std::shared_ptr<Shared> shared_;
};

}  // namespace atrium
