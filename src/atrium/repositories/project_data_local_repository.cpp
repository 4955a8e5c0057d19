/*
 * Reads, watches and writes the layouts of a project and everything inside them, as rows of the
 * local store. Reading fetches layouts first, then each kind of content by layout id, and assemble
 * joins the flat lists into a tree; the change stream does the same join each time one of its
 * watches delivers. Saving tries one plain batch first and, when that fails, repeats the job write
 * by write, leaving out the rows whose references cannot be met. Those wait in setAside_, keyed by
 * table and id, and are tried again after later successful saves. A newer write of the same key
 * must drop the waiting one first, which is why both saving methods start with supersede.
 */
#include "atrium/repositories/project_data_local_repository.hpp"

#include "atrium/store/layout_rows.hpp"

#include <QDebug>

#include <SQLiteCpp/Transaction.h>

#include <map>
#include <memory>
#include <set>
#include <variant>

namespace atrium {

using keystone::Layout;
using keystone::ProjectData;

namespace {

const AtriumTables& t() { return atriumTables(); }
// A table's `name` column hides the description's name.
std::string tableName(const store::TableBase& table) { return table.name(); }

// The result type comes from an unevaluated call, so rows.front() is never run and an empty list
// gives an empty result.
template <typename Row, typename Convert>
auto convertAll(const std::vector<Row>& rows, Convert convert) {
    std::vector<decltype(convert(rows.front()))> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(convert(r));
    return out;
}

// The content of the layouts with these ids, each list as the store returns it.
struct Content {
    // Filled by position in getProjectData and in the change stream, so the order of these fields
    // must match both places.
    std::vector<keystone::Folder> folders;
    std::vector<keystone::Page> pages;
    std::vector<keystone::Component> components;
    std::vector<keystone::Element> elements;
    std::vector<keystone::Structure> structures;
    std::vector<keystone::ApiGroup> apiGroups;  // without their APIs
    std::vector<keystone::Api> apis;            // grouped or not
    std::vector<keystone::Asset> assets;
    bool operator==(const Content&) const = default;
};

// The layouts come back with empty content; assemble fills it in. No sort order is requested.
std::vector<Layout> readLayouts(store::Connection& c, const std::string& projectId) {
    return convertAll(c.select(t().layouts.select().filter(t().layouts.project.equals(projectId))),
                      [](const DLayout& r) { return toObject(r, LayoutContent{}); });
}

std::vector<std::string> idsOf(const std::vector<Layout>& layouts) {
    std::vector<std::string> ids;
    for (const auto& l : layouts) ids.push_back(l.id);
    return ids;
}

// Works for each table with a `layout` column whose rows toObject converts without further
// arguments.
template <typename Table>
auto readOf(store::Connection& c, const Table& table, const std::vector<std::string>& layoutIds) {
    return convertAll(c.select(table.select().filter(table.layout.in(layoutIds))),
                      [](const auto& r) { return toObject(r); });
}

// Kept apart from readOf because a group's toObject also takes its APIs. They are left empty here
// and added by assemble.
std::vector<keystone::ApiGroup> readGroups(store::Connection& c, const std::vector<std::string>& layoutIds) {
    return convertAll(c.select(t().apiGroups.select().filter(t().apiGroups.layout.in(layoutIds))),
                      [](const DApiGroup& r) { return toObject(r, {}); });
}

// Gives every layout its share of the content, grouped APIs inside their group.
ProjectData assemble(std::vector<Layout> layouts, const Content& content) {
    // Items are matched by layoutId, so content of a layout outside the list is dropped.
    for (auto& layout : layouts) {
        auto mine = [&](const auto& list) {
            std::remove_cvref_t<decltype(list)> out;
            for (const auto& item : list)
                if (item.layoutId == layout.id) out.push_back(item);
            return out;
        };
        layout.folders = mine(content.folders);
        layout.pages = mine(content.pages);
        layout.components = mine(content.components);
        layout.elements = mine(content.elements);
        layout.structures = mine(content.structures);
        layout.assets = mine(content.assets);
        layout.apiGroups = mine(content.apiGroups);
        // An API with a group id goes into that group, one without goes directly into the layout.
        // With groups g1 and g2, an API naming g9 appears in neither place, so groups and APIs
        // have to be read for the same layouts.
        for (auto& group : layout.apiGroups)
            for (const auto& api : content.apis)
                if (api.layoutId == layout.id && api.apiGroupId == group.id) group.apis.push_back(api);
        for (const auto& api : content.apis)
            if (api.layoutId == layout.id && !api.apiGroupId) layout.apis.push_back(api);
    }
    return ProjectData{std::move(layouts)};
}

// Upserts of every row of the data, parents before the rows that refer to them.
void saveAll(store::Batch& batch, const ProjectData& data) {
    // The outer loop is repeated for each kind rather than saving layout by layout, so all layouts
    // exist before the first folder and all groups before the first API. writesOf for a download
    // follows the same sequence and must change together with this one.
    for (const auto& l : data.layouts) batch.upsert(t().layouts, toRow(l));
    for (const auto& l : data.layouts)
        for (const auto& x : l.folders) batch.upsert(t().folders, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& x : l.pages) batch.upsert(t().pages, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& x : l.components) batch.upsert(t().components, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& x : l.elements) batch.upsert(t().elements, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& x : l.structures) batch.upsert(t().structures, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& x : l.apiGroups) batch.upsert(t().apiGroups, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& g : l.apiGroups)
            for (const auto& x : g.apis) batch.upsert(t().apis, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& x : l.apis) batch.upsert(t().apis, toRow(x));
    for (const auto& l : data.layouts)
        for (const auto& x : l.assets) batch.upsert(t().assets, toRow(x));
}

// The table that holds records of kind R.
template <typename R>
const auto& tableOf() {
    // The last branch takes every other type, not just Api. An asset would end up in the APIs
    // table, so assets are written without this function.
    if constexpr (std::is_same_v<R, Layout>) return t().layouts;
    else if constexpr (std::is_same_v<R, keystone::Folder>) return t().folders;
    else if constexpr (std::is_same_v<R, keystone::Page>) return t().pages;
    else if constexpr (std::is_same_v<R, keystone::Component>) return t().components;
    else if constexpr (std::is_same_v<R, keystone::Element>) return t().elements;
    else if constexpr (std::is_same_v<R, keystone::Structure>) return t().structures;
    else if constexpr (std::is_same_v<R, keystone::ApiGroup>) return t().apiGroups;
    else return t().apis;
}


using KeyedWrite = ProjectDataLocalRepository::KeyedWrite;

// `withRun` false names the write only.
template <typename R>
KeyedWrite writeOf(const R& record, bool remove, bool withRun = true) {
    // The closures run later, inside a store job, when the record may be gone. They therefore copy
    // the id or the row, and hold only the table by reference, which must outlive them.
    const auto& table = tableOf<R>();
    KeyedWrite w{tableName(table), record.id, remove, {}};
    if (!withRun) return w;
    if (remove) w.run = [&table, id = record.id](store::Connection& c) { c.remove(table, table.id.equals(id)); };
    else w.run = [&table, row = toRow(record)](store::Connection& c) { c.upsert(table, row); };
    return w;
}

// Actions without a layout element are skipped, so the result can be shorter than the input, and
// an index into it is not an index into the actions.
std::vector<KeyedWrite> writesOf(const std::vector<keystone::ProjectDataAction>& actions, bool withRuns = true) {
    std::vector<KeyedWrite> out;
    out.reserve(actions.size());
    for (const auto& action : actions)
        if (const keystone::LayoutElement* element = action.layoutElement())
            std::visit([&](const auto& record) { out.push_back(writeOf(record, !action.isSave(), withRuns)); },
                       element->variant());
    return out;
}

// The writes of a download, in the order saveAll writes them.
std::vector<KeyedWrite> writesOf(const ProjectData& data, bool withRuns = true) {
    std::vector<KeyedWrite> out;
    // Takes a pointer to one of the layout's lists and appends a save for each item in it, across
    // all layouts.
    auto all = [&](auto list) {
        for (const auto& l : data.layouts)
            for (const auto& x : l.*list) out.push_back(writeOf(x, false, withRuns));
    };
    for (const auto& l : data.layouts) out.push_back(writeOf(l, false, withRuns));
    all(&Layout::folders);
    all(&Layout::pages);
    all(&Layout::components);
    all(&Layout::elements);
    all(&Layout::structures);
    all(&Layout::apiGroups);
    for (const auto& l : data.layouts)
        for (const auto& g : l.apiGroups)
            for (const auto& x : g.apis) out.push_back(writeOf(x, false, withRuns));
    all(&Layout::apis);
    for (const auto& l : data.layouts)
        for (const auto& x : l.assets) {
            // Built by hand because tableOf has no branch for assets.
            KeyedWrite w{tableName(t().assets), x.id, false, {}};
            if (withRuns) w.run = [row = toRow(x)](store::Connection& c) { c.upsert(t().assets, row); };
            out.push_back(std::move(w));
        }
    return out;
}

// Table and column names cannot be bound as `?` parameters, so they are put into the statement as
// quoted identifiers.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }
// Gives ids read from the store the same text form as KeyedWrite ids, so the two can be compared
// as map keys.
std::string textOf(const store::SqlValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return store::sqlValueText(v);
}

// The writes (not left out yet) that the store's reference check blames for
// its violations: the save of a row that refers to a missing one, or the
// removal of a row that a stored row still refers to.
std::vector<std::size_t> refusedWrites(store::Connection& c, const std::vector<KeyedWrite>& writes,
                                       const std::vector<bool>& out) {
    // Each violation row holds the referring table, its rowid, the table referred to, and the
    // number of the foreign key within the referring table.
    const auto violations = c.rows("PRAGMA foreign_key_check");
    std::vector<std::size_t> refused;
    if (violations.empty()) return refused;
    // Maps table and id to the index of the write, saves and removals apart. When a key occurs
    // twice, the later write is blamed first; once it is left out, the next round can find the
    // earlier one.
    std::map<std::pair<std::string, std::string>, std::size_t> saves, removes;
    for (std::size_t i = 0; i < writes.size(); ++i)
        if (!out[i]) (writes[i].remove ? removes : saves)[{writes[i].table, writes[i].id}] = i;
    for (const auto& v : violations) {
        // The rowid is NULL for a table declared WITHOUT ROWID, and such a row could not be looked
        // up below.
        if (v.size() < 4 || !std::holds_alternative<std::int64_t>(v[1])) continue;
        const std::string table = textOf(v[0]);
        const store::SqlValue rowid = v[1];
        // The save of the referring row is blamed before any removal. If a job both saves a row
        // and removes what it refers to, the save is left out first; the removal is blamed in a
        // later round only if an older stored row still refers to its target.
        const auto id = c.rows("SELECT \"id\" FROM " + quoted(table) + " WHERE rowid = ?", {rowid});
        if (!id.empty())
            if (auto it = saves.find({table, textOf(id[0][0])}); it != saves.end()) {
                refused.push_back(it->second);
                continue;
            }
        // The referring row is not from this job, so a removal must have broken it. The key's
        // number selects its entry in the list, whose fourth column names the referring column;
        // the value stored there is taken as the id of the removed row.
        for (const auto& key : c.rows("PRAGMA foreign_key_list(" + quoted(table) + ")")) {
            if (key.size() < 4 || key[0] != v[3]) continue;
            const auto target = c.rows("SELECT " + quoted(textOf(key[3])) + " FROM " + quoted(table) + " WHERE rowid = ?", {rowid});
            if (target.empty()) continue;
            if (auto it = removes.find({textOf(v[2]), textOf(target[0][0])}); it != removes.end()) refused.push_back(it->second);
        }
    }
    // One removal can break several rows and so be blamed several times. Each index must be kept
    // once, because callers count them.
    std::ranges::sort(refused);
    refused.erase(std::unique(refused.begin(), refused.end()), refused.end());
    // Nothing of this job's to leave out: the store's own failure stands.
    if (refused.empty()) throw store::IntegrityError("FOREIGN KEY constraint failed");
    return refused;
}

// Runs every write in one transaction, leaving out those refusedWrites blames
// (and what leaving them out breaks in turn); yields the indexes left out.
std::vector<std::size_t> writeLeavingOut(store::Connection& c, const std::vector<KeyedWrite>& writes) {
    // Marks the writes given up so far. It only grows, and refusedWrites throws rather than blame
    // nothing, so the loop below ends after at most writes.size() + 1 rounds.
    std::vector<bool> out(writes.size(), false);
    std::vector<std::size_t> left;
    try {
        // Declared inside the try, so its destructor has already rolled back an uncommitted
        // transaction when the handler runs.
        SQLite::Transaction transaction(c.sqlite());
        // Puts off reference checks until the commit. Without it the first broken reference would
        // fail its own statement, and refusedWrites would never see the full set. SQLite switches
        // this off again when the transaction ends.
        c.sqlite().exec("PRAGMA defer_foreign_keys = ON;");
        // Say write 0 refers to a missing row and write 1 refers to row 0. Round one blames 0,
        // since row 1 still finds its target; round two runs without 0 and blames 1; round three
        // is free of violations and commits, and the result is 0, 1.
        for (;;) {
            c.sqlite().exec("SAVEPOINT leaving_out");
            for (std::size_t i = 0; i < writes.size(); ++i)
                if (!out[i]) writes[i].run(c);
            const auto refused = refusedWrites(c, writes, out);
            if (refused.empty()) {
                c.sqlite().exec("RELEASE leaving_out");
                break;
            }
            // ROLLBACK TO undoes the writes but leaves the savepoint open, so it is released as
            // well before the next round opens one with the same name.
            c.sqlite().exec("ROLLBACK TO leaving_out");
            c.sqlite().exec("RELEASE leaving_out");
            for (std::size_t i : refused) out[i] = true, left.push_back(i);
        }
        transaction.commit();
    } catch (...) {
        c.takeChanges();  // rolled back: nothing to announce
        throw;
    }
    return left;
}

}  // namespace

// An unknown project and a project without layouts both give an empty optional, not an error.
QCoro::Task<sprig::Result<std::optional<ProjectData>>> ProjectDataLocalRepository::getProjectData(
    std::string projectId) {
    return database_.database().run([projectId = std::move(projectId)](store::Connection& c) {
        auto layouts = readLayouts(c, projectId);
        if (layouts.empty()) return std::optional<ProjectData>{};
        const auto ids = idsOf(layouts);
        Content content{readOf(c, t().folders, ids),    readOf(c, t().pages, ids),      readOf(c, t().components, ids),
                        readOf(c, t().elements, ids),   readOf(c, t().structures, ids), readGroups(c, ids),
                        readOf(c, t().apis, ids),       readOf(c, t().assets, ids)};
        return std::optional(assemble(std::move(layouts), content));
    });
}

sprig::Stream<ProjectData> ProjectDataLocalRepository::getProjectDataChanges(std::string projectId) {
    // The stream holds the database itself, so it does not depend on this repository staying
    // alive.
    std::shared_ptr<store::Database> db = database_.shared();
    return sprig::Stream<ProjectData>([db, projectId](sprig::Observer<ProjectData> o) {
        // One watch of the layouts; one watch per kind of content over the
        // current layout ids, started again when the ids change. A write
        // re-reads only the watches of the tables it touched.
        struct State {
            // Here and in the lists below, an unset value means not read yet, while an empty list
            // is a real answer.
            std::optional<std::vector<Layout>> layouts;
            std::vector<std::string> ids;
            std::optional<std::vector<keystone::Folder>> folders;
            std::optional<std::vector<keystone::Page>> pages;
            std::optional<std::vector<keystone::Component>> components;
            std::optional<std::vector<keystone::Element>> elements;
            std::optional<std::vector<keystone::Structure>> structures;
            std::optional<std::vector<keystone::ApiGroup>> apiGroups;
            std::optional<std::vector<keystone::Api>> apis;
            std::optional<std::vector<keystone::Asset>> assets;
            std::vector<sprig::Subscription> content;
            sprig::Subscription layoutSub;
            // The value sent last, kept to suppress repeats.
            std::optional<ProjectData> last;
            bool ended = false;
        };
        auto state = std::make_shared<State>();
        // The callbacks are owned by subscriptions that sit inside the state, so a strong pointer
        // in them would form a cycle and keep the watches alive for good. The returned
        // subscription holds the lasting strong reference.
        std::weak_ptr<State> weak = state;

        auto publish = [weak, o] {
            auto s = weak.lock();
            // Waits for the layouts and all eight lists, so that observers never get a project
            // that is only partly loaded.
            if (!s || s->ended || !s->layouts || !s->folders || !s->pages || !s->components || !s->elements ||
                !s->structures || !s->apiGroups || !s->apis || !s->assets)
                return;
            Content content{*s->folders, *s->pages, *s->components, *s->elements,
                            *s->structures, *s->apiGroups, *s->apis, *s->assets};
            ProjectData data = assemble(*s->layouts, content);
            // A write that touches a watched table without changing this project causes a new read
            // but no new value.
            if (s->last && *s->last == data) return;
            s->last = data;
            o.onNext(data);
        };
        // `member` says which list of the state to fill; `read` pairs the tables to watch with the
        // function that reads them. The state is not checked for null because restart, the only
        // caller, holds it.
        auto watchKind = [db, weak, publish, o](auto member, auto read) {
            auto s = weak.lock();
            // Copied, because the job runs again on later writes and must keep to the ids this
            // watch was started for.
            std::vector<std::string> ids = s->ids;
            using List = typename std::remove_reference_t<decltype(s.get()->*member)>::value_type;
            auto stream = db->watchJob<List>(read.first, [ids, fn = read.second](store::Connection& c) { return fn(c, ids); });
            s->content.push_back(stream.subscribe(
                [weak, member, publish](const List& list) {
                    if (auto st = weak.lock()) {
                        st.get()->*member = list;
                        publish();
                    }
                },
                o.error));
        };
        auto restart = [weak, watchKind] {
            auto s = weak.lock();
            if (!s) return;
            // The old watches go first, so that none of them can refill a list after the reset
            // below.
            s->content.clear();
            // Lists of the old layouts must not mix with the new ones.
            s->folders.reset(), s->pages.reset(), s->components.reset(), s->elements.reset();
            s->structures.reset(), s->apiGroups.reset(), s->apis.reset(), s->assets.reset();
            auto of = [](const auto& table) {
                return std::pair(std::vector<std::string>{tableName(table)},
                                 [&table](store::Connection& c, const std::vector<std::string>& ids) {
                                     return readOf(c, table, ids);
                                 });
            };
            watchKind(&State::folders, of(t().folders));
            watchKind(&State::pages, of(t().pages));
            watchKind(&State::components, of(t().components));
            watchKind(&State::elements, of(t().elements));
            watchKind(&State::structures, of(t().structures));
            watchKind(&State::apiGroups,
                      std::pair(std::vector<std::string>{tableName(t().apiGroups)},
                                [](store::Connection& c, const std::vector<std::string>& ids) { return readGroups(c, ids); }));
            watchKind(&State::apis, of(t().apis));
            watchKind(&State::assets, of(t().assets));
        };
        state->layoutSub = db->watchJob<std::vector<Layout>>(
                                 {tableName(t().layouts)},
                                 [projectId](store::Connection& c) { return readLayouts(c, projectId); })
                               .subscribe(
                                   [weak, restart, publish](const std::vector<Layout>& layouts) {
                                       auto s = weak.lock();
                                       if (!s || s->ended) return;
                                       s->layouts = layouts;
                                       auto ids = idsOf(layouts);
                                       // The comparison includes order, so a mere reordering of
                                       // the ids also restarts the watches. The second test covers
                                       // the first delivery for a project without layouts: its ids
                                       // equal the initial empty list, and without the test no
                                       // watch would start and nothing would ever be published.
                                       if (ids != s->ids || s->content.empty()) {
                                           s->ids = std::move(ids);
                                           restart();
                                       }
                                       // When only a layout's own fields changed, the lists are
                                       // still there and the new value goes out at once. After a
                                       // restart this does nothing until the lists have arrived
                                       // again.
                                       publish();
                                   },
                                   o.error);
        return sprig::Subscription([state] {
            // Set first, so that a callback arriving during the teardown publishes nothing.
            state->ended = true;
            state->layoutSub.reset();
            // Moved out before clearing, so that code run while the subscriptions are dropped sees
            // an empty list rather than one being destroyed.
            auto content = std::move(state->content);
            content.clear();
        });
    });
}

// Success does not mean that every row is stored: rows set aside are only logged, and the data
// comes back in full either way.
QCoro::Task<sprig::Result<ProjectData>> ProjectDataLocalRepository::saveProjectData(ProjectData data) {
    // Only tables and ids are needed to find the waiting writes, so no closures are built. This
    // comes before the first wait, so that a retry started from here on does not replay an older
    // version of these rows.
    supersede(writesOf(data, false));
    store::Batch batch;
    saveAll(batch, data);
    auto writing = database_.batch(std::move(batch));
    auto written = co_await writing;
    if (written) {
        // The new rows may be what waiting ones refer to. The outcome is ignored: this save has
        // succeeded, and a failed retry leaves the waiting writes in place.
        auto retrying = retrySetAside();
        co_await retrying;
        co_return data;
    }
    // Something in it cannot be stored: store the rest.
    auto storing = storeLeavingOut(writesOf(data));
    auto stored = co_await storing;
    if (!stored) co_return std::unexpected(stored.error());
    co_return data;
}

// Yields how many writes were set aside, 0 when the whole batch went through. An error means that
// the second attempt failed too.
QCoro::Task<sprig::Result<std::size_t>> ProjectDataLocalRepository::storeAccepted(
    std::vector<keystone::ProjectDataAction> actions) {
    supersede(writesOf(actions, false));
    // The actions are passed as a copy, since they are needed again below if this batch fails.
    auto writing = projectDataTransaction(actions);
    auto written = co_await writing;
    if (written) {
        auto retrying = retrySetAside();
        co_await retrying;
        co_return std::size_t{0};
    }
    auto storing = storeLeavingOut(writesOf(actions));
    co_return co_await storing;
}

void ProjectDataLocalRepository::supersede(const std::vector<KeyedWrite>& writes) {
    if (setAside_.empty()) return;
    for (const auto& w : writes) setAside_.erase({w.table, w.id});
}

// Leaves out what cannot be stored, keeps it in setAside_ and yields how many writes that were. On
// failure nothing is newly set aside.
QCoro::Task<sprig::Result<std::size_t>> ProjectDataLocalRepository::storeLeavingOut(std::vector<KeyedWrite> writes) {
    // Shared between the job and this coroutine, because the indexes the job returns refer to this
    // very list.
    auto shared = std::make_shared<std::vector<KeyedWrite>>(std::move(writes));
    auto writing = database_.database().run([shared](store::Connection& c) { return writeLeavingOut(c, *shared); });
    auto written = co_await writing;
    if (!written) co_return std::unexpected(written.error());
    // What was set aside before may be storable now.
    auto retrying = retrySetAside();
    co_await retrying;
    for (std::size_t i : *written) {
        KeyedWrite& w = (*shared)[i];
        Key key{w.table, w.id};
        // insert reports whether the key was new, so a row that is refused again is not logged a
        // second time.
        if (told_.insert(key).second)
            qWarning().noquote() << "Set aside until what it refers to is stored:" << w.table.c_str() << w.id.c_str();
        setAside_.insert_or_assign(key, std::move(w));
    }
    co_return written->size();
}

QCoro::Task<sprig::Result<void>> ProjectDataLocalRepository::retrySetAside() {
    if (setAside_.empty()) co_return sprig::Result<void>{};
    // A copy, because setAside_ can change while the job is awaited.
    auto waiting = std::make_shared<std::vector<KeyedWrite>>();
    for (const auto& [key, w] : setAside_) waiting->push_back(w);
    auto writing = database_.database().run([waiting](store::Connection& c) { return writeLeavingOut(c, *waiting); });
    auto written = co_await writing;
    // The transaction was rolled back, so every waiting write stays for the next attempt.
    if (!written) co_return std::unexpected(written.error());
    // With three writes waiting and index 1 refused again, its key goes in here, and the keys of 0
    // and 2 are erased from setAside_.
    std::set<Key> still;
    for (std::size_t i : *written) still.insert({(*waiting)[i].table, (*waiting)[i].id});
    // Only what was tried: a write set aside meanwhile stays.
    for (const auto& w : *waiting)
        if (!still.contains({w.table, w.id})) setAside_.erase({w.table, w.id});
    co_return sprig::Result<void>{};
}

// Applies the actions in their given order as one batch. Nothing is set aside here: a failure goes
// to the caller, and storeAccepted answers it with storeLeavingOut.
QCoro::Task<sprig::Result<void>> ProjectDataLocalRepository::projectDataTransaction(
    std::vector<keystone::ProjectDataAction> actions, WriteNews news) {
    // Counted before the batch is started, so a write that fails afterwards is counted too.
    if (news == WriteNews::mayBeNewer) ++transactions_;
    store::Batch batch;
    for (const auto& action : actions) {
        const keystone::LayoutElement* element = action.layoutElement();
        if (!element) continue;
        std::visit(
            [&](const auto& record) {
                using R = std::decay_t<decltype(record)>;
                auto& table = tableOf<R>();
                if (action.isSave()) batch.upsert(table, toRow(record));
                else batch.remove(table, table.id.equals(record.id));
            },
            element->variant());
    }
    return database_.batch(std::move(batch));
}

// Goes by what is stored now, not by what the actions carry: if a record names a new layout, the
// result is the project of the layout its row still has. Ids without a stored row add nothing.
QCoro::Task<sprig::Result<std::set<std::string>>> ProjectDataLocalRepository::projectsOfStoredRows(
    std::vector<keystone::ProjectDataAction> actions) {
    return database_.database().run([actions = std::move(actions)](store::Connection& c) {
        std::set<std::string> projects;
        std::set<std::string> layoutIds;
        for (const auto& action : actions) {
            const keystone::LayoutElement* element = action.layoutElement();
            if (!element) continue;
            std::visit(
                [&](const auto& record) {
                    using R = std::decay_t<decltype(record)>;
                    const auto& table = tableOf<R>();
                    for (const auto& row : c.select(table.select().filter(table.id.equals(record.id)))) {
                        // A layout row names its project directly. Other rows only name their
                        // layout, so those ids are collected and resolved together below.
                        if constexpr (std::is_same_v<R, Layout>) projects.insert(row.project);
                        else layoutIds.insert(row.layout);
                    }
                },
                element->variant());
        }
        if (!layoutIds.empty()) {
            const std::vector<std::string> ids(layoutIds.begin(), layoutIds.end());
            for (const auto& row : c.select(t().layouts.select().filter(t().layouts.id.in(ids))))
                projects.insert(row.project);
        }
        return projects;
    });
}

// Yields the asset it was given, not a row read back from the store.
QCoro::Task<sprig::Result<keystone::Asset>> ProjectDataLocalRepository::saveAsset(keystone::Asset asset) {
    auto saving = database_.database().upsert(t().assets, toRow(asset));
    auto saved = co_await saving;
    if (!saved) co_return std::unexpected(saved.error());
    co_return asset;
}

// Acts on the assets table directly, since the action path has no branch for assets.
QCoro::Task<sprig::Result<void>> ProjectDataLocalRepository::deleteAsset(std::string id) {
    auto removing = database_.database().remove(t().assets, t().assets.id.equals(id));
    auto removed = co_await removing;
    if (!removed) co_return std::unexpected(removed.error());
    co_return sprig::Result<void>{};
}

}  // namespace atrium
