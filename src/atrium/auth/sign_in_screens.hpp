#pragma once
// The sign-in page and the three verification pages on their routes.
//
// A verification page closes itself before its one call runs. An e-mail
// change or account deletion link opens over the page the user was on, which
// comes back; a sign-in link replaces the page it lands on. When there is
// nothing below to go back to, the page goes on explicitly (sign-in links to
// the sign-in page, account links to the workspace, where the redirect takes
// over), so no loading mark is ever left behind.

namespace atrium {

class Atrium;
class RouterView;

void mountSignInScreens(RouterView& view, Atrium& atrium);

}  // namespace atrium
