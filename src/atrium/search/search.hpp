#pragma once
// The workspace search: for the project of the current location, the open
// tabs, the project's layouts and the user's other projects, each with the
// lower-case tags the palette matches a query against, and the jump each
// entry makes. The list follows the location, the tabs, the projects and the
// project's data; it is empty while any of them loads.
//
// It lists entries inside a layout too: the layout page's palette opens
// there, and an empty list would leave it nothing to open.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/store/rows.hpp"

#include "keystone/layout/layout.hpp"
#include "keystone/project/project.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace atrium {

class AppRouter;
class ProjectViewModel;
class Tabs;

struct TabSearchElement {
    std::string name;
    Tab tab;
    std::vector<std::string> tags;  // "tabs", the name in lower case, the tab type's name
    bool operator==(const TabSearchElement&) const = default;
};
struct LayoutSearchElement {
    std::string name;
    keystone::Layout layout;
    std::vector<std::string> tags;  // "layouts", the name in lower case
    bool operator==(const LayoutSearchElement&) const = default;
};
struct ProjectSearchElement {
    std::string name;
    keystone::Project project;
    std::vector<std::string> tags;  // "projects", the name in lower case
    bool operator==(const ProjectSearchElement&) const = default;
};
using SearchElement = std::variant<TabSearchElement, LayoutSearchElement, ProjectSearchElement>;

SearchElement tabSearchElement(const Tab& tab);
SearchElement layoutSearchElement(const keystone::Layout& layout);
SearchElement projectSearchElement(const keystone::Project& project);

const std::string& nameOf(const SearchElement& element);
const std::vector<std::string>& tagsOf(const SearchElement& element);

// Lower case as the tags are made: the whole of Unicode, not only ASCII.
std::string searchLower(std::string_view text);

// The entries matching `query`, as indexes into `elements`: all for a query
// that is blank once trimmed, else those with a tag holding the query (as
// typed, lowered); ordered tabs first, then layouts, then projects.
std::vector<std::size_t> filterSearch(const std::vector<SearchElement>& elements, std::string_view query);

class Search : public std::enable_shared_from_this<Search> {
public:
    static std::shared_ptr<Search> create(ProviderContainer& container);
    explicit Search(ProviderContainer& container);
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    const std::vector<SearchElement>& state() const { return state_.state(); }
    sprig::Stream<std::vector<SearchElement>> changes() const { return state_.changes(); }

    // Selects the tab; the window follows the selection.
    QCoro::Task<void> selectTab(const TabSearchElement& entry);
    // Opens the layout's visual editor in a tab (the tab showing it, if any) and selects it.
    QCoro::Task<void> selectLayout(const LayoutSearchElement& entry);
    // Closes every tab, then shows the project's layouts.
    QCoro::Task<void> selectProject(const ProjectSearchElement& entry);
    // Whichever of the three the entry is.
    QCoro::Task<void> select(const SearchElement& entry);

private:
    void start();
    void follow(const std::string& path);
    void build();

    ProviderContainer& container_;
    std::shared_ptr<AppRouter> router_;
    std::shared_ptr<Tabs> tabs_;
    std::shared_ptr<ProjectViewModel> project_;
    std::optional<std::string> projectId_;
    StateHolder<std::vector<SearchElement>> state_;
    sprig::Subscription routeSub_;
    sprig::Subscription tabsSub_;
    sprig::Subscription projectSub_;
};

extern const Provider<Search> searchProvider;

}  // namespace atrium
