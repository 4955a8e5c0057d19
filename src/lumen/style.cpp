/*
 * Replaces the geometry and painting of scroll bars and passes other controls to Fusion. One
 * function computes where the handle and the page areas lie, and the painting code asks it for the
 * handle, so what is drawn matches the area that reacts to the mouse. Colours are looked up at
 * each paint, so the style itself holds no theme state.
 */
#include "lumen/style.hpp"

#include "lumen/lumen.hpp"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace lumen {
namespace {

constexpr int kBarExtent = 12;
// Trimmed from each side when painting only: a bar 12 thick shows a handle 6 thick, while the full
// thickness still takes the mouse.
constexpr int kHandleInset = 3;
constexpr int kHandleMinLength = 24;

class LumenStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the Fusion instance.
    LumenStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ScrollBarExtent: return kBarExtent;
        case PM_ScrollBarSliderMin: return kHandleMinLength;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // No arrow buttons: the groove is the whole bar and the handle moves along all of it.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        // The cast gives null for an option of another type, so such a call goes to the base style
        // instead of reading fields that are not there.
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const QRect r = bar->rect;
        const int length = horizontal ? r.width() : r.height();
        const int range = bar->maximum - bar->minimum;
        int handle = length;
        if (range > 0) {
            // The handle takes the visible page's share of the content. With length 200, range 900
            // and page step 100 that is 100 * 200 / 1000 = 20, raised to the minimum of 24. The
            // 64-bit product keeps long documents from overflowing. The lower bound shrinks with a
            // bar shorter than 24, because std::clamp requires it not to exceed the upper one.
            const qint64 wanted = qint64(bar->pageStep) * length / (qint64(range) + bar->pageStep);
            handle = int(std::clamp<qint64>(wanted, std::min(kHandleMinLength, length), length));
        }
        // The handle's start can travel over length - handle. Continuing the example, position 450
        // of 900 lands at 88 of 176, so the handle covers 88 to 112 with 88 left on either side.
        // sliderPosition is used so that the handle follows a drag even when the value is not
        // updated until release.
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                  bar->upsideDown);
        auto span = [&](int from, int size) {
            return horizontal ? QRect(r.x() + from, r.y(), size, r.height())
                              : QRect(r.x(), r.y() + from, r.width(), size);
        };
        QRect out;
        switch (sub) {
        case SC_ScrollBarGroove: out = r; break;
        case SC_ScrollBarSlider: out = span(start, handle); break;
        case SC_ScrollBarSubPage: out = span(0, start); break;
        case SC_ScrollBarAddPage: out = span(start + handle, length - start - handle); break;
        default: return {};  // the arrow buttons and the first and last lines
        }
        // Mirrors the result inside the bar for right-to-left layouts. Vertical bars come out
        // unchanged, as their parts span the full width.
        return visualRect(bar->direction, r, out);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // With nothing to scroll the handle would fill the whole bar, so none is painted.
        if (bar->maximum == bar->minimum) return;
        // Styles may be asked to paint without a widget; the application's brightness then stands
        // in, as there are no ancestors to search for an override.
        const LumenColors& c = widget ? Lumen::colors(widget) : Lumen::colors(Theme::instance().brightness());
        // The hover or pressed state belongs to the whole bar, so the handle is highlighted only
        // when it is also the active part.
        const bool hot = (bar->activeSubControls & SC_ScrollBarSlider)
                         && (bar->state & (State_Sunken | State_MouseOver));
        const QRectF handle =
            QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)).adjusted(kHandleInset, kHandleInset,
                                                                                          -kHandleInset, -kHandleInset);
        if (handle.isEmpty()) return;
        // Half the shorter side gives fully rounded ends: the smallest vertical handle, 12 by 24,
        // is painted 6 by 18 with radius 3.
        const qreal radius = std::min(handle.width(), handle.height()) / 2;
        QPainterPath path;
        path.addRoundedRect(handle, radius, radius);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, hot ? c.border.strong : c.border.medium);
        painter->restore();
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The corner between two scroll bars shows the page, like their tracks.
        if (element == PE_PanelScrollAreaCorner) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

}  // namespace

QStyle* makeStyle() { return new LumenStyle; }

// The cast keeps repeated calls from replacing a style already in place. The application takes
// ownership of the new one.
void installStyle() {
    if (!dynamic_cast<LumenStyle*>(QApplication::style())) QApplication::setStyle(makeStyle());
}

}  // namespace lumen
