#pragma once
// The project server's side of projects, members and invitations: one call
// per operation through the project API, failures turned into the message to
// show. Stores nothing: the local side follows from the replies and events.

#include "atrium/repositories/remote_result.hpp"

#include "keystone/project/project.hpp"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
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

class ProjectRemoteRepository {
public:
    ProjectRemoteRepository(std::shared_ptr<Account> account, std::shared_ptr<warden::ProjectApi> api);
    ~ProjectRemoteRepository();

    QCoro::Task<Remote<std::vector<keystone::Project>>> getProjects();
    QCoro::Task<Remote<keystone::Project>> createProject(std::string name);
    QCoro::Task<Remote<keystone::Project>> updateProjectName(std::string projectId, std::string name);
    // A reply of false means the project was not deleted: a failure.
    QCoro::Task<Remote<bool>> deleteProject(std::string projectId);
    QCoro::Task<Remote<keystone::Project>> inviteNewMembers(std::string projectId, std::vector<std::string> emails,
                                                            keystone::MemberRole role);
    QCoro::Task<Remote<keystone::Project>> updateMemberRole(std::string projectId, std::string memberId,
                                                            keystone::MemberRole role);
    QCoro::Task<Remote<keystone::Project>> removeMember(std::string projectId, std::string memberId);
    QCoro::Task<Remote<keystone::Project>> acceptProjectInvitation(std::string projectId);
    // Without a file the image is removed; with one it is announced, then
    // uploaded to the address the server answers with.
    QCoro::Task<Remote<bool>> updateProjectImage(std::string projectId, std::optional<QString> file);

    Account& account() const { return *account_; }

private:
    template <typename T>
    Remote<T> mapped(sprig::Result<T> result);

    std::shared_ptr<Account> account_;
    std::shared_ptr<warden::ProjectApi> api_;
    std::shared_ptr<warden::net::UploadClient> uploads_;
};

}  // namespace atrium
