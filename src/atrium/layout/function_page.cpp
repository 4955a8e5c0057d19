#include "atrium/layout/function_page.hpp"

#include "atrium/layout/folder_tree_file.hpp"
#include "atrium/layout/layout_page.hpp"
#include "atrium/layout/side_panel.hpp"

#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include <QPainter>
#include <algorithm>

namespace atrium {

namespace {

// A full-height panel on the surface colour with a border line on one side.
class SidePanel : public QWidget {
public:
    SidePanel(bool left, QWidget* parent) : QWidget(parent), left_(left) { setFixedWidth(kLayoutSidePanelWidth); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.fillRect(rect(), c.surface);
        p.fillRect(left_ ? QRect(width() - 1, 0, 1, height()) : QRect(0, 0, 1, height()), c.border.base);
    }

private:
    bool left_;
};

}  // namespace

bool openToSelection(lumen::FolderView* folder) {
    bool holds = false;
    for (QWidget* child : folder->childRows()) {
        if (auto* sub = qobject_cast<lumen::FolderView*>(child))
            holds = openToSelection(sub) || holds;
        else if (auto* file = qobject_cast<lumen::FileView*>(child))
            holds = file->row()->selected() || holds;
    }
    if (holds) folder->setOpen(true);
    return holds;
}

FunctionPage::FunctionPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FunctionPage"));
    left_ = new SidePanel(true, this);
    right_ = new SidePanel(false, this);
    empty_ = emptyPage(lumen::icons::functions, QStringLiteral("No Functions Yet"),
                       QStringLiteral("Functions of this layout will be listed and edited here."), this);
}

void FunctionPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    left_->setGeometry(0, 0, kLayoutSidePanelWidth, height());
    right_->setGeometry(std::max(0, width() - kLayoutSidePanelWidth), 0, kLayoutSidePanelWidth, height());
    empty_->setGeometry(kLayoutSidePanelWidth, 0, std::max(0, width() - 2 * kLayoutSidePanelWidth), height());
}

}  // namespace atrium
