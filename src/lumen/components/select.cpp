/*
 * Draws a select field and the searchable list it opens. The control holds the entries, the chosen
 * index and the search text; the list turns them into rows_ (what each row shows) and tops_ (where
 * it starts) in filter(). Painting, hit testing, scrolling and keyboard moves all read those two
 * vectors, so a change of entries, look or search text has to run filter() again before they are
 * used. A pick passes from activate() to the control's pick(), after which the toggle function
 * closes the popup.
 */
#include "lumen/components/select.hpp"

#include "lumen/components/context_menu.hpp"

#include "lumen/animation.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

constexpr int kEdgeMargin = 12;
constexpr int kGap = 2;          // between the label and the glyph
constexpr int kListSpace = 4;    // around the rows
constexpr int kScrollThumb = 4;

int selectGlyph(WidgetSize size) {
    switch (size) {
    case WidgetSize::small: return 12;
    case WidgetSize::medium: return 16;
    case WidgetSize::large: return 20;
    }
    return 12;
}

// Rounded up to whole pixels so a line is not cut: a spacing of 15.2 takes 16.
qreal lineOf(const QFont& font) { return std::ceil(QFontMetricsF(font).lineSpacing()); }

}  // namespace

// --- SelectControl ---

SelectControl::SelectControl(SelectLook look, QWidget* parent)
    : plinth::Button(parent),
      look_(look),
      popup_(new plinth::PopupMenu(this)),
      entrance_(new MenuEntrance(this)),
      search_(new TextController(this)),
      fill_(new ColorTransition(this)),
      border_(new ColorTransition(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    popup_->setEdgeMargin(kEdgeMargin);
    // The list opens below or beside the field, never over it.
    popup_->setKeepTriggerClear(true);
    // The lumen menus' entrance, growing from the menu point of where the list went, and their 200 ms exit.
    dressPopup(popup_, entrance_,
               [this](QWidget* box) { return plinth::menuPoint(popup_->placedAlign(), QSizeF(box->size())); });
    // The list is remembered in list_ so that it can be cut off from the search when the popup
    // closes.
    popup_->setMenuBuilder([this](plinth::PopupMenu::Toggle toggle) {
        auto* list = new SelectList(this, std::move(toggle));
        list_ = list;
        return list;
    });
    // The search starts empty at each opening; the going list need not show
    // the cleared search.
    const auto clearSearch = [this] {
        // Clearing the search emits textChanged, which would refilter the list while it fades out,
        // so the connection is cut first.
        if (list_) disconnect(search_, nullptr, list_, nullptr);
        list_ = nullptr;
        search_->clear();
    };
    connect(popup_, &plinth::PopupMenu::closing, this, clearSearch);
    // Runs a second time once the popup has gone, so text that reached the search during the exit
    // is cleared too.
    connect(popup_, &plinth::PopupMenu::closed, this, clearSearch);
    setOnTap(popup_->toggleFunction());
    applyLook();
    // Comes after applyLook(), which reads isEnabled() while it is still true; disabling here then
    // reaches the popup through changeEvent().
    setEnabled(look_.enabled);
}

SelectControl::~SelectControl() = default;

// Every setter ends here: the look is passed to the popup, the field is measured and painted
// again, and an open list is rebuilt because its row heights depend on the size. The search field
// is the exception, being made in the list's constructor, so setShowSearch() shows from the next
// opening on.
void SelectControl::applyLook() {
    popup_->setAlign(look_.align);
    popup_->setOffset(look_.offset);
    popup_->setWidth(look_.width);
    popup_->setEnabled(isEnabled());
    updateGeometry();
    update();
    if (SelectList* l = list()) l->rebuild();
}

void SelectControl::setSize(WidgetSize size) {
    look_.size = size;
    applyLook();
}
void SelectControl::setProperties(bool properties) {
    look_.properties = properties;
    applyLook();
}
void SelectControl::setAlign(plinth::MenuAlign align) {
    look_.align = align;
    applyLook();
}
void SelectControl::setOffset(QPointF offset) {
    look_.offset = offset;
    applyLook();
}
void SelectControl::setListWidth(std::optional<int> width) {
    look_.width = width;
    applyLook();
}
void SelectControl::setShowSearch(bool show) {
    look_.showSearch = show;
    applyLook();
}

bool SelectControl::isOpen() const { return popup_->isOpen(); }

// Null while there is no menu, so callers test the result before using it.
SelectList* SelectControl::list() const { return qobject_cast<SelectList*>(popup_->menu()); }

void SelectControl::setEntries(SelectEntries entries, std::optional<int> chosen, QString label) {
    entries_ = std::move(entries);
    chosen_ = chosen;
    // The label sets the field's preferred width, so the layout is asked to measure again only
    // when it differs.
    if (label_ != label) {
        label_ = std::move(label);
        updateGeometry();
    }
    update();
    // An open list's rows are indices into the old entries and could point past the end of the new
    // ones, so they are rebuilt at once. The search text is kept; hover, a half-made press and the
    // scroll position are not.
    if (SelectList* l = list()) l->rebuild();
}

QMarginsF SelectControl::fieldPadding() const {
    return look_.properties ? propertyPadding(look_.size) : padding(look_.size);
}

int SelectControl::glyphSize() const { return selectGlyph(look_.size); }

QColor SelectControl::fillColor() const {
    const LumenColors& c = Lumen::colors(this);
    // Disabled fields and property rows share the widget fill; the plain background is left for an
    // enabled select in the normal look.
    return !isEnabled() || look_.properties ? c.widget.base : c.background;
}

QColor SelectControl::borderColor() const {
    const LumenColors& c = Lumen::colors(this);
    // Hover wins over focus, and both win over the resting border, which a property row does not
    // show.
    if (hovered()) return c.primary.base;
    if (focusShown()) return c.border.strong;
    return look_.properties ? QColor(Qt::transparent) : c.border.base;
}

QColor SelectControl::labelColor() const {
    const LumenColors& c = Lumen::colors(this);
    return isEnabled() ? c.text.primary : c.text.tertiary;
}

QSize SelectControl::sizeHint() const {
    const QMarginsF pad = fieldPadding();
    const QFont font = textStyle(look_.size, this).font;
    const qreal w = pad.left() + QFontMetricsF(font).horizontalAdvance(label_) + kGap + glyphSize() + pad.right();
    // The taller of text and glyph sets the height: a line of 15 beside a small glyph of 12 counts
    // as 15.
    qreal h = pad.top() + std::max<qreal>(lineOf(font), glyphSize()) + pad.bottom();
    // A property row's controls are one height: that of the small input in
    // that look (6 above and below its line), which a select beside it would
    // otherwise miss by a pixel.
    if (look_.properties) h = std::max<qreal>(h, 12 + lineOf(font));
    // A short or empty label still gets a field 60 wide.
    return {int(std::ceil(std::max<qreal>(w, 60))), int(std::round(h))};
}

QSize SelectControl::minimumSizeHint() const {
    const QMarginsF pad = fieldPadding();
    // Leaves 24 for gap and text; paintEvent() elides a label that does not fit.
    return {int(pad.left() + pad.right()) + glyphSize() + 24, sizeHint().height()};
}

void SelectControl::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the one-pixel border on whole pixels, so it is drawn sharp
    // and inside the widget.
    const QPainterPath box = radius(look_.size).path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(box, fill_->follow(fillColor()));
    const QColor border = border_->follow(borderColor());
    if (border.alpha() > 0) {
        p.setPen(QPen(border, 1));
        p.drawPath(box);
    }
    const QRectF inner = QRectF(rect()).marginsRemoved(fieldPadding());
    const int glyph = glyphSize();
    const QRectF glyphRect(inner.right() - glyph, inner.center().y() - glyph / 2.0, glyph, glyph);
    paintIcon(p, glyphRect, icons::dropdown, isEnabled() ? c.text.secondary : c.text.tertiary);
    const TextStyle style = textStyle(look_.size, this);
    p.setFont(style.font);
    p.setPen(labelColor());
    // What the glyph and its gap leave over: an inner width of 100 with a glyph of 12 leaves 86.
    // Clamped at 0 for a very narrow field.
    const QRectF textRect(inner.left(), inner.top(), std::max<qreal>(0, inner.width() - glyph - kGap), inner.height());
    const QString shown = QFontMetricsF(style.font).elidedText(label_, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void SelectControl::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs the tap handler, and the control may be gone when it returns.
    QPointer<SelectControl> self(this);
    plinth::Button::mouseReleaseEvent(event);
    // The tap focuses the field after opening; the open list takes it back.
    if (self && list()) list()->takeFocus();
}

void SelectControl::changeEvent(QEvent* event) {
    // Keeps the popup in step with the field, also when a parent is enabled or disabled.
    if (event->type() == QEvent::EnabledChange) popup_->setEnabled(isEnabled());
    plinth::Button::changeEvent(event);
}

// --- SelectList ---

SelectList::SelectList(SelectControl* select, std::function<void()> toggle)
    : select_(select), toggle_(std::move(toggle)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only while a button is held, and rows would not light
    // up under the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (select->look().showSearch) {
        searchField_ = new LumenTextField(select->searchController(),
                                          {.decoration = {.size = WidgetSize::small,
                                                          .maxLines = 1,
                                                          .hint = QStringLiteral("Search"),
                                                          .filled = false},
                                           .autofocus = true},
                                          this);
        // While the user types, the line edit has the focus and gets the keys, so the ones meant
        // for the list are caught there.
        searchField_->lineEdit()->installEventFilter(this);
        connect(select->searchController(), &TextController::textChanged, this, &SelectList::filter);
    }
    // The rows have to exist before the list is shown, because sizeHint() adds up their heights.
    filter(select->searchController()->text());
}

SelectList::~SelectList() = default;

int SelectList::rowHeight(bool header) const {
    if (!select_) return 0;
    const WidgetSize size = select_->look().size;
    const QMarginsF pad = padding(size);
    const QFont font = header ? Lumen::text(this).labelSmall.font : textStyle(size, this).font;
    // Headers and entries have the same padding and differ only by font, so the two heights can
    // differ.
    return int(std::round(pad.top() + pad.bottom() + lineOf(font)));
}

void SelectList::rebuild() { filter(select_ ? select_->searchController()->text() : QString()); }

// Rebuilds the rows from the search text, then their positions, then the focused row and the
// scroll. The order matters: ensureVisible() reads positions that must already match the rows.
void SelectList::filter(const QString& text) {
    if (!select_) return;
    const SelectEntries& e = select_->entries();
    rows_.clear();
    rows_.reserve(e.entries.size() + e.blocks.size());
    // A blank search shows the blocks in order, each with its header if it has one. Text of spaces
    // alone counts as blank.
    if (text.trimmed().isEmpty()) {
        for (int b = 0; b < int(e.blocks.size()); ++b) {
            const SelectEntries::Block& block = e.blocks[std::size_t(b)];
            if (block.header) rows_.push_back({true, b});
            for (int i = block.begin; i < block.end; ++i) rows_.push_back({false, i});
        }
    } else {
        // Both sides are folded, so matching ignores case. Matches are listed without headers, in
        // entry order.
        const QString folded = text.toLower();
        for (int i = 0; i < int(e.entries.size()); ++i)
            if (e.entries[std::size_t(i)].folded.contains(folded)) rows_.push_back({false, i});
    }
    const int entryH = rowHeight(false);
    const int headerH = rowHeight(true);
    // One element longer than the rows; the last is the total height. A header of 20 and two
    // entries of 24 give 0, 20, 44, 68, and a row's height is the difference between its top and
    // the next.
    tops_.resize(rows_.size() + 1);
    int y = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        tops_[r] = y;
        y += rows_[r].header ? headerH : entryH;
    }
    tops_[rows_.size()] = y;
    // Row numbers mean something else after a rebuild, so none is carried over. A press made
    // before it can no longer end as a tap.
    focusRow_.reset();
    hoverRow_.reset();
    pressRow_.reset();
    // The keyboard starts from the chosen entry. If the search has hidden it, no row is focused.
    if (const auto chosen = select_->chosenIndex()) {
        for (std::size_t r = 0; r < rows_.size(); ++r)
            if (!rows_[r].header && rows_[r].index == *chosen) focusRow_ = int(r);
    }
    scroll_ = 0;
    // Does nothing while the list has no height yet; resizeEvent() tries again once it has.
    if (focusRow_) ensureVisible(*focusRow_);
    updateGeometry();
    update();
}

QString SelectList::rowText(int row) const {
    // Yields an empty string for a row out of range.
    if (!select_ || row < 0 || row >= int(rows_.size())) return {};
    const Row& r = rows_[std::size_t(row)];
    const SelectEntries& e = select_->entries();
    return r.header ? e.blocks[std::size_t(r.index)].header.value_or(QString()) : e.entries[std::size_t(r.index)].label;
}

int SelectList::headerTop() const {
    // Counts the top border, the search field with the line below it, and the space above the
    // rows: 5 without a search, 36 with a field 30 high.
    int top = 1;
    if (searchField_) top += searchField_->heightForWidth(std::max(1, width() - 2)) + 1;
    return top + kListSpace;
}

int SelectList::rowsHeight() const { return tops_.empty() ? 0 : tops_.back(); }

// Takes off the space and border below the rows as well: a list 200 high without a search shows
// 190 of rows.
int SelectList::viewHeight() const { return std::max(0, height() - headerTop() - kListSpace - 1); }

// Turns a position among the rows into one in the widget. Here and in rowRect() the row has to be
// a valid index; it is not checked.
int SelectList::rowTop(int row) const { return headerTop() + tops_[std::size_t(row)] - scroll_; }

QRect SelectList::rowRect(int row) const {
    const int h = tops_[std::size_t(row) + 1] - tops_[std::size_t(row)];
    return {1 + kListSpace, rowTop(row), width() - 2 * (1 + kListSpace), h};
}

std::optional<int> SelectList::rowAt(QPoint pos) const {
    const int top = headerTop();
    // Points on the border, the surrounding space or the search field hit nothing, even where a
    // scrolled row lies beneath them.
    if (pos.y() < top || pos.y() >= top + viewHeight() || pos.x() < 1 + kListSpace || pos.x() >= width() - 1 - kListSpace)
        return std::nullopt;
    const int y = pos.y() - top + scroll_;
    // Finds the first top beyond y; the row before it holds the point. With tops 0, 20, 44, 68, y
    // 20 stops at 44 and gives row 1, while y 68 gives 3, which is no row.
    auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    const int row = int(it - tops_.begin()) - 1;
    if (row < 0 || row >= int(rows_.size())) return std::nullopt;
    return row;
}

QSize SelectList::sizeHint() const {
    // Without a width of its own the list is as wide as the field.
    const int w = select_ ? select_->look().width.value_or(select_->width()) : 160;
    int h = 1;
    // Repeats the sum in headerTop() with the wanted width, since width() may not be final yet.
    // The two must agree, or a list at its preferred height would scroll or leave a gap.
    if (searchField_) h += searchField_->heightForWidth(std::max(1, w - 2)) + 1;
    h += kListSpace + rowsHeight() + kListSpace + 1;
    return {w, h};
}

void SelectList::setScroll(int scroll) {
    // The furthest scroll puts the last row at the bottom of the view; it is 0 when all rows fit.
    const int limit = std::max(0, rowsHeight() - viewHeight());
    scroll = std::clamp(scroll, 0, limit);
    if (scroll == scroll_) return;
    scroll_ = scroll;
    update();
}

// Scrolls no further than needed. In a view of 50 at scroll 0, a row from 44 to 68 moves the
// scroll to 18, which puts its bottom edge at the view's.
void SelectList::ensureVisible(int row) {
    if (row < 0 || row >= int(rows_.size()) || viewHeight() <= 0) return;
    const int top = tops_[std::size_t(row)];
    const int bottom = tops_[std::size_t(row) + 1];
    if (top < scroll_) setScroll(top);
    else if (bottom > scroll_ + viewHeight()) setScroll(bottom - viewHeight());
}

void SelectList::resizeEvent(QResizeEvent*) {
    // The field's height depends on its width, so it is placed before the view height is used
    // below.
    if (searchField_) searchField_->setGeometry(1, 1, width() - 2, searchField_->heightForWidth(width() - 2));
    // Setting the same value clamps it again, as a taller view lowers the limit.
    setScroll(scroll_);
    if (focusRow_) ensureVisible(*focusRow_);
}

void SelectList::paintEvent(QPaintEvent*) {
    if (!select_) return;
    const LumenColors& c = Lumen::colors(this);
    const WidgetSize size = select_->look().size;
    const CornerRadii corners = radius(size);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath box = corners.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(box, c.surface);
    p.setPen(QPen(c.border.base, 1));
    p.drawPath(box);
    if (searchField_) {
        const int y = searchField_->geometry().bottom() + 1;
        p.fillRect(QRect(1, y, width() - 2, 1), c.border.base);
    }

    const int top = headerTop();
    const int view = viewHeight();
    // Keeps rows that are partly scrolled out from painting over the search field and the border.
    p.setClipRect(QRect(1, top, width() - 2, view));
    const QMarginsF pad = padding(size);
    const TextStyle entryStyle = textStyle(size, this);
    const TextStyle headerStyle = Lumen::text(this).labelSmall;
    const int glyph = selectGlyph(size);
    const QFontMetricsF entryMetrics(entryStyle.font);
    const auto chosen = select_->chosenIndex();
    const SelectEntries& e = select_->entries();
    // Only the rows in view are drawn.
    auto first = std::upper_bound(tops_.begin(), tops_.end(), scroll_);
    // The search stopped one past the row at the top of the view, so drawing starts one back, with
    // a row that may be partly hidden.
    for (int r = std::max(0, int(first - tops_.begin()) - 1); r < int(rows_.size()); ++r) {
        const QRect rr = rowRect(r);
        if (rr.top() >= top + view) break;
        const Row& row = rows_[std::size_t(r)];
        const QRectF inner = QRectF(rr).marginsRemoved(pad);
        if (row.header) {
            p.setFont(headerStyle.font);
            p.setPen(headerStyle.color);
            p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetricsF(headerStyle.font).elidedText(rowText(r), Qt::ElideRight, inner.width()));
            continue;
        }
        const bool enabled = e.entries[std::size_t(row.index)].enabled;
        const QPainterPath rowBox = corners.path(QRectF(rr));
        // The hover fill takes the place of the focus outline. The outline also needs the list
        // itself to have the focus, so it is not shown while the user types in the search.
        if (enabled && hoverRow_ == r) {
            p.fillPath(rowBox, c.widget.base);
        } else if (enabled && focusRow_ == r && hasFocus()) {
            p.setPen(QPen(c.border.strong, 1));
            p.drawPath(corners.path(QRectF(rr).adjusted(0.5, 0.5, -0.5, -0.5)));
        }
        qreal textWidth = inner.width();
        if (chosen == row.index) {
            paintIcon(p, QRectF(inner.right() - glyph, inner.center().y() - glyph / 2.0, glyph, glyph), icons::check,
                      c.text.primary);
            // The text gives way to the check mark only in the chosen row.
            textWidth -= glyph + kGap;
        }
        p.setFont(entryStyle.font);
        p.setPen(enabled ? c.text.primary : c.text.tertiary);
        p.drawText(QRectF(inner.left(), inner.top(), std::max<qreal>(0, textWidth), inner.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   entryMetrics.elidedText(rowText(r), Qt::ElideRight, std::max<qreal>(0, textWidth)));
    }
    // A slim thumb says there is more to scroll.
    if (rowsHeight() > view && view > 0) {
        const qreal ratio = qreal(view) / rowsHeight();
        // The thumb's share of the view is the view's share of the rows, but at least 16 so that
        // it stays visible in a long list.
        const qreal h = std::max<qreal>(16, view * ratio);
        // The thumb travels over what it leaves free. With a view of 100 and rows of 400 it is 25
        // high, and scroll 150 of 300 puts it 37.5 down.
        const qreal y = top + (view - h) * (qreal(scroll_) / std::max(1, rowsHeight() - view));
        p.setPen(Qt::NoPen);
        p.setBrush(c.border.medium);
        p.drawRoundedRect(QRectF(width() - 1 - kScrollThumb - 1, y, kScrollThumb, h), 2, 2);
    }
}

void SelectList::mouseMoveEvent(QMouseEvent* event) {
    std::optional<int> row = rowAt(event->position().toPoint());
    // Headers and disabled entries count as no row: they get neither the hover fill nor the hand
    // cursor.
    if (row && (rows_[std::size_t(*row)].header || !select_ ||
                !select_->entries().entries[std::size_t(rows_[std::size_t(*row)].index)].enabled))
        row.reset();
    setCursor(row ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (row == hoverRow_) return;
    hoverRow_ = row;
    update();
}

void SelectList::leaveEvent(QEvent*) {
    if (!hoverRow_) return;
    hoverRow_.reset();
    update();
}

void SelectList::mousePressEvent(QMouseEvent* event) {
    // Any new press drops the old one, so a press with another button cannot complete a tap.
    pressRow_.reset();
    if (event->button() == Qt::LeftButton) pressRow_ = rowAt(event->position().toPoint());
    event->accept();
}

void SelectList::mouseReleaseEvent(QMouseEvent* event) {
    const auto row = rowAt(event->position().toPoint());
    // A tap needs press and release on the same row; dragging to another row cancels it.
    const bool tap = event->button() == Qt::LeftButton && row && row == pressRow_;
    pressRow_.reset();
    event->accept();
    // Comes last because picking closes the popup and may take this list with it.
    if (tap) activate(*row);
}

void SelectList::wheelEvent(QWheelEvent* event) {
    // A wheel notch reports 120 and moves three entry rows: with rows of 24, a notch down adds 72.
    // setScroll() clamps the result.
    setScroll(scroll_ - event->angleDelta().y() / 120 * rowHeight(false) * 3 - event->pixelDelta().y());
    event->accept();
}

void SelectList::activate(int row) {
    // The mouse and the keyboard both end here, and rowAt() also returns headers and disabled
    // entries, so they are turned away at this point.
    if (!select_ || row < 0 || row >= int(rows_.size()) || rows_[std::size_t(row)].header) return;
    // Copied out before pick(), which may replace the entries and with them the rows.
    const int index = rows_[std::size_t(row)].index;
    if (!select_->entries().entries[std::size_t(index)].enabled) return;
    auto toggle = toggle_;  // safe after this list or the select is gone
    select_->pick(index);
    if (toggle) toggle();
}

// Moves the keyboard row by step, passing over headers and disabled entries. A step of 0 settles
// on a row: the present one if usable, else the first that is.
void SelectList::moveFocus(int step) {
    if (!select_) return;
    const auto& entries = select_->entries().entries;
    const auto usable = [&](int r) {
        return r >= 0 && r < int(rows_.size()) && !rows_[std::size_t(r)].header &&
               entries[std::size_t(rows_[std::size_t(r)].index)].enabled;
    };
    int r = focusRow_.value_or(-1);
    if (step == 0 && usable(r)) {
        // Keeps the row; finds the first usable one when there is none.
    } else if (step == 0 || !focusRow_) {
        // Also the way in for a step of 1 or -1 when no row is focused yet.
        r = -1;
        for (int i = 0; i < int(rows_.size()); ++i)
            if (usable(i)) {
                r = i;
                break;
            }
    } else {
        // With a header, an enabled, a disabled and an enabled entry, a step of 1 from row 1 skips
        // row 2 and lands on row 3.
        int next = r + step;
        while (next >= 0 && next < int(rows_.size()) && !usable(next)) next += step;
        if (usable(next)) r = next;  // stops at the first and last rows
    }
    // With no usable row at all, focus and scroll stay as they are.
    if (!usable(r)) return;
    focusRow_ = r;
    ensureVisible(r);
    update();
}

bool SelectList::eventFilter(QObject* watched, QEvent* event) {
    if (searchField_ && watched == searchField_->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Tab) {
            // Taking the focus sends the following keys to keyPressEvent() instead of the line
            // edit.
            setFocus(Qt::TabFocusReason);
            moveFocus(0);
            // Returning true keeps the key from the line edit, which would otherwise handle it
            // too.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (toggle_) toggle_();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SelectList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
    // With no focused row, any of these keys settles on the first usable one, Up included.
    case Qt::Key_Tab: moveFocus(focusRow_ ? 1 : 0); break;
    case Qt::Key_Up:
    case Qt::Key_Backtab: moveFocus(focusRow_ ? -1 : 0); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusRow_) activate(*focusRow_);
        break;
    case Qt::Key_Escape:
        if (toggle_) toggle_();
        break;
    // Returns without accepting, so keys the list does not use can go on to the parent.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void SelectList::takeFocus() {
    // With a search shown, the user can type at once and reach the rows with Down; otherwise the
    // list takes the keys itself.
    if (searchField_) searchField_->focusInput();
    else setFocus(Qt::PopupFocusReason);
}

void SelectList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeFocus();
}

void SelectList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The focus outline is drawn only while the list has the focus, so losing it needs a repaint.
    update();
}

}  // namespace lumen
