#pragma once
// The design system's text tooltip over plinth::Tooltip: a small framed note
// (padding 8, surface fill, a 1-pixel border.base border, corners 4) with one
// message in textSmall, centred, shown below the control's centre 8 away after
// 500 ms of hover, or at once on a long press until the next tap.
//
//     new lumen::LumenTooltip(QStringLiteral("Copied to the clipboard"), copyButton);  // goes with the button
//
// The message is plain text; a long one wraps within the room the window
// leaves on the narrower side of the control.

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
    explicit LumenTooltipNote(QString message, QWidget* parent = nullptr);

    const QString& message() const { return message_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
};

class LumenTooltip : public QObject {
    Q_OBJECT

public:
    // A QObject child of `control`: it goes with the control. Every use opens
    // below the centre (the one alignment the tooltip behaviour places) in
    // the small size.
    LumenTooltip(QString message, QWidget* control, plinth::MenuAlign align = plinth::MenuAlign::bottomCenter,
                 WidgetSize size = WidgetSize::small);
    ~LumenTooltip() override;

    const QString& message() const { return message_; }
    // Shown from the next showing on.
    void setMessage(QString message) { message_ = std::move(message); }
    plinth::Tooltip* behaviour() const { return tooltip_; }
    // The note while shown, else null.
    LumenTooltipNote* note() const;

private:
    QString message_;
    QPointer<plinth::Tooltip> tooltip_;
};

}  // namespace lumen
