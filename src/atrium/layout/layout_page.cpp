#include "atrium/layout/layout_page.hpp"

#include "atrium/layout/layout_top_bar.hpp"
#include "atrium/shell/tabs.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace atrium {

namespace {

// A plain panel on the surface colour (the placeholder's bar and column).
class SurfaceBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).surface); }
};

struct Entry {
    LayoutTab tab;
    char32_t glyph;
    const char* name;
};

}  // namespace

TabType tabTypeOfPath(std::string_view path) {
    static const std::pair<std::string_view, TabType> keywords[] = {
        {"/presentation", TabType::presentation}, {"/localizations", TabType::localization},
        {"/structures", TabType::structures},     {"/functions", TabType::functions},
        {"/apis", TabType::apis},                 {"/code", TabType::code},
        {"/settings", TabType::settings},
    };
    for (const auto& [keyword, type] : keywords)
        if (path.find(keyword) != std::string_view::npos) return type;
    return TabType::presentation;
}

// --- Divider ---

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    if (orientation == Qt::Vertical)
        setFixedWidth(1);
    else
        setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).border.base); }

QWidget* emptyPage(char32_t glyph, const QString& title, const QString& help, QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("emptyPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    column->addWidget(new lumen::LumenEmptyState({.icon = glyph, .title = title, .text = help, .expand = lumen::LumenExpand::none}),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

void BorderedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lumen::Lumen::colors(this).border.base, 1));
    p.setBrush(lumen::Lumen::colors(this).surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// --- Frame pieces ---

std::optional<int> branchOf(const RouteMatch& route, ShellKind shell) {
    std::optional<int> branch;
    for (const auto& place : route.shells)
        if (place.shell == shell) branch = place.branch;
    return branch;
}

void openBranch(AppRouter& router, ShellKind shell, int branch, std::optional<int> current, const RouteIds& ids) {
    if (current == branch || !current) {
        if (auto start = branchStart(shell, branch, ids)) router.go(*start);
    } else {
        router.goBranch(shell, branch);
    }
}

QVBoxLayout* sidebarColumn(QWidget* sidebar) {
    sidebar->setFixedWidth(60);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    auto* mark = new lumen::LumenIcon(lumen::icons::productMark, 24, sidebar);
    mark->setColorRole([](const lumen::LumenColors& c) { return c.primary.base; });
    column->addWidget(mark, 0, Qt::AlignHCenter);
    return column;
}

lumen::LumenButton* sidebarEntry(char32_t glyph, const char* name, bool current, std::function<void()> onTap) {
    auto* button = lumen::LumenButton::navigation(glyph, current, std::move(onTap));
    button->setObjectName(QStringLiteral("sidebar:") + QString::fromUtf8(name));
    return button;
}

void layOutFrame(QWidget* frame, QWidget* sidebar, QWidget* topBar, QWidget* content) {
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar);
    row->addWidget(new Divider(Qt::Vertical, frame));
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(topBar);
    right->addWidget(new Divider(Qt::Horizontal, frame));
    content->setParent(frame);
    right->addWidget(content, 1);
    row->addLayout(right, 1);
}

void addSearchShortcut(QWidget* page, std::function<void()> open) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_K), page);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, std::move(open));
}

void focusOnceShown(QWidget* page) {
    QPointer<QWidget> self(page);
    QTimer::singleShot(0, page, [self] {
        if (self && self->isVisible() && !self->isAncestorOf(QApplication::focusWidget())) self->setFocus();
    });
}

// --- LayoutSidebar ---

LayoutSidebar::LayoutSidebar(LayoutFrameDeps deps, RouteIds ids, std::optional<int> branch, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), ids_(std::move(ids)), branch_(branch) {
    setObjectName(QStringLiteral("layoutSidebar"));
    QVBoxLayout* column = sidebarColumn(this);

    const Entry entries[] = {
        {LayoutTab::presentation, 59501, "presentation"}, {LayoutTab::structure, 59504, "structure"},
        {LayoutTab::api, 59497, "api"},                   {LayoutTab::function, 59499, "function"},
        {LayoutTab::code, 59498, "code"},                 {LayoutTab::settings, 59503, "settings"},
    };
    auto line = [&] {
        auto* d = new Divider(Qt::Horizontal, this);
        column->addWidget(d);
    };
    for (const Entry& e : entries) {
        if (e.tab == LayoutTab::presentation || e.tab == LayoutTab::structure || e.tab == LayoutTab::code) line();
        const LayoutTab tab = e.tab;
        auto* button =
            sidebarEntry(e.glyph, e.name, branch_ == static_cast<int>(tab), [this, tab] { navigateTo(tab); });
        column->addWidget(button, 0, Qt::AlignHCenter);
        entries_.push_back(button);
    }
    column->addStretch(1);
    search_ = sidebarEntry(lumen::icons::search, "search", false, [this] {
        if (deps_.openSearch) deps_.openSearch(this);
    });
    column->addWidget(search_, 0, Qt::AlignHCenter);
}

lumen::LumenButton* LayoutSidebar::entry(LayoutTab tab) const { return entries_.at(static_cast<std::size_t>(tab)); }

void LayoutSidebar::navigateTo(LayoutTab tab) {
    // From a callback of this frame's button: the router may drop this frame.
    std::shared_ptr<AppRouter> router = deps_.router;
    openBranch(*router, ShellKind::layout, static_cast<int>(tab), branch_, ids_);
}

void LayoutSidebar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).surface); }

// --- LayoutPage ---

LayoutPage::LayoutPage(LayoutFrameDeps deps, RouteMatch route, QWidget* content, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), route_(std::move(route)), content_(content) {
    // Named by its route, as every routed page is.
    setObjectName(QString::fromUtf8(route_.name.data(), static_cast<qsizetype>(route_.name.size())));
    setFocusPolicy(Qt::StrongFocus);
    const LayoutIds ids{route_.ids.get("projectId").value_or(""), route_.ids.get("layoutId").value_or("")};
    view_ = deps_.container->read(layoutViewModelProvider, ids);

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    // Placeholder: an empty column and bar around the loading mark.
    placeholder_ = new QWidget(this);
    auto* column = new SurfaceBox(placeholder_);
    column->setFixedWidth(60);
    auto* bar = new SurfaceBox(placeholder_);
    bar->setFixedHeight(60);
    layOutFrame(placeholder_, column, bar, new lumen::LoadingIndicator);
    stack_->addWidget(placeholder_);

    frame_ = new QWidget(this);
    sidebar_ = new LayoutSidebar(deps_, route_.ids, branchOf(route_, ShellKind::layout), frame_);
    topBar_ = new LayoutTopBar(*deps_.container, deps_.exporter, frame_);
    if (!content_) content_ = new QWidget;
    layOutFrame(frame_, sidebar_, topBar_, content_);
    stack_->addWidget(frame_);
    stack_->setCurrentWidget(placeholder_);

    addSearchShortcut(this, [this] {
        if (showsState() && deps_.openSearch) deps_.openSearch(this);
    });

    QPointer<LayoutPage> self(this);
    sub_ = view_->changes().subscribe([self](const LayoutViewModel::State& state) {
        if (self) self->follow(state);
    });
}

LayoutPage::~LayoutPage() = default;

bool LayoutPage::showsState() const { return stack_->currentWidget() == frame_; }

LayoutTab LayoutPage::currentTab() const {
    for (const auto& place : route_.shells)
        if (place.shell == ShellKind::layout && place.branch >= 0 && place.branch <= 5)
            return static_cast<LayoutTab>(place.branch);
    return LayoutTab::presentation;
}

void LayoutPage::follow(const LayoutViewModel::State& state) {
    if (!state.value) {
        stack_->setCurrentWidget(placeholder_);
        shownName_.reset();
        return;
    }
    topBar_->setState(*state.value, currentTab());
    stack_->setCurrentWidget(frame_);
    // The tab carries the layout's name: only a first state or a rename asks
    // for it again, not every change of the layout's content.
    if (shownName_ == state.value->layout.name) return;
    shownName_ = state.value->layout.name;
    updateTab();
}

void LayoutPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTab();
    focusOnceShown(this);
}

namespace {

std::optional<std::string> selectedTabId(const Tabs& tabs) {
    const auto& state = tabs.state();
    if (state.status != Tabs::State::Status::data || !state.value.selectedTab) return std::nullopt;
    return state.value.selectedTab->id;
}

}  // namespace

void LayoutPage::updateTab() {
    // Right after the change that asked for it, from the event loop, and only
    // from the frame on screen then: frames of other locations stay built in
    // their branches.
    if (tabPending_ || !deps_.tabs) return;
    tabPending_ = true;
    selectedAtRequest_ = selectedTabId(*deps_.tabs);
    QPointer<LayoutPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->tabPending_ = false;
        if (!self->isVisible()) return;
        const auto& value = self->view_->state().value;
        const auto& tabs = self->deps_.tabs->state();
        if (!value || tabs.status != Tabs::State::Status::data) return;
        // A selection made since this frame's change sends the window to that
        // tab: pointing it here would undo the choice.
        if (selectedTabId(*self->deps_.tabs) != self->selectedAtRequest_) return;
        const TabType type = tabTypeOfPath(self->route_.path);
        const auto wanted = std::tuple(self->route_.path, value->layout.name, static_cast<int>(type));
        const bool ownWriteAgrees = !self->written_ || *self->written_ == wanted;
        if (const auto& selected = tabs.value.selectedTab; ownWriteAgrees && selected &&
                                                           selected->path == self->route_.path &&
                                                           selected->tabName == value->layout.name &&
                                                           selected->tabType == type)
            return;
        self->written_ = wanted;
        auto updating = self->deps_.tabs->updateTab(self->route_.path, value->layout.name, type);
    });
}

}  // namespace atrium
