#pragma once
// The date-and-time control: two fields side by side. The date opens a month
// calendar (with a month-of-year view); the time opens three wheels for hour,
// minute and AM/PM. Controlled: each pick is reported through onChanged and
// the caller passes the new value back with setValue.
//
//     auto* due = new lumen::LumenDateTime({.value = task.due, .onChanged = [this](const QDateTime& v) { setDue(v); }});
//
// Texts are formatted by ICU in the default locale ("March 3, 2025", "5:42 PM").

#include "lumen/widget_size.hpp"
#include "plinth/button.hpp"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace plinth {
class PopupMenu;
}

namespace lumen {

class LumenButton;
class LumenTextButton;

// `dateTime` formatted with an ICU skeleton ("yMMMMd", "jm", "MMMM") in the
// default ICU locale.
QString formatSkeleton(const QDateTime& dateTime, const char* skeleton);

// The field that opens a picker: the value's text in a box.
class DateTimeField : public plinth::NoFocusButton {
    Q_OBJECT

public:
    DateTimeField(bool properties, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool properties() const { return properties_; }
    QColor fillColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMarginsF inner() const;

    QString text_;
    bool properties_;
};

// The month calendar of the date popup.
class LumenCalendar : public QWidget {
    Q_OBJECT

public:
    enum class View { month, year };

    LumenCalendar(QDateTime value, std::function<void(const QDateTime&)> onChanged, bool properties,
                  QWidget* parent = nullptr);

    View view() const { return view_; }
    // The first day of the month shown.
    QDate shownMonth() const { return shown_; }
    void showMonth(QDate month);
    void setView(View view);
    void setValue(const QDateTime& value);

    // The month view's cells, in order: the days of the previous month, the
    // month's own, then those of the next.
    struct Cell {
        QDate date;
        bool inMonth = false;
        QWidget* widget = nullptr;
    };
    const std::vector<Cell>& cells() const { return cells_; }
    // Leading cells: the weekday of the first of `month`, Sunday 0.
    static int leadingDays(QDate month);
    QString headerText() const;
    LumenButton* previousButton() const { return previous_; }
    LumenButton* nextButton() const { return next_; }
    QWidget* titleButton() const { return title_; }
    // The year view's month buttons, January first.
    const std::vector<QWidget*>& monthButtons() const { return months_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void relayout();
    void pickDay(QDate day);

    QDateTime value_;
    std::function<void(const QDateTime&)> onChanged_;
    bool properties_;
    View view_ = View::month;
    QDate shown_;
    LumenButton* previous_ = nullptr;
    LumenButton* next_ = nullptr;
    QWidget* title_ = nullptr;  // the month's text button, or the year's label
    std::vector<Cell> cells_;
    std::vector<QWidget*> months_;
    std::vector<QWidget*> weekdayLabels_;
};

// One scroll wheel of the time picker: fixed-height items around a centred one.
class TimeWheel : public QWidget {
    Q_OBJECT

public:
    TimeWheel(std::vector<QString> items, QWidget* parent = nullptr);

    int centred() const { return centred_; }
    // Scrolls so that `index` is centred; reports it when it changed.
    void centre(int index);
    // Scrolls so that `index` is centred without reporting it (the value shown).
    void showCentred(int index);
    // The item drawn marked (the one matching the value), if any.
    void setMarked(std::optional<int> index);
    std::optional<int> marked() const { return marked_; }
    const std::vector<QString>& items() const { return items_; }
    void setOnCentredChanged(std::function<void(int)> fn) { onCentred_ = std::move(fn); }
    // Where item `index` is drawn now.
    QRectF itemRect(int index) const;

    QSize sizeHint() const override { return {24, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<QString> items_;
    int centred_ = 0;
    qreal offset_ = 0;  // scroll in pixels: item i is centred at offset i * 24
    std::optional<int> marked_;
    std::optional<QPointF> pressAt_;
    qreal pressOffset_ = 0;
    bool dragged_ = false;
    qreal wheelRest_ = 0;
    std::function<void(int)> onCentred_;
};

// The three wheels of the time popup.
class LumenTimePicker : public QWidget {
    Q_OBJECT

public:
    LumenTimePicker(QDateTime value, std::function<void(const QDateTime&)> onChanged, QWidget* parent = nullptr);

    void setValue(const QDateTime& value);
    TimeWheel* hours() const { return hours_; }
    TimeWheel* minutes() const { return minutes_; }
    TimeWheel* meridian() const { return meridian_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void report(QTime time);
    void relayout();

    QDateTime value_;
    std::function<void(const QDateTime&)> onChanged_;
    TimeWheel* hours_;
    TimeWheel* minutes_;
    TimeWheel* meridian_;
    std::vector<QWidget*> titles_;
};

struct LumenDateTimeOptions {
    QDateTime value = {};
    bool enabled = true;
    std::function<void(const QDateTime&)> onChanged = {};
    WidgetSize size = WidgetSize::small;
    bool properties = false;
};

class LumenDateTime : public QWidget {
    Q_OBJECT

public:
    using Options = LumenDateTimeOptions;

    explicit LumenDateTime(Options options, QWidget* parent = nullptr);
    ~LumenDateTime() override;

    const QDateTime& value() const { return options_.value; }
    // Shown at once, also in an open picker.
    void setValue(const QDateTime& value);
    void setOnChanged(std::function<void(const QDateTime&)> fn) { options_.onChanged = std::move(fn); }

    DateTimeField* dateField() const { return dateField_; }
    DateTimeField* timeField() const { return timeField_; }
    plinth::PopupMenu* datePopup() const { return datePopup_; }
    plinth::PopupMenu* timePopup() const { return timePopup_; }
    // The pickers while open, else null.
    LumenCalendar* calendar() const;
    LumenTimePicker* timePicker() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void report(const QDateTime& value);
    void relabel();
    void relayout();

    Options options_;
    DateTimeField* dateField_;
    DateTimeField* timeField_;
    plinth::PopupMenu* datePopup_;
    plinth::PopupMenu* timePopup_;
};

}  // namespace lumen
