/*
 * Builds the side panels and the tool bar around the canvas, mostly as widgets that paint
 * themselves from the current theme. The insert panel turns a static table into tiles, and each
 * tile's drag carries its element kind as an InsertKind. In the tool bar control runs one way
 * round: a tap or menu entry asks the details model for a change, and the model's new state comes
 * back through a subscription to follow(), which lights the buttons and sets the zoom text. The
 * panels own their models through shared pointers, while the callbacks hold weak ones and do
 * nothing once the model is gone.
 */
#include "atrium/editor/editor_panels.hpp"

#include "atrium/editor/insert_kind.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"

#include "lumen/components/context_menu.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/shortcut.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"
#include "plinth/drag.hpp"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

using keystone::ElementType;

namespace {

// The insert panel, the breakpoints panel and the side column share this width. With side margins
// of 12 it leaves 260 - 24 = 236 for the content.
constexpr double kElementsPanelWidth = 260;

// The label is also the object name by which InsertPanel::tile() finds the tile, so two tiles with
// one label could not be told apart there.
struct TileSpec {
    const char* label;
    ElementType type;
    char32_t icon;
};
struct TileSection {
    const char* heading;
    std::vector<TileSpec> tiles;
};

// The table is built at the first call and kept, so references into it stay valid. Its order is
// the order on screen.
const std::vector<TileSection>& sections() {
    static const std::vector<TileSection> all{
        {"Layout",
         {{"Container", ElementType::container, 59453},
          {"Breakpoint", ElementType::breakpoint, 59511},
          {"Grid", ElementType::grid, 59460},
          {"Condition", ElementType::condition, 59452},
          {"List View", ElementType::listView, 59464},
          {"Page View", ElementType::pageView, 59468}}},
        {"Basic",
         {{"Text", ElementType::text, 59484},
          {"Image", ElementType::image, 59463},
          {"Divider", ElementType::divider, 59457},
          {"Icon", ElementType::icon, 59462},
          {"Loading", ElementType::loading, 59465}}},
        {"Form", {{"Form", ElementType::form, 59459}, {"Text Field", ElementType::textField, 59483}}},
        {"Animation", {{"Animation", ElementType::animation, 59443}}},
    };
    return all;
}

// The heading of a panel section.
class PanelHeading : public QWidget {
public:
    PanelHeading(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setFixedHeight(kPanelHeadingHeight);
        // The text is painted, not held by a child label, so assistive tools learn it from here.
        setAccessibleName(text_);
    }

protected:
    // The inset is 0 because the column that holds the heading already has the side margin.
    void paintEvent(QPaintEvent*) override { paintPanelHeading(this, text_, 0); }

private:
    QString text_;
};

// The painter ends with this function, which lets a caller open its own on the same widget
// afterwards; Qt allows one active painter at a time.
void paintSurface(QWidget* w) {
    QPainter p(w);
    p.fillRect(w->rect(), lumen::Lumen::colors(w).surface);
}

}  // namespace

void paintPanelHeading(QWidget* widget, const QString& text, int inset) {
    QPainter p(widget);
    const auto style = lumen::Lumen::text(widget).labelSmall;
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRectF(inset, 16, widget->width() - 2 * inset, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// ---- InsertTile ----

InsertTile::InsertTile(QString label, ElementType type, char32_t icon, QWidget* parent)
    : plinth::NoFocusButton(parent), label_(std::move(label)), type_(type), icon_(icon) {
    setCursorShape(Qt::OpenHandCursor);
    setAccessibleName(label_);
}

void InsertTile::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The outline is drawn centred on the path, so half a pixel of inset keeps a line one pixel
    // wide inside the widget instead of cutting off its outer half.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(box, hovered() ? c.widget.hover : c.widget.base);
    p.setPen(hovered() ? c.border.medium : c.border.base);
    p.drawPath(box);
    lumen::paintIcon(p, QRectF(width() / 2.0 - 10, 12, 20, 20), icon_, c.text.primary);
    const auto style = lumen::Lumen::text(this).textTiny;
    p.setFont(style.font);
    p.setPen(style.color);
    // The icon ends at 12 + 20 = 32, so the label starts 6 below it, and height() - 42 leaves 4
    // free at the bottom.
    p.drawText(QRectF(2, 38, width() - 4, height() - 42), Qt::AlignHCenter | Qt::AlignTop, label_);
}

// ---- InsertPanel ----

InsertPanel::InsertPanel(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent), form_(container.read(presentationFormViewModelProvider, ids)) {
    setFixedWidth(int(kElementsPanelWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    // The drag callbacks take this weak pointer, so a tile cannot keep the model alive after the
    // panel lets go of it.
    std::weak_ptr<PresentationFormViewModel> form = form_;
    bool first = true;
    for (const TileSection& section : sections()) {
        if (!first) {
            column->addWidget(new PanelDivider(Qt::Horizontal, this));
        }
        first = false;
        column->addWidget(new PanelHeading(QString::fromUtf8(section.heading), this));
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        int i = 0;
        for (const TileSpec& entry : section.tiles) {
            auto* tile = new InsertTile(QString::fromUtf8(entry.label), entry.type, entry.icon, this);
            tile->setObjectName(QString::fromUtf8(entry.label));
            // The kind is copied into the closure, which therefore does not depend on the loop
            // variable when a drag starts later.
            auto* source = new plinth::DragSource(tile, [type = entry.type] { return QVariant::fromValue(InsertKind{type}); });
            // Starting a drag clears the selection, so the page's panel shows.
            source->setOnDragStart([form] {
                if (auto f = form.lock()) f->selectElement(std::nullopt);
            });
            // Three tiles to a row: the fifth tile has i = 4 and lands in row 1, column 1, both
            // counted from zero.
            grid->addWidget(tile, i / 3, i % 3);
            ++i;
        }
        column->addLayout(grid);
        column->addSpacing(16);
    }
    // The stretch takes the spare height, so the sections stay packed at the top.
    column->addStretch(1);
}

InsertTile* InsertPanel::tile(const QString& label) const { return findChild<InsertTile*>(label); }

void InsertPanel::paintEvent(QPaintEvent*) { paintSurface(this); }

// ---- ToolButton ----

ToolButton::ToolButton(char32_t icon, QWidget* parent) : plinth::NoFocusButton(parent), icon_(icon) {
    setFixedSize(32, 32);
}

void ToolButton::setIcon(char32_t icon) {
    if (icon_ == icon) return;
    icon_ = icon;
    update();
}

void ToolButton::setActive(bool active) {
    // follow() calls this for every state the model sends, also when the cursor is the same, so an
    // unchanged value must not cause a repaint.
    if (active_ == active) return;
    active_ = active;
    update();
}

void ToolButton::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    // Hover wins over active for the background, and a button that is neither gets none.
    if (hovered()) p.fillPath(box, c.widget.hover);
    else if (active_) p.fillPath(box, c.widget.disabled);
    lumen::paintIcon(p, QRectF(8, 8, 16, 16), icon_, hovered() || active_ ? c.text.primary : c.text.secondary);
}

// ---- ScaleLabel ----

ScaleLabel::ScaleLabel(bool hovered, QString text, QWidget* parent)
    : QWidget(parent), hovered_(hovered), text_(std::move(text)) {
    setFixedSize(70, 32);
    // Mouse events pass through to the popup menu underneath, which tracks the hover. The label's
    // own `hovered_` is fixed when it is made.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScaleLabel::setText(QString text) {
    if (text == text_) return;
    text_ = std::move(text);
    update();
}

void ScaleLabel::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(box, hovered_ ? c.widget.hover : c.widget.base);
    const auto style = lumen::Lumen::text(this).textSmall;
    p.setFont(style.font);
    p.setPen(style.color);
    p.drawText(QRectF(8, 0, width() - 8 - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
    lumen::paintIcon(p, QRectF(width() - 8 - 12, (height() - 12) / 2.0, 12, 12), lumen::icons::dropdown,
                     QColor::fromRgba(0xFF999999));
}

// ---- ToolsPanel ----

ToolsPanel::ToolsPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), details_(container.read(presentationDetailsModelProvider)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto divider = [this] {
        auto* line = new PanelDivider(Qt::Vertical, this);
        // The bar leaves 50 - 2 * 8 = 34 of height; without a fixed height the line would fill all
        // of it.
        line->setFixedHeight(18);
        return line;
    };
    std::weak_ptr<PresentationDetailsModel> weak = details_;
    auto tool = [&](char32_t icon, CursorType cursor) {
        auto* b = new ToolButton(icon, this);
        // The tap does not light the button itself; that happens in follow() when the model
        // reports the new cursor.
        b->setOnTap([weak, cursor] {
            if (auto d = weak.lock()) d->changeCursor(cursor);
        });
        return b;
    };
    select_ = tool(lumen::icons::selectTool, CursorType::cursor);
    hand_ = tool(lumen::icons::handTool, CursorType::drag);
    insert_ = tool(lumen::icons::insert, CursorType::insert);
    theme_ = new ToolButton(59505, this);
    theme_->setOnTap([weak, this] {
        auto d = weak.lock();
        if (!d) return;
        // The other brightness than the one shown now.
        const bool dark = lumen::Lumen::brightness(this) == lumen::Brightness::light;
        // The model and the flag are parameters, not captures: the lambda object is gone at the
        // end of this statement, while parameters live in the coroutine's frame. The shared
        // pointer there keeps the model alive until the theme change is done.
        [](std::shared_ptr<PresentationDetailsModel> d, bool dark) -> QCoro::Task<void> {
            co_await d->changeTheme(dark);
        }(d, dark);
    });
    using lumen::LumenContextMenuItem;
    using lumen::ShortcutLetter;
    QPointer<ToolsPanel> panel(this);
    auto entry = [](QString title, std::function<void()> fn, QList<ShortcutLetter> keys) {
        return LumenContextMenuItem::single(std::move(title), std::move(fn), {.shortcuts = std::move(keys)});
    };
    // The size is read when an entry is chosen, so it follows a resized window. If the panel is
    // gone the result is an invalid size.
    auto window = [panel] { return panel && panel->window() ? QSizeF(panel->window()->size()) : QSizeF(); };
    lumen::LumenMenuItems items{
        entry("Zoom In", [weak] { if (auto d = weak.lock()) d->zoomIn(); }, {ShortcutLetter::cmd, ShortcutLetter::add}),
        entry("Zoom Out", [weak] { if (auto d = weak.lock()) d->zoomOut(); },
              {ShortcutLetter::cmd, ShortcutLetter::minus}),
        LumenContextMenuItem::divider(),
        entry("Zoom to 100%", [weak] { if (auto d = weak.lock()) d->zoomTo100(); },
              {ShortcutLetter::cmd, ShortcutLetter::digit0}),
        entry("Zoom to Fit", [weak, window] { if (auto d = weak.lock()) d->zoomToFit(window()); },
              {ShortcutLetter::cmd, ShortcutLetter::digit1}),
        // From the menu also without a selection: the frame is fitted then.
        entry("Zoom to Selection",
              [weak, window, panel] {
                  auto d = weak.lock();
                  if (!d || !panel) return;
                  // `selectionRect_` may be unset, which counts the same as having no selection.
                  d->zoomToSelection(window(), panel->selectionRect_ ? panel->selectionRect_() : std::nullopt);
              },
              {ShortcutLetter::cmd, ShortcutLetter::digit2}),
    };
    scaleMenu_ = lumen::LumenPopupMenu::child(
        std::move(items), plinth::MenuAlign::topCenter,
        [panel](bool hovered) -> QWidget* { return new ScaleLabel(hovered, panel ? panel->scaleText_ : QString()); },
        {.offset = plinth::getMenuOffset(plinth::MenuAlign::topCenter, 16), .width = 180});
    scaleMenu_->setParent(this);
    row->addWidget(select_);
    row->addWidget(hand_);
    row->addWidget(divider());
    row->addWidget(insert_);
    row->addWidget(divider());
    row->addWidget(theme_);
    row->addWidget(scaleMenu_);
    setFixedHeight(50);
    QPointer<ToolsPanel> self(this);
    // follow() uses the tool buttons and the scale menu, so the subscription has to come after
    // they are made, whenever the first state arrives.
    sub_ = details_->changes().subscribe([self](const PresentationDetailsState& s) {
        if (self) self->follow(s);
    });
    connect(&lumen::Theme::instance(), &lumen::Theme::changed, this, [this] {
        theme_->setIcon(lumen::Lumen::brightness(this) == lumen::Brightness::dark ? 59506 : 59505);
    });
    // The signal reports only later changes, so the icon for the brightness in force now is set
    // once by hand.
    theme_->setIcon(lumen::Lumen::brightness(this) == lumen::Brightness::dark ? 59506 : 59505);
}

void ToolsPanel::follow(const PresentationDetailsState& state) {
    select_->setActive(state.cursor == CursorType::cursor);
    hand_->setActive(state.cursor == CursorType::drag);
    insert_->setActive(state.cursor == CursorType::insert);
    // The text is stored for labels still to be built, and the loop below brings those that exist
    // up to date.
    scaleText_ = QString::fromStdString(zoomLabel(state.scale()));
    for (ScaleLabel* label : scaleMenu_->findChildren<ScaleLabel*>()) label->setText(scaleText_);
}

ScaleLabel* ToolsPanel::scaleLabel() const { return scaleMenu_->findChild<ScaleLabel*>(); }

void ToolsPanel::paintEvent(QPaintEvent*) {
    lumen::Lumen::paintPanel(this);
}

// ---- PanelDivider ----

PanelDivider::PanelDivider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal) setFixedHeight(1);
    else setFixedWidth(1);
}

void PanelDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), lumen::Lumen::colors(this).border.base);
}

// ---- BreakpointsPanel ----

BreakpointsPanel::BreakpointsPanel(QWidget* parent) : QWidget(parent) {
    setFixedWidth(int(kElementsPanelWidth));
    auto* scroll = lumen::transparentScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    column->addWidget(new PanelHeading(QStringLiteral("Breakpoints"), content));
    column->addStretch(1);
    // The content gets its layout before it is handed over, as QScrollArea requires, and the
    // scroll area owns it from here on.
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void BreakpointsPanel::paintEvent(QPaintEvent*) { paintSurface(this); }

// ---- SideColumn ----

SideColumn::SideColumn(QString heading, QWidget* parent) : QWidget(parent), heading_(std::move(heading)) {
    // No layout is set here and the heading is painted down to y = 16 + 20 = 36, so whatever is
    // placed inside has to start below that.
    setFixedWidth(int(kElementsPanelWidth));
}

void SideColumn::paintEvent(QPaintEvent*) {
    paintSurface(this);
    QPainter p(this);
    const auto style = lumen::Lumen::text(this).labelSmall;
    p.setFont(style.font);
    p.setPen(style.color);
    // The inset of 12 is applied here by hand, so the text lines up with the insert panel's
    // headings, which get theirs from the layout margin.
    p.drawText(QRectF(12, 16, width() - 24, 20), Qt::AlignLeft | Qt::AlignVCenter, heading_);
}

}  // namespace atrium
