#pragma once
// The sign-in page and the three verification pages on their routes.
//
// A verification page is opened by an app link, which replaces the page the
// user was on: when there is nothing below it to go back to, the page goes
// on explicitly (sign-in links to the sign-in page, account links to the
// workspace, where the redirect takes over) before its one call runs, so no
// loading mark is ever left behind.

namespace atrium {

class Atrium;
class RouterView;

void mountSignInScreens(RouterView& view, Atrium& atrium);

}  // namespace atrium
