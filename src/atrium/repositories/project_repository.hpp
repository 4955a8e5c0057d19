#pragma once
// The signed-in user's projects with their members and the members' accounts:
// kept in the local store, changed through the project server, and kept in
// step by the server's "project:save" and "project:delete" events.

#include "atrium/repositories/project_remote_repository.hpp"
#include "atrium/store/atrium_database.hpp"

#include "keystone/project/project.hpp"
#include "sprig/result.hpp"
#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

class RealtimeSocket;

class ProjectLocalRepository {
public:
    explicit ProjectLocalRepository(AtriumDatabase database) : database_(std::move(database)) {}

    // One transaction: each given project replaces its stored row and members
    // (members it no longer lists go), with the users its members carry. A
    // member whose user is neither carried nor stored is kept without it.
    QCoro::Task<sprig::Result<std::vector<keystone::Project>>> saveProjects(std::vector<keystone::Project> projects);
    // Every stored project with its members, newest first.
    QCoro::Task<sprig::Result<std::vector<keystone::Project>>> getProjects();
    // Every stored project with its members, again after each change of
    // projects, members or users.
    sprig::Stream<std::vector<keystone::Project>> getProjectsChanges();
    QCoro::Task<sprig::Result<std::optional<keystone::Project>>> getProject(std::string id);
    // Its members and layouts go with it.
    QCoro::Task<sprig::Result<void>> deleteProject(std::string id);

private:
    AtriumDatabase database_;
};

class ProjectRepository {
public:
    ProjectRepository(std::shared_ptr<ProjectLocalRepository> local, std::shared_ptr<ProjectRemoteRepository> remote)
        : local(std::move(local)), remote(std::move(remote)) {}

    // Registers the handlers of "project:save" and "project:delete" for the run.
    void initializeRealtime(RealtimeSocket& socket);

    const std::shared_ptr<ProjectLocalRepository> local;
    const std::shared_ptr<ProjectRemoteRepository> remote;
};

}  // namespace atrium
