/*
 * Keeps projects, their members and the members' accounts in three tables of the local store and
 * joins them again on reading. saveProjects splits projects into rows and writes them in one
 * batch; the reading methods fetch rows of the three tables and leave the assembly to
 * joinProjects. Realtime events end in the same methods: "project:save" goes through saveProjects
 * as a list of one, "project:delete" through deleteProject. The order inside the batch matters,
 * because a member row names a project and perhaps a user.
 */
#include "atrium/repositories/project_repository.hpp"

#include "atrium/account/account.hpp"
#include "atrium/repositories/project_rows.hpp"

#include <QDebug>

#include <set>

namespace atrium {

using keystone::Project;

namespace {

// The set drops repeats and sorts: members with users b, a, b and none give a, b.
std::vector<std::string> userIdsOf(const std::vector<DMember>& members) {
    std::set<std::string> ids;
    for (const auto& m : members)
        if (m.user && !m.user->empty()) ids.insert(*m.user);
    return {ids.begin(), ids.end()};
}

}  // namespace

// For the projects given, the member list is replaced: with m1 and m3 stored and m1 and m2 given,
// m3 is removed and m2 added. Stored projects that the list lacks are left alone. The result is
// the list as it was passed in, not read back from the store.
QCoro::Task<sprig::Result<std::vector<Project>>> ProjectLocalRepository::saveProjects(std::vector<Project> projects) {
    const AtriumTables& t = atriumTables();
    std::vector<std::string> projectIds;
    std::vector<std::string> memberIds;
    std::vector<keystone::Member> members;
    std::vector<keystone::WardenUser> users;
    // Ids of the accounts that come with this list. Their rows are written earlier in the same
    // batch, so the member step need not look them up.
    std::set<std::string> carried;
    for (const auto& p : projects) {
        projectIds.push_back(p.id);
        for (const auto& m : p.members) {
            memberIds.push_back(m.id);
            members.push_back(m);
            if (m.user) {
                users.push_back(*m.user);
                carried.insert(m.user->id);
            }
        }
    }
    store::Batch batch;
    // Runs before the upserts and touches only members of the given projects. An empty list adds
    // no removal.
    if (!projectIds.empty()) batch.remove(t.members, t.members.project.in(projectIds) && !t.members.id.in(memberIds));
    for (const auto& p : projects) batch.upsert(t.projects, toRow(p));
    // An account that belongs to several of the projects is upserted once for each, so the last
    // copy stands.
    for (const auto& u : users) batch.upsert(t.users, toRow(u));
    // Members are written last, when their projects and accounts are in place. This is a custom
    // step because whether a named user exists can only be asked on the connection while the batch
    // runs.
    batch.custom([members = std::move(members), carried = std::move(carried)](store::Connection& c) {
        const AtriumTables& t = atriumTables();
        // Copied on purpose: userId may be cleared below, and the captured list is const inside
        // this lambda.
        for (auto m : members) {
            if (m.userId && !carried.contains(*m.userId) &&
                c.select(t.users.select().filter(t.users.id.equals(*m.userId))).empty()) {
                // Rather the member without its account than the whole list refused.
                qWarning().noquote() << "Member" << m.id.c_str() << "names an unknown user; stored without it";
                m.userId.reset();
            }
            c.upsert(t.members, toRow(m));
        }
    });
    auto writing = database_.batch(std::move(batch));
    auto written = co_await writing;
    if (!written) co_return std::unexpected(written.error());
    co_return projects;
}

QCoro::Task<sprig::Result<std::vector<Project>>> ProjectLocalRepository::getProjects() {
    const AtriumTables& t = atriumTables();
    auto readingUsers = database_.database().select(t.users.select());
    auto users = co_await readingUsers;
    if (!users) co_return std::unexpected(users.error());
    auto readingMembers = database_.database().select(t.members.select());
    auto members = co_await readingMembers;
    if (!members) co_return std::unexpected(members.error());
    auto readingProjects = database_.database().select(t.projects.select().orderBy(t.projects.createdAt.desc()));
    auto rows = co_await readingProjects;
    if (!rows) co_return std::unexpected(rows.error());
    co_return joinProjects(*users, *members, *rows);
}

// The watches are combined in the order users, members, projects, which the std::get indices and
// the arguments of joinProjects must follow. A change in one table joins the latest rows of all
// three again.
sprig::Stream<std::vector<Project>> ProjectLocalRepository::getProjectsChanges() {
    const AtriumTables& t = atriumTables();
    store::Database& db = database_.database();
    return sprig::combineLatest(db.watch(t.users.select()), db.watch(t.members.select()),
                                db.watch(t.projects.select()))
        .map([](const auto& rows) {
            return joinProjects(std::get<0>(rows), std::get<1>(rows), std::get<2>(rows));
        });
}

// An unknown id is a success holding no value, not an error. Only this project's members and the
// accounts they name are read.
QCoro::Task<sprig::Result<std::optional<Project>>> ProjectLocalRepository::getProject(std::string id) {
    const AtriumTables& t = atriumTables();
    auto readingProject = database_.database().selectSingle(t.projects.select().filter(t.projects.id.equals(id)));
    auto project = co_await readingProject;
    if (!project) co_return std::unexpected(project.error());
    if (!*project) co_return std::optional<Project>{};
    auto readingMembers = database_.database().select(t.members.select().filter(t.members.project.equals(id)));
    auto members = co_await readingMembers;
    if (!members) co_return std::unexpected(members.error());
    const std::vector<std::string> userIds = userIdsOf(*members);
    auto readingUsers = database_.database().select(t.users.select().filter(t.users.id.in(userIds)));
    auto users = co_await readingUsers;
    if (!users) co_return std::unexpected(users.error());
    std::vector<DProject> one{**project};
    // front() relies on joinProjects returning a project for the single row it is given.
    co_return std::optional(joinProjects(*users, *members, one).front());
}

// The statement names only the project's row; member and user rows are not addressed here.
QCoro::Task<sprig::Result<void>> ProjectLocalRepository::deleteProject(std::string id) {
    const AtriumTables& t = atriumTables();
    auto removing = database_.database().remove(t.projects, t.projects.id.equals(id));
    auto removed = co_await removing;
    if (!removed) co_return std::unexpected(removed.error());
    co_return sprig::Result<void>{};
}

void ProjectRepository::initializeRealtime(RealtimeSocket& socket) {
    // The handlers hold the repository weakly, so registering them does not keep it alive; an
    // event that arrives after it is gone is ignored.
    std::weak_ptr<ProjectLocalRepository> weak = local;
    socket.on("project:save", [weak](const sprig::Json& payload) {
        auto repo = weak.lock();
        if (!repo) return;
        std::vector<Project> one;
        try {
            one.push_back(Project::fromJson(payload));
        } catch (const std::exception& e) {
            qWarning().noquote() << "A project:save event could not be read:" << e.what();
            return;
        }
        // The lambda captures nothing and takes its data as parameters, because parameters live in
        // the coroutine's frame while captures would die with the temporary lambda at the first
        // suspension. The shared pointer keeps the repository until the write is done. Nobody
        // awaits the task, so a failure is logged here.
        [](std::shared_ptr<ProjectLocalRepository> repo, std::vector<Project> one) -> QCoro::Task<void> {
            auto saving = repo->saveProjects(std::move(one));
            auto saved = co_await saving;
            if (!saved) qWarning().noquote() << "A project:save event could not be stored:" << saved.error().message.c_str();
        }(repo, std::move(one));
    });
    socket.on("project:delete", [weak](const sprig::Json& payload) {
        auto repo = weak.lock();
        if (!repo) return;
        // Checked first because the id is read as a string below, outside any try block.
        if (!payload.is_string()) {
            qWarning().noquote() << "A project:delete event without a project id";
            return;
        }
        [](std::shared_ptr<ProjectLocalRepository> repo, std::string id) -> QCoro::Task<void> {
            auto deleting = repo->deleteProject(std::move(id));
            auto deleted = co_await deleting;
            if (!deleted) qWarning().noquote() << "A project:delete event could not be applied:" << deleted.error().message.c_str();
        }(repo, payload.get<std::string>());
    });
}

}  // namespace atrium
