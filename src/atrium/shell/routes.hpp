#pragma once
// The typed routes of the program. Each route's fields are its parameters;
// `location()` builds its path with every field encoded as one URI component,
// and `go` navigates there, replacing the current location. Identifiers are
// used as the server or `generateId` gave them.

#include <optional>
#include <string>
#include <string_view>

namespace atrium {

class Router;

// Percent-encodes everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ).
std::string encodeRouteComponent(std::string_view text);

// The project id that stands for no chosen project.
inline constexpr std::string_view kNoProjectId = "project";

#define FW_ROUTE(Name)                                        \
    static constexpr std::string_view routeName = Name;       \
    std::string location() const;                             \
    void go(Router& router) const

struct SplashRoute {
    FW_ROUTE("SplashRoute");
};
struct ChangeEmailVerificationRoute {
    std::string token;
    FW_ROUTE("ChangeEmailVerificationRoute");
};
struct DeleteUserVerificationRoute {
    std::string token;
    FW_ROUTE("DeleteAccountVerificationRoute");
};
struct AuthRoute {
    FW_ROUTE("AuthRoute");
};
struct VerificationRoute {
    std::string token;
    FW_ROUTE("VerificationRoute");
};
struct ProjectShellRoute {
    std::string projectId;
    FW_ROUTE("ProjectRoute");
};
// The list of a project's layouts: "/projects/<id>/layouts".
struct LayoutsRoute {
    std::string projectId;
    FW_ROUTE("LayoutsRoute");
};
struct ProjectGeneralSettingsRoute {
    std::string projectId;
    FW_ROUTE("ProjectGeneralSettingsRoute");
};
struct ProjectTeamSettingsRoute {
    std::string projectId;
    FW_ROUTE("ProjectTeamSettingsRoute");
};
struct FeedbacksRoute {
    std::string projectId;
    FW_ROUTE("FeedbacksRoute");
};
struct LayoutShellRoute {
    std::string projectId;
    std::string layoutId;
    FW_ROUTE("LayoutRoute");
};
struct BasePresentationRoute {
    std::string projectId;
    std::string layoutId;
    FW_ROUTE("BasePresentationRoute");
};
struct PresentationRoute {
    std::string projectId;
    std::string layoutId;
    std::string id;
    FW_ROUTE("PresentationRoute");
};
struct BaseStructureRoute {
    std::string projectId;
    std::string layoutId;
    FW_ROUTE("BaseStructureRoute");
};
struct StructureRoute {
    std::string projectId;
    std::string layoutId;
    std::string structureId;
    FW_ROUTE("StructureRoute");
};
struct BaseApiRoute {
    std::string projectId;
    std::string layoutId;
    FW_ROUTE("BaseApiRoute");
};
struct ApiRoute {
    std::string projectId;
    std::string layoutId;
    std::string id;
    FW_ROUTE("ApiRoute");
};
struct FunctionRoute {
    std::string projectId;
    std::string layoutId;
    FW_ROUTE("FunctionRoute");
};
// "…/code", with "?id=<id>" only when an id is set.
struct CodeRoute {
    std::string projectId;
    std::string layoutId;
    std::optional<std::string> id;
    FW_ROUTE("CodeRoute");
};
struct LayoutGeneralSettingsRoute {
    std::string projectId;
    std::string layoutId;
    FW_ROUTE("LayoutGeneralSettingsRoute");
};
struct LayoutAssetsSettingsRoute {
    std::string projectId;
    std::string layoutId;
    FW_ROUTE("LayoutAssetsSettingsRoute");
};

#undef FW_ROUTE

}  // namespace atrium
