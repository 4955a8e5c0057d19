#include "atrium/api/api_side_panel.hpp"

#include "atrium/api/api_forms.hpp"
#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/layout/side_panel.hpp"
#include "atrium/projects/qt_text.hpp"

#include "lumen/lay_out.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/drag.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

using keystone::Api;
using keystone::ApiGroup;
using lumen::LumenContextMenuItem;

namespace {

// Runs a delete operation from a dialog's button: it keeps running after the dialog closes.
std::function<void()> startOperation(std::optional<ApiFormViewModel::Operation> op) {
    if (!op) return {};
    return [op = std::move(*op)] { (void)op(); };
}

}  // namespace

namespace ApiContextMenus {

lumen::LumenMenuItems api(QWidget* anchor, const ApiScope& scope, const Api& api) {
    QPointer<QWidget> where(anchor);
    return {
        LumenContextMenuItem::single(QStringLiteral("Edit"),
                                     [where, scope, api] {
                                         if (where) showFormDialog(where, new ApiForm(scope, api.apiGroupId, api));
                                     }),
        LumenContextMenuItem::single(QStringLiteral("Duplicate"), [scope, api] { (void)scope.form()->duplicateApi(api); }),
        LumenContextMenuItem::divider(),
        LumenContextMenuItem::single(QStringLiteral("Delete"),
                                     [where, scope, api] {
                                         if (!where) return;
                                         auto op = scope.form()->deleteApi(api);
                                         showNormalDialog(where, new DeleteDialog(QStringLiteral("api"), fromStd(api.name),
                                                                                  startOperation(std::move(op))));
                                     }),
    };
}

lumen::LumenMenuItems apiGroup(QWidget* anchor, const ApiScope& scope, const ApiGroup& group) {
    QPointer<QWidget> where(anchor);
    return {
        LumenContextMenuItem::single(QStringLiteral("Edit"),
                                     [where, scope, group] {
                                         if (where) showFormDialog(where, new ApiGroupForm(scope, group));
                                     }),
        LumenContextMenuItem::single(QStringLiteral("New API"),
                                     [where, scope, id = group.id] {
                                         if (where) showFormDialog(where, new ApiForm(scope, id, std::nullopt));
                                     }),
        LumenContextMenuItem::divider(),
        LumenContextMenuItem::single(QStringLiteral("Delete"),
                                     [where, scope, group] {
                                         if (!where) return;
                                         auto op = scope.form()->deleteApiGroup(group);
                                         showNormalDialog(where, new DeleteDialog(QStringLiteral("api group"),
                                                                                  fromStd(group.name),
                                                                                  startOperation(std::move(op))));
                                     }),
    };
}

}  // namespace ApiContextMenus

ApiSidePanel::ApiSidePanel(ApiScope scope, std::shared_ptr<ApiViewModel> view, QWidget* parent)
    : QWidget(parent), scope_(std::move(scope)), view_(std::move(view)) {
    setObjectName(QStringLiteral("apiSidePanel"));
    auto* scroll = makeSidePanelScroll(this);

    list_ = new ApiSurface;
    list_->setObjectName(QStringLiteral("apiList"));
    auto* column = new QVBoxLayout(list_);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(4);

    auto* title = new QWidget(list_);
    title->setFixedHeight(32);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 0, 0, 0);
    titleRow->addWidget(new lumen::LumenText(QStringLiteral("APIs"),
                                             [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, title));
    titleRow->addStretch(1);
    QPointer<ApiSidePanel> self(this);
    add_ = new lumen::LumenPopupMenu(
        {
            LumenContextMenuItem::single(QStringLiteral("New API"),
                                         [self] {
                                             if (self) showFormDialog(self, new ApiForm(self->scope_, std::nullopt, std::nullopt));
                                         }),
            LumenContextMenuItem::single(QStringLiteral("New API Group"),
                                         [self] {
                                             if (self) showFormDialog(self, new ApiGroupForm(self->scope_, std::nullopt));
                                         }),
        },
        lumen::icons::add, {.align = plinth::MenuAlign::bottomRight, .size = lumen::WidgetSize::small, .width = 160},
        title);
    add_->setObjectName(QStringLiteral("apiAddMenu"));
    add_->hide();
    titleRow->addWidget(add_);
    column->addWidget(title);

    auto* groups = new QWidget(list_);
    groupsColumn_ = new QVBoxLayout(groups);
    groupsColumn_->setContentsMargins(0, 0, 0, 0);
    groupsColumn_->setSpacing(0);
    column->addWidget(groups);
    auto* apis = new QWidget(list_);
    apisColumn_ = new QVBoxLayout(apis);
    apisColumn_->setContentsMargins(0, 0, 0, 0);
    apisColumn_->setSpacing(0);
    column->addWidget(apis);
    column->addStretch(1);
    scroll->setWidget(list_);

    // The whole list takes an API that no group row takes: out of its group.
    drop_ = new plinth::DropTarget(list_);
    drop_->setAccepts([self](const QVariant& payload) {
        if (!self || !self->shown_ || !self->shown_->canEdit() || !payload.canConvert<lumen::TreeDragPayload>()) return false;
        const auto p = payload.value<lumen::TreeDragPayload>();
        return !p.folder && p.value.canConvert<Api>();
    });
    drop_->setOnDrop([self](const QVariant& payload, QPointF) {
        if (!self) return;
        const Api api = payload.value<lumen::TreeDragPayload>().value.value<Api>();
        (void)self->scope_.form()->moveApi(std::nullopt, api);
    });

    sub_ = view_->changes().subscribe([self](const ApiViewModel::State& state) {
        if (self) self->follow(state);
    });
    follow(view_->state());
}

std::vector<ApiSidePanel::GroupRow*> ApiSidePanel::groupRows() const {
    std::vector<GroupRow*> out;
    for (const auto& g : groups_)
        if (g) out.push_back(g);
    return out;
}

std::vector<ApiSidePanel::ApiRow*> ApiSidePanel::apiRows() const {
    std::vector<ApiRow*> out;
    for (const auto& a : apis_)
        if (a) out.push_back(a);
    return out;
}

lumen::TreeRow* ApiSidePanel::rowOf(const std::string& id) const {
    for (const auto* row : findChildren<lumen::FileView*>()) {
        if (const auto* file = dynamic_cast<const ApiRow*>(row); file && lumen::fileValue<Api>(file->options().data).id == id)
            return file->row();
    }
    return nullptr;
}

void ApiSidePanel::follow(const ApiViewModel::State& state) {
    if (!state.value) return;
    const ApiViewState& value = *state.value;
    if (shown_ && shown_->apiGroups == value.apiGroups && shown_->apis == value.apis &&
        shown_->canEdit() == value.canEdit() && shown_->selected == value.selected)
        return;
    shown_ = value;
    const bool canEdit = value.canEdit();
    add_->setVisible(canEdit);
    const std::optional<std::string> selected =
        value.selected ? std::optional(ownerId(*value.selected)) : std::nullopt;
    const ApiScope scope = scope_;
    QPointer<ApiSidePanel> self(this);

    auto fileOptions = [&](const Api& api, int depth) {
        ApiRow::Options o{
            .data = lumen::LumenIconFileData<Api>{lumen::icons::apis, fromStd(api.name), api},
            .selected = selected == api.id,
            .onTap = [scope, id = api.id] { scope.select(id); },
            .depth = depth,
            .editable = canEdit,
        };
        if (canEdit) {
            o.onRename = [scope, id = api.id](const QString& name, lumen::Done done) {
                auto renaming = [](ApiScope scope, std::string id, std::string name, lumen::Done done) -> QCoro::Task<void> {
                    auto saving = scope.form()->updateApi(id, [name](Api a) {
                        a.name = name;
                        return a;
                    });
                    co_await saving;
                    done();
                };
                (void)renaming(scope, id, name.toStdString(), std::move(done));
            };
            o.items = ApiContextMenus::api(this, scope, api);
        }
        return o;
    };

    // Group rows, matched by position so that their open state stays.
    std::size_t gi = 0;
    for (const ApiGroup& group : value.apiGroups) {
        GroupRow::Options o{
            .name = fromStd(group.name),
            .icon = lumen::icons::folder,
            .openIcon = lumen::icons::folderOpen,
            .data = group.id,
            .editable = canEdit,
            .isSelected = [selected](const std::string& id) { return selected == id; },
            .onTap = [scope, id = group.id] { scope.select(id); },
        };
        for (const Api& api : group.apis) o.files.push_back(fileOptions(api, 1));
        if (canEdit) {
            o.items = ApiContextMenus::apiGroup(this, scope, group);
            o.onRename = [scope, id = group.id](const QString& name, lumen::Done done) {
                auto renaming = [](ApiScope scope, std::string id, std::string name, lumen::Done done) -> QCoro::Task<void> {
                    auto saving = scope.form()->updateApiGroup(id, [name](ApiGroup g) {
                        g.name = name;
                        return g;
                    });
                    co_await saving;
                    done();
                };
                (void)renaming(scope, id, name.toStdString(), std::move(done));
            };
            // A group takes an API of another group (or of none) whose name it does not hold yet.
            o.dragTargetData = lumen::FolderDragTargetData<Api, std::string>{
                .onAcceptFile = [scope, id = group.id](const Api& api) { (void)scope.form()->moveApi(id, api); },
                .onWillAcceptFile =
                    [self, id = group.id](const Api& api) {
                        if (!self || !self->shown_ || api.apiGroupId == id) return false;
                        const auto& groups = self->shown_->apiGroups;
                        auto g = std::ranges::find_if(groups, [&](const ApiGroup& x) { return x.id == id; });
                        return g != groups.end() &&
                               std::ranges::none_of(g->apis, [&](const Api& a) { return a.name == api.name; });
                    },
            };
        }
        if (gi < groups_.size() && groups_[gi]) {
            groups_[gi]->setOptions(std::move(o));
        } else {
            auto* row = new GroupRow(std::move(o));
            if (gi < groups_.size()) groups_[gi] = row;
            else groups_.push_back(row);
            groupsColumn_->insertWidget(int(gi), row);
        }
        ++gi;
    }
    while (groups_.size() > gi) {
        if (groups_.back()) groups_.back()->deleteLater();
        groups_.pop_back();
    }

    std::size_t ai = 0;
    for (const Api& api : value.apis) {
        auto o = fileOptions(api, 0);
        if (ai < apis_.size() && apis_[ai]) {
            apis_[ai]->setOptions(std::move(o));
        } else {
            auto* row = new ApiRow(std::move(o));
            if (ai < apis_.size()) apis_[ai] = row;
            else apis_.push_back(row);
            apisColumn_->insertWidget(int(ai), row);
        }
        ++ai;
    }
    while (apis_.size() > ai) {
        if (apis_.back()) apis_.back()->deleteLater();
        apis_.pop_back();
    }
    lumen::layOutNow(list_);
}

}  // namespace atrium
