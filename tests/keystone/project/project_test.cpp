/*
 * Checks how projects and members are read from JSON and written back, which records are refused,
 * what the role and invitation queries answer, and how project names are trimmed. The member
 * helper supplies the records: tests parse one directly, push it into a project's members, or
 * break a single key and expect a FormatError. Whether a membership is accepted or pending decides
 * both the null fields in a record and the answers of the queries.
 */
#include "keystone/project/project.hpp"
#include "keystone/project/project_name.hpp"

#include "sprig/json.hpp"

#include <gtest/gtest.h>

using keystone::Member;
using keystone::MemberRole;
using keystone::Project;
using keystone::ProjectName;
using sprig::Json;

namespace {

// The two timestamps differ in precision on purpose: one has milliseconds, the other microseconds,
// and the round trip has to keep both as they are.
const char* kUser = R"({"id":"u1","firstName":"Ada","lastName":null,"email":"ada@example.com","emailVerified":true,)"
                    R"("image":null,"createdAt":"2024-05-01T10:00:00.000Z","updatedAt":"2024-05-02T10:00:00.123456Z",)"
                    R"("twoFactorEnabled":false,"role":"user","banned":false,"banReason":null,"banExpires":null})";

// Pending and accepted records differ in userId and user, which are null together or set together.
// The email is set on its own and need not match the one in the account. Keys are added in the
// order toJson writes them, because the round-trip test compares dumped text.
Json member(const char* role, bool accepted, const char* email = "ada@example.com") {
    Json j = Json::object();
    j["id"] = "m1";
    j["email"] = email;
    j["userId"] = accepted ? Json("u1") : Json(nullptr);
    j["projectId"] = "p1";
    j["invitedById"] = nullptr;
    j["role"] = role;
    j["createdAt"] = "2024-05-01T10:00:00.000Z";
    j["updatedAt"] = "2024-05-01T10:00:00.000Z";
    j["user"] = accepted ? sprig::parse(kUser) : Json(nullptr);
    return j;
}

}  // namespace

TEST(Project, RoundTripsWithMembersAndAccount) {
    Json j = sprig::parse(R"({"id":"p1","name":"Shop","createdAt":"2024-05-01T12:00:00+02:00",)"
                          R"("updatedAt":"2024-05-01T10:00:00.000Z","members":[],"image":"https://x/p.png",)"
                          R"("lastEditedById":"u1"})");
    j["members"].push_back(member("owner", true));
    j["members"].push_back(member("viewer", false, "bob@example.com"));
    const Project project = Project::fromJson(j);
    ASSERT_EQ(project.members.size(), 2u);
    ASSERT_TRUE(project.members[0].user);
    EXPECT_EQ(project.members[0].user->updatedAt.toIso8601(), "2024-05-02T10:00:00.123456Z");
    // With lastName null, the name is the first name alone, with no trailing space.
    EXPECT_EQ(project.members[0].user->name(), "Ada");

    const Json written = project.toJson();
    // An offset is held in UTC and written back with Z.
    EXPECT_EQ(written["createdAt"], "2024-05-01T10:00:00.000Z");
    // Only createdAt is expected to change: 12:00 at +02:00 is 10:00 in UTC. Assigning to an
    // existing key keeps its place, so the dumps can be compared as text.
    Json expected = j;
    expected["createdAt"] = "2024-05-01T10:00:00.000Z";
    EXPECT_EQ(written.dump(), expected.dump());
    EXPECT_EQ(Project::fromJson(written), project);
}

TEST(Project, MissingMembersAndOptionalKeys) {
    // An absent members key and a null one both read as an empty list. The timestamps carry no
    // zone, and none is added when they are written.
    for (const char* text : {R"({"id":"p","name":"n","createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000"})",
                             R"({"id":"p","name":"n","createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000","members":null})"}) {
        const Project p = Project::fromJson(sprig::parse(text));
        EXPECT_TRUE(p.members.empty());
        // Writing fills in what the input left out: members becomes an empty array, and the
        // optional keys appear as null.
        EXPECT_EQ(p.toJson().dump(),
                  R"({"id":"p","name":"n","createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000",)"
                  R"("members":[],"image":null,"lastEditedById":null})");
    }
}

TEST(Project, RefusesBrokenRecords) {
    const Json base = sprig::parse(R"({"id":"p","name":"n","createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000"})");
    for (const char* key : {"id", "name", "createdAt", "updatedAt"}) {
        // A fresh copy for each key, so that every refusal comes from one fault only.
        Json j = base;
        j.erase(key);
        EXPECT_THROW(Project::fromJson(j), sprig::FormatError) << key;
        // Assigning puts the erased key back as null, so both absent and null are refused for a
        // required key.
        j[key] = nullptr;
        EXPECT_THROW(Project::fromJson(j), sprig::FormatError) << key;
    }
    Json badDate = base;
    badDate["createdAt"] = "yesterday";
    EXPECT_THROW(Project::fromJson(badDate), sprig::FormatError);

    // One broken member fails the whole project.
    Json badMember = base;
    // admin is not among the member roles, and the rest of this record is valid, so the role alone
    // causes the refusal.
    badMember["members"] = Json::array({member("admin", true)});
    EXPECT_THROW(Project::fromJson(badMember), sprig::FormatError);
}

TEST(Member, RoleIsRequiredAndListed) {
    Json noRole = member("owner", true);
    noRole.erase("role");
    EXPECT_THROW(Member::fromJson(noRole), sprig::FormatError);
    try {
        Member::fromJson(member("admin", true));
        // Reached only if the unknown role was accepted without an exception.
        FAIL();
    } catch (const sprig::FormatError& e) {
        // The message has to name the allowed roles, so rewording or reordering that list breaks
        // this check.
        EXPECT_NE(std::string(e.what()).find("owner, editor, viewer"), std::string::npos) << e.what();
    }
    // A broken account record fails the member.
    Json badUser = member("owner", true);
    // The account has a role of its own, separate from the membership's; the valid record holds
    // user here.
    badUser["user"]["role"] = "root";
    EXPECT_THROW(Member::fromJson(badUser), sprig::FormatError);
}

TEST(Member, WithoutUserWritesNull) {
    const Member m = Member::fromJson(member("editor", false));
    EXPECT_FALSE(m.user);
    EXPECT_TRUE(m.toJson()["user"].is_null());
    EXPECT_TRUE(m.toJson()["userId"].is_null());
}

TEST(Member, RolePredicatesHoldOnlyForAcceptedMembers) {
    // Columns after accepted are the expected answers. An accepted owner or editor can edit and a
    // viewer cannot; a pending member gets false everywhere, even when invited as owner.
    const struct {
        const char* role;
        bool accepted, owner, editor, viewer, canEdit;
    } rows[] = {
        {"owner", true, true, false, false, true},     {"editor", true, false, true, false, true},
        {"viewer", true, false, false, true, false},   {"owner", false, false, false, false, false},
        {"editor", false, false, false, false, false}, {"viewer", false, false, false, false, false},
    };
    for (const auto& r : rows) {
        const Member m = Member::fromJson(member(r.role, r.accepted));
        // Names the row in any failure below, since all rows share the same four checks.
        SCOPED_TRACE(std::string(r.role) + (r.accepted ? " accepted" : " pending"));
        EXPECT_EQ(m.isOwner(), r.owner);
        EXPECT_EQ(m.isEditor(), r.editor);
        EXPECT_EQ(m.isViewer(), r.viewer);
        EXPECT_EQ(m.canEdit(), r.canEdit);
    }
}

TEST(Project, IsInviteeMatchesExactPendingEmail) {
    Project p;
    p.members.push_back(Member::fromJson(member("editor", false, "bob@example.com")));
    EXPECT_TRUE(p.isInvitee("bob@example.com"));
    // The comparison is case-sensitive: a capital first letter is enough to miss the invitation.
    EXPECT_FALSE(p.isInvitee("Bob@example.com"));
    EXPECT_FALSE(p.isInvitee("ada@example.com"));
    // An accepted membership next to a pending invitation still counts as invited.
    p.members.push_back(Member::fromJson(member("owner", true, "bob@example.com")));
    // The search must not stop at the accepted entry or let it cancel the pending one.
    EXPECT_TRUE(p.isInvitee("bob@example.com"));
    Project accepted;
    accepted.members.push_back(Member::fromJson(member("owner", true, "bob@example.com")));
    // With the pending entry gone, the same email no longer counts as invited.
    EXPECT_FALSE(accepted.isInvitee("bob@example.com"));
}

TEST(ProjectName, TrimsAndRefusesBlank) {
    EXPECT_EQ(ProjectName("  Shop  ").getOrCrash(), "Shop");
    // Blankness is judged after trimming, so spaces and a tab fail with the same message as an
    // empty name.
    for (const char* blank : {"", "   ", "\t"}) EXPECT_EQ(ProjectName(blank).failure(), "Enter a project name");
}
