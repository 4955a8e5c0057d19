/*
 * Each form configures one plinth::PopupMenu with its alignment, offset, width and menu builder,
 * then puts a trigger wired to the popup's toggle function into the layout. The entry forms share
 * useEntries(), while the basic form wraps the caller's content in a frame. Caller-supplied
 * builders and callbacks can delete the widget they are called from, so the code checks a QPointer
 * after running them.
 */
#include "lumen/components/popup_menu.hpp"

#include "lumen/lumen.hpp"

#include <QEvent>
#include <QVBoxLayout>

namespace lumen {

namespace {

constexpr int kEdgeMargin = 16;
constexpr qreal kBasicRadius = 8;

// The child form's trigger: its content is built from the hover state.
class HoverTrigger : public plinth::NoFocusButton {
public:
    HoverTrigger(LumenButton::HoverBuilder builder, std::function<void(bool)> onHoverChange)
        : builder_(std::move(builder)) {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        // The caller's callback runs before the rebuild and may delete this trigger, hence the
        // guard between the two.
        setOnHoverChange([this, onHoverChange = std::move(onHoverChange)](bool hovered) {
            const QPointer<HoverTrigger> self(this);
            if (onHoverChange) onHoverChange(hovered);
            if (self) rebuild();
        });
        rebuild();
    }

private:
    void rebuild() {
        // Content that already matches the hover state stays. When there is none, as at the first
        // call from the constructor, it is built whatever the state.
        if (content_ && built_ == hovered()) return;
        built_ = hovered();
        // The old content goes before the builder runs, so a builder has to return a new widget
        // each time.
        delete content_.data();
        const QPointer<HoverTrigger> self(this);
        QWidget* made = builder_ ? builder_(built_) : nullptr;
        if (!self) return;
        content_ = made;
        if (!made) return;
        // The pointer's events pass through the content to the button, which handles hover and
        // taps for the whole area.
        made->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout_->addWidget(made);
    }

    LumenButton::HoverBuilder builder_;
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    bool built_ = false;
};

}  // namespace

LumenPopupMenu::LumenPopupMenu(QWidget* parent)
    : QWidget(parent), popup_(new plinth::PopupMenu(this)), entrance_(new MenuEntrance(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    popup_->setEdgeMargin(kEdgeMargin);
    // The alignment is read when the function is called, since the forms set it only after this
    // constructor has run.
    dressPopup(popup_, entrance_, [this](QWidget* box) { return plinth::menuPoint(popup_->align(), box->size()); });
}

LumenPopupMenu::LumenPopupMenu(LumenMenuItems items, char32_t icon, Options options, QWidget* parent)
    : LumenPopupMenu(parent) {
    items_ = std::move(items);
    popup_->setAlign(options.align);
    popup_->setOffset(options.offset);
    // The caller's choice is kept apart from the widget's own enabled state: a menu made with
    // enabled false keeps a disabled popup even when a parent is enabled again.
    enabled_ = options.enabled;
    popup_->setEnabled(options.enabled);
    useEntries(options.width, options.size);
    setTrigger(LumenButton::icon(icon, popup_->toggleFunction(),
                                 {.background = options.background, .enabled = options.enabled}));
}

LumenPopupMenu* LumenPopupMenu::child(LumenMenuItems items, plinth::MenuAlign align, LumenButton::HoverBuilder builder,
                                      ChildOptions options) {
    // The menu has no parent yet; the caller places it in a layout or otherwise takes ownership.
    auto* menu = new LumenPopupMenu(nullptr);
    menu->items_ = std::move(items);
    menu->popup_->setAlign(align);
    menu->popup_->setOffset(options.offset);
    menu->enabled_ = options.enabled;
    menu->popup_->setEnabled(options.enabled);
    menu->useEntries(options.width);
    auto* trigger = new HoverTrigger(std::move(builder), std::move(options.onHoverChange));
    trigger->setOnTap(menu->popup_->toggleFunction());
    trigger->setEnabled(options.enabled);
    menu->setTrigger(trigger);
    return menu;
}

LumenPopupMenu* LumenPopupMenu::basic(std::function<QWidget*(Toggle)> childBuilder,
                                      std::function<QWidget*(Toggle)> menuBuilder, BasicOptions options) {
    auto* menu = new LumenPopupMenu(nullptr);
    plinth::PopupMenu* popup = menu->popup_;
    popup->setAlign(options.align);
    popup->setOffset(options.offset);
    popup->setWidth(options.width);  // none: the trigger's width
    menu->enabled_ = options.enabled;
    popup->setEnabled(options.enabled);
    popup->setMenuBuilder([menuBuilder = std::move(menuBuilder)](Toggle toggle) -> QWidget* {
        QWidget* content = menuBuilder ? menuBuilder(toggle) : nullptr;
        // No content means no menu, rather than an empty frame.
        if (!content) return nullptr;
        return new LumenMenuFrame(content, kBasicRadius, 0, std::nullopt);
    });
    if (options.onOpen) popup->setOnOpen(std::move(options.onOpen));
    // With the menu as context, the callback is disconnected when the menu is destroyed.
    if (options.onClose) QObject::connect(popup, &plinth::PopupMenu::closed, menu, std::move(options.onClose));
    const QPointer<LumenPopupMenu> self(menu);
    QWidget* trigger = childBuilder ? childBuilder(popup->toggleFunction()) : nullptr;
    // If the builder deleted the menu, the caller gets null.
    if (!self) return nullptr;
    menu->setTrigger(trigger);
    return menu;
}

void LumenPopupMenu::useEntries(std::optional<int> width, WidgetSize size) {
    popup_->setWidth(width);
    // The items are read when the builder runs, not copied into it, which is why setItems()
    // affects the next opening and leaves an open box alone.
    popup_->setMenuBuilder(
        [this, width, size](Toggle close) -> QWidget* { return new LumenMenuBox(items_, close, width, size); });
}

void LumenPopupMenu::setTrigger(QWidget* trigger) {
    trigger_ = trigger;
    // Adding the trigger to the layout also makes it a child of this widget.
    if (trigger) layout()->addWidget(trigger);
}

// Null as well when the popup's menu is some other kind of widget.
LumenMenuFrame* LumenPopupMenu::menu() const { return qobject_cast<LumenMenuFrame*>(popup_->menu()); }

void LumenPopupMenu::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Disabled stops opening; an open menu still closes.
    if (event->type() == QEvent::EnabledChange) popup_->setEnabled(enabled_ && isEnabled());
}

}  // namespace lumen
