#pragma once
// The bar across the top of a layout's workspace: the project's picture and
// name, "/", the layout's name; on the right a preview button and the export.
// While the visual editor is the current branch its centre holds the
// breakpoint tabs and the device select of the canvas.
//
// The export button starts the export of the layout and opens the export
// panel below it: each step as it begins, then the project folder, or the
// failing step with its message and the tool's output. A tap while an export
// runs starts nothing (the export says so) and shows the panel again.

#include "atrium/layout/layout_view_model.hpp"

#include "sprig/stream.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace plinth {
class PopupMenu;
}
namespace lumen {
class LumenButton;
class LumenTabs;
class LumenText;
class ProfileImage;
}  // namespace lumen

namespace atrium {

class LayoutExport;
class PresentationDetailsModel;
struct ExportState;
enum class LayoutTab;

// The export's steps and outcome, from the export's state.
class ExportPanel : public QWidget {
public:
    ExportPanel(std::shared_ptr<LayoutExport> exporter, QWidget* parent = nullptr);

    // What the panel shows now, one line per row (tests and the screens tool).
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(const ExportState& state);

    std::shared_ptr<LayoutExport> exporter_;
    QVBoxLayout* rows_;
    QPlainTextEdit* output_;
    std::vector<QPointer<QLabel>> labels_;
    sprig::Subscription sub_;
};

class LayoutTopBar : public QWidget {
public:
    LayoutTopBar(ProviderContainer& container, std::shared_ptr<LayoutExport> exporter, QWidget* parent = nullptr);
    ~LayoutTopBar() override;

    // The view state and the current side-bar entry to show.
    void setState(const LayoutViewState& state, LayoutTab tab);

    lumen::LumenButton* exportButton() const { return export_; }
    // The open export panel, else null.
    ExportPanel* exportPanel() const;
    QString projectName() const;
    QString layoutName() const;
    // The breakpoint tabs and device select, shown on the visual editor only.
    QWidget* centre() const { return centre_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startExport();
    void followDetails();
    void placeCentre();

    ProviderContainer& container_;
    std::shared_ptr<LayoutExport> exporter_;
    std::optional<LayoutViewState> state_;
    QHBoxLayout* row_;
    QWidget* avatarBox_;
    lumen::ProfileImage* avatar_ = nullptr;
    lumen::LumenText* project_;
    lumen::LumenText* layout_;
    lumen::LumenButton* export_;
    plinth::PopupMenu* panel_;
    QPointer<ExportPanel> openPanel_;
    QWidget* centre_;
    QHBoxLayout* centreRow_;
    std::shared_ptr<PresentationDetailsModel> details_;
    sprig::Subscription detailsSub_;
};

}  // namespace atrium
