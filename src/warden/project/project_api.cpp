/*
 * Offers the project server's operations as typed coroutines. Each public method prepares a path,
 * an optional JSON body and a reader, and hands them to call(), which sends them through the
 * shared HttpClient and returns either the reader's value or a failure. Readers report a malformed
 * answer by throwing, and call() turns that into kUnreadableReply. The base address is settled
 * once, in create(), and every request is checked against its origin before it is sent.
 */
#include "warden/project/project_api.hpp"

#include "warden/net/url.hpp"

#include "keystone/fonts/font.hpp"

#include <QDebug>

#include <exception>

namespace warden {

namespace {

std::string roleName(keystone::MemberRole role) { return std::string(keystone::kMemberRoleNames.name(role)); }

sprig::Json readJson(const net::HttpResponse& r) {
    // An empty body gets its own message, so the log tells it apart from text that fails to parse.
    if (r.body.isEmpty()) throw sprig::FormatError("the answer is empty");
    try {
        return sprig::parse(std::string_view(r.body.constData(), std::size_t(r.body.size())));
    } catch (const sprig::FormatError& e) {
        // The parser's own words say where the text went wrong.
        throw sprig::FormatError("the answer is not JSON (" + std::to_string(r.body.size()) + " bytes): " + e.what());
    }
}

keystone::Project readProject(const net::HttpResponse& r) { return keystone::Project::fromJson(readJson(r)); }

// Layout content from the server: a font name this build does not know takes
// the default font instead of failing the whole download.
void logUnknownFont(std::string_view message) {
    // The view need not end in a null character, so its length is passed along.
    qWarning().noquote() << "Project data:" << QString::fromUtf8(message.data(), qsizetype(message.size()));
}

}  // namespace

// ---- Records --------------------------------------------------------------------

sprig::Json SaveProjectRequest::toJson() const { return sprig::Json{{"name", name}}; }
std::string SaveProjectRequest::toString() const { return "SaveProjectRequest(name: " + name + ")"; }

sprig::Json InviteNewMembers::toJson() const {
    return sprig::Json{{"emails", sprig::Json(emails)}, {"role", roleName(role)}};
}
std::string InviteNewMembers::toString() const {
    std::string list;
    for (const auto& e : emails) list += (list.empty() ? "" : ", ") + e;
    return "InviteNewMembers(emails: [" + list + "], role: MemberRole." + roleName(role) + ")";
}

sprig::Json UpdateMemberRole::toJson() const { return sprig::Json{{"role", roleName(role)}}; }
std::string UpdateMemberRole::toString() const { return "UpdateMemberRole(role: MemberRole." + roleName(role) + ")"; }

sprig::Json CreateAsset::toJson() const {
    return sprig::Json{{"name", name},
                       {"length", length},
                       {"type", type},
                       {"layoutId", layoutId},
                       {"assetType", keystone::kAssetTypeNames.toJson(assetType)}};
}
std::string CreateAsset::toString() const {
    return "CreateAsset(name: " + name + ", length: " + std::to_string(length) + ", type: " + type +
           ", layoutId: " + layoutId + ", assetType: AssetType." +
           std::string(keystone::kAssetTypeNames.name(assetType)) + ")";
}

sprig::Json UpdateProjectImageBody::toJson() const {
    // A missing image is sent as an explicit null, so the "image" key is in the body either way.
    return sprig::Json{{"image", image ? image->toJson() : sprig::Json(nullptr)}};
}
std::string UpdateProjectImageBody::toString() const {
    return "UpdateProjectImageBody(image: " + (image ? image->toString() : std::string("null")) + ")";
}

CreateAssetResponse CreateAssetResponse::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "CreateAssetResponse");
    return CreateAssetResponse{sprig::readString(j, "id"), sprig::readString(j, "path")};
}
sprig::Json CreateAssetResponse::toJson() const { return sprig::Json{{"id", id}, {"path", path}}; }
std::string CreateAssetResponse::toString() const { return "CreateAssetResponse(id: " + id + ", path: " + path + ")"; }

// ---- Client ---------------------------------------------------------------------

sprig::Result<std::shared_ptr<ProjectApi>> ProjectApi::create(std::shared_ptr<net::HttpClient> client,
                                                              const QString& baseUrl) {
    if (!client) return sprig::fail("The project client needs the shared HTTP client");
    // Without an address of its own, the project client uses the one the HTTP client already has.
    QUrl base = client->baseUrl();
    const QString text = baseUrl.trimmed();
    if (!text.isEmpty()) {
        const QUrl given(text, QUrl::StrictMode);
        if (!given.isValid()) return sprig::fail("The project server address is not valid: " + text.toStdString());
        // Usual URL rules apply to a relative address: against a base path "/api/", "v2" gives
        // "/api/v2" and "/v2" gives "/v2". Against "/api" without the final slash, "v2" replaces
        // the last segment and gives "/v2".
        base = given.isRelative() ? client->baseUrl().resolved(given) : given;
    }
    // Checked after resolving, so an address taken from the HTTP client meets the same rules. A
    // query or fragment has to be refused here, because call() appends the request path as text
    // and it would end up inside that part.
    auto checked = net::checkServerUrl(base.toString(), "The project server address");
    if (!checked) return std::unexpected(checked.error());
    QUrl url = *checked;
    // Request paths begin with a slash, so one left at the end of the base would give
    // "/api//projects". A bare "/" becomes empty.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path);
    return std::make_shared<ProjectApi>(Private{}, std::move(client), std::move(url));
}

ProjectApi::ProjectApi(Private, std::shared_ptr<net::HttpClient> client, QUrl base)
    : client_(std::move(client)), base_(std::move(base)) {}

// Takes the path as a Result so that callers can pass joinPath's answer straight in: a refused id
// ends the call here, before anything is sent. The parameters are taken by value because they must
// last across the wait. QCoro runs a task at once up to its first wait, so base_ is read before
// the caller gets the task back, and the copied client pointer serves from there on.
template <typename T, typename Read>
QCoro::Task<sprig::Result<T>> ProjectApi::call(QByteArray method, sprig::Result<QString> path,
                                               std::optional<sprig::Json> body, Read read) {
    auto client = client_;  // the request outlives no client
    if (!path) co_return sprig::fail(path.error().message);
    // StrictMode refuses a malformed address where the default mode would try to repair it. As the
    // address is joined from text, the origin of the parsed result is compared with the base as
    // well.
    const QUrl url(base_.toString() + *path, QUrl::StrictMode);
    if (!url.isValid() || !net::sameOrigin(url, base_)) co_return sprig::fail("invalid_data");
    auto sending = client->sendTo(method, url, std::move(body));
    net::HttpResult reply = co_await sending;
    // Only the error's code is passed on, as the failure's message; callers tell failures apart by
    // that text.
    if (!reply) co_return sprig::fail(reply.error().code());
    try {
        // The reader runs inside the try block, so whatever it throws while checking the answer
        // becomes a failure. By then the server has replied, so a change may have taken effect
        // although the caller sees kUnreadableReply.
        co_return read(*reply);
    } catch (const std::exception& e) {
        // The server answered; this computer could not read what it said.
        qWarning().noquote() << "The answer to" << method << url.path() << "could not be read:" << e.what();
        co_return sprig::fail(kUnreadableReply);
    }
}

QCoro::Task<sprig::Result<std::vector<keystone::Project>>> ProjectApi::getProjects() {
    // Not a coroutine itself: it returns call()'s task, and the reader captures nothing, so
    // nothing in the task refers back to this function's frame.
    return call<std::vector<keystone::Project>>("GET", QStringLiteral("/projects"), std::nullopt,
                                                [](const net::HttpResponse& r) {
                                                    const sprig::Json json = readJson(r);
                                                    if (!json.is_array())
                                                        throw sprig::FormatError("The project list is not an array");
                                                    std::vector<keystone::Project> out;
                                                    out.reserve(json.size());
                                                    // One project that cannot be read fails the whole
                                                    // list; no partial list is returned.
                                                    for (const auto& item : json)
                                                        out.push_back(keystone::Project::fromJson(item));
                                                    return out;
                                                });
}

QCoro::Task<sprig::Result<keystone::Project>> ProjectApi::createProject(SaveProjectRequest request) {
    return call<keystone::Project>("POST", QStringLiteral("/projects"), request.toJson(), readProject);
}

QCoro::Task<sprig::Result<keystone::Project>> ProjectApi::updateProjectName(std::string projectId,
                                                                            SaveProjectRequest request) {
    return call<keystone::Project>("PATCH", net::joinPath({"projects", projectId}), request.toJson(), readProject);
}

QCoro::Task<sprig::Result<bool>> ProjectApi::deleteProject(std::string projectId) {
    return call<bool>("DELETE", net::joinPath({"projects", projectId}), std::nullopt, [](const net::HttpResponse& r) {
        const sprig::Json json = readJson(r);
        if (!json.is_boolean()) throw sprig::FormatError("The reply is not a boolean");
        // The server's false is still a successful result that holds false, so callers have to
        // look at the value as well as at the failure.
        return json.get<bool>();
    });
}

QCoro::Task<sprig::Result<std::optional<std::string>>> ProjectApi::updateProjectImage(std::string projectId,
                                                                                      UpdateProjectImageBody body) {
    return call<std::optional<std::string>>("POST", net::joinPath({"projects", projectId, "image"}), body.toJson(),
                                            [](const net::HttpResponse& r) {
                                                // This answer is plain text, not JSON, so it skips
                                                // readJson and any quotes in it would be kept. An
                                                // empty body is a success without a value, unlike in
                                                // the other calls, where it counts as unreadable.
                                                if (r.body.isEmpty()) return std::optional<std::string>();
                                                return std::optional<std::string>(r.body.toStdString());
                                            });
}

QCoro::Task<sprig::Result<keystone::Project>> ProjectApi::inviteNewMembers(std::string projectId,
                                                                           InviteNewMembers request) {
    return call<keystone::Project>("POST", net::joinPath({"projects", projectId, "members"}), request.toJson(),
                                   readProject);
}

QCoro::Task<sprig::Result<keystone::Project>> ProjectApi::updateMemberRole(std::string projectId, std::string memberId,
                                                                           UpdateMemberRole request) {
    return call<keystone::Project>("PATCH", net::joinPath({"projects", projectId, "members", memberId}),
                                   request.toJson(), readProject);
}

QCoro::Task<sprig::Result<keystone::Project>> ProjectApi::removeMember(std::string projectId, std::string memberId) {
    // The answer must be a project even for a DELETE: an empty reply is reported as unreadable,
    // although the member may already be gone.
    return call<keystone::Project>("DELETE", net::joinPath({"projects", projectId, "members", memberId}), std::nullopt,
                                   readProject);
}

QCoro::Task<sprig::Result<keystone::Project>> ProjectApi::acceptProjectInvitation(std::string projectId) {
    // "accept" stands where the other member calls put a member id; the request names no member
    // and has no body.
    return call<keystone::Project>("POST", net::joinPath({"projects", projectId, "members", "accept"}), std::nullopt,
                                   readProject);
}

QCoro::Task<sprig::Result<keystone::ProjectData>> ProjectApi::getProjectData(std::string projectId) {
    return call<keystone::ProjectData>("GET", net::joinPath({"projects", projectId, "data"}), std::nullopt,
                                       [](const net::HttpResponse& r) {
                                           // fromJson is not handed this object, which works by
                                           // being in scope, so it needs a name to live until the
                                           // reading is done. It is created in the reader, after
                                           // the wait, so the lenient mode never spans a
                                           // suspension.
                                           keystone::LenientFontReads lenient(logUnknownFont);
                                           return keystone::ProjectData::fromJson(readJson(r));
                                       });
}

QCoro::Task<sprig::Result<std::vector<keystone::ProjectDataAction>>> ProjectApi::projectDataTransaction(
    std::string projectId, std::vector<keystone::ProjectDataAction> actions) {
    return call<std::vector<keystone::ProjectDataAction>>(
        "POST", net::joinPath({"projects", projectId, "data"}), keystone::toJson(actions),
        [](const net::HttpResponse& r) {
            // The actions that come back can hold layout content too, so they are read as
            // leniently as the full download.
            keystone::LenientFontReads lenient(logUnknownFont);
            return keystone::projectDataActionsFromJson(readJson(r));
        });
}

QCoro::Task<sprig::Result<CreateAssetResponse>> ProjectApi::createAsset(std::string projectId, CreateAsset request) {
    // Sends only a description of the asset, its length included, and none of its contents. The
    // answer is the small record of id and path, not a whole project.
    return call<CreateAssetResponse>(
        "POST", net::joinPath({"projects", projectId, "data", "asset"}), request.toJson(),
        [](const net::HttpResponse& r) { return CreateAssetResponse::fromJson(readJson(r)); });
}

}  // namespace warden
