#pragma once
// The functions branch of a layout: the work area framed by the two side
// panels the other editors have, with nothing between them yet.

#include <QWidget>

namespace atrium {

class FunctionPage : public QWidget {
public:
    explicit FunctionPage(QWidget* parent = nullptr);

    QWidget* leftPanel() const { return left_; }
    QWidget* rightPanel() const { return right_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* left_;
    QWidget* right_;
};

}  // namespace atrium
