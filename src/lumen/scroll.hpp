#pragma once
// Scroll areas that paint nothing of their own: the page, panel or dialog
// under them shows through in either theme.
//
// QScrollArea::setWidget turns the scrolled widget's autoFillBackground on,
// so a plain scroll area fills its content with the application palette's
// window colour (Qt's light grey, whatever the theme), and turning it off
// before setWidget does not stick. The viewport's palette is made transparent
// instead: the viewport and every widget it scrolls (set before or after,
// replaced later) inherit it, and a child that sets its own fill keeps it.
//
//     auto* scroll = lumen::transparentScrollArea(this);
//     scroll->setWidget(content);

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace lumen {

// Makes `area` paint nothing itself: no frame, and neither the viewport nor
// what it scrolls fills with the palette's window or base colour.
void makeScrollTransparent(QAbstractScrollArea* area);

// A new scroll area made transparent, resizing its widget to the viewport.
QScrollArea* transparentScrollArea(QWidget* parent = nullptr);

}  // namespace lumen
