#pragma once
// The road between a project's content and everything that holds a copy: the
// local store, the project server and the realtime events of other members'
// saved edits and of assets.

#include "atrium/providers/serial_queue.hpp"
#include "atrium/repositories/project_data_local_repository.hpp"
#include "atrium/repositories/remote_result.hpp"

#include "keystone/project_data/project_data.hpp"
#include "keystone/values/asset.hpp"
#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace warden {
class ProjectApi;
namespace net {
class UploadClient;
}
}  // namespace warden

namespace atrium {

class Account;
class RealtimeSocket;

// Records as the server accepted them: the other members' saved edits it
// announces, once their write is queued ahead of any later write, or a
// download of a project's data, once it is in the store.
struct AcceptedSteps {
    std::vector<keystone::ProjectDataAction> steps;
    bool download = false;
};

class ProjectDataRemoteRepository {
public:
    ProjectDataRemoteRepository(std::shared_ptr<Account> account, std::shared_ptr<warden::ProjectApi> api);
    ~ProjectDataRemoteRepository();

    QCoro::Task<Remote<keystone::ProjectData>> getProjectData(std::string projectId);
    // The steps the server applied, as it answers them.
    QCoro::Task<Remote<std::vector<keystone::ProjectDataAction>>> projectDataTransaction(
        std::string projectId, std::vector<keystone::ProjectDataAction> actions);
    // Announces the file, then uploads it to the address the server answers
    // with; yields the new asset's id. The asset's row arrives with the
    // server's "asset:save" event.
    QCoro::Task<Remote<std::string>> createAsset(std::string projectId, std::string layoutId, QString file,
                                                 keystone::AssetType type);

private:
    std::shared_ptr<Account> account_;
    std::shared_ptr<warden::ProjectApi> api_;
    std::shared_ptr<warden::net::UploadClient> uploads_;
};

class ProjectDataRepository {
public:
    ProjectDataRepository(std::shared_ptr<ProjectDataLocalRepository> local,
                          std::shared_ptr<ProjectDataRemoteRepository> remote);

    // Registers the handlers of "projectData:transaction", "asset:save" and
    // "asset:delete" for the run.
    void initializeRealtime(RealtimeSocket& socket);

    // One value (what failed) for every event the store could not apply, or
    // applied setting records aside: whoever shows project data should fetch
    // it again. An event that cannot
    // be read is only logged: fetching again would not bring it back.
    sprig::Stream<std::string> failedEvents() const { return failures_->stream(); }
    // The server's records after the store took them (see AcceptedSteps).
    sprig::Stream<AcceptedSteps> acceptedSteps() const { return accepted_->stream(); }
    // Fetches the project's data and saves it over what the store holds of it
    // (rows the download lacks stay: a download never deletes). A download
    // that a transaction stored meanwhile may have overtaken is fetched again.
    // The records saved are announced as accepted. A download asked before the
    // socket came back is fetched again too: what the server announced while
    // the socket was down may have landed after the server read it. Downloads
    // run one at a time, in the order asked: one read before another but
    // answered after it would otherwise be stored over the newer records.
    QCoro::Task<Remote<void>> fetchAgain(std::string projectId);

    const std::shared_ptr<ProjectDataLocalRepository> local;
    const std::shared_ptr<ProjectDataRemoteRepository> remote;

private:
    struct Downloader {
        std::shared_ptr<ProjectDataLocalRepository> local;
        std::shared_ptr<ProjectDataRemoteRepository> remote;
        std::shared_ptr<sprig::Subject<AcceptedSteps>> accepted;
        std::shared_ptr<std::uint64_t> connects;
    };
    static QCoro::Task<Remote<void>> download(Downloader with, std::string projectId);

    std::shared_ptr<SerialQueue> downloads_ = std::make_shared<SerialQueue>();
    std::shared_ptr<sprig::Subject<std::string>> failures_ = std::make_shared<sprig::Subject<std::string>>();
    std::shared_ptr<sprig::Subject<AcceptedSteps>> accepted_ = std::make_shared<sprig::Subject<AcceptedSteps>>();
    std::shared_ptr<std::uint64_t> connects_ = std::make_shared<std::uint64_t>(0);  // times the socket connected
};

}  // namespace atrium
