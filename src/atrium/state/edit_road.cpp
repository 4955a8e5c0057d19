#include "atrium/state/edit_road.hpp"

#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"
#include "atrium/state/toast_lifetime.hpp"

#include "keystone/core/toasts.hpp"
#include "keystone/fonts/font.hpp"
#include "platform/clock.hpp"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace atrium {

using keystone::ProjectDataAction;
using sprig::Json;

namespace {

std::optional<std::pair<std::size_t, std::string>> keyOf(const ProjectDataAction& action) {
    const keystone::LayoutElement* element = action.layoutElement();
    if (!element) return std::nullopt;
    return std::pair(element->index(), element->id());
}

// The steps that concern none of those records.
std::vector<ProjectDataAction> without(const std::vector<ProjectDataAction>& steps,
                                       const std::vector<std::pair<std::size_t, std::string>>& keys) {
    std::vector<ProjectDataAction> out;
    for (const auto& step : steps)
        if (auto key = keyOf(step); !key || std::ranges::find(keys, *key) == keys.end()) out.push_back(step);
    return out;
}

using RecordPatch = std::map<std::string, std::optional<Json>>;

// An object whose kind tag changes is another record: it is replaced whole.
bool sameKind(const Json& a, const Json& b) {
    for (const char* tag : {"runtimeType", "type"}) {
        auto ia = a.find(tag);
        auto ib = b.find(tag);
        if ((ia == a.end()) != (ib == b.end())) return false;
        if (ia != a.end() && *ia != *ib) return false;
    }
    return true;
}

std::string pointerKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Records one change; a later change of a property replaces what was recorded
// inside it, and a change inside a property replaced whole goes into that value.
void putChange(RecordPatch& patch, const std::string& path, std::optional<Json> value) {
    for (auto& [outer, whole] : patch) {
        if (path.size() <= outer.size() || path.compare(0, outer.size(), outer) != 0 || path[outer.size()] != '/')
            continue;
        if (!whole || !whole->is_object()) return;
        try {
            const Json::json_pointer inner(path.substr(outer.size()));
            if (value) {
                (*whole)[inner] = std::move(*value);
            } else if (whole->contains(inner)) {
                (*whole)[inner.parent_pointer()].erase(inner.back());
            }
        } catch (const std::exception&) {
        }
        return;
    }
    const std::string inside = path + "/";
    for (auto it = patch.lower_bound(inside); it != patch.end() && it->first.starts_with(inside);) it = patch.erase(it);
    patch[path] = std::move(value);
}

void putAll(RecordPatch& into, const RecordPatch& changes) {
    for (const auto& [path, value] : changes) putChange(into, path, value);
}

// The properties in which `after` differs from `before`: objects of one kind
// key by key, everything else (lists included) as a whole. Walks with a
// stack: a record can nest as deep as its action chains go.
RecordPatch differences(const Json& before, const Json& after) {
    RecordPatch patch;
    std::vector<std::tuple<const Json*, const Json*, std::string>> stack{{&before, &after, std::string()}};
    while (!stack.empty()) {
        auto [b, a, at] = std::move(stack.back());
        stack.pop_back();
        if (*b == *a) continue;
        if (!b->is_object() || !a->is_object() || !sameKind(*b, *a)) {
            putChange(patch, at, *a);
            continue;
        }
        for (auto it = b->begin(); it != b->end(); ++it)
            if (!a->contains(it.key())) putChange(patch, at + "/" + pointerKey(it.key()), std::nullopt);
        for (auto it = a->begin(); it != a->end(); ++it) {
            auto was = b->find(it.key());
            const std::string path = at + "/" + pointerKey(it.key());
            if (was == b->end()) putChange(patch, path, *it);
            else stack.emplace_back(&*was, &*it, path);
        }
    }
    return patch;
}

std::optional<Json> valueAt(const Json& record, const std::string& path) {
    if (path.empty()) return record;
    try {
        const Json::json_pointer at(path);
        if (record.contains(at)) return record[at];
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Puts the changes into `record`; a change whose owner the record no longer
// holds as an object is left out.
void applyPatch(Json& record, const RecordPatch& patch) {
    for (const auto& [path, value] : patch) {
        if (path.empty()) {
            if (value) record = *value;
            continue;
        }
        try {
            const Json::json_pointer at(path);
            const Json::json_pointer owner = at.parent_pointer();
            if (!owner.empty() && !record.contains(owner)) continue;
            Json& parent = owner.empty() ? record : record[owner];
            if (!parent.is_object()) continue;
            if (value) parent[at.back()] = *value;
            else parent.erase(at.back());
        } catch (const std::exception&) {
        }
    }
}

void logRoad(std::string_view message) {
    qWarning().noquote() << "Edit road:" << QString::fromUtf8(message.data(), qsizetype(message.size()));
}

// The record of that kind and id in the project's data.
std::optional<keystone::LayoutElement> recordIn(const keystone::ProjectData& data, std::size_t kind,
                                                const std::string& id) {
    auto find = [&](const auto& list) -> std::optional<keystone::LayoutElement> {
        auto it = std::ranges::find_if(list, [&](const auto& r) { return r.id == id; });
        if (it == list.end()) return std::nullopt;
        return keystone::LayoutElement(*it);
    };
    for (const auto& layout : data.layouts) {
        std::optional<keystone::LayoutElement> found;
        switch (kind) {
        case 0: if (layout.id == id) found = keystone::LayoutElement(layout); break;
        case 1: found = find(layout.folders); break;
        case 2: found = find(layout.pages); break;
        case 3: found = find(layout.components); break;
        case 4: found = find(layout.elements); break;
        case 5: found = find(layout.structures); break;
        case 6: found = find(layout.apiGroups); break;
        case 7:
            found = find(layout.apis);
            for (const auto& group : layout.apiGroups)
                if (!found) found = find(group.apis);
            break;
        default: break;
        }
        if (found) return found;
    }
    return std::nullopt;
}

QCoro::Task<void> awaitQuietly(QCoro::Task<bool> task) { (void)co_await std::move(task); }

// How many of a record's last accepted states are kept: to know the echo of a
// commit, and which values a crossing save could only have carried.
constexpr std::size_t kRecentRecords = 8;

}  // namespace

// Waits until no other commit of this road is with the server. Holds a plain
// pointer: GCC 12 mishandles awaiter temporaries with owning members.
struct EditRoad::Turn {
    EditRoad* road;
    bool await_ready() const noexcept { return !std::exchange(road->busy_, true); }
    void await_suspend(std::coroutine_handle<> h) { road->waiting_.push_back(h); }
    void await_resume() const noexcept {}
};

std::shared_ptr<EditRoad> EditRoad::create(std::string projectId, Deps deps) {
    auto road = std::make_shared<EditRoad>(std::move(projectId), std::move(deps));
    road->start();
    return road;
}

EditRoad::EditRoad(std::string projectId, Deps deps) : projectId_(std::move(projectId)), deps_(std::move(deps)) {}

void EditRoad::start() {
    if (!deps_.repository) return;
    std::weak_ptr<EditRoad> weak = weak_from_this();
    acceptedSub_ = deps_.repository->acceptedSteps().subscribe([weak](const AcceptedSteps& accepted) {
        if (auto road = weak.lock()) road->onAccepted(accepted.steps, accepted.download);
    });
}

sprig::Clock& EditRoad::clock() const { return deps_.clock ? *deps_.clock : platform::clock(); }

EditRoad::Turn EditRoad::turn() { return Turn{this}; }

void EditRoad::release() {
    if (!waiting_.empty()) {
        // The next commit takes the turn over; it resumes from the event loop,
        // not inside the one that ends here.
        auto next = waiting_.front();
        waiting_.pop_front();
        QTimer::singleShot(0, [next] { next.resume(); });
        return;
    }
    busy_ = false;
    if (pending_ == 0 && scheduled_ == 0 && std::exchange(refetchWhenIdle_, false) && deps_.refetch) deps_.refetch();
}

void EditRoad::note(const Actions& actions, const Actions& undo, std::uint64_t edit, bool live,
                    std::vector<Key>* created) {
    auto touch = [&](const Key& key, const ProjectDataAction* before) {
        auto [it, made] = tracks_.try_emplace(key);
        if (made) {
            // The record as it is before its first edit the server has not answered.
            if (before) it->second.base = *before;
            if (created) created->push_back(key);
        } else if (!it->second.base && before) {
            it->second.base = *before;
        }
        it->second.lastEdit = edit;
        if (live) it->second.shared = true;
    };
    for (const auto& step : undo)
        if (auto key = keyOf(step)) touch(*key, &step);
    for (const auto& step : actions)
        if (auto key = keyOf(step)) touch(*key, nullptr);
}

void EditRoad::failLocally(const std::string& why) {
    qWarning().noquote() << "An edit could not be written to the local store:" << why.c_str();
    deps_.toasts->addMessage(kLocalWriteFailedMessage, keystone::ToastType::error, kToastLifetime);
}

EditRoad::Shared* EditRoad::follow(const Key& key, const ProjectDataAction* before) {
    auto [it, made] = shared_.try_emplace(key);
    Shared& shared = it->second;
    if (!shared.accepted) {
        // Nobody's values are on it yet: the store shows it as the server accepted it.
        if (before && before->isSave()) {
            shared.accepted = before->layoutElement()->toJson();
        } else if (const keystone::ProjectData* data = deps_.stored ? deps_.stored() : nullptr) {
            if (auto record = recordIn(*data, key.first, key.second)) shared.accepted = record->toJson();
        }
    }
    if (!shared.accepted) {
        if (made) shared_.erase(it);
        return nullptr;
    }
    // The first state met counts among those seen: a crossing save that
    // carries it back did not change it.
    if (shared.recent.empty()) shared.recent.push_back(*shared.accepted);
    return &shared;
}

EditRoad::Actions EditRoad::takeChanges(const Actions& actions, const Actions& undo, std::uint64_t edit, bool live,
                                        std::vector<Key>& changed) {
    Actions rest;
    for (const auto& step : actions) {
        auto key = keyOf(step);
        const ProjectDataAction* before = nullptr;
        if (key && step.isSave())
            for (const auto& u : undo)
                if (u.isSave() && keyOf(u) == key) before = &u;
        Shared* shared = before ? follow(*key, before) : nullptr;
        if (!shared || std::ranges::find(changed, *key) != changed.end()) {
            rest.push_back(step);
            continue;
        }
        RecordPatch change = differences(before->layoutElement()->toJson(), step.layoutElement()->toJson());
        if (live) {
            putAll(shared->live, change);
            shared->shared = true;
        } else {
            // The gesture's live steps end in this commit.
            RecordPatch whole = std::exchange(shared->live, {});
            putAll(whole, change);
            shared->unanswered[edit] = std::move(whole);
        }
        changed.push_back(*key);
    }
    return rest;
}

std::optional<Json> EditRoad::own(const Shared& shared) const {
    if (!shared.accepted) return std::nullopt;
    Json record = *shared.accepted;
    for (const auto& [edit, patch] : shared.unanswered) applyPatch(record, patch);
    applyPatch(record, shared.live);
    return record;
}

std::optional<Json> EditRoad::shown(const Shared& shared) const {
    if (!shared.accepted) return std::nullopt;
    Json record = *shared.accepted;
    for (const auto& seen : shared.theirs) applyPatch(record, differences(*shared.accepted, seen.record));
    for (const auto& [edit, patch] : shared.unanswered) applyPatch(record, patch);
    applyPatch(record, shared.live);
    return record;
}

std::optional<ProjectDataAction> EditRoad::saveOf(const std::optional<Json>& record) const {
    if (!record) return std::nullopt;
    try {
        keystone::LenientFontReads lenient(logRoad);
        return ProjectDataAction::save(keystone::LayoutElement::fromJson(*record));
    } catch (const std::exception& e) {
        logRoad(std::string("a merged record could not be read: ") + e.what());
        return std::nullopt;
    }
}

EditRoad::Actions EditRoad::shownSteps(const std::vector<Key>& keys) const {
    Actions steps;
    for (const auto& key : keys) {
        auto it = shared_.find(key);
        if (it == shared_.end()) continue;
        if (auto step = saveOf(shown(it->second))) steps.push_back(std::move(*step));
    }
    return steps;
}

void EditRoad::write(Actions steps, WriteNews news) {
    if (steps.empty() || !deps_.repository) return;
    [](std::shared_ptr<ProjectDataLocalRepository> local, Actions steps,
       WriteNews news) -> QCoro::Task<void> {
        auto writing = local->projectDataTransaction(std::move(steps), news);
        auto written = co_await writing;
        if (!written) logRoad("the store refused a record: " + written.error().message);
    }(deps_.repository->local, std::move(steps), news);
}

std::size_t EditRoad::liveValuesShown() const {
    std::size_t n = 0;
    for (const auto& [key, shared] : shared_) n += shared.theirs.size();
    return n;
}

QCoro::Task<bool> EditRoad::live(Actions actions, Actions undo) {
    if (!deps_.mayEdit || !deps_.mayEdit()) co_return false;
    auto self = shared_from_this();
    const std::uint64_t edit = ++edits_;
    std::vector<Key> changed;
    const Actions rest = takeChanges(actions, undo, edit, true, changed);
    note(rest, without(undo, changed), edit, true);

    // The store shows the others' live values too; the others get only this member's own.
    Actions local;
    Actions shared;
    for (const auto& step : actions) {
        auto key = keyOf(step);
        auto it = key && std::ranges::find(changed, *key) != changed.end() ? shared_.find(*key) : shared_.end();
        if (it == shared_.end()) {
            local.push_back(step);
            shared.push_back(step);
            continue;
        }
        if (auto s = saveOf(shown(it->second))) local.push_back(std::move(*s));
        if (auto s = saveOf(own(it->second))) shared.push_back(std::move(*s));
    }
    auto applying = deps_.repository->local->projectDataTransaction(std::move(local));
    auto applied = co_await applying;
    if (!applied) {
        failLocally(applied.error().message);
        co_return false;
    }
    if (deps_.broadcast) deps_.broadcast(shared);
    co_return true;
}

QCoro::Task<bool> EditRoad::commit(Actions actions, Actions undo, Share share) {
    return send(std::move(actions), std::move(undo), share, {});
}

QCoro::Task<bool> EditRoad::send(Actions actions, Actions undo, Share share, std::map<Key, PutBack> putBack) {
    if (!deps_.mayEdit || !deps_.mayEdit()) co_return false;
    auto self = shared_from_this();
    ++pending_;
    const std::uint64_t edit = ++edits_;
    std::vector<Key> changed;
    const Actions rest = takeChanges(actions, undo, edit, false, changed);
    const Actions restUndo = without(undo, changed);
    std::vector<Key> created;
    note(rest, restUndo, edit, false, &created);
    auto isChange = [&](const ProjectDataAction& step) {
        auto key = keyOf(step);
        return key && std::ranges::find(changed, *key) != changed.end();
    };

    Actions local;
    for (const auto& step : actions) {
        if (!isChange(step)) local.push_back(step);
        else if (auto s = saveOf(shown(shared_[*keyOf(step)]))) local.push_back(std::move(*s));
    }
    auto applying = deps_.repository->local->projectDataTransaction(std::move(local));
    auto applied = co_await applying;
    if (!applied) {
        // Nothing was written: the records this edit began to follow are as they were.
        for (const auto& key : created) tracks_.erase(key);
        for (const auto& key : changed) shared_[key].unanswered.erase(edit);
        failLocally(applied.error().message);
        --pending_;
        co_return false;
    }

    co_await turn();
    // Unable to follow the server, unsure which of two crossing saves it
    // kept, or about to restore a put-back value, this member's copy may be
    // stale: what was committed meanwhile is read, not put back or overwritten.
    std::vector<Key> stale;
    for (const auto& key : changed)
        if (auto it = shared_.find(key);
            lostAt_ || putBack.contains(key) || (it != shared_.end() && it->second.unsure))
            stale.push_back(key);
    if (!stale.empty()) {
        auto catching = catchUp(std::move(stale));
        co_await catching;
    }
    // Built now, from the records as the server accepted them by now.
    Actions wire;
    std::vector<Key> dropped;
    const sprig::TimePoint now = clock().now();
    for (const auto& step : actions) {
        if (!isChange(step)) {
            wire.push_back(step);
            continue;
        }
        const Key key = *keyOf(step);
        Shared& shared = shared_[key];
        if (!shared.accepted) {
            // Deleted by another member meanwhile: the server answers this save as it is.
            wire.push_back(step);
            continue;
        }
        RecordPatch& mine = shared.unanswered[edit];
        if (auto arrived = putBack.find(key); arrived != putBack.end()) {
            // A property a later commit changed since it was put back is that
            // commit's now, and is not this member's to restore; nor is one
            // whose own commit the server refused meanwhile.
            const PutBack& back = arrived->second;
            std::erase_if(mine, [&](const auto& change) {
                // Another member's value this member's commit overwrote goes
                // back unless the server's record changed there since the read.
                if (back.theirs.contains(change.first))
                    return valueAt(*shared.accepted, change.first) != valueAt(back.arrived, change.first);
                const bool sentStill = std::ranges::any_of(shared.sent, [&](const Sent& s) {
                    auto it = s.mine.find(change.first);
                    return it != s.mine.end() && it->second == change.second;
                });
                const std::optional<Json> now = valueAt(*shared.accepted, change.first);
                if (!sentStill || now == valueAt(back.arrived, change.first)) return !sentStill;
                // The server holds the value still: what looked like a put-back
                // was a save it took before this member's, and a real one later
                // is answered again.
                if (now == change.second)
                    for (Sent& s : shared.sent)
                        if (auto it = s.mine.find(change.first); it != s.mine.end() && it->second == change.second)
                            s.defences = 0;
                return true;
            });
            if (mine.empty()) {
                shared.unanswered.erase(edit);
                dropped.push_back(key);
                continue;
            }
        }
        Json record = *shared.accepted;
        Sent sent;
        sent.edit = edit;
        sent.mine = mine;
        sent.at = now;
        // Restoring a put-back is the defence of an earlier commit, not a change
        // of its own: answering it again would set two members restoring in turn.
        sent.restores = putBack.contains(key);
        for (const auto& [path, value] : mine) {
            sent.base[path] = valueAt(record, path);
            for (const Json& seen : shared.recent) sent.older[path].push_back(valueAt(seen, path));
        }
        applyPatch(record, mine);
        if (deps_.sending) deps_.sending(*shared.accepted, record);
        sent.carried = record;
        auto save = saveOf(record);
        wire.push_back(save ? *save : step);
        std::erase_if(shared.sent, [&](const Sent& s) { return watched(now) - s.at > kRaceWindow; });
        shared.sent.push_back(std::move(sent));
        shared.crossed = false;
        inFlight_.insert(key);
    }
    if (!dropped.empty()) write(shownSteps(dropped));
    if (wire.empty()) {
        --pending_;
        release();
        co_return true;
    }
    auto sending = deps_.repository->remote->projectDataTransaction(projectId_, wire);
    auto sent = co_await sending;
    --pending_;
    inFlight_.clear();

    std::vector<Key> keys;
    for (const auto* list : {&restUndo, &rest})
        for (const auto& step : *list)
            if (auto key = keyOf(step); key && std::ranges::find(keys, *key) == keys.end()) keys.push_back(*key);

    if (sent) {
        std::vector<Key> settled;
        for (const auto& step : wire) {
            auto key = keyOf(step);
            if (!key) continue;
            if (!step.isSave()) {
                shared_.erase(*key);
                continue;
            }
            Shared& shared = shared_[*key];
            shared.unanswered.erase(edit);
            for (Sent& s : shared.sent)
                if (s.edit == edit) s.answered = clock().now();
            if (shared.crossed) {
                // The server's order of the two saves is unknown here: ask it
                // before the next commit of the record, and once all is answered.
                shared.unsure = true;
                refetchWhenIdle_ = true;
                continue;
            }
            shared.accepted = step.layoutElement()->toJson();
            shared.recent.push_back(*shared.accepted);
            if (shared.recent.size() > kRecentRecords) shared.recent.pop_front();
            if (isChange(step)) settled.push_back(*key);
        }
        // A download or another member's save may have replaced the row meanwhile.
        write(shownSteps(settled));
        for (const auto& key : keys) {
            auto it = tracks_.find(key);
            if (it == tracks_.end()) continue;
            if (it->second.lastEdit == edit) {
                tracks_.erase(it);
                continue;
            }
            // A later edit is still open: what the server holds now is this edit's step.
            auto step = std::ranges::find_if(rest, [&](const auto& a) { return keyOf(a) == key; });
            if (step != rest.end()) it->second.base = *step;
        }
        if (share == Share::broadcast && deps_.broadcast) deps_.broadcast(wire);
        release();
        co_return true;
    }

    Actions restore;
    Actions shareBack;
    bool later = false;
    for (const auto& key : changed) {
        Shared& shared = shared_[key];
        shared.unanswered.erase(edit);
        std::erase_if(shared.sent, [&](const Sent& s) { return s.edit == edit; });
        if (auto step = saveOf(shown(shared))) restore.push_back(std::move(*step));
        if (shared.shared)
            if (auto step = saveOf(own(shared))) shareBack.push_back(std::move(*step));
    }
    for (const auto& key : keys) {
        auto it = tracks_.find(key);
        if (it == tracks_.end()) continue;
        if (it->second.lastEdit != edit) {
            later = true;  // a later edit holds the record now: leave it to that edit
            continue;
        }
        if (it->second.base) {
            restore.push_back(*it->second.base);
            if (it->second.shared) shareBack.push_back(*it->second.base);
        }
        tracks_.erase(it);
    }
    if (!restore.empty()) {
        auto undoing = deps_.repository->local->projectDataTransaction(restore);
        auto undone = co_await undoing;
        if (!undone) {
            qWarning().noquote() << "The undo of a refused edit could not be written:"
                                 << undone.error().message.c_str();
            later = true;
        } else if (!shareBack.empty() && deps_.broadcast) {
            deps_.broadcast(shareBack);
        }
    }
    deps_.toasts->addMessage(sent.error().message, keystone::ToastType::error, kToastLifetime);
    if (later) refetchWhenIdle_ = true;
    release();
    co_return false;
}

void EditRoad::onAccepted(const Actions& steps, bool download) {
    std::vector<Key> rewrite;
    for (const auto& step : steps) {
        auto key = keyOf(step);
        if (!key) continue;
        if (!step.isSave()) {
            shared_.erase(*key);
            continue;
        }
        auto it = shared_.find(*key);
        // A download only brings records this road follows up to date; the
        // others it meets later as the store shows them.
        if (it == shared_.end() && download) continue;
        Shared& shared = it != shared_.end() ? it->second : shared_[*key];
        const bool crossing = inFlight_.contains(*key);
        if (crossing) shared.crossed = true;
        ++shared.arrivals;
        Json record = step.layoutElement()->toJson();
        if (!download) {
            // Another member's save that may have reached the server before
            // this member's commit of the record: out still, or answered a
            // moment ago (the event and the answer come by different roads).
            const sprig::TimePoint now = clock().now();
            for (Sent& s : shared.sent) {
                if (record == s.carried || (s.answered && now - *s.answered > kAnswerCrossing)) continue;
                // What that save changed, as far as this member can tell: a
                // value it was seen to hold before is one the save carried.
                RecordPatch theirs;
                for (auto& [path, value] : differences(s.carried, record)) {
                    auto held = [&](const Json& r) { return valueAt(r, path) == value; };
                    if ((shared.accepted && held(*shared.accepted)) || std::ranges::any_of(shared.recent, held)) continue;
                    theirs[path] = std::move(value);
                }
                if (!theirs.empty()) s.crossers.push_back(std::move(theirs));
                if (s.answered) {
                    shared.unsure = true;
                    refetchWhenIdle_ = true;
                }
            }
        }
        // A download fetched while this member's commit of the record was out
        // may be older than that commit: it tells nothing of a put-back.
        accept(*key, shared, std::move(record), !download || !crossing, download && !crossing);
        // The store took the record as it came: this member's values go back
        // on top. A download may also lie under a write the road queued while
        // it was saved, built on the older record (other members' live values
        // do not make it fetch again): it is written again on the download.
        if (download || !shared.theirs.empty() || !shared.live.empty() || !shared.unanswered.empty())
            rewrite.push_back(*key);
    }
    // The download after a reconnect told what happened while the socket was
    // down; the time it was down does not count against the commits' defence.
    if (download && lostAt_ && (!deps_.connected || deps_.connected())) {
        const auto gap = clock().now() - *lostAt_;
        for (auto& [k, shared] : shared_)
            for (Sent& sent : shared.sent) sent.at = std::min(sent.at, *lostAt_) + gap;
        lostAt_.reset();
    }
    write(shownSteps(rewrite));
    refetchIfIdle();
}

void EditRoad::refetchIfIdle() {
    if (!busy_ && pending_ == 0 && scheduled_ == 0 && std::exchange(refetchWhenIdle_, false) && deps_.refetch) deps_.refetch();
}

void EditRoad::accept(const Key& key, Shared& shared, Json record, bool mayDefend, bool read) {
    if (mayDefend) defend(key, shared, record, read);
    std::erase_if(shared.theirs, [&](const Seen& seen) { return seen.record == record; });
    shared.accepted = record;
    shared.recent.push_back(std::move(record));
    if (shared.recent.size() > kRecentRecords) shared.recent.pop_front();
}

QCoro::Task<void> EditRoad::catchUp(std::vector<Key> keys) {
    auto self = shared_from_this();
    std::map<Key, std::uint64_t> heard;
    for (const auto& key : keys)
        if (auto it = shared_.find(key); it != shared_.end() && it->second.accepted) heard[key] = it->second.arrivals;
    if (heard.empty()) co_return;
    auto reading = deps_.repository->remote->getProjectData(projectId_);
    auto read = co_await reading;
    if (!read) {
        // The commit is built on what this member holds; the server answers it as it is.
        logRoad("the project's data could not be read before a commit: " + read.error().message);
        co_return;
    }
    for (const auto& [key, count] : heard) {
        auto it = shared_.find(key);
        // A record that arrived meanwhile is as new as the read: it stays.
        if (it == shared_.end() || !it->second.accepted || it->second.arrivals != count) continue;
        auto record = recordIn(*read, key.first, key.second);
        if (!record) continue;
        it->second.unsure = false;
        accept(key, it->second, record->toJson(), true, true);
    }
}

void EditRoad::defend(const Key& key, Shared& shared, const Json& arrived, bool read) {
    const sprig::TimePoint now = watched(clock().now());
    std::erase_if(shared.sent, [&](const Sent& s) {
        return now - s.at > kRaceWindow && !shared.unanswered.contains(s.edit);
    });
    RecordPatch again;
    // A property a later commit of this member changed is that commit's to
    // defend; not a restoring one's, which is not defended itself.
    auto changedLater = [&](const Sent& from, const std::string& path) {
        return std::ranges::any_of(shared.sent, [&](const Sent& s) { return s.edit > from.edit && !s.restores && s.mine.contains(path); });
    };
    for (Sent& sent : shared.sent) {
        if (sent.restores || sent.defences >= kDefences) continue;
        bool putBack = false;
        for (const auto& [path, mine] : sent.mine) {
            const std::optional<Json> there = valueAt(arrived, path);
            if (there == mine || changedLater(sent, path)) continue;
            auto base = sent.base.find(path);
            auto older = sent.older.find(path);
            if ((base != sent.base.end() && there == base->second) ||
                (older != sent.older.end() && std::ranges::find(older->second, there) != older->second.end())) {
                putChange(again, path, mine);
                putBack = true;
            }
        }
        if (putBack) ++sent.defences;
    }
    // The server's record, read once the commits were answered, tells which
    // crossing save it kept: where it still holds what this member's commit
    // carried over another member's value, that value was lost and goes back.
    std::set<std::string> theirs;
    if (read) {
        auto changedBy = [&](const Sent& from, const std::string& path) {
            auto related = [&](const std::string& p) {
                return p == path || path.starts_with(p + "/") || p.starts_with(path + "/");
            };
            return std::ranges::any_of(shared.sent, [&](const Sent& s) {
                return s.edit >= from.edit && std::ranges::any_of(s.mine, [&](const auto& m) { return related(m.first); });
            });
        };
        for (Sent& sent : shared.sent) {
            if (!sent.answered) continue;
            for (const RecordPatch& crosser : sent.crossers)
                for (const auto& [path, value] : crosser) {
                    const std::optional<Json> there = valueAt(arrived, path);
                    if (there != valueAt(sent.carried, path) || there == value || changedBy(sent, path)) continue;
                    putChange(again, path, value);
                    theirs.insert(path);
                }
            sent.crossers.clear();
        }
    }
    if (again.empty()) return;
    Json record = arrived;
    applyPatch(record, again);
    auto step = saveOf(record);
    auto base = saveOf(arrived);
    if (!step || !base) return;
    qInfo().noquote() << "Edit road: a crossing save put back" << again.size() << "properties of"
                      << QString::fromStdString(key.second) << "; committing them again";
    ++scheduled_;
    QTimer::singleShot(0, [weak = weak_from_this(), step = std::move(*step), base = std::move(*base), key,
                           back = PutBack{arrived, std::move(theirs)}]() mutable {
        if (auto road = weak.lock()) {
            --road->scheduled_;
            awaitQuietly(road->send({std::move(step)}, {std::move(base)}, Share::broadcast, {{key, std::move(back)}}));
        }
    });
}

void EditRoad::received(const std::string& userId, const Actions& actions) {
    const sprig::TimePoint now = clock().now();
    Actions steps;
    bool liveOnly = true;
    for (const auto& step : actions) {
        auto key = keyOf(step);
        Shared* shared = key && step.isSave() ? follow(*key, nullptr) : nullptr;
        if (!shared) {
            // A record this road does not hold: stored as it comes, and never
            // written again over a download, which may be older.
            steps.push_back(step);
            liveOnly = false;
            continue;
        }
        Json record = step.layoutElement()->toJson();
        const bool continues = std::erase_if(shared->theirs, [&](const Seen& seen) { return seen.userId == userId; }) > 0;
        // The echo of an accepted commit ends that member's gesture here.
        const bool echo = record == *shared->accepted || std::ranges::find(shared->recent, record) != shared->recent.end();
        // A step that begins no gesture shown here may be the echo of a commit
        // whose announcement this member missed: newer than a download under way.
        if (!echo && !continues) liveOnly = false;
        if (!echo) shared->theirs.push_back(Seen{userId, std::move(record), now});
        if (auto s = saveOf(shown(*shared))) steps.push_back(std::move(*s));
    }
    write(std::move(steps), liveOnly ? WriteNews::liveValues : WriteNews::mayBeNewer);
    armSilence();
}

void EditRoad::withdraw(const std::function<bool(const Seen&)>& gone, bool ask) {
    std::vector<Key> keys;
    for (auto& [key, shared] : shared_)
        if (std::erase_if(shared.theirs, gone) > 0) keys.push_back(key);
    write(shownSteps(keys), WriteNews::liveValues);
    // The echo of another member's commit looks like a gesture's last step
    // when its announcement never came (it landed before this socket joined
    // the room, or before a download that was read too early): what goes
    // back is then older than the server's.
    if (ask && !keys.empty()) {
        refetchWhenIdle_ = true;
        refetchIfIdle();
    }
}

void EditRoad::online(const std::set<std::string>& userIds) {
    withdraw([&](const Seen& seen) { return !userIds.contains(seen.userId); }, true);
}

void EditRoad::connectionLost() {
    if (!lostAt_) lostAt_ = clock().now();
    // The download after the reconnect tells what happened meanwhile.
    withdraw([](const Seen&) { return true; }, false);
}

sprig::TimePoint EditRoad::watched(sprig::TimePoint now) const { return lostAt_ ? std::min(now, *lostAt_) : now; }

void EditRoad::armSilence() {
    if (silence_) return;
    std::optional<sprig::TimePoint> oldest;
    for (const auto& [key, shared] : shared_)
        for (const auto& seen : shared.theirs)
            if (!oldest || seen.at < *oldest) oldest = seen.at;
    if (!oldest) return;
    const auto due = std::max(sprig::Millis(1), std::chrono::duration_cast<sprig::Millis>(*oldest + kLiveSilence -
                                                                                           clock().now()));
    silence_ = clock().schedule(due, [weak = weak_from_this()] {
        auto road = weak.lock();
        if (!road) return;
        auto done = std::move(road->silence_);
        const sprig::TimePoint now = road->clock().now();
        road->withdraw([&](const Seen& seen) { return now - seen.at >= kLiveSilence; }, true);
        road->armSilence();
    });
}

const Family<EditRoad, std::string> editRoadProvider{
    "editRoadProvider", Lifetime::keepForRun, [](ProviderContainer& c, const std::string& projectId) {
        const AtriumServices services = *c.read(atriumProvider);
        std::shared_ptr<ProjectRealtimeViewModel> realtime = c.read(projectRealtimeViewModelProvider, projectId);
        std::shared_ptr<ProjectsProvider> projects = c.read(projectsProvider);
        // A commit's answer can come after the run ended: the container may be gone.
        std::weak_ptr<ProviderContainer> container = c.whileAlive();
        return EditRoad::create(
            projectId,
            EditRoad::Deps{
                .repository = services.projectData,
                .toasts = services.toasts,
                .broadcast = [realtime](const EditRoad::Actions& actions) { realtime->transact(actions); },
                .mayEdit =
                    [projects, session = services.session, projectId] {
                        const auto& user = session->user();
                        const auto& list = projects->state();
                        if (!user || !list) return false;
                        auto project = std::ranges::find_if(*list, [&](const auto& p) { return p.id == projectId; });
                        if (project == list->end()) return false;
                        const auto member = findOwnMember(*project, *user);
                        return member && member->canEdit();
                    },
                .refetch =
                    [container, projectId] {
                        if (auto c = container.lock()) c->read(projectDataProvider, projectId)->refresh();
                    },
                .stored = [container, projectId]() -> const keystone::ProjectData* {
                    auto c = container.lock();
                    return c ? c->read(projectDataProvider, projectId)->state().get() : nullptr;
                },
                .connected = [account = services.account] { return account->socket().connected(); },
                .clock = nullptr,
                .sending = nullptr,
            });
    }};

}  // namespace atrium
