#pragma once
// The one road every edit of a project's content takes, whichever editor
// makes it, and the one place where this member's copy of shared content is
// kept in step with the server and with the other members. An edit is two
// lists of project-data steps: the steps that make the change and the steps
// that undo it, both built from the records as the store shows them.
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
// The rules of shared content, which every editor, panel and view model gets
// by going through this road:
// - A commit carries only its own change. The road remembers each record as
//   the server last accepted it (this member's accepted commits, the other
//   members' accepted commits the server announces, and downloads). What an
//   edit changes is what differs between its undo and its step, together
//   with the live steps of its gesture; the record sent is the accepted one
//   with those properties put in. Another member's live values that the store
//   shows are never sent, and neither is what an editor read from a stale row.
// - Races between whole-record saves. A save carries the whole record, so of
//   two commits in flight at once the later can carry the earlier one's
//   property at its old value. When an accepted record arrives that puts back
//   an old value (its value in the commit's base, or in a record accepted
//   just before the commit) of a property this member has just committed,
//   that property is committed again on top of the arrived record (up to
//   `kDefences` times for one commit), unless the server's record, read just
//   before, shows a later change of it, or a later commit of this member
//   changed it. Such a restoring commit is
//   not defended in turn: two members would restore in turn. "Just" counts
//   the time this member could follow the server: while its socket is down,
//   and until the download after it, that time stands still, so a put-back it
//   learns of only then is answered too.
//   The other way round, this member's commit may have carried another
//   member's property at its old value over that member's save: a save of
//   the record that arrives while the commit is out, or just after its answer
//   (the event and the answer come by different roads), is kept, and once
//   every commit is answered the server's record is read; where it still
//   holds what the commit carried over that save's value, the value goes back.
//   A member who cannot follow the server then, and one whose commit of a
//   record crossed another save of it, reads the records a commit changes
//   from the server just before sending it, and builds the commit on them
//   rather than on a copy that may be stale, so it never puts back a value
//   committed meanwhile. Every property so ends at the value of the last
//   commit that changed it.
// - Typing is never overwritten. This member's live and unanswered values
//   stay in the store while other changes arrive (the fields themselves keep
//   typed text); a commit takes only the properties its gesture changed.
// - Live values are provisional. Another member's live values show at once,
//   and go again (the record returns to its last accepted state) when that
//   member's gesture ends without a commit: when presence no longer lists it,
//   when this socket drops, or after the gesture was silent for a few
//   seconds. They are never written to the server by anyone else. A gesture
//   that ends so may have been a commit whose announcement never came here:
//   the project's data is fetched again once no commit is left.
// - Converge. When no member has a gesture under way and every commit is
//   answered, the store holds what the server holds: when this member could
//   not tell which of two crossing saves of a record the server kept, or a
//   commit was refused after a later edit, the project's data is fetched
//   again once no commit is left.
//
// What else the road keeps so that an undo never loses anything:
// - One commit is in flight per project; later ones wait their turn (their
//   local writes do not wait) and are built from the records as accepted
//   when their turn comes.
// - A member who may not edit changes nothing: no local write, no request,
//   no broadcast.

#include "atrium/providers/provider_container.hpp"
#include "atrium/repositories/project_data_local_repository.hpp"

#include "keystone/project_data/project_data.hpp"
#include "sprig/clock.hpp"
#include "sprig/json.hpp"
#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
// Another member's gesture that sends nothing for this long has ended.
inline constexpr sprig::Millis kLiveSilence{4000};
// How long a commit's properties are defended against a crossing save, in
// time this member could follow the server (a socket that is down stops it).
inline constexpr sprig::Millis kRaceWindow{10000};
// How often one commit is committed again against saves that put it back: a
// member whose copy stays stale can put it back more than once.
inline constexpr int kDefences = 3;
// Another member's save of a record that arrives this soon after the answer to
// this member's commit of it may have reached the server before that commit:
// the two cannot be told apart here, so the server's record is read.
inline constexpr sprig::Millis kAnswerCrossing{2000};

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
        // Fetches the project's data again and saves it over the store's.
        std::function<void()> refetch;
        // The project's data as the store shows it now (null while loading), for
        // records the road has not met yet.
        std::function<const keystone::ProjectData*()> stored;
        // Whether the socket is connected now; always when null. A download
        // that arrives while it is down was asked for before the drop.
        std::function<bool()> connected;
        // Timers of silent gestures; the run's clock when null.
        sprig::Clock* clock = nullptr;
        // Told of each changed record a commit sends, with the record it was
        // built on, so a test can tell a changed property from one carried.
        std::function<void(const sprig::Json& builtOn, const sprig::Json& sent)> sending;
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

    // Steps another member broadcast (live values, or the echo of a commit).
    void received(const std::string& userId, const Actions& actions);
    // The members online now: the live values of every other member go.
    void online(const std::set<std::string>& userIds);
    // The socket dropped: nothing tells this member any more whether the
    // others' gestures end, so their live values go.
    void connectionLost();

    // Commits under way (put-backs about to be committed again among them)
    // that the server has not answered yet.
    int pendingCommits() const { return pending_ + scheduled_; }
    // Other members' live values shown now.
    std::size_t liveValuesShown() const;

private:
    // A record: its kind (the layout element's index) and its id.
    using Key = std::pair<std::size_t, std::string>;
    // Property changes by JSON pointer; none removes the key.
    using Patch = std::map<std::string, std::optional<sprig::Json>>;
    // A record with edits the server has not answered yet (steps that are not
    // changes of a known record: creations, deletions).
    struct Track {
        std::optional<keystone::ProjectDataAction> base;  // restores it as the server last accepted it
        std::uint64_t lastEdit = 0;                       // the newest edit that touched it
        bool shared = false;                              // live steps of it were broadcast
    };
    struct Seen {
        std::string userId;
        sprig::Json record;
        sprig::TimePoint at;
    };
    struct Sent {
        std::uint64_t edit = 0;
        Patch mine;  // what the commit changed
        Patch base;  // those properties in the record it was built on
        // The values of those properties in the records accepted just before
        // it: a save that brings one of them back puts back this commit too.
        std::map<std::string, std::vector<std::optional<sprig::Json>>> older;
        sprig::Json carried;  // the record sent
        // What other members' saves of the record, which may have reached the
        // server before this commit, changed: what it carried overwrote them.
        std::vector<Patch> crossers;
        sprig::TimePoint at;
        std::optional<sprig::TimePoint> answered;
        int defences = 0;       // times committed again
        bool restores = false;  // itself restores a put-back
    };
    // A commit that restores what a crossing save put back: `arrived` is the
    // record read or received, `theirs` the properties of another member's
    // save that this member's own crossing commit had overwritten.
    struct PutBack {
        sprig::Json arrived;
        std::set<std::string> theirs;
    };
    struct Shared {
        std::optional<sprig::Json> accepted;  // the record as the server last accepted it
        std::deque<sprig::Json> recent;       // the last few accepted, to know a commit's echo
        std::vector<Seen> theirs;             // other members' live values, oldest first
        Patch live;                           // this member's gesture under way
        std::map<std::uint64_t, Patch> unanswered;
        std::vector<Sent> sent;
        std::uint64_t arrivals = 0;  // accepted records that arrived
        bool crossed = false;        // an accepted record arrived while this member's commit of it was out
        bool unsure = false;         // crossed, and answered: which save the server kept is not known here
        bool shared = false;         // live steps of it were broadcast
    };
    struct Turn;

    void start();
    // A commit; `putBack` holds, by record, the arrived record whose put-back
    // values it restores: those a later commit changed meanwhile are left out.
    QCoro::Task<bool> send(Actions actions, Actions undo, Share share, std::map<Key, PutBack> putBack);
    void note(const Actions& actions, const Actions& undo, std::uint64_t edit, bool live,
              std::vector<Key>* created = nullptr);
    Turn turn();
    void release();
    void failLocally(const std::string& why);

    // Splits the steps into changes of known records (recorded as patches) and the rest.
    Actions takeChanges(const Actions& actions, const Actions& undo, std::uint64_t edit, bool live,
                        std::vector<Key>& changed);
    Shared* follow(const Key& key, const keystone::ProjectDataAction* before);
    std::optional<sprig::Json> shown(const Shared& shared) const;
    std::optional<sprig::Json> own(const Shared& shared) const;
    std::optional<keystone::ProjectDataAction> saveOf(const std::optional<sprig::Json>& record) const;
    Actions shownSteps(const std::vector<Key>& keys) const;
    // Writes to the store. Steps that change records this road follows in
    // nothing but other members' live values are `liveValues`: they do not
    // make a download under way fetch again, as the road writes every record
    // it follows again over a stored download (see onAccepted). Were they
    // counted, a member reconnecting during another member's drag would fetch
    // the project again at every step of it.
    using WriteNews = ProjectDataLocalRepository::WriteNews;
    void write(Actions steps, WriteNews news = WriteNews::mayBeNewer);
    void onAccepted(const Actions& steps, bool download);
    // Brings the accepted copies of these records up to the server's, read now.
    QCoro::Task<void> catchUp(std::vector<Key> keys);
    // `read`: the record comes from a read of the server's data made after
    // every commit of it was answered, so it tells which crossing save won.
    void accept(const Key& key, Shared& shared, sprig::Json record, bool mayDefend, bool read);
    void defend(const Key& key, Shared& shared, const sprig::Json& arrived, bool read);
    void refetchIfIdle();
    // `ask`: the gesture may have ended in a commit whose announcement this
    // member missed, so the server's data is fetched once no commit is left.
    void withdraw(const std::function<bool(const Seen&)>& gone, bool ask);
    void armSilence();
    sprig::Clock& clock() const;
    // The time up to which this member could follow the server: while the
    // socket is down, and until the download after it, the moment it dropped.
    sprig::TimePoint watched(sprig::TimePoint now) const;

    std::string projectId_;
    Deps deps_;
    std::map<Key, Track> tracks_;
    std::map<Key, Shared> shared_;
    std::set<Key> inFlight_;
    std::uint64_t edits_ = 0;
    int pending_ = 0;
    int scheduled_ = 0;  // put-backs about to be committed again
    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
    bool refetchWhenIdle_ = false;
    sprig::Subscription acceptedSub_;
    std::unique_ptr<sprig::TimerHandle> silence_;
    std::optional<sprig::TimePoint> lostAt_;  // when the socket dropped, until the next download
};

// The road of one project, shared by its editors and the project's realtime
// view model; kept for the run, so the other members' live values it shows
// are always followed.
extern const Family<EditRoad, std::string> editRoadProvider;

}  // namespace atrium
