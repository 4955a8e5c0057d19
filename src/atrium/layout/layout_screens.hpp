#pragma once
// The screens of a layout's workspace on their routes: every route inside a
// layout shows its page inside the layout frame (side bar and top bar). Other
// families put their own pages into the frame with `framed`.

#include "atrium/layout/layout_page.hpp"
#include "atrium/shell/router_view.hpp"

namespace atrium {

class Atrium;

class LayoutScreens {
public:
    LayoutScreens(Atrium& atrium);

    // A screen that shows `content`'s page inside the layout frame.
    RouterView::Builder framed(RouterView::Builder content) const;
    // The frame's shared parts: the export and the palette opener.
    const LayoutFrameDeps& deps() const { return deps_; }

private:
    LayoutFrameDeps deps_;
};

// Mounts the frame on every layout route, with the layout family's own pages
// (the generated-source viewer, the function page) and a placeholder in the
// frame for the branches other families fill; returns the frame maker.
LayoutScreens mountLayoutScreens(RouterView& view, Atrium& atrium);

}  // namespace atrium
