#pragma once
// The frame of one layout's workspace: the side bar on the left and, on the
// right, the top bar above the page of the current branch (the visual editor,
// data types, APIs, functions, generated source or settings). Every location
// inside a layout gets its frame around its own page; the router keeps one
// stack per branch, so the side bar switches branches and the frames follow.
//
// Until the layout's state is there (loading, failed, layout or project gone)
// the frame shows an empty bar, an empty column and the loading mark. Each time
// it shows, and when the layout's name changes, it points the selected
// workspace tab at its location, type and the layout's name (or selects the tab
// that shows that location already), and Ctrl+K (Cmd+K on macOS) opens the
// search palette.

#include "atrium/layout/layout_view_model.hpp"
#include "atrium/shell/router.hpp"

#include "atrium/store/rows.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class QStackedLayout;
class QVBoxLayout;

namespace lumen {
class LumenButton;
}

namespace atrium {

class LayoutExport;
class LayoutTopBar;
class Tabs;

// The side-bar entries, each the index of the branch it opens.
enum class LayoutTab { presentation = 0, structure = 1, api = 2, function = 3, code = 4, settings = 5 };

// The tab type a location inside a layout stands for: the first keyword the
// path holds ("/presentation", "/localizations", "/structures", "/functions",
// "/apis", "/code", "/settings"), presentation for none.
TabType tabTypeOfPath(std::string_view path);

struct LayoutFrameDeps {
    ProviderContainer* container = nullptr;
    std::shared_ptr<AppRouter> router;
    std::shared_ptr<Tabs> tabs;
    std::shared_ptr<LayoutExport> exporter;
    // Opens the search palette over the window of the widget.
    std::function<void(QWidget*)> openSearch;
};

// A thin line in the theme's border colour.
class Divider : public QWidget {
public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A panel on the surface colour with a thin border and rounded corners (8).
class BorderedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What a page shows where it has nothing to show yet: the design system's
// empty state (icon, title, one line of help) centred in the room given,
// named "emptyPage".
QWidget* emptyPage(char32_t glyph, const QString& title, const QString& help, QWidget* parent = nullptr);

// The pieces the workspace frames (layout, project, their settings tabs) share.

// The branch of `shell` that `route` shows; none outside that shell.
std::optional<int> branchOf(const RouteMatch& route, ShellKind shell);

// Opens branch `branch` of `shell` from a frame on branch `current` (none
// outside every branch): the current branch again, or any from outside, goes
// back to its first page; another one shows the page it showed last.
void openBranch(AppRouter& router, ShellKind shell, int branch, std::optional<int> current, const RouteIds& ids);

// Makes `sidebar` a side bar 60 wide: the product mark on top of the column
// returned, which holds the entries 8 apart.
QVBoxLayout* sidebarColumn(QWidget* sidebar);

// A side-bar entry named "sidebar:<name>", marked while its branch shows.
lumen::LumenButton* sidebarEntry(char32_t glyph, const char* name, bool current, std::function<void()> onTap);

// Lays `frame` out: `sidebar` and a line on the left, and on the right
// `topBar`, a line and `content` taking the rest.
void layOutFrame(QWidget* frame, QWidget* sidebar, QWidget* topBar, QWidget* content);

// Ctrl+K (Cmd+K on macOS) anywhere inside `page` calls `open`.
void addSearchShortcut(QWidget* page, std::function<void()> open);

// For a page's show event: the page takes the keyboard once shown, so its
// shortcuts work without a click, unless something inside already holds it.
void focusOnceShown(QWidget* page);

class LayoutSidebar : public QWidget {
public:
    // `branch`: the current branch, none outside every branch.
    LayoutSidebar(LayoutFrameDeps deps, RouteIds ids, std::optional<int> branch, QWidget* parent = nullptr);

    lumen::LumenButton* entry(LayoutTab tab) const;
    lumen::LumenButton* searchEntry() const { return search_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void navigateTo(LayoutTab tab);

    LayoutFrameDeps deps_;
    RouteIds ids_;
    std::optional<int> branch_;
    std::vector<lumen::LumenButton*> entries_;
    lumen::LumenButton* search_ = nullptr;
};

class LayoutPage : public QWidget {
    Q_OBJECT

public:
    // Frames `content` (taken over) for the route `route`.
    LayoutPage(LayoutFrameDeps deps, RouteMatch route, QWidget* content, QWidget* parent = nullptr);
    ~LayoutPage() override;

    bool showsState() const;
    LayoutTab currentTab() const;
    LayoutSidebar* sidebar() const { return sidebar_; }
    LayoutTopBar* topBar() const { return topBar_; }
    QWidget* content() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow(const LayoutViewModel::State& state);
    void updateTab();

    LayoutFrameDeps deps_;
    RouteMatch route_;
    std::shared_ptr<LayoutViewModel> view_;
    QStackedLayout* stack_;
    QWidget* placeholder_;
    QWidget* frame_;
    LayoutSidebar* sidebar_;
    LayoutTopBar* topBar_;
    QPointer<QWidget> content_;
    bool tabPending_ = false;
    std::optional<std::string> selectedAtRequest_;  // the selected tab's id when the update was asked for
    std::optional<std::string> shownName_;          // the layout name the tab was last asked to carry
    // What this frame last wrote to the tab (path, name, type): a write still
    // on its way is not in the tabs' state yet, so that state alone cannot
    // tell whether a later name (a refused rename put back) is already there.
    std::optional<std::tuple<std::string, std::string, int>> written_;
    sprig::Subscription sub_;
};

}  // namespace atrium
