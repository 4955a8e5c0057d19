#pragma once
// The three ways a screen opens a dialog, all in the window's overlay layer
// over a barrier that closes it on a tap outside:
//
//   showFormDialog   a side sheet against the right edge (260 wide, from 100
//                    below the top to the bottom) holding a form; sheets
//                    opened from a sheet stack on top of it;
//   showHelperDialog a floating panel above the centre (search palettes,
//                    pickers), at most maxWidth x 480;
//   showNormalDialog a centred dialog over a dimmed window (confirmations).
//
// While animations are on, a sheet slides in and the other two fade in and
// grow from their centre, over 300 ms. Each returns at once with the open Dialog. A button inside closes it with
// closeDialog(this). A dialog about an item that may go away while it is open
// (another member deletes it) is told so through closeWhen.
//
//     auto* dialog = atrium::showNormalDialog(this, new atrium::DeleteDialog("page", name, remove));
//     dialog->closeWhen(itemGone);

#include "sprig/stream.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace plinth {
class Barrier;
}

namespace atrium {

enum class DialogKind { form, helper, normal };

inline constexpr int kFormSheetWidth = 260;
inline constexpr int kFormSheetTop = 100;
inline constexpr int kHelperMaxWidth = 760;
inline constexpr int kHelperMaxHeight = 480;
inline constexpr int kNormalWidth = 560;
inline constexpr int kDialogTransitionMs = 300;

// The framed panel of an open dialog; its barrier covers the window.
class Dialog : public QWidget {
    Q_OBJECT

public:
    ~Dialog() override;

    DialogKind kind() const { return kind_; }
    QWidget* content() const { return content_; }
    plinth::Barrier* barrier() const { return barrier_; }
    // The barrier's accessible name: "Form" or "Helper Dialog".
    QString barrierLabel() const;
    bool closing() const { return closing_; }

    // Plays the closing transition, then removes the dialog and its barrier.
    // Closing twice is harmless.
    void close();
    // Closes the dialog once `gone` yields true.
    void closeWhen(sprig::Stream<bool> gone);

    QSize sizeHint() const override;

signals:
    // Emitted once, when the dialog starts to close.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend Dialog* openDialog(QWidget*, QWidget*, DialogKind, int);
    Dialog(DialogKind kind, QWidget* content, int width, plinth::Barrier* barrier);
    void place();
    void setProgress(qreal t);
    void finish();

    DialogKind kind_;
    QPointer<QWidget> content_;
    int width_;
    QPointer<plinth::Barrier> barrier_;
    const QObject* watched_ = nullptr;
    qreal progress_ = 1;  // 0 closed, 1 open
    bool closing_ = false;
    QVariantAnimation* animation_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    QPointer<QWidget> shadow_;  // helper dialogs only
    sprig::Subscription goneSub_;
};

// `anchor` is any widget of the window the dialog opens over.
Dialog* showFormDialog(QWidget* anchor, QWidget* form);
Dialog* showHelperDialog(QWidget* anchor, QWidget* content, int maxWidth = kHelperMaxWidth);
Dialog* showNormalDialog(QWidget* anchor, QWidget* content, int width = kNormalWidth);
Dialog* openDialog(QWidget* anchor, QWidget* content, DialogKind kind, int width);

// The dialog `inside` belongs to, or null.
Dialog* dialogOf(const QWidget* inside);
// Closes the dialog `inside` belongs to; false when it is in none.
bool closeDialog(const QWidget* inside);
// The dialogs open over `anchor`'s window, lowest first.
std::vector<Dialog*> openDialogs(QWidget* anchor);

}  // namespace atrium
