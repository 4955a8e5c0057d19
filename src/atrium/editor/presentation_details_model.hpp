#pragma once
// The visual editor's own state that is neither project data nor stored or
// sent: the canvas tool, whether a pan is under way, the zoom-and-pan of the
// canvas, the preview state (breakpoint, page-view pages), the device frame
// and the files panel's tab. One instance is shared by every editor screen
// and dropped when none shows it, so leaving the editor resets the zoom.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include "keystone/elements/ui_state.hpp"

#include <QCoro/QCoroTask>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>
#include <string>

namespace atrium {

enum class CursorType { cursor, insert, drag };
enum class FileTab { pages, widgets, assets };

const char* toString(CursorType cursor);
const char* toString(FileTab tab);

// The device frame of "mobile", "tablet" and "desktop"; none for any other name.
std::optional<QSizeF> breakpointPageSize(std::string_view breakpoint);

struct PresentationDetailsState {
    FileTab fileTab = FileTab::pages;
    CursorType cursor = CursorType::cursor;
    bool dragging = false;
    // Page coordinates to canvas coordinates: a uniform scale and a translation.
    QTransform transform;
    keystone::UiState uiState{{"breakpoint", "mobile"}};
    QSizeF pageSize{430, 932};

    bool operator==(const PresentationDetailsState&) const = default;

    // The largest scale of the transformation along its axes.
    double scale() const;
    // A point of the canvas in page coordinates. Worked out from the scale and
    // the translation: QTransform calls scales below 1e-6 not invertible.
    QPointF toPage(QPointF canvas) const;
    // "PresentationDetailsState(fileTab: …, cursor: …, …)".
    std::string toString() const;
};

// The zoom as shown: the smallest whole percent not below the scale, "73%".
// A scale that is a whole percent up to float error shows that percent.
std::string zoomLabel(double scale);

// Scales that the zoom commands keep to, so the transformation stays
// invertible and finite.
inline constexpr double kMinScale = 1.0 / (1 << 20);
inline constexpr double kMaxScale = double(1 << 20);

// The transformation that fits content of `content` into a window of `window`
// with the extra height margin `margin`, never above 100%. The available area
// is at least one pixel on each side, so the scale stays positive.
QTransform fitTransform(QSizeF content, QSizeF window, double margin);

class PresentationDetailsModel {
public:
    using State = PresentationDetailsState;
    // Where the theme choice goes (the preferences store in the application).
    using SaveTheme = std::function<QCoro::Task<bool>(bool dark)>;

    explicit PresentationDetailsModel(SaveTheme saveTheme = {}) : saveTheme_(std::move(saveTheme)) {}

    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    void changeFileTab(FileTab tab);
    void changeCursor(CursorType cursor);
    void changeDragging(bool dragging);
    void updateTransformation(const QTransform& transform);
    void updatePageSize(QSizeF size);
    // Sets one preview entry; a known breakpoint also sets its device frame.
    void updateUiState(const std::string& key, const std::string& value);

    // Double and halve the scale keeping the page's top-left corner in place;
    // 100% keeps it too. Bounded by kMinScale and kMaxScale.
    void zoomIn();
    void zoomOut();
    void zoomTo100();
    // Fit the device frame into the window (margins 64 and 80).
    void zoomToFit(QSizeF window);
    void initialScreenZoom(QSizeF window);
    // Fits the selected element (its rect in page coordinates) and centres it
    // in the available area; without one, like initialScreenZoom.
    void zoomToSelection(QSizeF window, std::optional<QRectF> element);

    // Stores the theme choice: dark or light, never the system's.
    QCoro::Task<bool> changeTheme(bool dark);

private:
    void set(State next);
    void scaleBy(double factor);

    StateHolder<State> state_;
    SaveTheme saveTheme_;
};

extern const Provider<PresentationDetailsModel> presentationDetailsModelProvider;

}  // namespace atrium
