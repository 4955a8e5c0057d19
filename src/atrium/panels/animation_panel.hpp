#pragma once
// The editor of the selected animation element's actions, across the editor
// below the canvas: the actions column (add, rename, delete, add a key), the
// timeline with each key's marker at half a pixel per millisecond (a tap
// selects it), and the selected key's time, value, curve and default flag.
// Every change saves the element's animation through the editor's road; the
// fields report live steps while dragging and a commit at the end. A member
// who may not edit sees it all, and nothing changes anything.

#include "atrium/editor/presentation_ids.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"

#include "keystone/elements/kinds/animation.hpp"

#include "plinth/button.hpp"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QScrollArea;
class QVBoxLayout;

namespace lumen {
class LumenButton;
class LumenPopupMenu;
class RenameTextField;
class TextController;
}  // namespace lumen

namespace atrium {

class FieldContext;
class PresentationViewModel;

// One row of the actions column.
class AnimationActionRow : public QWidget {
public:
    AnimationActionRow(keystone::Action action, bool canEdit, std::function<void(keystone::Action)> onChange,
                       std::function<void()> onDelete, std::function<void()> onAddKey, QWidget* parent = nullptr);
    const keystone::Action& action() const { return action_; }
    void startRenaming();
    bool isRenaming() const { return rename_ != nullptr; }
    lumen::RenameTextField* renameField() const { return rename_; }
    plinth::NoFocusButton* addKeyButton() const { return addKey_; }
    QWidget* face() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void submitRename();

    keystone::Action action_;
    std::function<void(keystone::Action)> onChange_;
    QWidget* face_ = nullptr;
    plinth::NoFocusButton* addKey_ = nullptr;
    lumen::TextController* text_ = nullptr;
    lumen::RenameTextField* rename_ = nullptr;
};

// The keys of every action on one time line.
class AnimationTimeline : public QWidget {
public:
    explicit AnimationTimeline(std::function<void(std::string actionId, std::string keyId)> onTap,
                               QWidget* parent = nullptr);
    // The actions with each key's time in milliseconds.
    struct Row {
        std::string actionId;
        std::vector<std::pair<std::string, std::int64_t>> keys;
    };
    void setRows(std::vector<Row> rows, std::int64_t lengthMs, std::optional<std::string> selectedKey);
    void setAvailableWidth(double width);
    // Where the marker of a key is drawn; empty when there is none.
    QRectF markerRect(const std::string& keyId) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::function<void(std::string, std::string)> onTap_;
    std::vector<Row> rows_;
    std::int64_t length_ = 0;
    double available_ = 0;
    std::optional<std::string> selected_;
};

class AnimationPanel : public QWidget {
public:
    AnimationPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);
    ~AnimationPanel() override;

    lumen::LumenPopupMenu* addActionMenu() const { return addMenu_; }
    std::vector<AnimationActionRow*> rows() const;
    AnimationTimeline* timeline() const { return timeline_; }
    QScrollArea* actionsScroll() const { return actionsScroll_; }
    QScrollArea* timelineScroll() const { return timelineScroll_; }
    QWidget* keyColumn() const { return keyColumn_; }
    QWidget* keyField(const QString& label) const;
    lumen::LumenButton* removeButton() const { return remove_; }
    const std::optional<std::string>& selectedKey() const { return selectedKey_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void select(std::optional<std::string> actionId, std::optional<std::string> keyId);
    void save(keystone::AnimationProperties next, bool commit);
    void changeKey(const std::function<void(keystone::AnimationKey&)>& change, bool commit);
    void buildKeyColumn();
    const keystone::Action* selectedAction() const;
    const keystone::AnimationKey* selectedKeyRecord() const;

    PresentationIds ids_;
    std::shared_ptr<PresentationViewModel> view_;
    std::shared_ptr<PresentationFormViewModel> form_;
    FieldContext* context_;
    sprig::Subscription viewSub_, formSub_;
    std::optional<keystone::ElementTree> node_;
    std::optional<keystone::AnimationProperties> properties_;
    bool canEdit_ = false;
    std::optional<std::string> selectedAction_, selectedKey_;
    std::optional<std::pair<std::string, std::string>> builtFor_;  // the key the fields show

    lumen::LumenPopupMenu* addMenu_ = nullptr;
    QScrollArea* actionsScroll_ = nullptr;
    QVBoxLayout* actionRows_ = nullptr;
    QScrollArea* timelineScroll_ = nullptr;
    AnimationTimeline* timeline_ = nullptr;
    QWidget* keyDivider_ = nullptr;
    QWidget* keyColumn_ = nullptr;
    QVBoxLayout* keyFields_ = nullptr;
    lumen::LumenButton* remove_ = nullptr;
};

}  // namespace atrium
