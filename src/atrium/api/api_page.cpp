#include "atrium/api/api_page.hpp"

#include "atrium/api/api_details.hpp"
#include "atrium/api/api_side_panel.hpp"
#include "atrium/layout/layout_page.hpp"

#include "lumen/icons.hpp"
#include "lumen/loading.hpp"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace atrium {

ApiPage::ApiPage(ProviderContainer& container, ApiIds ids, QWidget* parent)
    : QWidget(parent), scope_{&container, ids.projectId, ids.layoutId} {
    setObjectName(QStringLiteral("ApiPage"));
    view_ = container.read(apiViewModelProvider, ids);
    stack_ = new QStackedLayout(this);
    loading_ = new lumen::LoadingIndicator(this);
    stack_->addWidget(loading_);

    content_ = new ApiSurface(this);
    row_ = new QHBoxLayout(content_);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    side_ = new ApiSidePanel(scope_, view_, content_);
    row_->addWidget(side_);
    row_->addWidget(new ApiRule(true, content_));
    row_->addStretch(1);  // replaced by the details or the empty page on the first state
    stack_->addWidget(content_);

    QPointer<ApiPage> self(this);
    sub_ = view_->changes().subscribe([self](const ApiViewModel::State& state) {
        if (self) self->follow(state);
    });
    follow(view_->state());
}

bool ApiPage::loading() const { return stack_->currentWidget() == loading_; }

void ApiPage::follow(const ApiViewModel::State& state) {
    if (!state.value) {
        stack_->setCurrentWidget(loading_);
        return;
    }
    stack_->setCurrentWidget(content_);
    const ApiViewState& value = *state.value;
    // The details keep no state of their own: they are made again when what they show changed.
    if (shownSelection_ && *shownSelection_ == value.selected && shownCanEdit_ == value.canEdit() &&
        shownStructures_ == value.structures)
        return;
    shownSelection_ = value.selected;
    shownCanEdit_ = value.canEdit();
    shownStructures_ = value.structures;
    QWidget* next = nullptr;
    if (value.selected) next = new ApiOwnerDetails(scope_, *value.selected, value.canEdit(), value.structures, content_);
    // The stretch (or what showed before) is the last item of the row.
    if (auto* last = row_->takeAt(row_->count() - 1)) {
        if (last->widget()) last->widget()->deleteLater();
        delete last;
    }
    if (next) {
        row_->addWidget(next, 1);
        details_ = next;
    } else {
        row_->addWidget(emptyPage(lumen::icons::apis, QStringLiteral("No API Selected"),
                                  QStringLiteral("Choose an API or a group on the left, or add one with the + button."),
                                  content_),
                        1);
        details_ = nullptr;
    }
}

}  // namespace atrium

#include "atrium/app/atrium.hpp"
#include "atrium/layout/layout_screens.hpp"
#include "atrium/shell/routes.hpp"

namespace atrium {

void mountApiScreens(RouterView& view, Atrium& atrium, const LayoutScreens& layout) {
    for (std::string_view name : {BaseApiRoute::routeName, ApiRoute::routeName})
        view.setScreen(name, layout.framed([&atrium](const RouteMatch& route, QWidget* parent) -> QWidget* {
            auto* page = new ApiPage(*atrium.container,
                                     ApiIds{route.ids.projectId(), route.ids.layoutId(), route.ids.get("id")}, parent);
            page->setObjectName(QString::fromUtf8(route.name));
            return page;
        }));
}

}  // namespace atrium
