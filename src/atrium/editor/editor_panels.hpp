#pragma once
// The visual editor's panels around the canvas: the insert panel with a tile
// for each element kind (dragged onto the canvas with the in-window drag
// controller), the floating tools bar with the tool buttons, the theme button
// and the zoom label, and the side columns that hold their place until their
// own panels are built.

#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/presentation_ids.hpp"

#include "keystone/elements/element_type.hpp"

#include "plinth/button.hpp"

#include <QWidget>

#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace lumen {
class LumenPopupMenu;
}

namespace atrium {

class PresentationFormViewModel;
class ProviderContainer;

// The height of a panel section's heading: its text with 16 above and below.
inline constexpr int kPanelHeadingHeight = 16 + 20 + 16;

// Paints a panel section's heading on `widget`, `inset` in from either side;
// at paint time, so it follows the theme.
void paintPanelHeading(QWidget* widget, const QString& text, int inset);

// One tile of the insert panel: the kind's icon and label; dragging it
// carries an InsertKind.
class InsertTile : public plinth::NoFocusButton {
    Q_OBJECT
public:
    InsertTile(QString label, keystone::ElementType type, char32_t icon, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    keystone::ElementType type() const { return type_; }
    QSize sizeHint() const override { return {72, 68}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    keystone::ElementType type_;
    char32_t icon_;
};

// The kinds that can be inserted, in four sections: Layout, Basic, Form, Animation.
class InsertPanel : public QWidget {
    Q_OBJECT
public:
    InsertPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);
    // The tile with this label, or null.
    InsertTile* tile(const QString& label) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<PresentationFormViewModel> form_;
};

// A button of the tools bar: its 16 px icon, highlighted when hovered or active.
class ToolButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    explicit ToolButton(char32_t icon, QWidget* parent = nullptr);
    void setIcon(char32_t icon);
    void setActive(bool active);
    bool isActive() const { return active_; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
    bool active_ = false;
};

// The zoom percentage with its menu mark; the trigger of the scale menu.
class ScaleLabel : public QWidget {
    Q_OBJECT
public:
    ScaleLabel(bool hovered, QString text, QWidget* parent = nullptr);
    void setText(QString text);
    const QString& text() const { return text_; }
    QSize sizeHint() const override { return {70, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered_;
    QString text_;
};

// The bar floating at the bottom centre of the canvas.
class ToolsPanel : public QWidget {
    Q_OBJECT
public:
    ToolsPanel(ProviderContainer& container, QWidget* parent = nullptr);
    // Where the selected element lies on the page, for "Zoom to Selection".
    void setSelectionRect(std::function<std::optional<QRectF>()> fn) { selectionRect_ = std::move(fn); }
    ToolButton* selectTool() const { return select_; }
    ToolButton* handTool() const { return hand_; }
    ToolButton* insertTool() const { return insert_; }
    ToolButton* themeButton() const { return theme_; }
    // The zoom label as shown now (it is built again on hover).
    ScaleLabel* scaleLabel() const;
    lumen::LumenPopupMenu* scaleMenu() const { return scaleMenu_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(const PresentationDetailsState& state);

    std::shared_ptr<PresentationDetailsModel> details_;
    sprig::Subscription sub_;
    ToolButton* select_;
    ToolButton* hand_;
    ToolButton* insert_;
    ToolButton* theme_;
    lumen::LumenPopupMenu* scaleMenu_;
    QString scaleText_ = "100%";
    std::function<std::optional<QRectF>()> selectionRect_;
};

// A one-pixel line in the border colour of the theme shown now.
class PanelDivider : public QWidget {
    Q_OBJECT
public:
    explicit PanelDivider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The breakpoints tab of the files column: a scrolling column that holds the
// heading "Breakpoints" and lists nothing yet.
class BreakpointsPanel : public QWidget {
    Q_OBJECT
public:
    explicit BreakpointsPanel(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {260, 400}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A side column on the surface colour, 260 wide, with a heading; it holds the
// place of a panel not built yet.
class SideColumn : public QWidget {
    Q_OBJECT
public:
    explicit SideColumn(QString heading, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {260, 400}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString heading_;
};

}  // namespace atrium
