/*
 * Lets the user switch between pages, widgets and assets, and shows the pages as trees that can be
 * opened, renamed, moved, created and deleted. PagesPanel turns each state into row options and
 * passes them to the rows it already has, adding or dropping trees at the end. Actions run as
 * detached tasks on PanelOperations, and their effect returns through the same state stream.
 * FilesPanel works alike with the details model: a tapped tab changes the model, and the model's
 * change selects the panel in the stack.
 */
#include "atrium/panels/files_panel.hpp"

#include "atrium/editor/editor_panels.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/panels/assets_panel.hpp"
#include "atrium/panels/panel_operations.hpp"

#include "lumen/scroll.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/lumen.hpp"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace atrium {

using keystone::Page;
using keystone::PageTree;
using keystone::PageType;
using lumen::LumenContextMenuItem;

namespace {

constexpr char32_t kPageIcon = 59469;
constexpr char32_t kAddIcon = 59394;

// Runs an operation whose result the panel does not need; the store's change
// stream brings what it changed.
template <typename T>
void launch(QCoro::Task<T> task) {
    // The task is passed as a parameter so that it lives in the coroutine's frame; a capture would
    // die with the lambda at the end of this statement.
    [](QCoro::Task<T> t) -> QCoro::Task<void> { co_await t; }(std::move(task));
}

// Searches a tree for the row of a page with a stack of folders still to visit. Children that are
// not folder views are skipped, and null means the id is not in this tree.
lumen::FolderView* findRow(lumen::FolderView* folder, const QString& id) {
    std::vector<lumen::FolderView*> pending{folder};
    while (!pending.empty()) {
        lumen::FolderView* f = pending.back();
        pending.pop_back();
        if (auto* rows = dynamic_cast<PageRows*>(f); rows && rows->options().data == id) return f;
        for (QWidget* child : f->childRows())
            if (auto* sub = qobject_cast<lumen::FolderView*>(child)) pending.push_back(sub);
    }
    return nullptr;
}

}  // namespace

// ---- PagesPanel ----

PagesPanel::PagesPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent), ids_(std::move(ids)), ops_(container.read(panelOperationsProvider, ids_)) {
    auto* scroll = lumen::transparentScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 8, 0, 8);
    header->addWidget(
        new lumen::LumenText(QStringLiteral("Pages"), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; },
                             content),
        1);
    std::weak_ptr<PanelOperations> weak = ops_;
    // Makes the tap handler for one page type. The handlers hold the operations weakly, so the
    // menu does not keep them alive, and a tap after they are gone does nothing.
    auto create = [weak](PageType type) {
        return [weak, type] {
            if (auto ops = weak.lock()) launch(ops->createPage(type));
        };
    };
    menu_ = new lumen::LumenPopupMenu(
        {LumenContextMenuItem::single(QStringLiteral("New Page"), create(PageType::normal)),
         LumenContextMenuItem::single(QStringLiteral("New Shell Page"), create(PageType::shell))},
        kAddIcon, {.align = plinth::MenuAlign::bottomRight, .size = lumen::WidgetSize::small, .width = 160,
                   .background = false});
    menu_->setParent(content);
    menu_->setObjectName(QStringLiteral("new_page_menu"));
    header->addWidget(menu_);
    column->addLayout(header);
    treeColumn_ = new QVBoxLayout;
    treeColumn_->setSpacing(0);
    column->addLayout(treeColumn_);
    column->addStretch(1);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    QPointer<PagesPanel> self(this);
    sub_ = ops_->view()->changes().subscribe([self](const PresentationViewModel::State& s) {
        if (self) self->follow(s);
    });
    // Builds the first rows from the state at hand; later ones come through the subscription
    // above.
    follow(ops_->view()->state());
}

PagesPanel::~PagesPanel() = default;

// Tries the top level trees in order and returns the first match, or null if no tree has the page.
lumen::FolderView* PagesPanel::row(const QString& pageId) const {
    for (PageRows* tree : trees_)
        if (auto* found = findRow(tree, pageId)) return found;
    return nullptr;
}

// Describes one page and, by calling itself, the pages below it. The callbacks copy the ids and
// pages they need, because node and view are references that may not outlive the call.
PageRows::Options PagesPanel::rowOptions(const PageTree& node, const PresentationViewState& view) {
    const Page& page = node.page;
    // The home page is a special row: it is shown as "Home" whatever its stored name, cannot be
    // renamed, takes no drops, and has its menu entries disabled.
    const bool home = page.id == view.layout->properties.homePageId;
    const bool canEdit = view.authMember.canEdit();
    const QString id = QString::fromStdString(page.id);
    std::weak_ptr<PanelOperations> weak = ops_;
    QPointer<PagesPanel> self(this);

    PageRows::Options o;
    o.name = home ? QStringLiteral("Home") : QString::fromStdString(page.name);
    o.icon = kPageIcon;
    o.openIcon = kPageIcon;
    o.data = id;
    o.editable = canEdit;
    const QString open = ids_.id ? QString::fromStdString(*ids_.id) : QString();
    o.isSelected = [open](const QString& d) { return d == open; };
    o.onTap = [weak, id = page.id] {
        if (auto ops = weak.lock()) ops->openPage(id);
    };
    if (!home) {
        // done tells the row that the rename is over. It is called at once if the operations are
        // gone, and otherwise after the save has finished.
        o.onRename = [weak, page](const QString& name, lumen::Done done) {
            auto ops = weak.lock();
            if (!ops) return done();
            Page renamed = page;
            renamed.name = name.toStdString();
            // The coroutine captures nothing and gets what it needs as parameters, which stay in
            // its frame across the wait. The shared pointer among them keeps PanelOperations alive
            // until the save is through.
            [](std::shared_ptr<PanelOperations> ops, Page p, lumen::Done done) -> QCoro::Task<void> {
                co_await ops->savePage(std::move(p));
                done();
            }(ops, std::move(renamed), std::move(done));
        };
        o.dragTargetData = lumen::FolderDragTargetData<QString, QString>{
            .onAcceptFolder =
                [weak, target = page.id](const QString& dropped) {
                    auto ops = weak.lock();
                    // The drop brings just an id, so the page is read from the newest state and
                    // not from the one the rows were built with. If the page has gone since,
                    // nothing is moved.
                    const auto& value = ops ? ops->view()->state().value : nullptr;
                    const Page* moved = value ? value->layout->findPage(dropped.toStdString()) : nullptr;
                    if (moved) launch(ops->movePage(target, *moved));
                },
            .onWillAcceptFolder = [](const QString&) { return true; },
        };
    }
    o.items = {
        LumenContextMenuItem::single(
            QStringLiteral("New Page"),
            [weak, id = page.id] {
                // Passing this page's id files the new page under it; the menu in the header
                // passes none.
                if (auto ops = weak.lock()) launch(ops->createPage(PageType::normal, id));
            },
            {.enabled = !home}),
        LumenContextMenuItem::divider(),
        LumenContextMenuItem::single(
            QStringLiteral("Delete"),
            [weak, self, id = page.id, route = QString::fromStdString(page.route)] {
                auto ops = weak.lock();
                if (!ops || !self) return;
                // Asked at the moment of the tap. Without a callback there is nothing to delete,
                // and no dialog appears.
                auto remove = ops->deletePage(id);
                if (!remove) return;
                showDeleteDialog(self, QStringLiteral("page"), route, [remove] { launch(remove()); });
            },
            {.enabled = !home}),
    };
    // The children go in the order of node.pages, which becomes the order of the rows.
    for (const PageTree& child : node.pages) o.folders.push_back(rowOptions(child, view));
    return o;
}

// Brings the trees in line with a state. One without a value is ignored, so the last pages stay
// visible, and the menu for new pages shows only to members who may edit.
void PagesPanel::follow(const PresentationViewModel::State& state) {
    if (!state.value) return;
    const PresentationViewState& view = *state.value;
    menu_->setVisible(view.authMember.canEdit());
    // Trees matched by position keep their rows' open state.
    std::size_t i = 0;
    for (const PageTree& tree : view.pages) {
        auto options = rowOptions(tree, view);
        if (i < trees_.size()) {
            trees_[i]->setOptions(std::move(options));
        } else {
            auto* rows = new PageRows(std::move(options), this);
            treeColumn_->addWidget(rows);
            trees_.push_back(rows);
        }
        ++i;
    }
    // Drops the trees beyond the new count. With three trees and two entries in view.pages, the
    // first two got new options above, i is 2, and the third is removed here.
    while (trees_.size() > i) {
        trees_.back()->deleteLater();
        trees_.pop_back();
    }
}

// Paints nothing, so the surface that FilesPanel fills shows through behind the pages.
void PagesPanel::paintEvent(QPaintEvent*) {}

// ---- FilesPanel ----

FilesPanel::FilesPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent), container_(container), ids_(std::move(ids)),
      details_(container.read(presentationDetailsModelProvider)) {
    setFixedWidth(260);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    std::weak_ptr<PresentationDetailsModel> weak = details_;
    tabs_ = lumen::LumenTabs::filled(
        {lumen::LumenTabItem::label(int(FileTab::pages), QStringLiteral("Pages")),
         lumen::LumenTabItem::label(int(FileTab::widgets), QStringLiteral("Widgets")),
         lumen::LumenTabItem::label(int(FileTab::assets), QStringLiteral("Assets"))},
        [weak](const QVariant& v) {
            // The tap changes the model and not the stack. follow then switches the panel, so a
            // tab changed from elsewhere takes the same path. The tab travels as an int and is
            // cast back here.
            if (auto d = weak.lock()) d->changeFileTab(FileTab(v.toInt()));
        },
        int(details_->state().fileTab));
    tabs_->setParent(this);
    auto* bar = new QVBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->addWidget(tabs_);
    column->addLayout(bar);
    column->addWidget(new PanelDivider(Qt::Horizontal, this));
    stack_ = new QStackedWidget(this);
    // The three panels are made once and stay in the stack, so a panel keeps its open rows and
    // scroll position while another tab is shown.
    pages_ = new PagesPanel(container, ids_, stack_);
    breakpoints_ = new BreakpointsPanel(stack_);
    assets_ = new AssetsPanel(container, ids_, stack_);
    stack_->addWidget(pages_);
    stack_->addWidget(breakpoints_);
    stack_->addWidget(assets_);
    column->addWidget(stack_, 1);

    QPointer<FilesPanel> self(this);
    sub_ = details_->changes().subscribe([self](const PresentationDetailsState& s) {
        if (self) self->follow(s);
    });
    // The stack starts on its first panel, so the current tab has to be applied once by hand.
    follow(details_->state());
}

FilesPanel::~FilesPanel() = default;

// Sets the tab bar and the stack from the same value, which keeps the two in agreement whoever
// changed the tab.
void FilesPanel::follow(const PresentationDetailsState& state) {
    tabs_->setValue(int(state.fileTab));
    switch (state.fileTab) {
    case FileTab::pages: stack_->setCurrentWidget(pages_); break;
    case FileTab::widgets: stack_->setCurrentWidget(breakpoints_); break;
    case FileTab::assets: stack_->setCurrentWidget(assets_); break;
    }
}

void FilesPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), lumen::Lumen::colors(this).surface);
}

}  // namespace atrium
