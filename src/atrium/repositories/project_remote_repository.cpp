/*
 * Sends project, member and invitation operations to the project API and hands back either the
 * reply or a failure ready to show. Most methods build one request, await it and pass the result
 * through mapped, which is where API errors are converted. Two methods look further into the
 * reply: deleteProject turns an answer of false into a failure, and updateProjectImage follows its
 * request with a file upload. No result is kept between calls; the methods share just the account,
 * the API and the upload client.
 */
#include "atrium/repositories/project_remote_repository.hpp"

#include "atrium/account/account.hpp"

#include "warden/net/upload_client.hpp"
#include "warden/project/project_api.hpp"

#include <QUrl>

namespace atrium {

ProjectRemoteRepository::ProjectRemoteRepository(std::shared_ptr<Account> account,
                                                 std::shared_ptr<warden::ProjectApi> api)
    : account_(std::move(account)), api_(std::move(api)), uploads_(warden::net::UploadClient::create()) {}

ProjectRemoteRepository::~ProjectRemoteRepository() = default;

// Moves a success out unchanged and turns an error into the failure projectFailure builds with the
// account. The template is defined in this source file, so code elsewhere cannot instantiate it
// for a new T.
template <typename T>
Remote<T> ProjectRemoteRepository::mapped(sprig::Result<T> result) {
    if (!result) return failWith(projectFailure(result.error(), *account_));
    return std::move(*result);
}

QCoro::Task<Remote<std::vector<keystone::Project>>> ProjectRemoteRepository::getProjects() {
    auto request = api_->getProjects();
    co_return mapped(co_await request);
}

QCoro::Task<Remote<keystone::Project>> ProjectRemoteRepository::createProject(std::string name) {
    auto request = api_->createProject(warden::SaveProjectRequest{std::move(name)});
    co_return mapped(co_await request);
}

QCoro::Task<Remote<keystone::Project>> ProjectRemoteRepository::updateProjectName(std::string projectId,
                                                                                  std::string name) {
    auto request = api_->updateProjectName(std::move(projectId), warden::SaveProjectRequest{std::move(name)});
    co_return mapped(co_await request);
}

QCoro::Task<Remote<bool>> ProjectRemoteRepository::deleteProject(std::string projectId) {
    auto request = api_->deleteProject(std::move(projectId));
    // Two layers are tested below: deleted itself says whether the call succeeded, *deleted is
    // what the server answered. A failed call skips the test and is returned as it is.
    Remote<bool> deleted = mapped(co_await request);
    // The server keeps the project when it answers false.
    if (deleted && !*deleted) co_return failWith(serverError());
    co_return deleted;
}

QCoro::Task<Remote<keystone::Project>> ProjectRemoteRepository::inviteNewMembers(std::string projectId,
                                                                                 std::vector<std::string> emails,
                                                                                 keystone::MemberRole role) {
    auto request = api_->inviteNewMembers(std::move(projectId), warden::InviteNewMembers{std::move(emails), role});
    co_return mapped(co_await request);
}

QCoro::Task<Remote<keystone::Project>> ProjectRemoteRepository::updateMemberRole(std::string projectId,
                                                                                 std::string memberId,
                                                                                 keystone::MemberRole role) {
    auto request = api_->updateMemberRole(std::move(projectId), std::move(memberId), warden::UpdateMemberRole{role});
    co_return mapped(co_await request);
}

QCoro::Task<Remote<keystone::Project>> ProjectRemoteRepository::removeMember(std::string projectId,
                                                                             std::string memberId) {
    auto request = api_->removeMember(std::move(projectId), std::move(memberId));
    co_return mapped(co_await request);
}

QCoro::Task<Remote<keystone::Project>> ProjectRemoteRepository::acceptProjectInvitation(std::string projectId) {
    auto request = api_->acceptProjectInvitation(std::move(projectId));
    co_return mapped(co_await request);
}

QCoro::Task<Remote<bool>> ProjectRemoteRepository::updateProjectImage(std::string projectId,
                                                                     std::optional<QString> file) {
    // No file means removal: the body goes out without an image, and success yields true whatever
    // address the reply holds.
    if (!file) {
        auto removing = api_->updateProjectImage(std::move(projectId), warden::UpdateProjectImageBody{});
        auto removed = mapped(co_await removing);
        if (!removed) co_return failWith(removed.error());
        co_return true;
    }
    // The announced type and length and the path uploaded later all come from this one inspection.
    // A file that fails it ends the call before the server hears of it.
    auto upload = inspectUpload(*file);
    if (!upload) co_return failWith(upload.error());
    warden::UpdateProjectImageBody body{warden::ImageBody{upload->mediaType.toStdString(), upload->length}};
    auto announcing = api_->updateProjectImage(std::move(projectId), std::move(body));
    auto address = mapped(co_await announcing);
    if (!address) co_return failWith(address.error());
    // The reply can succeed and still carry no address, or an empty one. Without this check the
    // dereference below would read an absent value, or the upload would go to an empty URL.
    if (!*address || (*address)->empty()) co_return failWith(serverError());
    // This copy keeps the upload client alive until the coroutine ends, even if uploads_ is
    // released while the upload is awaited.
    auto keepAlive = uploads_;
    auto putting = keepAlive->putFile(QUrl(QString::fromStdString(**address)), upload->path);
    auto put = co_await putting;
    // The upload reports its own error type, so it is converted here instead of through mapped. By
    // now the server has already accepted the announcement of the image.
    if (!put) co_return failWith(projectFailure(put.error().toFailure(), *account_));
    co_return true;
}

}  // namespace atrium
