#include "atrium/shell/routes.hpp"

#include "atrium/shell/shell.hpp"

#include <QByteArray>

namespace atrium {

std::string encodeRouteComponent(std::string_view text) {
    // Qt keeps A-Z a-z 0-9 - . _ ~; a URI component also keeps ! * ' ( ).
    return QByteArray(text.data(), static_cast<qsizetype>(text.size())).toPercentEncoding("!*'()").toStdString();
}

namespace {

std::string enc(std::string_view text) { return encodeRouteComponent(text); }
std::string project(const std::string& projectId) { return "/projects/" + enc(projectId); }
std::string layout(const std::string& projectId, const std::string& layoutId) {
    return project(projectId) + "/layouts/" + enc(layoutId);
}

}  // namespace

#define FW_ROUTE_GO(Route) \
    void Route::go(Router& router) const { router.go(location()); }

std::string SplashRoute::location() const { return "/splash"; }
std::string ChangeEmailVerificationRoute::location() const { return "/verify-change-email?token=" + enc(token); }
std::string DeleteUserVerificationRoute::location() const { return "/verify-delete-user?token=" + enc(token); }
std::string AuthRoute::location() const { return "/auth"; }
std::string VerificationRoute::location() const { return "/auth/verify?token=" + enc(token); }
std::string ProjectShellRoute::location() const { return project(projectId); }
std::string LayoutsRoute::location() const { return project(projectId) + "/layouts"; }
std::string ProjectGeneralSettingsRoute::location() const { return project(projectId) + "/settings/general"; }
std::string ProjectTeamSettingsRoute::location() const { return project(projectId) + "/settings/team"; }
std::string FeedbacksRoute::location() const { return project(projectId) + "/feedbacks"; }
std::string LayoutShellRoute::location() const { return layout(projectId, layoutId); }
std::string BasePresentationRoute::location() const { return layout(projectId, layoutId) + "/presentation"; }
std::string PresentationRoute::location() const {
    return layout(projectId, layoutId) + "/presentation/" + enc(id);
}
std::string BaseStructureRoute::location() const { return layout(projectId, layoutId) + "/structures"; }
std::string StructureRoute::location() const {
    return layout(projectId, layoutId) + "/structures/" + enc(structureId);
}
std::string BaseApiRoute::location() const { return layout(projectId, layoutId) + "/apis"; }
std::string ApiRoute::location() const { return layout(projectId, layoutId) + "/apis/" + enc(id); }
std::string FunctionRoute::location() const { return layout(projectId, layoutId) + "/functions"; }
std::string CodeRoute::location() const {
    return layout(projectId, layoutId) + "/code" + (id ? "?id=" + enc(*id) : std::string());
}
std::string LayoutGeneralSettingsRoute::location() const { return layout(projectId, layoutId) + "/settings/general"; }
std::string LayoutAssetsSettingsRoute::location() const { return layout(projectId, layoutId) + "/settings/assets"; }

FW_ROUTE_GO(SplashRoute)
FW_ROUTE_GO(ChangeEmailVerificationRoute)
FW_ROUTE_GO(DeleteUserVerificationRoute)
FW_ROUTE_GO(AuthRoute)
FW_ROUTE_GO(VerificationRoute)
FW_ROUTE_GO(ProjectShellRoute)
FW_ROUTE_GO(LayoutsRoute)
FW_ROUTE_GO(ProjectGeneralSettingsRoute)
FW_ROUTE_GO(ProjectTeamSettingsRoute)
FW_ROUTE_GO(FeedbacksRoute)
FW_ROUTE_GO(LayoutShellRoute)
FW_ROUTE_GO(BasePresentationRoute)
FW_ROUTE_GO(PresentationRoute)
FW_ROUTE_GO(BaseStructureRoute)
FW_ROUTE_GO(StructureRoute)
FW_ROUTE_GO(BaseApiRoute)
FW_ROUTE_GO(ApiRoute)
FW_ROUTE_GO(FunctionRoute)
FW_ROUTE_GO(CodeRoute)
FW_ROUTE_GO(LayoutGeneralSettingsRoute)
FW_ROUTE_GO(LayoutAssetsSettingsRoute)

#undef FW_ROUTE_GO

}  // namespace atrium
