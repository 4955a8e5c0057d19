#include "atrium/app/screens.hpp"

#include "atrium/app/atrium.hpp"
#include "atrium/shell/router_view.hpp"

namespace atrium {

// One block per family of screens, so each family's routes are set in one place.
void mountScreens(RouterView& view, Atrium& atrium) {
    (void)view;
    (void)atrium;

    // Sign-in and account verification.

    // Projects: workspace, layouts, project and team settings.

    // Layout: layout page, code viewer, functions, search.

    // Visual editor.

    // Layout settings.

    // APIs and data types.
}

}  // namespace atrium
