#include "atrium/api/api_scope.hpp"

#include "atrium/shell/routes.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/atrium_services.hpp"

#include "lumen/lumen.hpp"

#include <QPainter>

namespace atrium {

void ApiScope::select(const std::string& id) const {
    const auto services = container->read(atriumProvider);
    services->router->go(ApiRoute{projectId, layoutId, id}.location());
}

ApiRule::ApiRule(bool vertical, QWidget* parent) : QWidget(parent) {
    if (vertical) setFixedWidth(1);
    else setFixedHeight(1);
}

void ApiRule::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).border.base); }

void ApiSurface::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).surface); }

}  // namespace atrium
