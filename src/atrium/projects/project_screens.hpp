#pragma once
// The screens of a project's workspace on their routes: each location of the
// project shell shows its page inside the project frame (side bar and top
// bar); the settings pages also sit in the settings frame (General, Team).

#include "atrium/projects/project_page.hpp"
#include "atrium/shell/router_view.hpp"

namespace atrium {

class Atrium;

// What the frame needs of the composition root.
ProjectFrameDeps projectFrameDeps(Atrium& atrium);

void mountProjectScreens(RouterView& view, Atrium& atrium);

}  // namespace atrium
