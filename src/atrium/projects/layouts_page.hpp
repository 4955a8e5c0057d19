#pragma once
// A project's layouts as a grid of cards (name, "Last edited … by …", Open
// and Settings), the last cell adding a layout; "No Layouts" when there is
// none. Opening a layout opens it in a workspace tab. The form that creates a
// layout sits in the right-hand sheet.

#include "atrium/projects/create_layout_view_model.hpp"
#include "atrium/state/project_view_model.hpp"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QScrollArea;

namespace lumen {
class LumenTextField;
class LumenCard;
}  // namespace lumen

namespace atrium {

class AtriumForm;
class Tabs;

// Columns of the grid for an available width: one per 300 pixels, at least one.
int layoutColumns(int width);

// Who last edited `layout`, as its card says: "You" for the user's own edit
// (or none recorded, or a member without an account), else the member's name.
QString lastEditorLabel(const keystone::Layout& layout, const keystone::Member& authMember,
                        const std::vector<keystone::Member>& members);

class CreateLayoutForm : public QWidget {
public:
    CreateLayoutForm(ProviderContainer& container, std::string projectId, QWidget* parent = nullptr);

    AtriumForm* form() const { return form_; }
    lumen::LumenTextField* nameField() const { return field_; }

private:
    void submit(const QString& text);

    std::shared_ptr<CreateLayoutViewModel> vm_;
    QString text_;
    AtriumForm* form_;
    lumen::LumenTextField* field_;
    sprig::Subscription sub_;
};

class LayoutsPage : public QWidget {
public:
    LayoutsPage(ProviderContainer& container, std::shared_ptr<Tabs> tabs, std::string projectId,
                QWidget* parent = nullptr);

    // The cards shown, in order (without the add card).
    std::vector<lumen::LumenCard*> cards() const { return cards_; }
    QWidget* addCard() const { return add_; }
    QWidget* emptyState() const { return empty_; }
    // The empty state's text, which depends on the member's role.
    const QString& emptyText() const { return emptyText_; }
    int columns() const { return columns_; }

    void openCreateForm();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The columns follow the scroll area's viewport: the page's own resize
    // can come before the viewport's when the page is first shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        std::vector<keystone::Layout> layouts;
        keystone::Member authMember;
        std::vector<keystone::Member> members;
        bool operator==(const Shown&) const = default;
    };
    void follow(const ProjectViewModel::State& state);
    void rebuild();
    void placeCells();
    void open(const keystone::Layout& layout, bool settings);

    ProviderContainer& container_;
    std::shared_ptr<Tabs> tabs_;
    std::string projectId_;
    std::shared_ptr<ProjectViewModel> view_;
    std::optional<Shown> shown_;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<lumen::LumenCard*> cards_;
    QWidget* add_ = nullptr;
    QWidget* empty_ = nullptr;
    QString emptyText_;
    int columns_ = 0;
    bool refreshed_ = false;
    sprig::Subscription sub_;
};

}  // namespace atrium
