#pragma once
// A project's layouts with all their content in the local store: read once,
// followed as one stream that passes on only real changes, saved from a
// download, and changed by transactions of save and delete steps.

#include "atrium/store/atrium_database.hpp"

#include "keystone/project_data/project_data.hpp"
#include "keystone/values/asset.hpp"
#include "sprig/result.hpp"
#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace atrium {

class ProjectDataLocalRepository {
public:
    explicit ProjectDataLocalRepository(AtriumDatabase database) : database_(std::move(database)) {}

    // None when the store holds no layout of the project.
    QCoro::Task<sprig::Result<std::optional<keystone::ProjectData>>> getProjectData(std::string projectId);
    // The project's data now and after every change to it; a value equal to
    // the one before is not passed on.
    sprig::Stream<keystone::ProjectData> getProjectDataChanges(std::string projectId);
    // One transaction of upserts; rows the data does not hold stay. A record
    // the store cannot hold (it refers to a row that is not there) is set
    // aside, and everything else stored (see storeAccepted).
    QCoro::Task<sprig::Result<keystone::ProjectData>> saveProjectData(keystone::ProjectData data);
    // What a write tells a download of the project's data under way.
    enum class WriteNews {
        // It may hold something newer than the server's answer to that
        // download, which is then fetched again (see transactionsStarted).
        mayBeNewer,
        // Other members' live values on records the edit road follows: it
        // writes those records again over what a download stores, so the
        // download stands.
        liveValues,
    };
    // One transaction, one statement per step in order; "none" steps are skipped.
    QCoro::Task<sprig::Result<void>> projectDataTransaction(std::vector<keystone::ProjectDataAction> actions,
                                                           WriteNews news = WriteNews::mayBeNewer);
    // The same for steps the server accepted, which this copy must follow
    // whatever else it holds: a step whose record refers to a row the store
    // lacks (a page under a page that is not there), or that would leave
    // another row doing so, is set aside and the rest stored. Set-aside
    // records are tried again after every later write, newer steps of the
    // same record replace them, and each is logged once. The answer is how
    // many of these steps were set aside.
    QCoro::Task<sprig::Result<std::size_t>> storeAccepted(std::vector<keystone::ProjectDataAction> actions);
    // How many records wait until what they refer to is stored.
    std::size_t setAsideCount() const { return setAside_.size(); }
    // How many transactions that may be newer than a download were started so
    // far: a download fetched while this did not change holds nothing older
    // than the store.
    std::uint64_t transactionsStarted() const { return transactions_; }
    // The projects whose layouts hold the stored rows these steps name (a
    // layout's own project for a layout); ids the store lacks add nothing.
    QCoro::Task<sprig::Result<std::set<std::string>>> projectsOfStoredRows(
        std::vector<keystone::ProjectDataAction> actions);
    QCoro::Task<sprig::Result<keystone::Asset>> saveAsset(keystone::Asset asset);
    QCoro::Task<sprig::Result<void>> deleteAsset(std::string id);

    // One write of one record, named by its table and id so that a refusal
    // of the store can be traced back to it.
    struct KeyedWrite {
        std::string table;
        std::string id;
        bool remove = false;
        std::function<void(store::Connection&)> run;
    };

private:
    using Key = std::pair<std::string, std::string>;  // table, id
    // Stores `writes` in one transaction, leaving out those the store refuses,
    // which are set aside; then tries the set-aside ones again. Yields how
    // many of `writes` were left out.
    QCoro::Task<sprig::Result<std::size_t>> storeLeavingOut(std::vector<KeyedWrite> writes);
    QCoro::Task<sprig::Result<void>> retrySetAside();
    // A newer write of a record replaces the one set aside.
    void supersede(const std::vector<KeyedWrite>& writes);

    AtriumDatabase database_;
    std::uint64_t transactions_ = 0;
    std::map<Key, KeyedWrite> setAside_;
    std::set<Key> told_;  // set-aside records already logged
};

}  // namespace atrium
