#pragma once
// The API tab of a layout: the side panel, a vertical line, and the selected
// group's or API's details filling the rest (empty with nothing selected).
// While the view model has no state the whole page is the loading mark.

#include "atrium/api/api_scope.hpp"
#include "atrium/api/api_view_model.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedLayout;
class QHBoxLayout;

namespace atrium {

class ApiSidePanel;

class ApiPage : public QWidget {
    Q_OBJECT

public:
    ApiPage(ProviderContainer& container, ApiIds ids, QWidget* parent = nullptr);

    const std::shared_ptr<ApiViewModel>& viewModel() const { return view_; }
    ApiSidePanel* sidePanel() const { return side_; }
    // The details shown now; null with nothing selected or while loading.
    QWidget* details() const { return details_; }
    bool loading() const;

private:
    void follow(const ApiViewModel::State& state);

    ApiScope scope_;
    std::shared_ptr<ApiViewModel> view_;
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* content_;
    ApiSidePanel* side_;
    QHBoxLayout* row_;
    QPointer<QWidget> details_;
    std::optional<std::optional<ApiOwner>> shownSelection_;
    bool shownCanEdit_ = false;
    std::vector<keystone::Structure> shownStructures_;
    sprig::Subscription sub_;
};

}  // namespace atrium

namespace atrium {

class Atrium;
class LayoutScreens;
class RouterView;

// The API tab's page, inside the layout frame, on "BaseApiRoute" and "ApiRoute".
void mountApiScreens(RouterView& view, Atrium& atrium, const LayoutScreens& layout);

}  // namespace atrium
