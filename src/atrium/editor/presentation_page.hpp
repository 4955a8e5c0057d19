#pragma once
// The screen of the visual editor for one page or component: the insert
// panel (while the insert tool is on) or the files panel on the left, the
// canvas with its floating tools bar in the middle, the properties column on
// the right. Until the editor's state is derived it is the loading mark.
// Each newly opened page is fitted to the window once, right after it shows.
// While the realtime connection is lost a badge at the canvas's top right
// says so (edits still reach the server; other members' do not arrive).

#include "atrium/editor/presentation_details_model.hpp"
#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_ids.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/state/connection_view_model.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace atrium {

class AnimationPanel;
class BreakpointsPanel;
class EditorCanvas;
class FilesPanel;
class InsertPanel;
class PropertiesColumn;
class SideColumn;
class ToolsPanel;

class PresentationPage : public QWidget {
    Q_OBJECT
public:
    PresentationPage(ProviderContainer& container, PresentationIds ids, QWidget* parent = nullptr);
    ~PresentationPage() override;

    EditorCanvas* canvas() const { return canvas_; }
    InsertPanel* insertPanel() const { return insert_; }
    FilesPanel* filesPanel() const { return files_; }
    // Shown while an animation element is selected; null otherwise.
    AnimationPanel* animationPanel() const { return animation_; }
    BreakpointsPanel* breakpointsPanel() const;
    ToolsPanel* toolsPanel() const { return tools_; }
    PropertiesColumn* propertiesColumn() const { return properties_; }
    // Shown while the realtime connection is being re-established.
    QWidget* offlineIndicator() const { return offline_; }
    bool isLoading() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(const PresentationDetailsState& state);
    void followView(const PresentationViewModel::State& state);
    void followSelection();
    void scheduleFit();
    void placeTools();
    void followConnection(ConnectionStatus status);

    ProviderContainer& container_;
    PresentationIds ids_;
    std::shared_ptr<PresentationDetailsModel> details_;
    std::shared_ptr<PresentationViewModel> view_;
    std::shared_ptr<PresentationFormViewModel> form_;
    std::shared_ptr<ConnectionViewModel> connection_;
    sprig::Subscription detailsSub_, viewSub_, formSub_, connectionSub_;
    QStackedLayout* stack_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* editor_ = nullptr;
    QWidget* centre_ = nullptr;
    EditorCanvas* canvas_ = nullptr;
    InsertPanel* insert_ = nullptr;
    FilesPanel* files_ = nullptr;
    PropertiesColumn* properties_ = nullptr;
    ToolsPanel* tools_ = nullptr;
    QWidget* offline_ = nullptr;
    QWidget* animationDivider_ = nullptr;
    AnimationPanel* animation_ = nullptr;
    std::optional<std::string> fitted_;  // the open id last fitted
};

}  // namespace atrium
