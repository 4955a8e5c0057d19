/*
 * Shows a modal search palette over a window and opens the entry the user picks. Each change of
 * the query or of the search's entries runs refilter, which stores the matching indexes in shown_,
 * rebuilds one row per index and then restores the highlight and footer. shown_, rows_ and
 * highlight_ share one numbering, so they have to change together. While the palette is open an
 * application-wide event filter steers the keys; detach removes it and the subscription. Opening
 * an entry closes the palette first and then hands a copy of the entry to the search.
 */
#include "atrium/search/layout_search.hpp"

#include "atrium/forms/dialogs.hpp"

#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/shortcut.hpp"
#include "lumen/scroll.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace atrium {

namespace {

// Both the palette's preferred size and, for the width, the limit given to the helper dialog.
constexpr int kMaxWidth = 760;
constexpr int kMaxHeight = 480;
// Indexed by the alternative that a SearchElement holds, so the order must match the variant's: 0
// tab, 1 layout, 2 project. footerAction and the badge colours rely on the same numbers.
const char* const kGroups[] = {"Tabs", "Layouts", "Projects"};

char32_t tabGlyph(TabType type) {
    switch (type) {
    case TabType::presentation: return 59501;
    case TabType::localization: return 59502;
    case TabType::structures: return 59504;
    case TabType::functions: return 59499;
    case TabType::apis: return 59497;
    case TabType::code: return 59498;
    case TabType::settings: return 59503;
    }
    // Reached only by a value outside the enumerators; it falls back to the presentation glyph.
    return 59501;
}

// Only the first character changes: "settings" becomes "Settings". The check keeps an empty name
// from being indexed.
QString titleCase(std::string_view name) {
    QString out = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (!out.isEmpty()) out[0] = out[0].toUpper();
    return out;
}

lumen::LumenText* secondaryText(const QString& text, QWidget* parent) {
    auto* label = new lumen::LumenText(
        text,
        [](const QWidget* w) {
            lumen::TextStyle style = lumen::Lumen::text(w).textSmall;
            style.color = lumen::Lumen::colors(w).text.secondary;
            return style;
        },
        parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// --- SearchRow ---

SearchRow::SearchRow(const SearchElement& element, QWidget* parent)
    : QWidget(parent), name_(QString::fromStdString(nameOf(element))), group_(static_cast<int>(element.index())) {
    setObjectName(QStringLiteral("searchRow"));
    setFixedHeight(36);
    setCursor(Qt::PointingHandCursor);
    // A project leaves glyph_ at 0, which tells paintEvent to draw no badge; the ProfileImage
    // child fills the same square instead.
    if (const auto* tab = std::get_if<TabSearchElement>(&element)) {
        glyph_ = tabGlyph(tab->tab.tabType);
        kind_ = titleCase(kTabTypeNames[static_cast<std::size_t>(tab->tab.tabType)]) + " Tab";
    } else if (std::holds_alternative<LayoutSearchElement>(element)) {
        glyph_ = 59501;
        kind_ = QStringLiteral("Layout");
    } else {
        kind_ = QStringLiteral("Project");
        auto* picture = new lumen::ProfileImage(name_, std::nullopt, false, nullptr, this);
        picture->setGeometry(8, 6, 24, 24);
        // Without this the picture would take the clicks made on it, and the row would not see
        // them.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void SearchRow::setHighlighted(bool on) {
    if (on == highlighted_) return;
    highlighted_ = on;
    update();
}

// Paints from the outside in: the badge at the left, the kind at its full width at the right, and
// the name in what remains between them, so that a long name is shortened and the kind is not.
void SearchRow::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    const auto& text = lumen::Lumen::text(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (highlighted_) {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(box, c.widget.hover);
    }
    const QRectF badge(8, 6, 24, 24);
    if (glyph_) {
        QPainterPath b;
        b.addRoundedRect(badge, 4, 4);
        p.fillPath(b, group_ == 0 ? c.basic.orange : c.basic.indigo);
        lumen::paintIcon(p, badge.adjusted(4, 4, -4, -4), glyph_, c.basic.white);
    }
    p.setFont(text.textSmall.font);
    const QFontMetricsF metrics(text.textSmall.font);
    const qreal kindWidth = metrics.horizontalAdvance(kind_);
    p.setPen(c.text.secondary);
    p.drawText(QRectF(width() - 8 - kindWidth, 0, kindWidth, height()), Qt::AlignVCenter | Qt::TextSingleLine, kind_);
    p.setPen(c.text.primary);
    const qreal left = badge.right() + 12;
    // In a row 700 wide with a kind 40 wide, the name starts at 32 + 12 = 44 and gets 700 - 8 - 40
    // - 12 - 44 = 596. The lower bound of 0 keeps a very narrow row from giving a negative width.
    const QRectF nameBox(left, 0, std::max<qreal>(0, width() - 8 - kindWidth - 12 - left), height());
    // Names are other people's text: plain, elided.
    p.drawText(nameBox, Qt::AlignVCenter | Qt::TextSingleLine,
               metrics.elidedText(name_, Qt::ElideRight, nameBox.width()));
}

void SearchRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (onHover) onHover();
}

// A press that is dragged off the row and released elsewhere opens nothing, because the position
// must still lie inside it.
void SearchRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
}

// --- LayoutSearch ---

LayoutSearch* LayoutSearch::open(QWidget* anchor, ProviderContainer& container) {
    // A second request returns the palette already open, with its query and highlight as they are.
    for (Dialog* open : openDialogs(anchor))
        if (auto* search = qobject_cast<LayoutSearch*>(open->content())) return search;  // one palette at a time
    auto* search = new LayoutSearch(container);
    Dialog* dialog = showHelperDialog(anchor, search, kMaxWidth);
    // Callers have to expect null, when no dialog could be shown.
    if (!dialog) return nullptr;
    search->dialog_ = dialog;
    QPointer<LayoutSearch> weak(search);
    // However it closes (a click outside, Escape, an entry opened), it stops taking keys.
    connect(dialog, &Dialog::closed, search, [weak] {
        if (weak) weak->detach();
    });
    search->field_->focusInput();
    // Again once the opening tap is over: a button takes the focus after its tap.
    QTimer::singleShot(0, search, [weak] {
        if (weak && weak->isVisible()) weak->field_->focusInput();
    });
    return search;
}

// Builds the column from top to bottom: field, divider, results or the empty text, divider,
// footer. The event filter and the subscription come last, once the widgets that refilter touches
// exist.
LayoutSearch::LayoutSearch(ProviderContainer& container) : search_(container.read(searchProvider)) {
    setObjectName(QStringLiteral("layoutSearch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    query_ = new lumen::TextController(this);
    field_ = new lumen::LumenTextField(query_, {.decoration = {.hint = QStringLiteral("Search"), .filled = false}});
    field_->setParent(this);
    auto* fieldBox = new QVBoxLayout;
    fieldBox->setContentsMargins(8, 8, 8, 8);
    fieldBox->addWidget(field_);
    column->addLayout(fieldBox);
    // These strips paint nothing themselves. paintEvent finds them by object name among the direct
    // children, so both the name and the parent matter.
    auto line = [this, column] {
        auto* d = new QWidget(this);
        d->setFixedHeight(1);
        d->setObjectName(QStringLiteral("divider"));
        column->addWidget(d);
    };
    line();

    scroll_ = lumen::transparentScrollArea(this);
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(8, 8, 8, 8);
    listLayout_->setSpacing(0);
    scroll_->setWidget(list_);
    // The list and the empty text have the same stretch and take turns: rebuildRows shows exactly
    // one of them, which then fills the space between the dividers.
    column->addWidget(scroll_, 1);
    empty_ = secondaryText(QStringLiteral("No results found"), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    line();

    auto* footer = new QWidget(this);
    footer->setFixedHeight(40);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 0, 12, 0);
    footerRow->setSpacing(8);
    footerRow->addStretch(1);
    action_ = new lumen::LumenText({}, [](const QWidget* w) { return lumen::Lumen::text(w).textSmall; }, footer);
    footerRow->addWidget(action_);
    enter_ = new lumen::LumenShortcut(lumen::ShortcutLetter::enter, false, false, footer);
    footerRow->addWidget(enter_);
    column->addWidget(footer);

    // Modal: every key goes to the palette while it is open, wherever the
    // focus went meanwhile (a page behind it may take the focus later).
    qApp->installEventFilter(this);
    connect(query_, &lumen::TextController::textChanged, this, [this] { refilter(); });
    QPointer<LayoutSearch> self(this);
    // The callback holds a guarded pointer, so a change that arrives after the palette is gone
    // does nothing.
    sub_ = search_->changes().subscribe([self](const std::vector<SearchElement>&) {
        if (self) self->refilter();
    });
}

LayoutSearch::~LayoutSearch() = default;

// Detaching comes first so that no key or change of entries reaches the palette while its dialog
// closes. The dialog's closed signal may detach again, which has no further effect.
void LayoutSearch::close() {
    detach();
    if (dialog_) dialog_->close();
}

void LayoutSearch::detach() {
    qApp->removeEventFilter(this);
    sub_.reset();
}

// As large as the helper dialog allows: the body takes the height the rows do not.
QSize LayoutSearch::sizeHint() const { return {kMaxWidth, kMaxHeight}; }

// shown_ holds indexes into the search's current list, so it has to be recomputed whenever that
// list changes, not only when the query does. The highlight keeps its position, not its entry: at
// 5 with three matches left it becomes 2, and with none left it becomes 0.
void LayoutSearch::refilter() {
    shown_ = filterSearch(search_->state(), query_->text().toStdString());
    // The highlight stays on the last entry when the list shrinks below it.
    const int count = static_cast<int>(shown_.size());
    if (highlight_ >= count) highlight_ = std::max(0, count - 1);
    rebuildRows();
}

void LayoutSearch::rebuildRows() {
    // Deletion is deferred, so a row that is still handling an event stays valid until control is
    // back in the event loop.
    for (auto* row : rows_) row->deleteLater();
    rows_.clear();
    while (auto* item = listLayout_->takeAt(0)) {
        // A layout item does not own its widget. The rows were scheduled for deletion above, which
        // leaves the headings to remove here; spacings and the stretch have no widget. The item
        // itself belongs to the caller after takeAt.
        if (item->widget() && !qobject_cast<SearchRow*>(item->widget())) item->widget()->deleteLater();
        delete item;
    }
    const auto& elements = search_->state();
    int group = -1;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const SearchElement& e = elements[shown_[i]];
        const int g = static_cast<int>(e.index());
        // Relies on filterSearch returning the entries group by group. Entries of groups 0, 0 and
        // 2 give the headings "Tabs" and "Projects", with the extra gap only before the second.
        if (g != group) {
            if (group != -1) listLayout_->addSpacing(12);
            group = g;
            auto* heading = secondaryText(QString::fromLatin1(kGroups[g]), list_);
            listLayout_->addWidget(heading);
            listLayout_->addSpacing(8);
        }
        auto* row = new SearchRow(e, list_);
        // The callbacks keep the position rather than the entry, which holds because the rows are
        // rebuilt each time shown_ is.
        const int index = static_cast<int>(i);
        row->onHover = [this, index] { setHighlight(index); };
        row->onTap = [this, index] { openEntry(index); };
        listLayout_->addWidget(row);
        rows_.push_back(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    listLayout_->addStretch(1);
    const bool any = !shown_.empty();
    scroll_->setVisible(any);
    empty_->setVisible(!any);
    // New rows start without a highlight, and the footer may now name another kind of entry.
    setHighlight(highlight_);
}

// The one place where the highlight moves, for keys, pointer and refiltering alike, so rows,
// scroll position and footer stay in agreement. Rows whose state does not change skip their
// repaint.
void LayoutSearch::setHighlight(int index) {
    highlight_ = std::max(0, index);
    for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setHighlighted(static_cast<int>(i) == highlight_);
    // With no rows the highlight is 0 but points at nothing, so there is nothing to scroll to.
    if (highlight_ < static_cast<int>(rows_.size())) scroll_->ensureWidgetVisible(rows_[highlight_], 0, 8);
    action_->setText(footerAction());
    action_->setVisible(!shown_.empty());
    enter_->setVisible(!shown_.empty());
}

QString LayoutSearch::footerAction() const {
    if (shown_.empty()) return {};
    if (highlight_ >= static_cast<int>(shown_.size())) return QStringLiteral("Open");
    switch (search_->state()[shown_[highlight_]].index()) {
    case 0: return QStringLiteral("Open Tab");
    case 1: return QStringLiteral("Open Layout");
    default: return QStringLiteral("Switch Project");
    }
}

QStringList LayoutSearch::shownNames() const {
    QStringList out;
    for (auto* row : rows_) out << row->name();
    return out;
}

// isHidden() reports whether the label itself was hidden, so the answer does not depend on its
// window being on screen, as isVisible() would.
bool LayoutSearch::showsNoResults() const { return !empty_->isHidden(); }

SearchRow* LayoutSearch::row(int index) const {
    return index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[index] : nullptr;
}

void LayoutSearch::openEntry(int index) {
    if (index < 0 || index >= static_cast<int>(shown_.size())) return;
    // The entry and the search are both copied because closing gives up the subscription and may
    // lead to this palette's destruction; after close() only locals are used.
    const SearchElement entry = search_->state()[shown_[index]];
    std::shared_ptr<Search> search = search_;
    // Closed first: the jump may take this window's page away.
    close();
    // The task is not awaited, so select may still be running when this function returns and
    // `entry` is gone.
    auto selecting = search->select(entry);
}

bool LayoutSearch::eventFilter(QObject* watched, QEvent* event) {
    // Only widgets count: Qt also delivers a key press to the window object, and handling both
    // would act twice on one press. Returning true keeps the key from its original target.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int count = static_cast<int>(shown_.size());
        switch (key->key()) {
        case Qt::Key_Up:
            if (highlight_ > 0) setHighlight(highlight_ - 1);
            return true;
        case Qt::Key_Down:
            if (highlight_ < count - 1) setHighlight(highlight_ + 1);
            else setHighlight(std::max(0, count - 1));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openEntry(highlight_);
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            if (watched != field_->lineEdit()) {
                // Typing elsewhere goes to the field, which takes the focus back.
                field_->focusInput();
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
                QApplication::sendEvent(field_->lineEdit(), &copy);
                return true;
            }
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LayoutSearch::paintEvent(QPaintEvent*) {
    // The dialog paints the panel; the palette adds its two dividers.
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    // Direct children only, because geometry() is relative to the parent and would be misplaced
    // for a deeper widget.
    for (auto* child : findChildren<QWidget*>(QStringLiteral("divider"), Qt::FindDirectChildrenOnly))
        p.fillRect(child->geometry(), c.border.base);
}

}  // namespace atrium
