#pragma once
// The one road every edit of a project's content takes, whichever editor
// makes it. An edit is two lists of project-data steps: the steps that make
// the change and the steps that undo it.
//
//   commit: applies the steps to the local store in one batch (the screens
//           follow at once), sends them to the server as one transaction,
//           and, once accepted, broadcasts them to the other members. When
//           refused it puts the store back, shows the error toast for 5 s
//           and answers false ("unauthenticated" also signs out, in the
//           remote repository). A local write that fails sends nothing and
//           shows an error.
//   live:   the steps of a gesture still under way (a drag, typing): the
//           local store and the broadcast only. The gesture ends with one
//           commit of the same records.
//
// What the road keeps so that an undo never loses anything:
// - The undo of a record restores it as the server last accepted it, so the
//   undo of a refused gesture restores the record as it was when the gesture
//   began, not its last live value; where that gesture was broadcast, so is
//   its undo.
// - One commit is in flight per project; later ones wait their turn (their
//   local writes do not wait). A refusal does not touch a record that a later
//   edit has changed since: the project's data is fetched again once no
//   commit is left, so the store ends as the server has it.
// - A member who may not edit changes nothing: no local write, no request,
//   no broadcast.

#include "atrium/providers/provider_container.hpp"

#include "keystone/project_data/project_data.hpp"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace keystone {
class Toasts;
}

namespace atrium {

class ProjectDataRepository;

// What a local write that failed tells the user.
inline constexpr char kLocalWriteFailedMessage[] = "The change could not be saved on this computer";

class EditRoad : public std::enable_shared_from_this<EditRoad> {
public:
    using Actions = std::vector<keystone::ProjectDataAction>;

    // Whether an accepted commit is broadcast to the other members. The API and
    // data-type editors do not broadcast; their peers follow the server's event.
    enum class Share { broadcast, serverOnly };

    struct Deps {
        std::shared_ptr<ProjectDataRepository> repository;
        std::shared_ptr<keystone::Toasts> toasts;
        // Sends applied steps to the other members ("realtime-change").
        std::function<void(const Actions&)> broadcast;
        // Whether the signed-in user may edit the project now.
        std::function<bool()> mayEdit;
        // Fetches the project's data again and puts it in place of the store's.
        std::function<void()> refetch;
    };

    static std::shared_ptr<EditRoad> create(std::string projectId, Deps deps);
    EditRoad(std::string projectId, Deps deps);
    EditRoad(const EditRoad&) = delete;
    EditRoad& operator=(const EditRoad&) = delete;

    const std::string& projectId() const { return projectId_; }

    // True when the server accepted the steps; false when they were refused,
    // could not be written locally, or the user may not edit.
    QCoro::Task<bool> commit(Actions actions, Actions undo, Share share = Share::broadcast);
    // True when the steps were written locally and broadcast.
    QCoro::Task<bool> live(Actions actions, Actions undo);

    // Commits written locally and not yet answered by the server.
    int pendingCommits() const { return pending_; }

private:
    // A record: its kind (the layout element's index) and its id.
    using Key = std::pair<std::size_t, std::string>;
    // A record with edits the server has not answered yet.
    struct Track {
        std::optional<keystone::ProjectDataAction> base;  // restores it as the server last accepted it
        std::uint64_t lastEdit = 0;                       // the newest edit that touched it
        bool shared = false;                              // live steps of it were broadcast
    };
    struct Turn;

    void note(const Actions& actions, const Actions& undo, std::uint64_t edit, bool live,
              std::vector<Key>* created = nullptr);
    Turn turn();
    void release();
    void failLocally(const std::string& why);

    std::string projectId_;
    Deps deps_;
    std::map<Key, Track> tracks_;
    std::uint64_t edits_ = 0;
    int pending_ = 0;
    bool inFlight_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
    bool refetchWhenIdle_ = false;
};

// The road of one project, shared by its editors; released when unused.
extern const Family<EditRoad, std::string> editRoadProvider;

}  // namespace atrium
