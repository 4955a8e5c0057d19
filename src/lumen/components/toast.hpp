#pragma once
// Toasts: the application's current toast messages as a column of small
// coloured notes at the bottom centre of the window, in the overlay host's
// Toast layer. The list, its creation and its timed removal belong to the
// engine's toast queue (keystone::Toasts, on the injectable clock); the
// column only shows whatever list it is given last.
//
//     auto* toasts = new lumen::LumenToast(windowContent);   // goes with the content
//     toasts->bind(services.toasts);                          // follows the queue
//
// A toast keeps its widget (and so its finished entrance) while its message
// stays in the list, so toasts after a removed one move up without
// replaying their entrance.

#include "keystone/core/toasts.hpp"
#include "lumen/loading.hpp"

#include <QObject>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QVariantAnimation;

namespace lumen {

using keystone::LumenToastMessage;
using keystone::ToastType;


// One note. Its object name is the message id; its text is drawn in
// textSmall, plain text.
class LumenToastNote : public QWidget {

public:
    explicit LumenToastNote(LumenToastMessage message, QWidget* parent = nullptr);

    const LumenToastMessage& message() const { return message_; }
    void setMessage(LumenToastMessage message);
    void setOnTap(std::function<void()> fn) { onTap_ = std::move(fn); }

    QColor fillColor() const;
    QColor textColor() const;
    // The loading toast's spinner ("toast_loading_indicator"), else null.
    LumenSpinner* spinner() const { return spinner_; }
    // Entrance progress, 0 to 1 (1 once shown, or at once with animations off).
    qreal entrance() const { return entrance_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF textRect() const;
    void syncSpinner();

    LumenToastMessage message_;
    std::function<void()> onTap_;
    QPointer<LumenSpinner> spinner_;
    QVariantAnimation* entranceAnimation_ = nullptr;
    qreal entrance_ = 0;
    bool entered_ = false;
    mutable QStaticText text_;
    mutable QFont textFont_;
};

class LumenToast : public QObject {

public:
    // Shows the toasts over `content`'s window; goes when `content` goes.
    explicit LumenToast(QWidget* content);
    ~LumenToast() override;

    // Shows exactly these messages, oldest (top) first.
    void setMessages(const std::vector<LumenToastMessage>& messages);
    // Follows the queue's list from now on; a tap on a toast removes it from the queue.
    void bind(keystone::Toasts& toasts);
    // Runs with a toast's id when the toast is tapped (closing it is up to the caller).
    void setOnClose(std::function<void(const std::string& id)> fn) { onClose_ = std::move(fn); }

    // The column on the overlay host, and its notes in order.
    QWidget* column() const { return column_; }
    std::vector<LumenToastNote*> notes() const;

private:
    void relayout();

    QPointer<QWidget> content_;
    QPointer<QWidget> column_;
    std::vector<QPointer<LumenToastNote>> notes_;
    std::function<void(const std::string&)> onClose_;
    std::unique_ptr<keystone::Toasts::Subscription> subscription_;
};

}  // namespace lumen
