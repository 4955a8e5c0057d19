/*
 * Shows a date and a time as two fields side by side, each opening a popup picker: a month
 * calendar or three turning wheels. A tap on a field toggles its popup, whose builder makes a
 * picker from the current value. A pick travels up through callbacks to the owner's onChanged and
 * is not stored on the way. The new value takes effect once the owner passes it to setValue(),
 * which rewrites both field texts and hands it to a picker that is open. The pickers are built on
 * this loop, so their marks follow the value they are given, not the user's last touch.
 */
#include "lumen/components/date_time.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace lumen {

namespace {

constexpr int kPanelPadding = 12;
constexpr qreal kPanelRadius = 8;
constexpr int kDayBox = 34;
constexpr int kSpace = 8;
// Width over height of a month cell. At a panel width of 240 the inside is 216, so a cell is 72
// wide and about 42 high.
constexpr qreal kMonthAspect = 1.7;
constexpr int kMonthMargin = 4;
constexpr int kWheelWidth = 24;
constexpr int kWheelHeight = 200;
constexpr int kWheelItem = 24;
constexpr int kWheelGap = 8;
constexpr int kDateWidthProperties = 240;
constexpr int kTimeWidthProperties = 114;

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Both types hold UTF-16, so the buffer can be read as QChar without conversion. The length is
// passed along because an ICU buffer need not end in a null, and the QString takes its own copy.
QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Rounded up to whole pixels, so a height built from it does not clip the line.
qreal lineOf(const QFont& font) { return std::ceil(QFontMetricsF(font).lineSpacing()); }

// The box of the picker popups: surface, a 1 px base border, radius 8.
void paintPanel(QWidget* w) {
    const LumenColors& c = Lumen::colors(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the 1 px pen on pixel centres. Without it the
    // straight edges would smear over two rows and the outer half would fall outside the widget.
    const QPainterPath box = CornerRadii::all(kPanelRadius).path(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(box, c.surface);
    p.setPen(QPen(c.border.base, 1));
    p.drawPath(box);
}

// A day or month of the calendar: text centred in a box of radius 4, primary
// when selected, hover-tinted under the pointer.
class CalendarButton : public plinth::NoFocusButton {
public:
    CalendarButton(QString text, bool selected, std::function<QRectF(const QRectF&)> box, QWidget* parent)
        : plinth::NoFocusButton(parent), text_(std::move(text)), selected_(selected), box_(std::move(box)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(text_);
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const LumenColors& c = Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widget covers its whole grid cell, while box_ maps that cell to the smaller area
        // that is painted.
        const QRectF box = box_(QRectF(rect()));
        const QPainterPath path = LumenRadius::xs().path(box);
        if (selected_) p.fillPath(path, c.primary.base);
        else if (hovered()) p.fillPath(path, c.widget.hover);
        const TextStyle style = Lumen::text(this).textSmall;
        p.setFont(style.font);
        p.setPen(selected_ ? c.text.onPrimary : c.text.primary);
        // A month name wider than its box (a narrow calendar) is cut with an ellipsis.
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetricsF(style.font).elidedText(text_, Qt::ElideRight, box.width()));
    }

private:
    QString text_;
    bool selected_;
    std::function<QRectF(const QRectF&)> box_;
};

// A day of a neighbouring month: its number, tertiary, inert.
class OutsideDay : public QWidget {
public:
    OutsideDay(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(text_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(Lumen::text(this).textSmall.font);
        p.setPen(Lumen::colors(this).text.tertiary);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

// The colour and font are copied in when the label is made, so a theme change does not reach it by
// itself: the calendar makes new labels, and the time picker rewrites their palettes. Mouse events
// pass through to the widget below.
QLabel* plainLabel(const QString& text, const TextStyle& style, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(style.font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Pads with a zero to two places: 7 gives "07", 12 stays "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// The skeleton names the fields wanted, and ICU picks their order, separators and wording for the
// default locale. When an ICU step reports failure, the result is the ISO form instead.
QString formatSkeleton(const QDateTime& dateTime, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::getDefault();
    // Patterns are cached per locale and skeleton: making a generator is slow.
    static std::map<std::string, icu::UnicodeString> patterns;
    // The default locale is read on each call and is part of the key, for example "en_US|jm", so a
    // changed default gets its own pattern instead of a stale one.
    const std::string key = std::string(locale.getName()) + "|" + skeleton;
    auto it = patterns.find(key);
    if (it == patterns.end()) {
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        // Returning before the emplace below keeps a failure out of the cache, so the next call
        // tries again.
        if (U_FAILURE(status)) return dateTime.toString(Qt::ISODate);
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
        if (U_FAILURE(status)) return dateTime.toString(Qt::ISODate);
        it = patterns.emplace(key, pattern).first;
    }
    icu::SimpleDateFormat format(it->second, locale, status);
    if (U_FAILURE(status)) return dateTime.toString(Qt::ISODate);
    // The wall-clock reading is formatted as is: its fields taken as UTC and
    // formatted in UTC, so no time zone moves it.
    format.setTimeZone(*icu::TimeZone::getGMT());
    // A reading of 14:30 in a zone two hours ahead of UTC becomes 14:30 UTC here and prints as
    // 14:30. Passing on the original moment would print 12:30.
    const QDateTime wall(dateTime.date(), dateTime.time(), Qt::UTC);
    icu::UnicodeString out;
    format.format(UDate(wall.toMSecsSinceEpoch()), out);
    // Newer locale data puts a narrow no-break space before AM/PM; a plain
    // space keeps the text the same everywhere.
    return fromIcu(out).replace(QChar(0x202F), QLatin1Char(' '));
}

// --- DateTimeField ---

DateTimeField::DateTimeField(bool properties, QWidget* parent) : plinth::NoFocusButton(parent), properties_(properties) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DateTimeField::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    // The size hint depends on the text width, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

// The two 8.5 margins add 17 to a line height that is already whole, so the plain field's height
// comes out in whole pixels.
QMarginsF DateTimeField::inner() const {
    return properties_ ? propertyPadding(WidgetSize::small) : QMarginsF(12, 8.5, 12, 8.5);
}

QColor DateTimeField::fillColor() const {
    // The test groups as (disabled or properties): either one gives the filled look, and an
    // enabled plain field stays transparent, which paintEvent() detects by its zero alpha.
    return !isEnabled() || properties_ ? Lumen::colors(this).widget.base : QColor(Qt::transparent);
}

QColor DateTimeField::textColor() const {
    const LumenColors& c = Lumen::colors(this);
    return isEnabled() ? c.text.primary : c.text.tertiary;
}

QSize DateTimeField::sizeHint() const {
    const QFont font = Lumen::text(this).textSmall.font;
    const QMarginsF pad = inner();
    // The width is rounded up so that a field at its hinted width does not lose a fraction of a
    // pixel and cut its text with an ellipsis.
    return {int(std::ceil(pad.left() + QFontMetricsF(font).horizontalAdvance(text_) + pad.right())),
            int(std::round(pad.top() + lineOf(font) + pad.bottom()))};
}

// Leaves 16 px for text. A field squeezed this far elides its text in paintEvent() but keeps its
// full height.
QSize DateTimeField::minimumSizeHint() const { return {int(inner().left() + inner().right()) + 16, sizeHint().height()}; }

void DateTimeField::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath box = LumenRadius::xs().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const QColor fill = fillColor();
    if (fill.alpha() > 0) p.fillPath(box, fill);
    if (!properties_) {
        p.setPen(QPen(c.border.base, 1));
        p.drawPath(box);
    }
    const QFont font = Lumen::text(this).textSmall.font;
    const QRectF text = QRectF(rect()).marginsRemoved(inner());
    p.setFont(font);
    p.setPen(textColor());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(font).elidedText(text_, Qt::ElideRight, text.width()));
}

// --- LumenCalendar ---

LumenCalendar::LumenCalendar(QDateTime value, std::function<void(const QDateTime&)> onChanged, bool properties,
                             QWidget* parent)
    : QWidget(parent),
      value_(std::move(value)),
      onChanged_(std::move(onChanged)),
      properties_(properties),
      shown_(QDate(value_.date().year(), value_.date().month(), 1)) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Day cells are square and month cells have a fixed aspect, so the height follows from the
    // width, and a layout must ask heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Holds the focus itself as it opens, so that no navigation button shows a focus look before any key.
    setFocusPolicy(Qt::ClickFocus);
    // A repaint would not do here, because the weekday labels and the year title keep the colours
    // they were made with.
    connect(&Theme::instance(), &Theme::changed, this, &LumenCalendar::rebuild);
    // Needed before anyone asks for a size: heightForWidth() and relayout() read previous_ and
    // title_, which rebuild() creates.
    rebuild();
}

// Counts the cells before the 1st in a week that starts on Sunday. Qt numbers Monday 1 to Sunday
// 7, and the remainder turns Sunday into 0: a month starting on Wednesday has 3 leading cells, one
// starting on Saturday has 6.
int LumenCalendar::leadingDays(QDate month) { return QDate(month.year(), month.month(), 1).dayOfWeek() % 7; }

QString LumenCalendar::headerText() const {
    // Noon is a time that exists even on days when a clock change skips midnight. The month name
    // comes from the locale, while the year is appended as plain digits.
    return formatSkeleton(QDateTime(shown_, QTime(12, 0)), "MMMM") + QLatin1Char(' ') + QString::number(shown_.year());
}

void LumenCalendar::showMonth(QDate month) {
    // Any day of the month may be passed in. shown_ is kept on the 1st, which rebuild() relies on
    // as the origin of the day grid.
    shown_ = QDate(month.year(), month.month(), 1);
    rebuild();
}

void LumenCalendar::setView(View view) {
    view_ = view;
    rebuild();
}

// Moves the selection mark but leaves shown_ alone, so a value in another month does not turn the
// page.
void LumenCalendar::setValue(const QDateTime& value) {
    if (value_ == value) return;
    value_ = value;
    rebuild();
}

// Joins the day to the hour and minute of the current value and zeroes the seconds: picking the
// 9th while the value reads 14:30:25 reports the 9th at 14:30:00. value_ is unchanged until
// setValue() is called.
void LumenCalendar::pickDay(QDate day) {
    const QDateTime picked(day, QTime(value_.time().hour(), value_.time().minute(), 0));
    if (onChanged_) {
        // The callback may close the popup and destroy this calendar along with onChanged_. The
        // local copy stays alive until the call returns.
        auto fn = onChanged_;
        fn(picked);
    }
}

void LumenCalendar::rebuild() {
    // Children are made anew for the month or view shown; few enough (at most 42 days).
    for (QObject* child : children()) {
        if (!child->isWidgetType()) continue;
        static_cast<QWidget*>(child)->hide();
        // Deletion is deferred because rebuild() can run inside the tap handler of one of these
        // children, such as a month button or the title. Hiding it first takes it off the screen
        // at once.
        child->deleteLater();
    }
    // These lists still point at the widgets just scheduled for deletion, so they are emptied
    // before new ones are added.
    cells_.clear();
    months_.clear();
    weekdayLabels_.clear();
    QPointer<LumenCalendar> self(this);
    const auto step = [self](int months) {
        if (!self) return;
        // The arrows move by a month in the month view and by a year in the year view. As shown_
        // is a 1st, addMonths() has no day to shorten, and December plus one rolls into January of
        // the next year.
        self->showMonth(self->view_ == View::month ? self->shown_.addMonths(months) : self->shown_.addYears(months));
    };
    previous_ = LumenButton::icon(icons::back, [step] { step(-1); }, {.properties = properties_});
    next_ = LumenButton::icon(icons::next, [step] { step(1); }, {.properties = properties_});
    previous_->setParent(this);
    next_->setParent(this);
    previous_->setObjectName("previous");
    next_->setObjectName("next");
    const TextStyle small = Lumen::text(this).textSmall;
    const LumenColors& c = Lumen::colors(this);
    if (view_ == View::month) {
        // In the month view the title is a button that opens the year view. There it is a plain
        // label, and choosing a month leads back.
        auto* title = LumenButton::text(headerText(), [self] {
            if (self) self->setView(View::year);
        });
        title->setParent(this);
        title_ = title;
        for (const char* day : kWeekdays)
            weekdayLabels_.push_back(plainLabel(QString::fromLatin1(day).toUpper(), Lumen::text(this).labelTiny,
                                                c.text.secondary, this));
        const QDate first = shown_;
        const int lead = leadingDays(first);
        const int days = first.daysInMonth();
        // Rounds up to whole weeks. With 3 leading days and 31 days, (3 + 31 + 6) / 7 is 5 rows,
        // so 35 cells; with 6 leading days it is 6 rows, so 42; a 28-day month starting on Sunday
        // needs just 28.
        const int total = ((lead + days + 6) / 7) * 7;
        const auto dayBox = [](const QRectF& cell) {
            // A square of at most 34 px, centred in the cell: a 50 px cell shows a 34 px box, and
            // a 30 px cell is filled.
            const qreal side = std::min<qreal>(kDayBox, std::min(cell.width(), cell.height()));
            return QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
        };
        for (int i = 0; i < total; ++i) {
            // Indexes below lead give negative offsets and so fall in the previous month: with 3
            // leading days, cell 0 is three days before the 1st. Cells past the last day run on
            // into the next month.
            const QDate date = first.addDays(i - lead);
            const bool inMonth = i >= lead && i < lead + days;
            QWidget* w = nullptr;
            if (inMonth) {
                auto* b = new CalendarButton(QString::number(date.day()), date == value_.date(), dayBox, this);
                b->setOnTap([self, date] {
                    if (self) self->pickDay(date);
                });
                w = b;
            } else {
                w = new OutsideDay(QString::number(date.day()), this);
            }
            cells_.push_back({date, inMonth, w});
        }
    } else {
        title_ = plainLabel(QString::number(shown_.year()), small, small.color, this);
        const auto monthBox = [](const QRectF& cell) {
            // Insets the cell by 4 px on each side and then caps the height at 34: a 72 by 42 cell
            // gives a box of 64 by 34.
            const QRectF m = cell.adjusted(kMonthMargin, kMonthMargin, -kMonthMargin, -kMonthMargin);
            const qreal h = std::min<qreal>(kDayBox, m.height());
            return QRectF(m.left(), m.center().y() - h / 2, m.width(), h);
        };
        for (int m = 1; m <= 12; ++m) {
            // The marked month is the one being browsed, which need not be the month of the value.
            auto* b = new CalendarButton(QString::fromLatin1(kMonthNames[m - 1]), m == shown_.month(), monthBox, this);
            b->setOnTap([self, m] {
                if (!self) return;
                // shown_ is set directly and not through showMonth(), so that the setView() below
                // does the one rebuild for both changes.
                self->shown_ = QDate(self->shown_.year(), m, 1);
                self->setView(View::month);
            });
            months_.push_back(b);
        }
    }
    // Places the new children before they are shown, so they do not flash at the corner.
    relayout();
    // Children added to a parent that is already visible stay hidden until shown explicitly. On a
    // first build they simply wait for the parent.
    for (QWidget* w : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_), title_}) w->show();
    for (QWidget* w : weekdayLabels_) w->show();
    for (const Cell& cell : cells_) cell.widget->show();
    for (QWidget* w : months_) w->show();
    updateGeometry();
    update();
}

// Adds up the same parts as relayout() places, so a change to one must be made in both. At width
// 240 the inside is 216, and five weeks of square cells add 216 / 7 * 5, about 154 px, below the
// header and weekday rows. The cell count is a multiple of 7, so the division loses no row.
int LumenCalendar::heightForWidth(int width) const {
    const qreal inner = std::max(0, width - 2 * kPanelPadding);
    const int header = std::max({previous_->sizeHint().height(), title_->sizeHint().height()});
    qreal h = kPanelPadding + header + kSpace;
    if (view_ == View::month) {
        h += lineOf(Lumen::text(this).labelTiny.font) + kSpace;
        h += (inner / 7) * qreal(cells_.size() / 7);
    } else {
        h += (inner / 3 / kMonthAspect) * 4;
    }
    return int(std::ceil(h + kPanelPadding));
}

QSize LumenCalendar::sizeHint() const { return {kDateWidthProperties, heightForWidth(kDateWidthProperties)}; }

void LumenCalendar::relayout() {
    const int w = width() > 0 ? width() : kDateWidthProperties;
    const qreal inner = w - 2 * kPanelPadding;
    // The arrows and the title may differ in height, so each is centred in a row as tall as the
    // taller kind.
    const int header = std::max({previous_->sizeHint().height(), title_->sizeHint().height()});
    int y = kPanelPadding;
    previous_->setGeometry(kPanelPadding, y + (header - previous_->sizeHint().height()) / 2, previous_->sizeHint().width(),
                           previous_->sizeHint().height());
    next_->setGeometry(w - kPanelPadding - next_->sizeHint().width(), y + (header - next_->sizeHint().height()) / 2,
                       next_->sizeHint().width(), next_->sizeHint().height());
    const QSize t = title_->sizeHint();
    title_->setGeometry((w - t.width()) / 2, y + (header - t.height()) / 2, t.width(), t.height());
    qreal top = y + header + kSpace;
    if (view_ == View::month) {
        const qreal cell = inner / 7;
        const int labelH = int(lineOf(Lumen::text(this).labelTiny.font));
        for (int i = 0; i < int(weekdayLabels_.size()); ++i)
            weekdayLabels_[std::size_t(i)]->setGeometry(QRectF(kPanelPadding + i * cell, top, cell, labelH).toRect());
        top += labelH + kSpace;
        for (int i = 0; i < int(cells_.size()); ++i) {
            // Each position is computed from the index and rounded on its own. At 30.86 px per
            // cell the rounding therefore does not add up across a row, as it would with a running
            // integer sum.
            const QRectF r(kPanelPadding + (i % 7) * cell, top + (i / 7) * cell, cell, cell);
            cells_[std::size_t(i)].widget->setGeometry(r.toRect());
        }
    } else {
        const qreal cw = inner / 3;
        const qreal ch = cw / kMonthAspect;
        for (int i = 0; i < int(months_.size()); ++i)
            months_[std::size_t(i)]->setGeometry(QRectF(kPanelPadding + (i % 3) * cw, top + (i / 3) * ch, cw, ch).toRect());
    }
}

void LumenCalendar::paintEvent(QPaintEvent*) { paintPanel(this); }

void LumenCalendar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::PopupFocusReason);
}

void LumenCalendar::resizeEvent(QResizeEvent*) { relayout(); }

// --- TimeWheel ---

TimeWheel::TimeWheel(std::vector<QString> items, QWidget* parent) : QWidget(parent), items_(std::move(items)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWheelWidth, kWheelHeight);
    setCursor(Qt::PointingHandCursor);
}

// The path for turns made by the user: it moves the wheel and reports a changed item.
// showCentred() is the silent counterpart for values from outside, which keeps a new value from
// echoing back as a change.
void TimeWheel::centre(int index) {
    // The inner max keeps the upper bound at 0 for an empty list, since clamp needs its bounds in
    // order.
    index = std::clamp(index, 0, std::max(0, int(items_.size()) - 1));
    // Set before the early return below, so that a short drag ending on the same item still snaps
    // back into place, without a report.
    offset_ = index * kWheelItem;
    update();
    if (index == centred_) return;
    centred_ = index;
    if (onCentred_) {
        auto fn = onCentred_;
        fn(index);
    }
}

void TimeWheel::showCentred(int index) {
    if (pressAt_) return;  // the user is turning it
    centred_ = std::clamp(index, 0, std::max(0, int(items_.size()) - 1));
    offset_ = centred_ * kWheelItem;
    update();
}

// The mark follows the value and the centre follows the turning, so the two can differ during a
// drag.
void TimeWheel::setMarked(std::optional<int> index) {
    if (marked_ == index) return;
    marked_ = index;
    update();
}

QRectF TimeWheel::itemRect(int index) const {
    // offset_ is how far the items are scrolled, in pixels. In the 200 px wheel at offset 72, item
    // 3 is centred at 100 + 72 - 72 = 100 and item 0 at 28.
    const qreal centreY = height() / 2.0 + index * kWheelItem - offset_;
    return {0, centreY - kWheelItem / 2.0, qreal(width()), qreal(kWheelItem)};
}

void TimeWheel::paintEvent(QPaintEvent*) {
    const LumenColors& c = Lumen::colors(this);
    const TextStyle style = Lumen::text(this).textSmall;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(style.font);
    const qreal half = height() / 2.0;
    for (int i = 0; i < int(items_.size()); ++i) {
        const QRectF r = itemRect(i);
        if (r.bottom() < 0 || r.top() > height()) continue;
        // Items fade towards the ends, as on a wheel turning away.
        const qreal distance = std::min<qreal>(1, std::abs(r.center().y() - half) / half);
        // Opacity falls from 1 at the middle to 0.4 at the ends. An item two places away is 48 of
        // 100 px off, which gives about 0.71.
        p.setOpacity(1 - 0.6 * distance);
        if (marked_ == i) {
            p.fillPath(LumenRadius::xs().path(r), c.primary.base);
            p.setPen(c.text.onPrimary);
        } else {
            p.setPen(c.text.secondary);
        }
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, items_[std::size_t(i)]);
    }
}

void TimeWheel::wheelEvent(QWheelEvent* event) {
    // Touchpads send many small deltas, while one notch of a common mouse wheel is 120. The
    // remainder is carried over: three deltas of 50 make 150, which turns one step and keeps 30.
    wheelRest_ += event->angleDelta().y();
    const int steps = int(wheelRest_ / 120);
    wheelRest_ -= steps * 120;
    // A positive delta, the wheel turned away from the user, goes to a lower index.
    if (steps != 0) centre(centred_ - steps);
    event->accept();
}

void TimeWheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // pressAt_ also serves as the sign that a press is in progress, which showCentred() checks.
    pressAt_ = event->position();
    pressOffset_ = offset_;
    dragged_ = false;
    event->accept();
}

void TimeWheel::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const qreal dy = event->position().y() - pressAt_->y();
    // Movement under 4 px still counts as a click. Once passed, the press stays a drag even if the
    // pointer comes back.
    if (std::abs(dy) >= 4) dragged_ = true;
    if (!dragged_) return;
    // Measured from the offset at the press, so move events do not add up errors. Pulling down
    // brings earlier items in, and the range ends at the last item, 264 for 12 items. The change
    // is reported on release, not here.
    offset_ = std::clamp<qreal>(pressOffset_ - dy, 0, (int(items_.size()) - 1) * kWheelItem);
    update();
    event->accept();
}

void TimeWheel::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressAt_ || event->button() != Qt::LeftButton) return;
    // Cleared before centre() runs, because its callback can bring the new value back through
    // showCentred(), which ignores calls during a press.
    pressAt_.reset();
    event->accept();
    if (dragged_) {
        // Snaps to the nearest item.
        centre(int(std::lround(offset_ / kWheelItem)));
        return;
    }
    // A click on an item turns it to the centre.
    for (int i = 0; i < int(items_.size()); ++i)
        if (itemRect(i).contains(event->position())) {
            // A click beyond the first or last item hits no rectangle and leaves the wheel as it
            // is.
            centre(i);
            return;
        }
}

// --- LumenTimePicker ---

LumenTimePicker::LumenTimePicker(QDateTime value, std::function<void(const QDateTime&)> onChanged, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), onChanged_(std::move(onChanged)) {
    setAttribute(Qt::WA_TranslucentBackground);
    std::vector<QString> hours, minutes;
    // Hours run from 00 to 11, so an item's index equals the hour modulo 12, and noon and midnight
    // both read 00.
    for (int i = 0; i < 12; ++i) hours.push_back(twoDigits(i));
    for (int i = 0; i < 60; ++i) minutes.push_back(twoDigits(i));
    hours_ = new TimeWheel(std::move(hours), this);
    minutes_ = new TimeWheel(std::move(minutes), this);
    meridian_ = new TimeWheel({QStringLiteral("AM"), QStringLiteral("PM")}, this);
    hours_->setObjectName("H");
    minutes_->setObjectName("M");
    meridian_->setObjectName("meridian");
    const TextStyle label = Lumen::text(this).labelSmall;
    for (const char* title : {"H", "M", ""}) titles_.push_back(plainLabel(QString::fromLatin1(title), label, label.color, this));
    hours_->setOnCentredChanged([this](int i) {
        const int h = value_.time().hour();
        // The half of the day is taken from the current value: at 15:20, turning to 04 reports
        // 16:20.
        report(QTime(h < 12 ? i : i + 12, value_.time().minute()));
    });
    minutes_->setOnCentredChanged([this](int i) { report(QTime(value_.time().hour(), i)); });
    meridian_->setOnCentredChanged([this](int i) {
        const int h = value_.time().hour();
        // Shifts by 12 only when the half changes: 15 becomes 3 for AM, 0 becomes 12 for PM, and
        // an hour already in the chosen half stays.
        const int hour = i == 0 ? (h >= 12 ? h - 12 : h) : (h < 12 ? h + 12 : h);
        report(QTime(hour, value_.time().minute()));
    });
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        const TextStyle l = Lumen::text(this).labelSmall;
        for (QWidget* t : titles_) {
            QPalette p = t->palette();
            p.setColor(QPalette::WindowText, l.color);
            t->setPalette(p);
        }
    });
    // The wheel callbacks are already connected, but this path uses showCentred(), so building the
    // picker reports no change.
    setValue(value_);
    relayout();
}

void LumenTimePicker::setValue(const QDateTime& value) {
    value_ = value;
    const int h = value_.time().hour();
    // Each wheel shows the value's item marked and centred.
    const int hour = h % 12, minute = value_.time().minute(), meridian = h < 12 ? 0 : 1;
    hours_->setMarked(hour);
    minutes_->setMarked(minute);
    meridian_->setMarked(meridian);
    hours_->showCentred(hour);
    minutes_->showCentred(minute);
    meridian_->showCentred(meridian);
}

// Keeps the date and drops the seconds. value_ is not updated here, so a turn of another wheel
// builds on this one only after the owner has returned the new value through setValue().
void LumenTimePicker::report(QTime time) {
    if (!onChanged_) return;
    auto fn = onChanged_;
    fn(QDateTime(value_.date(), time));
}

QSize LumenTimePicker::sizeHint() const {
    const int title = int(lineOf(Lumen::text(this).labelSmall.font));
    return {2 * kPanelPadding + 3 * kWheelWidth + 2 * kWheelGap, 2 * kPanelPadding + title + kWheelHeight};
}

void LumenTimePicker::relayout() {
    const int title = int(lineOf(Lumen::text(this).labelSmall.font));
    const int content = 3 * kWheelWidth + 2 * kWheelGap;
    // Centres the three wheels but keeps at least the panel padding. At width 114 the content is
    // 88, so x is 13.
    int x = std::max(kPanelPadding, (width() - content) / 2);
    // In the same order as titles_, since one index places a wheel and its title.
    TimeWheel* const wheels[] = {hours_, minutes_, meridian_};
    for (int i = 0; i < 3; ++i) {
        titles_[std::size_t(i)]->setGeometry(x, kPanelPadding, kWheelWidth, title);
        wheels[i]->move(x, kPanelPadding + title);
        x += kWheelWidth + kWheelGap;
    }
}

void LumenTimePicker::resizeEvent(QResizeEvent*) { relayout(); }

void LumenTimePicker::paintEvent(QPaintEvent*) { paintPanel(this); }

// --- LumenDateTime ---

LumenDateTime::LumenDateTime(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      dateField_(new DateTimeField(options_.properties, this)),
      timeField_(new DateTimeField(options_.properties, this)),
      datePopup_(new plinth::PopupMenu(dateField_)),
      timePopup_(new plinth::PopupMenu(timeField_)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dateField_->setObjectName("date");
    timeField_->setObjectName("time");
    datePopup_->setOffset({0, 8});
    datePopup_->setAlign(plinth::MenuAlign::bottomCenter);
    timePopup_->setOffset({0, 8});
    timePopup_->setAlign(plinth::MenuAlign::bottomRight);
    // A picker never covers its own field: short of room below it opens above or beside.
    datePopup_->setKeepTriggerClear(true);
    timePopup_->setKeepTriggerClear(true);
    if (options_.properties) {
        datePopup_->setWidth(kDateWidthProperties);
        timePopup_->setWidth(kTimeWidthProperties);
    }
    // The lumen menus' entrance, growing from each alignment's menu point, and their 200 ms exit.
    auto* entrance = new MenuEntrance(this);
    for (plinth::PopupMenu* popup : {datePopup_, timePopup_})
        dressPopup(popup, entrance, [popup](QWidget* box) {
            return plinth::menuPoint(popup->placedAlign(), QSizeF(box->size()));
        });
    QPointer<LumenDateTime> self(this);
    datePopup_->setMenuBuilder([self](plinth::PopupMenu::Toggle toggle) -> QWidget* {
        if (!self) return nullptr;
        // One tap completes the choice of a day, so the popup is toggled shut after the report.
        // The time picker below ignores its toggle and stays open, letting several wheels be
        // turned in turn.
        auto* calendar = new LumenCalendar(self->options_.value, [self, toggle](const QDateTime& v) {
            if (!self) return;
            self->report(v);
            toggle();
        }, self->options_.properties);
        return calendar;
    });
    timePopup_->setMenuBuilder([self](plinth::PopupMenu::Toggle) -> QWidget* {
        if (!self) return nullptr;
        auto* picker = new LumenTimePicker(self->options_.value, [self](const QDateTime& v) {
            if (self) self->report(v);
        });
        return picker;
    });
    dateField_->setOnTap(datePopup_->toggleFunction());
    timeField_->setOnTap(timePopup_->toggleFunction());
    setEnabled(options_.enabled);
    // Set directly because setEnabled() sends no change event when the state is already the same,
    // so changeEvent() cannot be relied on here.
    datePopup_->setEnabled(options_.enabled);
    timePopup_->setEnabled(options_.enabled);
    connect(&Theme::instance(), &Theme::changed, this, [this] { relayout(); });
    relabel();
}

LumenDateTime::~LumenDateTime() = default;

// Null while the popup holds no menu, which setValue() tests for.
LumenCalendar* LumenDateTime::calendar() const { return qobject_cast<LumenCalendar*>(datePopup_->menu()); }

LumenTimePicker* LumenDateTime::timePicker() const { return qobject_cast<LumenTimePicker*>(timePopup_->menu()); }

void LumenDateTime::report(const QDateTime& value) {
    if (!options_.onChanged) return;
    auto fn = options_.onChanged;
    fn(value);
}

void LumenDateTime::setValue(const QDateTime& value) {
    if (options_.value == value) return;
    // Stored before relabel(), which formats options_.value.
    options_.value = value;
    relabel();
    if (LumenCalendar* c = calendar()) c->setValue(value);
    if (LumenTimePicker* t = timePicker()) t->setValue(value);
}

void LumenDateTime::relabel() {
    dateField_->setText(formatSkeleton(options_.value, "yMMMMd"));
    // The j lets the locale choose between a 12-hour and a 24-hour clock.
    timeField_->setText(formatSkeleton(options_.value, "jm"));
    updateGeometry();
}

QSize LumenDateTime::sizeHint() const {
    const int gap = options_.properties ? 8 : 12;
    const QSize d = dateField_->sizeHint();
    const QSize t = timeField_->sizeHint();
    // Shares of the width: date 2 (1 with properties), time 1.
    const int share = std::max(options_.properties ? d.width() : (d.width() + 1) / 2, t.width());
    // The share is sized so that both fields fit. With a date of 150 and a time of 70, the plain
    // layout takes a share of 75 and a width of 3 * 75 + 12 = 237; with properties the share is
    // 150 and the width 308.
    return {share * (options_.properties ? 2 : 3) + gap, std::max(d.height(), t.height())};
}

QSize LumenDateTime::minimumSizeHint() const {
    return {dateField_->minimumSizeHint().width() + timeField_->minimumSizeHint().width() + 12, sizeHint().height()};
}

void LumenDateTime::relayout() {
    const int gap = options_.properties ? 8 : 12;
    const int shares = options_.properties ? 2 : 3;
    const int dateShares = options_.properties ? 1 : 2;
    const int room = std::max(0, width() - gap);
    const int dateWidth = room * dateShares / shares;
    const int h = height();
    dateField_->setGeometry(0, 0, dateWidth, h);
    // The time field takes what is left, so integer division loses no pixel: a plain width of 313
    // leaves 301, split into 200 and 101.
    timeField_->setGeometry(dateWidth + gap, 0, room - dateWidth, h);
}

void LumenDateTime::resizeEvent(QResizeEvent*) { relayout(); }

void LumenDateTime::changeEvent(QEvent* event) {
    // Qt also sends this event when a parent is enabled or disabled, so the popups follow that as
    // well.
    if (event->type() == QEvent::EnabledChange) {
        datePopup_->setEnabled(isEnabled());
        timePopup_->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

}  // namespace lumen
