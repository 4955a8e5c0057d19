#pragma once
// The project server's HTTP API: projects, members and invitations, the
// project image, a project's data and the transactions that change it, and
// asset registration. One request and one reply per
// operation, on the shared HTTP client and its account header. Identifiers
// go into paths as one percent-encoded segment each; an id that could move
// the request elsewhere is refused before anything is sent.
//
// A failure is the project error code: a refusal's text body, else the
// client's description of the failure, else "server_error". A successful
// reply that cannot be read is "unreadable_reply" (its cause is logged).

#include "warden/auth/requests.hpp"
#include "warden/net/http_client.hpp"

#include "keystone/project/project.hpp"
#include "keystone/project_data/project_data.hpp"
#include "keystone/values/asset.hpp"
#include "sprig/json.hpp"
#include "sprig/result.hpp"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace warden {

// The code of a successful reply this computer could not read.
inline constexpr char kUnreadableReply[] = "unreadable_reply";

struct SaveProjectRequest {
    std::string name;

    bool operator==(const SaveProjectRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct InviteNewMembers {
    std::vector<std::string> emails;
    keystone::MemberRole role = keystone::MemberRole::viewer;

    bool operator==(const InviteNewMembers&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct UpdateMemberRole {
    keystone::MemberRole role = keystone::MemberRole::viewer;

    bool operator==(const UpdateMemberRole&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct CreateAsset {
    std::string name;
    std::int64_t length = 0;  // the file's size in bytes
    std::string type;         // the file's media type
    std::string layoutId;
    keystone::AssetType assetType = keystone::AssetType::image;

    bool operator==(const CreateAsset&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

// A null image removes the project image.
struct UpdateProjectImageBody {
    std::optional<ImageBody> image;

    bool operator==(const UpdateProjectImageBody&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct CreateAssetResponse {
    std::string id;
    std::string path;  // where the file's bytes go

    bool operator==(const CreateAssetResponse&) const = default;
    static CreateAssetResponse fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::string toString() const;
};

class ProjectApi {
    struct Private {};

public:
    // `baseUrl` absolute: the project server's own address; relative: resolved
    // against the shared client's; blank: the shared client's. An address that
    // would carry the token in the clear is refused.
    static sprig::Result<std::shared_ptr<ProjectApi>> create(std::shared_ptr<net::HttpClient> client,
                                                             const QString& baseUrl);
    ProjectApi(Private, std::shared_ptr<net::HttpClient> client, QUrl base);

    const QUrl& base() const { return base_; }

    QCoro::Task<sprig::Result<std::vector<keystone::Project>>> getProjects();
    QCoro::Task<sprig::Result<keystone::Project>> createProject(SaveProjectRequest request);
    QCoro::Task<sprig::Result<keystone::Project>> updateProjectName(std::string projectId, SaveProjectRequest request);
    QCoro::Task<sprig::Result<bool>> deleteProject(std::string projectId);
    // The upload address as the reply's text; none for an empty reply.
    QCoro::Task<sprig::Result<std::optional<std::string>>> updateProjectImage(std::string projectId,
                                                                              UpdateProjectImageBody body);
    QCoro::Task<sprig::Result<keystone::Project>> inviteNewMembers(std::string projectId, InviteNewMembers request);
    QCoro::Task<sprig::Result<keystone::Project>> updateMemberRole(std::string projectId, std::string memberId,
                                                                   UpdateMemberRole request);
    QCoro::Task<sprig::Result<keystone::Project>> removeMember(std::string projectId, std::string memberId);
    QCoro::Task<sprig::Result<keystone::Project>> acceptProjectInvitation(std::string projectId);
    // Every layout of the project with all its content.
    QCoro::Task<sprig::Result<keystone::ProjectData>> getProjectData(std::string projectId);
    // Sends the steps as one transaction; the reply is the list the server applied.
    QCoro::Task<sprig::Result<std::vector<keystone::ProjectDataAction>>> projectDataTransaction(
        std::string projectId, std::vector<keystone::ProjectDataAction> actions);
    QCoro::Task<sprig::Result<CreateAssetResponse>> createAsset(std::string projectId, CreateAsset request);

private:
    template <typename T, typename Read>
    QCoro::Task<sprig::Result<T>> call(QByteArray method, sprig::Result<QString> path, std::optional<sprig::Json> body,
                                       Read read);

    std::shared_ptr<net::HttpClient> client_;
    QUrl base_;
};

}  // namespace warden
