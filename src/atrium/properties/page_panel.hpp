#pragma once
// The open page's panel, shown while nothing is selected: its name, route,
// parameters, state variables and fill, and the form of one parameter or
// state variable, which takes the panel's place while it is open.

#include "atrium/properties/panel_kit.hpp"

#include "keystone/elements/page_tree.hpp"

#include <QPointer>

namespace lumen {
class LumenPopupMenu;
}

namespace atrium {

class ContentField;

// One parameter or state variable of the overview: its type's icon, name and
// type name; a tap opens its form, the menu (for an editor) edits or deletes it.
class VariableRow : public plinth::NoFocusButton {
    Q_OBJECT
public:
    VariableRow(char32_t icon, QString name, QString typeName, bool canEdit, std::function<void()> onEdit,
                std::function<void()> onDelete, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    lumen::LumenPopupMenu* menu() const { return menu_; }
    QSize sizeHint() const override { return {236, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    char32_t icon_;
    QString name_;
    QString typeName_;
    lumen::LumenPopupMenu* menu_ = nullptr;
};

class PagePropertiesPanel : public QWidget {
    Q_OBJECT
public:
    PagePropertiesPanel(PanelEnv env, const keystone::PageTree& page, QWidget* parent = nullptr);
    ~PagePropertiesPanel() override;

    const std::string& pageId() const { return pageId_; }
    // The page as stored now; an open form follows its item or closes.
    void follow(const keystone::PageTree& page);

    // The form's item: a parameter or a state variable, none while the overview shows.
    std::optional<std::string> editedId() const;
    bool editingParameter() const { return parameter_.has_value(); }
    QWidget* overview() const { return overview_; }
    QWidget* editForm() const { return form_; }
    // The plus buttons of the two lists (null on the home page or for a viewer).
    QWidget* addParameterButton() const { return addParameter_; }
    QWidget* addVariableButton() const { return addVariable_; }
    QWidget* backButton() const { return back_; }

private:
    void buildOverview();
    void openParameter(keystone::Variable parameter);
    void openVariable(keystone::StateVariable variable);
    void closeForm();
    void buildForm();
    void pushForm();
    QCoro::Task<void> addParameter();
    QCoro::Task<void> addVariable();

    PanelEnv env_;
    std::string pageId_;
    keystone::PageTree page_;
    SectionColumn<keystone::PageTree>* overview_;
    QWidget* form_ = nullptr;
    QPointer<QWidget> addParameter_, addVariable_, back_;
    std::optional<keystone::Variable> parameter_;
    std::optional<keystone::StateVariable> variable_;
    std::vector<std::function<void()>> formPushes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace atrium
