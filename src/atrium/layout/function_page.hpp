#pragma once
// The functions branch of a layout: the work area framed by the two side
// panels the other editors have, with the empty state between them.

#include <QWidget>

namespace atrium {

class FunctionPage : public QWidget {
public:
    explicit FunctionPage(QWidget* parent = nullptr);

    QWidget* leftPanel() const { return left_; }
    QWidget* rightPanel() const { return right_; }
    QWidget* emptyState() const { return empty_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* left_;
    QWidget* right_;
    QWidget* empty_;
};

}  // namespace atrium
