#pragma once
// What the project state needs of the application shell: navigation and the
// workspace tabs. The shell implements these; tests use fakes.

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <string_view>

namespace atrium {

class Router {
public:
    virtual ~Router() = default;
    // Navigates to `location`, replacing the current one.
    virtual void go(const std::string& location) = 0;
    // Closes the topmost page when the router can go back; otherwise nothing.
    virtual void maybePop() = 0;
    // The location shown now.
    virtual std::string location() const = 0;
};

// The project whose routes hold `location` ("/projects/<id>" and below), its
// id decoded; none for any other location.
std::optional<std::string> projectOfLocation(std::string_view location);

// The strip of open workspace tabs.
class WorkspaceTabs {
public:
    virtual ~WorkspaceTabs() = default;
    // Removes every open tab; completes once they are gone.
    virtual QCoro::Task<void> clearTabs() = 0;
};

// The list of a project's layouts: "/projects/<id>/layouts", the id encoded as
// one URI component.
struct LayoutsRoute {
    std::string projectId;
    std::string location() const;
};

// The visual editor with one page or component of a layout open:
// "/projects/<id>/layouts/<layoutId>/presentation/<id>", each encoded.
struct PresentationRoute {
    std::string projectId;
    std::string layoutId;
    std::string id;
    std::string location() const;
};

}  // namespace atrium
