#pragma once
// The left column of the API tab: "APIs" with the add menu (for members who
// may edit), one folder row per API group with its APIs, then the APIs of no
// group. A tap selects (the route); with the edit right a double click
// renames in place, a right click opens the row's menu, and an API row can be
// dragged onto a group (which takes it unless it is already there or holds an
// API of that name) or anywhere else in the list (out of its group). Rows are
// updated in place, so a group's open state and a rename under way survive
// changes that arrive meanwhile.

#include "atrium/api/api_scope.hpp"
#include "atrium/api/api_view_model.hpp"

#include "lumen/components/context_menu.hpp"
#include "lumen/components/folder.hpp"
#include "lumen/components/popup_menu.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace plinth {
class DropTarget;
}

namespace atrium {

namespace ApiContextMenus {
// "Edit", "Duplicate", a divider, "Delete"; `anchor` is any widget of the window.
lumen::LumenMenuItems api(QWidget* anchor, const ApiScope& scope, const keystone::Api& api);
// "Edit", "New API", a divider, "Delete".
lumen::LumenMenuItems apiGroup(QWidget* anchor, const ApiScope& scope, const keystone::ApiGroup& group);
}  // namespace ApiContextMenus

class ApiSidePanel : public QWidget {
    Q_OBJECT

public:
    using GroupRow = lumen::LumenFolder<keystone::Api, std::string>;
    using ApiRow = lumen::LumenFile<keystone::Api>;

    ApiSidePanel(ApiScope scope, std::shared_ptr<ApiViewModel> view, QWidget* parent = nullptr);

    lumen::LumenPopupMenu* addMenu() const { return add_; }
    std::vector<GroupRow*> groupRows() const;
    std::vector<ApiRow*> apiRows() const;  // of no group
    // The row of the API with `id`, in a group or not; null when not shown.
    lumen::TreeRow* rowOf(const std::string& id) const;

private:
    void follow(const ApiViewModel::State& state);

    ApiScope scope_;
    std::shared_ptr<ApiViewModel> view_;
    QWidget* list_;
    QVBoxLayout* groupsColumn_;
    QVBoxLayout* apisColumn_;
    QPointer<lumen::LumenPopupMenu> add_;
    plinth::DropTarget* drop_;
    std::vector<QPointer<GroupRow>> groups_;
    std::vector<QPointer<ApiRow>> apis_;
    std::optional<ApiViewState> shown_;
    sprig::Subscription sub_;
};

}  // namespace atrium
