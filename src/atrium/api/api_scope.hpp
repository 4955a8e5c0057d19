#pragma once
// What every screen of a layout's API tab is given: the run's provider
// container and the project and layout it works in. Through it the screens
// reach the API form view model, the router and the layout's data types.

#include "atrium/api/api_form_view_model.hpp"
#include "atrium/forms/layout_scope.hpp"
#include "atrium/providers/provider_container.hpp"

#include <QColor>
#include <QWidget>

#include <memory>
#include <string>

namespace atrium {

struct ApiScope {
    ProviderContainer* container = nullptr;  // the run's container, outlives every screen
    std::string projectId;
    std::string layoutId;

    LayoutScope layout() const { return LayoutScope{container, projectId, layoutId}; }
    std::shared_ptr<ApiFormViewModel> form() const {
        return container->read(apiFormViewModelProvider, ApiFormIds{projectId, layoutId});
    }
    // Goes to the tab with `id` selected.
    void select(const std::string& id) const;
};

// A 1-pixel line in the base border colour: vertical when `vertical`.
class ApiRule : public QWidget {
public:
    explicit ApiRule(bool vertical, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A widget filled with the theme's surface colour.
class ApiSurface : public QWidget {
public:
    explicit ApiSurface(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace atrium
