#pragma once
// Which screen each route shows. Routes without an entry here show the router
// view's placeholder with the route's name.

namespace atrium {

class Atrium;
class RouterView;

void mountScreens(RouterView& view, Atrium& atrium);

}  // namespace atrium
