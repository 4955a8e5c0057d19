/*
 * Works out the canvas zoom and pan, and moves the editor's state from one value to the next. The
 * methods that change it copy the current state, alter the copy and hand it to set(), the one
 * place that publishes. The fit commands share fitTransform(), while zooming in and out goes
 * through scaleBy() and its limits. A theme choice leaves this state alone: it goes to the
 * function given at construction, which the provider binds to the preferences.
 */
#include "atrium/editor/presentation_details_model.hpp"

#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/state/atrium_services.hpp"

#include <algorithm>
#include <cmath>

namespace atrium {

const char* toString(CursorType cursor) {
    switch (cursor) {
        case CursorType::cursor: return "CursorType.cursor";
        case CursorType::insert: return "CursorType.insert";
        case CursorType::drag: return "CursorType.drag";
    }
    return "CursorType.cursor";
}

const char* toString(FileTab tab) {
    switch (tab) {
        case FileTab::pages: return "FileTab.pages";
        case FileTab::widgets: return "FileTab.widgets";
        case FileTab::assets: return "FileTab.assets";
    }
    return "FileTab.pages";
}

std::optional<QSizeF> breakpointPageSize(std::string_view breakpoint) {
    if (breakpoint == "mobile") return QSizeF(430, 932);
    if (breakpoint == "tablet") return QSizeF(1133, 744);
    if (breakpoint == "desktop") return QSizeF(1280, 832);
    return std::nullopt;
}

// Each hypot is the length on the canvas of a unit step along page x or page y; for a uniform
// scale the two are equal.
double PresentationDetailsState::scale() const {
    return std::max(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
}

// Undoes x * sx + dx axis by axis, which holds as long as there is no rotation or shear. With
// scale 0.5 and dx 100, canvas x 300 gives page x 400.
QPointF PresentationDetailsState::toPage(QPointF canvas) const {
    const double sx = transform.m11(), sy = transform.m22();
    // A zero scale cannot be divided by, so the answer is then the page's origin.
    if (sx == 0 || sy == 0) return {};
    return {(canvas.x() - transform.dx()) / sx, (canvas.y() - transform.dy()) / sy};
}

std::string PresentationDetailsState::toString() const {
    auto number = [](double v) { return QString::number(v, 'g', 17).toStdString(); };
    std::string map;
    for (const auto& [key, value] : uiState) map += (map.empty() ? "" : ", ") + key + ": " + value;
    return std::string("PresentationDetailsState(fileTab: ") + atrium::toString(fileTab) +
           ", cursor: " + atrium::toString(cursor) + ", dragging: " + (dragging ? "true" : "false") +
           ", transform: [" + number(transform.m11()) + ", " + number(transform.m12()) + ", " +
           number(transform.m21()) + ", " + number(transform.m22()) + ", " + number(transform.dx()) + ", " +
           number(transform.dy()) + "], uiState: {" + map + "}, pageSize: Size(" + number(pageSize.width()) + ", " +
           number(pageSize.height()) + "))";
}

std::string zoomLabel(double scale) {
    const double percent = scale * 100;
    // 0.07 * 100 is 7.000000000000001: a hair above a whole percent is that percent.
    const double nearest = std::round(percent);
    // The tolerance grows with the percentage, and the 1.0 keeps it from vanishing near zero.
    // 0.7233 gives 72.33 and shows 73; the smallest zoom scale, far below one percent, shows 1 and
    // not 0.
    const double shown = std::abs(percent - nearest) <= 1e-9 * std::max(1.0, nearest) ? nearest : std::ceil(percent);
    return QString::number(shown, 'f', 0).toStdString() + "%";
}

QTransform fitTransform(QSizeF content, QSizeF window, double margin) {
    double w = std::max(0.0, content.width());
    double h = std::max(0.0, content.height());
    // Just one side gets its margin: once w has grown by 160 the next test fails, so square
    // content counts as wide.
    if (w >= h) w += 160;
    if (h >= w) h += margin;
    const bool wide = w >= h;
    // A window smaller than the panels around the canvas still leaves a pixel.
    const double areaW = std::max(1.0, window.width() - 581);
    const double areaH = std::max(1.0, window.height() - 168);
    double s = 1;
    // The longer side alone sets the scale. A 430 x 932 frame with margin 80 is 1012 high; a 1440
    // x 900 window leaves 859 x 732, so s is 732 / 1012, about 0.723.
    if (wide && w >= areaW) s = areaW / w;
    if (!wide && h >= areaH) s = areaH / h;
    // Along the longer side the content starts at a fixed offset, scaled with it: 80 is half of
    // the added width. Along the other side it is centred; in the example above x is about 274 and
    // y about 29.
    const double x = wide ? 80 * s : (areaW - w * s) / 2;
    const double y = wide ? (areaH - h * s) / 2 : 40 * s;
    return QTransform(s, 0, 0, s, x, y);
}

void PresentationDetailsModel::set(State next) {
    // A state equal to the current one is not published, so repeating a command does not wake the
    // listeners.
    if (next == state()) return;
    state_.setState(std::move(next));
}

void PresentationDetailsModel::changeFileTab(FileTab tab) {
    State next = state();
    next.fileTab = tab;
    set(std::move(next));
}

void PresentationDetailsModel::changeCursor(CursorType cursor) {
    State next = state();
    next.cursor = cursor;
    set(std::move(next));
}

void PresentationDetailsModel::changeDragging(bool dragging) {
    State next = state();
    next.dragging = dragging;
    set(std::move(next));
}

void PresentationDetailsModel::updateTransformation(const QTransform& transform) {
    State next = state();
    next.transform = transform;
    set(std::move(next));
}

void PresentationDetailsModel::updatePageSize(QSizeF size) {
    State next = state();
    next.pageSize = size;
    set(std::move(next));
}

void PresentationDetailsModel::updateUiState(const std::string& key, const std::string& value) {
    State next = state();
    next.uiState.insert_or_assign(key, value);
    // The frame changes in the same step as the entry, so listeners never see the new breakpoint
    // with the old size. An unknown name is still stored but keeps the current frame.
    if (key == "breakpoint")
        if (auto size = breakpointPageSize(value)) next.pageSize = *size;
    set(std::move(next));
}

void PresentationDetailsModel::scaleBy(double factor) {
    State next = state();
    const double now = next.scale();
    const double target = std::clamp(now * factor, kMinScale, kMaxScale);
    // The division below needs a positive, finite scale; otherwise the transformation is left as
    // it is.
    if (now <= 0 || !std::isfinite(now)) return;
    // At a limit k is less than the factor asked for: doubling from 0.75 * kMaxScale gives k =
    // 4/3. A scale already out of range, which updateTransformation() lets through, is brought
    // back to the limit.
    const double k = target / now;
    const QTransform& t = next.transform;
    // Scaled on the page side: the translation stays.
    next.transform = QTransform(t.m11() * k, t.m12() * k, t.m21() * k, t.m22() * k, t.dx(), t.dy());
    set(std::move(next));
}

void PresentationDetailsModel::zoomIn() { scaleBy(2); }
void PresentationDetailsModel::zoomOut() { scaleBy(0.5); }

void PresentationDetailsModel::zoomTo100() {
    State next = state();
    next.transform = QTransform::fromTranslate(next.transform.dx(), next.transform.dy());
    set(std::move(next));
}

void PresentationDetailsModel::zoomToFit(QSizeF window) {
    State next = state();
    next.transform = fitTransform(next.pageSize, window, 64);
    set(std::move(next));
}

void PresentationDetailsModel::initialScreenZoom(QSizeF window) {
    State next = state();
    next.transform = fitTransform(next.pageSize, window, 80);
    set(std::move(next));
}

void PresentationDetailsModel::zoomToSelection(QSizeF window, std::optional<QRectF> element) {
    State next = state();
    // A rect without width or height gives nothing to fit, so it counts as no selection.
    if (!element || element->isEmpty()) {
        next.transform = fitTransform(next.pageSize, window, 80);
        return set(std::move(next));
    }
    // Scaled as a fit of the element's size, and moved so that the element
    // (not the page's origin) lies in the middle of the available area.
    const double s = fitTransform(element->size(), window, 80).m11();
    const double areaW = std::max(1.0, window.width() - 581);
    const double areaH = std::max(1.0, window.height() - 168);
    // The centre is in page coordinates and must be scaled before it is subtracted. A 200 x 100
    // element at (100, 200) in a 1440 x 900 window keeps scale 1; its centre (200, 250) moves to
    // (429.5, 366) by a translation of (229.5, 116).
    const QPointF centre = element->center() * s;
    next.transform = QTransform(s, 0, 0, s, areaW / 2 - centre.x(), areaH / 2 - centre.y());
    set(std::move(next));
}

QCoro::Task<bool> PresentationDetailsModel::changeTheme(bool dark) {
    // A model built without a save function reports the choice as not stored.
    if (!saveTheme_) co_return false;
    auto saving = saveTheme_(dark);
    co_return co_await saving;
}

const Provider<PresentationDetailsModel> presentationDetailsModelProvider{
    "presentationDetailsModelProvider", Lifetime::releaseWhenUnused, [](ProviderContainer& c, const NoKey&) {
        std::shared_ptr<PreferencesLocalRepository> preferences = c.read(atriumProvider)->preferences;
        return std::make_shared<PresentationDetailsModel>([preferences](bool dark) -> QCoro::Task<bool> {
            // The result is reduced to stored or not stored; the reason for a failure goes no
            // further.
            auto saving = preferences->saveTheme(dark ? keystone::ThemeMode::dark : keystone::ThemeMode::light);
            co_return (co_await saving).has_value();
        });
    }};

}  // namespace atrium
