#pragma once
// What the project state needs of the application shell: navigation and the
// workspace tabs. The shell implements these; tests use fakes.

#include "atrium/shell/routes.hpp"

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
// id decoded; none for any other location, and for the placeholder id
// "project" that stands for no chosen project.
std::optional<std::string> projectOfLocation(std::string_view location);

// The strip of open workspace tabs.
class WorkspaceTabs {
public:
    virtual ~WorkspaceTabs() = default;
    // Removes every open tab; completes once they are gone.
    virtual QCoro::Task<void> clearTabs() = 0;
};

}  // namespace atrium
