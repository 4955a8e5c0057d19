#pragma once
// What the General and Team tabs of a project's settings share: the tab that
// shows the loading mark until its state is there, and their dialogs' title
// row and "Cancel".

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace lumen {
class LumenButton;
}

namespace atrium {

// A settings tab on the background colour: the loading mark, or its frame.
class SettingsTabPage : public QWidget {
public:
    explicit SettingsTabPage(QWidget* parent = nullptr);

protected:
    // What the tab shows once its state is there; the subclass fills it.
    QWidget* frame() const { return frame_; }
    void showFrame(bool shown);
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* loading_;
    QWidget* frame_;
};

// The title row of a dialog with its close button, then a line.
void dialogHeader(QWidget* dialog, QVBoxLayout* column, const QString& title);

// A dialog's "Cancel": it closes the dialog.
lumen::LumenButton* dialogCancelButton(QWidget* dialog);

}  // namespace atrium
