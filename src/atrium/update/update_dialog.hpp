#pragma once
// The update dialog and the listener that shows it when the updater finds a
// newer version that was not skipped and is not being downloaded. At most one
// dialog is open at a time.

#include "plinth/overlay_host.hpp"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace platform {
class Updater;
}
namespace lumen {
class LumenButton;
}
class QLabel;

namespace atrium {

class UpdateDialogWidget : public QWidget {
public:
    // `openUrl` opens the release page where the program cannot replace itself.
    UpdateDialogWidget(platform::Updater& updater, std::function<void(const QUrl&)> openUrl,
                       QWidget* parent = nullptr);

    lumen::LumenButton* mainButton() const { return main_; }
    lumen::LumenButton* skipButton() const { return skip_; }  // null for a mandatory update
    QLabel* message() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void mainTapped();

    platform::Updater& updater_;
    std::function<void(const QUrl&)> openUrl_;
    QLabel* message_;
    lumen::LumenButton* main_;
    lumen::LumenButton* skip_ = nullptr;
};

class UpdateDialogListener : public QObject {
public:
    // Shows the dialog over `window`'s overlay layer when due, now and after
    // each change of the updater.
    UpdateDialogListener(platform::Updater& updater, QWidget* window, std::function<void(const QUrl&)> openUrl);
    ~UpdateDialogListener() override;

    UpdateDialogWidget* dialog() const { return dialog_; }
    plinth::Barrier* barrier() const { return barrier_; }

private:
    void maybeShow();

    platform::Updater& updater_;
    QPointer<QWidget> window_;
    std::function<void(const QUrl&)> openUrl_;
    QPointer<plinth::Barrier> barrier_;
    QPointer<UpdateDialogWidget> dialog_;
};

}  // namespace atrium
