#pragma once
// The design system's text tooltip over plinth::Tooltip: a framed note (the
// size's padding, surface fill, a 1-pixel border.base border, the size's
// corners) with one message in the size's text style, centred, shown 8 away
// from the control at its alignment after 500 ms of hover, or at once on a
// long press until the next tap. Every use takes the defaults: below the
// centre, small (padding 8, corners 4, textSmall).
//
//     new lumen::LumenTooltip(QStringLiteral("Copied to the clipboard"), copyButton);  // goes with the button
//
// The message is plain text; a long one wraps within the room the window
// leaves on the side it grows towards.

#include "lumen/widget_size.hpp"
#include "plinth/menu_align.hpp"
#include "plinth/tooltip.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace lumen {

// The note a tooltip shows.
class LumenTooltipNote : public QWidget {
public:
    explicit LumenTooltipNote(QString message, WidgetSize size = WidgetSize::small, QWidget* parent = nullptr);

    const QString& message() const { return message_; }
    WidgetSize widgetSize() const { return size_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
    WidgetSize size_;
};

class LumenTooltip : public QObject {
    Q_OBJECT

public:
    // A QObject child of `control`: it goes with the control.
    LumenTooltip(QString message, QWidget* control, plinth::MenuAlign align = plinth::MenuAlign::bottomCenter,
                 WidgetSize size = WidgetSize::small);
    ~LumenTooltip() override;

    const QString& message() const { return message_; }
    // Shown from the next showing on.
    void setMessage(QString message) { message_ = std::move(message); }
    plinth::Tooltip* behaviour() const { return tooltip_; }
    WidgetSize size() const { return size_; }
    // The note while shown, else null.
    LumenTooltipNote* note() const;

private:
    QString message_;
    WidgetSize size_;
    QPointer<plinth::Tooltip> tooltip_;
};

}  // namespace lumen
