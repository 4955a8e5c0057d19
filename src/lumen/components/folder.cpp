/*
 * Draws the rows of a tree panel and runs their opening, renaming, dragging and dropping. FileView
 * and FolderView wrap a TreeRow, which paints itself and holds the rename field; their configure
 * methods push new contents into the row and can be called again at any time. Drag sources, drop
 * targets and menus are wired once and read the latest configuration when they fire. Callbacks
 * that may outlive a widget hold it in a QPointer and do nothing once it is gone. A folder is
 * configured before its children are set, since the first configure decides whether they show.
 */
#include "lumen/components/folder.hpp"

#include "lumen/animation.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/drag.hpp"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

constexpr int kPad = 8;          // around a row's content
constexpr int kIndent = 20;      // per depth
constexpr int kChevron = 12;     // the open-close glyph, or the space in its place
// Wider than the glyph by 4 on both sides, which makes it easier to hit.
constexpr int kChevronHit = 20;  // the glyph's button
constexpr int kIcon = 16;
constexpr int kGap = 8;
// Equals kChevron + kGap, so file and folder icons at the same depth line up. Change the three
// together.
constexpr int kFileLead = 20;    // a file's space where a folder has its glyph
// Kept free under the name: heightForWidth adds it and paintEvent takes it off the text's
// rectangle.
constexpr int kNameBelow = 1;
constexpr int kFillMs = 50;
// The width of a drag picture, and the preferred width of a row.
constexpr int kDragWidth = 244;

// One opener shared by the whole application. Being a local static, it is built on first use, so
// it can be set before main without depending on initialisation order.
ContextMenuOpener& opener() {
    static ContextMenuOpener o;
    return o;
}

// A picture of `w` laid out `width` wide, for the copy under the pointer.
QWidget* pictureOf(QWidget* w, int width) {
    // The widget is resized for the picture and put back below, so its place in the panel stays as
    // it was. The height is never less than the current one.
    const QSize old = w->size();
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    w->resize(width, std::max(h, old.height()));
    // The pixmap is sized in device pixels: at a ratio of 2, a widget 244 wide gives 488 pixels,
    // and the label is 244 wide again.
    QPixmap pixmap(w->size() * w->devicePixelRatioF());
    pixmap.setDevicePixelRatio(w->devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    // With only DrawChildren, the window background is left out and the pixmap stays transparent
    // around the content.
    w->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    w->resize(old);
    // The label has no parent, so whoever receives it owns it.
    auto* label = new QLabel;
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setPixmap(pixmap);
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    return label;
}

// Puts "Rename" and a divider before the caller's entries, or returns a plain copy of them when
// the row takes no rename entry.
LumenMenuItems menuEntries(bool withRename, std::function<void()> rename, const LumenMenuItems& items) {
    LumenMenuItems entries;
    if (withRename) {
        entries.push_back(LumenContextMenuItem::single(QStringLiteral("Rename"), std::move(rename)));
        entries.push_back(LumenContextMenuItem::divider());
    }
    entries.insert(entries.end(), items.begin(), items.end());
    return entries;
}

}  // namespace

// An empty opener turns the menus off, since the rows test it before opening one.
void setContextMenuOpener(ContextMenuOpener o) { opener() = std::move(o); }
const ContextMenuOpener& contextMenuOpener() { return opener(); }

// --- TreeRow ---

TreeRow::TreeRow(Kind kind, QWidget* parent)
    : plinth::NoFocusButton(parent),
      kind_(kind),
      renameText_(new TextController(this)),
      fill_(new ColorTransition(this, kFillMs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursorShape(std::nullopt);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Makes layouts ask heightForWidth, which a folder needs because its wrapped name grows taller
    // as the row gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

TreeRow::~TreeRow() = default;

// A deeper row has less room for its name, so a folder's height can change along with the
// positions.
void TreeRow::setDepth(int depth) {
    if (depth_ == depth) return;
    depth_ = depth;
    relayout();
    updateGeometry();
    update();
}

void TreeRow::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    updateGeometry();
    update();
}

void TreeRow::setIcon(char32_t icon) {
    icon_ = icon;
    update();
}

// Takes ownership of the view and deletes the one before; null goes back to the painted icon. Taps
// pass through the view to the row. It needs an explicit show because reparenting hides a widget.
void TreeRow::setView(QWidget* view) {
    if (view_ == view) return;
    delete view_;
    view_ = view;
    if (view_) {
        view_->setParent(this);
        view_->setAttribute(Qt::WA_TransparentForMouseEvents);
        view_->show();
    }
    relayout();
}

void TreeRow::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

// Only the glyph and its button come and go. Its space stays reserved, so the icon and the name do
// not shift when a folder becomes empty.
void TreeRow::setHasChildren(bool has) {
    if (hasChildren_ == has) return;
    hasChildren_ = has;
    if (chevron_) chevron_->setVisible(has);
    update();
}

void TreeRow::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    update();
}

// The button is only a hit area, as the row paints the glyph itself. An empty function removes it,
// and a tap on the glyph is then a tap on the row.
void TreeRow::setChevronTap(std::function<void()> onTap) {
    if (!onTap) {
        delete chevron_;
        chevron_ = nullptr;
        return;
    }
    if (!chevron_) {
        chevron_ = new plinth::NoFocusButton(this);
        chevron_->setObjectName("chevron");
        chevron_->setAttribute(Qt::WA_TranslucentBackground);
    }
    chevron_->setOnTap(std::move(onTap));
    chevron_->setVisible(hasChildren_);
    relayout();
}

void TreeRow::setDragging(bool dragging) {
    if (dragging_ == dragging) return;
    dragging_ = dragging;
    update();
}

void TreeRow::setDropHover(bool hover) {
    if (dropHover_ == hover) return;
    dropHover_ = hover;
    update();
}

// A depth of zero or less gets no indent; depth 2 starts at 8 + 2 * 20 = 48.
qreal TreeRow::contentLeft() const { return kPad + (depth_ > 0 ? depth_ * kIndent : 0); }

// At depth 2 a folder's icon is at 48 + 12 + 8 = 68 and a file's at 48 + 20 = 68.
QRect TreeRow::iconRect() const {
    const int x = int(contentLeft()) + (kind_ == Kind::folder ? kChevron + kGap : kFileLead);
    return {x, kPad + (kind_ == Kind::folder ? 0 : 0), kIcon, kIcon};
}

QRect TreeRow::nameRect() const {
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the true edge.
    // An icon at 68 ends at 84, and the name starts at 92.
    const int x = iconRect().right() + 1 + kGap;
    return {x, kPad, std::max(0, width() - x - kPad), std::max(0, height() - 2 * kPad)};
}

// The same sum as nameRect for a width the row does not have yet. It is at least 1, so that text
// is always wrapped to a positive width.
int TreeRow::nameWidth(int width) const { return std::max(1, width - (iconRect().right() + 1 + kGap) - kPad); }

int TreeRow::heightForWidth(int width) const {
    const QFont font = Lumen::text(this).textSmall.font;
    qreal text = std::ceil(QFontMetricsF(font).lineSpacing());
    if (kind_ == Kind::folder && !isRenaming()) {
        // A folder's name may take more than one line.
        text = std::ceil(QFontMetricsF(font)
                             .boundingRect(QRectF(0, 0, nameWidth(width), 1e6), Qt::TextWordWrap, name_)
                             .height());
    }
    return int(2 * kPad + std::max<qreal>(kIcon, text + kNameBelow));
}

QSize TreeRow::sizeHint() const { return {kDragWidth, heightForWidth(kDragWidth)}; }

QColor TreeRow::fillColor() const {
    const LumenColors& c = Lumen::colors(this);
    // The order is the priority: dragging hides every other state, and a drop hover covers the
    // selection.
    if (dragging_) return Qt::transparent;
    if (dropHover_) return c.widget.hover;
    if (selected_) return c.widget.disabled;
    return Qt::transparent;
}

QColor TreeRow::nameColor() const {
    const LumenColors& c = Lumen::colors(this);
    return selected_ || hovered() ? c.text.primary : c.text.secondary;
}

void TreeRow::relayout() {
    const QRect icon = iconRect();
    if (view_) view_->setGeometry(icon);
    if (chevron_) {
        const int cx = int(contentLeft()) + kChevron / 2;
        // The centre of a 16-pixel QRect rounds down (15 for rows 8 to 23), so 1 is added to get
        // the middle, 16. The rename field and the painted glyph do the same.
        const int cy = icon.center().y() + 1;
        chevron_->setGeometry(cx - kChevronHit / 2, cy - kChevronHit / 2, kChevronHit, kChevronHit);
    }
    if (renameField_) {
        const QRect n = nameRect();
        const int h = renameField_->sizeHint().height();
        renameField_->setGeometry(n.left(), icon.center().y() - h / 2 + 1, n.width(), h);
    }
}

void TreeRow::resizeEvent(QResizeEvent*) { relayout(); }

void TreeRow::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Setters only call update(); the fill moves to its new colour from here, over kFillMs.
    const QColor fill = fill_->follow(fillColor());
    if (fill.alpha() > 0) p.fillPath(LumenRadius::xs().path(QRectF(rect())), fill);
    const QRect icon = iconRect();
    const bool strong = selected_ || hovered();
    if (kind_ == Kind::folder) {
        if (hasChildren_) {
            const QRectF chevron(contentLeft(), icon.center().y() + 1 - kChevron / 2.0, kChevron, kChevron);
            paintIcon(p, chevron, open_ ? icons::treeOpen : icons::treeClosed, c.text.secondary);
        }
        paintIcon(p, icon, icon_, c.text.primary);
    } else if (!view_) {
        paintIcon(p, icon, icon_, strong ? c.text.primary : c.text.secondary);
    }
    if (isRenaming()) return;
    const TextStyle style = Lumen::text(this).textSmall;
    p.setFont(style.font);
    p.setPen(nameColor());
    const QRect name = nameRect().adjusted(0, 0, 0, -kNameBelow);
    if (kind_ == Kind::folder) {
        p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, name_);
    } else {
        p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(style.font).elidedText(name_, Qt::ElideRight, name.width()));
    }
}

void TreeRow::startRenaming() {
    // Without a callback there is nobody to commit to, and a second start would replace a field
    // still in use.
    if (!onRename_ || renameField_) return;
    // Each rename starts from the current name.
    renameText_->setText(name_);
    QPointer<TreeRow> self(this);
    renameField_ = new RenameTextField(renameText_, [self] {
        if (!self || !self->onRename_) return;
        // Copied first, because the callback may configure the row again and replace onRename_
        // while it runs.
        auto fn = self->onRename_;
        QPointer<RenameTextField> field = self->renameField_;
        fn(self->renameText_->text(), [self, field] {
            // `done` may come late or twice. Comparing the field keeps an old one from closing a
            // newer rename.
            if (!self || !field || self->renameField_ != field) return;
            self->renameField_ = nullptr;
            field->hide();
            // Deleted later because `done` may run inside the field's own commit. The row's name
            // is left alone here; it changes when the owner calls setName.
            field->deleteLater();
            self->updateGeometry();
            self->update();
        });
    }, WidgetSize::small, this);
    relayout();
    renameField_->show();
    updateGeometry();
    update();
}

// --- FileView ---

FileView::FileView(QWidget* parent) : QWidget(parent), row_(new TreeRow(TreeRow::Kind::file, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(row_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPointer<FileView> self(this);
    row_->setOnDoubleTap([self] {
        if (self && self->editable_) self->row_->startRenaming();
    });
    const auto openMenu = [self](plinth::PressDetails d) {
        // Without entries from the caller no menu opens, not even for "Rename".
        if (!self || !self->editable_ || self->items_.empty() || !contextMenuOpener()) return;
        QPointer<TreeRow> row = self->row_;
        contextMenuOpener()(self->row_, d.window, menuEntries(true, [row] {
            if (row) row->startRenaming();
        }, self->items_));
    };
    row_->setOnSecondaryTap(openMenu);
    row_->setOnLongPress(openMenu);
}

void FileView::configure(const QString& name, char32_t icon, std::function<QWidget*()> view, bool selected,
                         std::function<void()> onTap, RenameCallback onRename, int depth,
                         LumenMenuItems items, bool editable, std::function<QVariant()> payload) {
    row_->setName(name);
    row_->setIcon(icon);
    // Tests the maker of the previous call, so it must run before viewMaker_ is replaced. The view
    // is made when the row first gets a maker, and later calls with one keep that widget.
    if (view && !viewMaker_) row_->setView(view());
    if (!view) row_->setView(nullptr);
    viewMaker_ = std::move(view);
    row_->setSelected(selected);
    row_->setOnTap(std::move(onTap));
    row_->setOnRename(std::move(onRename));
    row_->setDepth(depth);
    items_ = std::move(items);
    payload_ = std::move(payload);
    editable_ = editable;
    if (editable_ && !drag_) {
        QPointer<FileView> self(this);
        // The payload is asked for through the current payload_, so a source made once carries the
        // value of the latest configure.
        drag_ = new plinth::DragSource(row_, [self] { return self && self->payload_ ? self->payload_() : QVariant(); });
        drag_->setPreview([self]() -> QWidget* {
            if (!self) return nullptr;
            self->row_->setDragging(true);
            QWidget* picture = pictureOf(self->row_, kDragWidth);
            self->row_->setDragging(false);
            return picture;
        });
        drag_->setOnDragStart([self] {
            if (self) self->hide();
        });
        // Shown again whether or not the drop was taken.
        drag_->setOnDragEnd([self](bool) {
            if (self) self->show();
        });
    }
    if (drag_) drag_->setEnabled(editable_);
}

// --- FolderView ---

FolderView::FolderView(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), row_(new TreeRow(TreeRow::Kind::folder, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(row_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPointer<FolderView> self(this);
    row_->setOnTap([self] {
        if (!self) return;
        if (self->config_.onTap) {
            // Copied because the tap may configure this folder again and replace the function
            // while it runs.
            auto fn = self->config_.onTap;
            fn();
            return;
        }
        self->toggle();
    });
    row_->setOnDoubleTap([self] {
        if (self && self->config_.editable && self->config_.onRename) self->row_->startRenaming();
    });
    const auto openMenu = [self](plinth::PressDetails d) {
        if (!self || !self->config_.editable || self->config_.items.empty() || !contextMenuOpener()) return;
        QPointer<TreeRow> row = self->row_;
        contextMenuOpener()(self->row_, d.window, menuEntries(bool(self->config_.onRename), [row] {
            if (row) row->startRenaming();
        }, self->config_.items));
    };
    row_->setOnSecondaryTap(openMenu);
    row_->setOnLongPress(openMenu);
}

FolderView::~FolderView() = default;

void FolderView::configure(Config config) {
    config_ = std::move(config);
    // startOpen counts only the first time; afterwards the state the user left is kept.
    if (!configured_) {
        configured_ = true;
        open_ = config_.startOpen;
    }
    row_->setName(config_.name);
    row_->setIcon(open_ ? config_.openIcon : config_.icon);
    row_->setDepth(config_.depth);
    row_->setSelected(config_.selected);
    row_->setHasChildren(config_.hasChildren);
    row_->setOpen(open_);
    row_->setOnRename(config_.onRename);
    QPointer<FolderView> self(this);
    // When the caller takes the row's tap, the glyph becomes the way to open and close. Otherwise
    // the row's own tap toggles.
    row_->setChevronTap(config_.onTap ? std::function<void()>([self] {
        if (self) self->toggle();
    })
                                      : std::function<void()>());
    if (config_.editable && !drag_) {
        drag_ = new plinth::DragSource(row_, [self]() -> QVariant {
            if (!self || !self->config_.payload) return {};
            auto p = self->config_.payload().value<TreeDragPayload>();
            // Filled in here because the typed folder's payload leaves it empty; accepts needs it
            // to recognise the dragged column.
            p.source = self.data();
            return QVariant::fromValue(p);
        });
        // Pictures the whole column, with its children when open, where a file pictures only its
        // row.
        drag_->setPreview([self]() -> QWidget* { return self ? pictureOf(self, kDragWidth) : nullptr; });
        drag_->setOnDragStart([self] {
            if (self) self->hide();
        });
        drag_->setOnDragEnd([self](bool) {
            if (self) self->show();
        });
    }
    if (drag_) drag_->setEnabled(config_.editable);
    const bool target = config_.dropTarget && config_.editable;
    if (target && !drop_) {
        // Set on the row, not the column, so the area of the child rows belongs to their own
        // targets.
        drop_ = new plinth::DropTarget(row_);
        drop_->setAccepts([self](const QVariant& v) {
            if (!self || !self->config_.accepts || !v.canConvert<TreeDragPayload>()) return false;
            const auto p = v.value<TreeDragPayload>();
            // A folder never goes into itself or into anything inside it.
            if (p.folder && p.source && (p.source == self.data() || p.source->isAncestorOf(self))) return false;
            return self->config_.accepts(p);
        });
        drop_->setOnHoverChange([self](bool over) {
            if (self) self->row_->setDropHover(over);
        });
        drop_->setOnDrop([self](const QVariant& v, QPointF) {
            if (!self || !self->config_.onDrop) return;
            auto fn = self->config_.onDrop;
            fn(v.value<TreeDragPayload>());
        });
    } else if (!target && drop_) {
        delete drop_;
        drop_ = nullptr;
        // Clears the highlight in case the target went away during a hover.
        row_->setDropHover(false);
    }
}

void FolderView::setChildren(std::vector<QWidget*> children) {
    for (QWidget* old : children_) {
        // Children still listed are kept with their state. The others are hidden at once, so they
        // take no space, and deleted later, as one of them may be running the callback that led
        // here.
        if (std::find(children.begin(), children.end(), old) != children.end()) continue;
        old->hide();
        old->deleteLater();
    }
    children_ = std::move(children);
    // All are taken out before any is added again, so the layout follows the new order, with the
    // row still first.
    for (QWidget* child : children_) layout_->removeWidget(child);
    for (QWidget* child : children_) {
        child->setParent(this);
        layout_->addWidget(child);
    }
    // New children get their visibility here, as reparenting leaves them hidden.
    applyOpen();
}

void FolderView::setOpen(bool open) {
    if (open_ == open) return;
    open_ = open;
    row_->setOpen(open_);
    row_->setIcon(open_ ? config_.openIcon : config_.icon);
    applyOpen();
}

void FolderView::applyOpen() {
    for (QWidget* child : children_) child->setVisible(open_);
    updateGeometry();
}

}  // namespace lumen
