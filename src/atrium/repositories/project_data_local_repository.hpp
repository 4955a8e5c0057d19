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
    // One transaction of upserts; rows the data does not hold stay.
    QCoro::Task<sprig::Result<keystone::ProjectData>> saveProjectData(keystone::ProjectData data);
    // One transaction, one statement per step in order; "none" steps are skipped.
    QCoro::Task<sprig::Result<void>> projectDataTransaction(std::vector<keystone::ProjectDataAction> actions);
    // How many transactions were started so far: a download fetched while this
    // did not change holds nothing older than the store.
    std::uint64_t transactionsStarted() const { return transactions_; }
    // The projects whose layouts hold the stored rows these steps name (a
    // layout's own project for a layout); ids the store lacks add nothing.
    QCoro::Task<sprig::Result<std::set<std::string>>> projectsOfStoredRows(
        std::vector<keystone::ProjectDataAction> actions);
    QCoro::Task<sprig::Result<keystone::Asset>> saveAsset(keystone::Asset asset);
    QCoro::Task<sprig::Result<void>> deleteAsset(std::string id);

private:
    AtriumDatabase database_;
    std::uint64_t transactions_ = 0;
};

}  // namespace atrium
