#include "atrium/repositories/project_data_repository.hpp"

#include "atrium/account/account.hpp"

#include "keystone/fonts/font.hpp"
#include "keystone/layout/read_errors.hpp"
#include "warden/net/upload_client.hpp"
#include "warden/project/project_api.hpp"

#include <QDebug>
#include <QUrl>

namespace atrium {

using keystone::ProjectDataAction;

ProjectDataRemoteRepository::ProjectDataRemoteRepository(std::shared_ptr<Account> account,
                                                         std::shared_ptr<warden::ProjectApi> api)
    : account_(std::move(account)), api_(std::move(api)), uploads_(warden::net::UploadClient::create()) {}

ProjectDataRemoteRepository::~ProjectDataRemoteRepository() = default;

QCoro::Task<Remote<keystone::ProjectData>> ProjectDataRemoteRepository::getProjectData(std::string projectId) {
    auto request = api_->getProjectData(std::move(projectId));
    auto result = co_await request;
    if (!result) co_return failWith(projectFailure(result.error(), *account_));
    co_return std::move(*result);
}

QCoro::Task<Remote<std::vector<ProjectDataAction>>> ProjectDataRemoteRepository::projectDataTransaction(
    std::string projectId, std::vector<ProjectDataAction> actions) {
    auto request = api_->projectDataTransaction(std::move(projectId), std::move(actions));
    auto result = co_await request;
    if (!result) co_return failWith(projectFailure(result.error(), *account_));
    co_return std::move(*result);
}

QCoro::Task<Remote<std::string>> ProjectDataRemoteRepository::createAsset(std::string projectId,
                                                                          std::string layoutId, QString file,
                                                                          keystone::AssetType type) {
    auto upload = inspectUpload(file);
    if (!upload) co_return failWith(upload.error());
    warden::CreateAsset announcement{assetName(file), upload->length, upload->mediaType.toStdString(),
                                     std::move(layoutId), type};
    auto announcing = api_->createAsset(std::move(projectId), std::move(announcement));
    auto announced = co_await announcing;
    if (!announced) co_return failWith(projectFailure(announced.error(), *account_));
    auto keepAlive = uploads_;
    auto putting = keepAlive->putFile(QUrl(QString::fromStdString(announced->path)), upload->path);
    auto put = co_await putting;
    if (!put) co_return failWith(projectFailure(put.error().toFailure(), *account_));
    co_return announced->id;
}

ProjectDataRepository::ProjectDataRepository(std::shared_ptr<ProjectDataLocalRepository> local,
                                             std::shared_ptr<ProjectDataRemoteRepository> remote)
    : local(std::move(local)), remote(std::move(remote)) {}

namespace {

// Logs the failure and tells the listeners, who fetch the data again rather than lose the event.
void failed(const std::weak_ptr<sprig::Subject<std::string>>& failures, const std::string& event,
            const std::string& why) {
    qWarning().noquote() << "The" << event.c_str() << "event could not be applied:" << why.c_str();
    if (auto f = failures.lock()) f->add(event + ": " + why);
}

// An event that cannot be read ends its handler: nothing is written, and
// nothing is fetched again for it.
void unreadable(const std::string& event, const std::string& why) {
    qWarning().noquote() << "The" << event.c_str() << "event could not be read:" << why.c_str();
}

// The records of a download as save steps.
AcceptedSteps downloadSteps(const keystone::ProjectData& data) {
    AcceptedSteps download{.steps = {}, .download = true};
    for (const auto& layout : data.layouts) {
        auto& steps = download.steps;
        steps.push_back(ProjectDataAction::save(keystone::LayoutElement(layout)));
        for (const auto& r : layout.folders) steps.push_back(ProjectDataAction::save(r));
        for (const auto& r : layout.pages) steps.push_back(ProjectDataAction::save(r));
        for (const auto& r : layout.components) steps.push_back(ProjectDataAction::save(r));
        for (const auto& r : layout.elements) steps.push_back(ProjectDataAction::save(r));
        for (const auto& r : layout.structures) steps.push_back(ProjectDataAction::save(r));
        for (const auto& group : layout.apiGroups) {
            steps.push_back(ProjectDataAction::save(group));
            for (const auto& r : group.apis) steps.push_back(ProjectDataAction::save(r));
        }
        for (const auto& r : layout.apis) steps.push_back(ProjectDataAction::save(r));
    }
    return download;
}

// Reads a list of steps as keystone::projectDataActionsFromJson does, freeing
// each step's JSON once it is read: an edit of thousands of elements is never
// held as JSON and as records at once.
std::vector<ProjectDataAction> takeActions(sprig::Json&& array) {
    const sprig::DepthGuard guard(0);
    if (!array.is_array()) throw std::runtime_error("the payload is not a list");
    std::vector<ProjectDataAction> out;
    out.reserve(array.size());
    std::size_t index = 0;
    for (sprig::Json& item : array) {
        try {
            out.push_back(ProjectDataAction::fromJson(item, guard.depth));
        } catch (const sprig::FormatError& e) {
            throw keystone::ListItemError("", index, e);
        }
        item = sprig::Json();
        ++index;
    }
    array = sprig::Json();
    return out;
}

void logFont(std::string_view message) {
    qWarning().noquote() << "Received layout content:" << QString::fromUtf8(message.data(), qsizetype(message.size()));
}

}  // namespace

QCoro::Task<Remote<void>> ProjectDataRepository::fetchAgain(std::string projectId) {
    // What the download needs is taken now: the repository may go while it waits its turn.
    Downloader with{local, remote, accepted_, connects_};
    auto queue = downloads_;
    std::optional<Remote<void>> result;
    auto running = queue->run([&with, &projectId, &result]() -> QCoro::Task<void> {
        auto downloading = download(std::move(with), std::move(projectId));
        result = co_await downloading;
    });
    co_await running;
    co_return std::move(*result);
}

QCoro::Task<Remote<void>> ProjectDataRepository::download(Downloader with, std::string projectId) {
    auto localRepo = std::move(with.local);
    auto remoteRepo = std::move(with.remote);
    auto acceptedSubject = std::move(with.accepted);
    auto connects = std::move(with.connects);
    for (;;) {
        const std::uint64_t before = localRepo->transactionsStarted();
        const std::uint64_t connectsBefore = *connects;
        auto fetching = remoteRepo->getProjectData(projectId);
        auto fetched = co_await fetching;
        if (!fetched) co_return std::unexpected(fetched.error());
        if (localRepo->transactionsStarted() != before || *connects != connectsBefore) continue;
        keystone::ProjectData data = std::move(*fetched);
        auto saving = localRepo->saveProjectData(data);
        auto saved = co_await saving;
        if (!saved) co_return failWith(keystone::FramewrightException(saved.error().message));
        // A transaction stored while it was saved (an answered commit, an
        // event) may be newer than the download: it is not announced as the
        // server's word, and is fetched again.
        if (localRepo->transactionsStarted() != before) continue;
        if (acceptedSubject->subscriberCount() > 0) acceptedSubject->add(downloadSteps(data));
        co_return Remote<void>{};
    }
}

void ProjectDataRepository::initializeRealtime(RealtimeSocket& socket) {
    std::weak_ptr<ProjectDataLocalRepository> weakLocal = local;
    std::weak_ptr<sprig::Subject<std::string>> failures = failures_;
    std::weak_ptr<sprig::Subject<AcceptedSteps>> accepted = accepted_;

    socket.on("connect", [connects = std::weak_ptr(connects_)](const sprig::Json&) {
        if (auto c = connects.lock()) ++*c;
    });

    // Another member's edit may add thousands of elements: its JSON is freed
    // step by step as it is read.
    socket.take("projectData:transaction", [weakLocal, failures, accepted](sprig::Json&& payload) {
        auto repo = weakLocal.lock();
        if (!repo) return;
        const std::string event = "projectData:transaction";
        std::vector<ProjectDataAction> actions;
        try {
            if (!payload.is_array()) throw std::runtime_error("the payload is not a list");
            // An unknown font costs that value, not the whole edit.
            keystone::LenientFontReads lenient(logFont);
            actions = takeActions(std::move(payload));
        } catch (const std::exception& e) {
            return unreadable(event, e.what());
        }
        [](std::shared_ptr<ProjectDataLocalRepository> repo, std::vector<ProjectDataAction> actions,
           std::weak_ptr<sprig::Subject<std::string>> failures, std::weak_ptr<sprig::Subject<AcceptedSteps>> accepted,
           std::string event) -> QCoro::Task<void> {
            // Told while the write is queued, not once it is done: a listener
            // that writes what it shows meanwhile would otherwise build on the
            // older record and have its write land after the newer one.
            auto applying = repo->storeAccepted(actions);
            if (auto a = accepted.lock()) a->add(AcceptedSteps{.steps = std::move(actions), .download = false});
            auto applied = co_await applying;
            if (!applied) {
                failed(failures, event, applied.error().message);
                co_return;
            }
            // What was set aside may come with the project's data, which the
            // listeners fetch once; the store logged it.
            if (*applied > 0)
                if (auto f = failures.lock()) f->add(event + ": " + std::to_string(*applied) + " records set aside");
        }(repo, std::move(actions), failures, accepted, event);
    });

    socket.on("asset:save", [weakLocal, failures](const sprig::Json& payload) {
        auto repo = weakLocal.lock();
        if (!repo) return;
        std::optional<keystone::Asset> asset;
        try {
            asset = keystone::Asset::fromJson(payload);
        } catch (const std::exception& e) {
            return unreadable("asset:save", e.what());
        }
        [](std::shared_ptr<ProjectDataLocalRepository> repo, keystone::Asset asset,
           std::weak_ptr<sprig::Subject<std::string>> failures) -> QCoro::Task<void> {
            auto saving = repo->saveAsset(std::move(asset));
            auto saved = co_await saving;
            if (!saved) failed(failures, "asset:save", saved.error().message);
        }(repo, std::move(*asset), failures);
    });

    socket.on("asset:delete", [weakLocal, failures](const sprig::Json& payload) {
        auto repo = weakLocal.lock();
        if (!repo) return;
        if (!payload.is_string()) return unreadable("asset:delete", "the payload is not an asset id");
        [](std::shared_ptr<ProjectDataLocalRepository> repo, std::string id,
           std::weak_ptr<sprig::Subject<std::string>> failures) -> QCoro::Task<void> {
            auto deleting = repo->deleteAsset(std::move(id));
            auto deleted = co_await deleting;
            if (!deleted) failed(failures, "asset:delete", deleted.error().message);
        }(repo, payload.get<std::string>(), failures);
    });
}

}  // namespace atrium
