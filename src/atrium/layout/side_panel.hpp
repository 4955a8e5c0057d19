#pragma once
// The frame that the side panels of a layout's API and data-type tabs share,
// and the width of every side panel in a layout's tabs.

class QScrollArea;
class QWidget;

namespace atrium {

inline constexpr int kLayoutSidePanelWidth = 260;

// Gives `panel` the side panels' width and fills it with a transparent scroll
// area that scrolls down only; the caller sets what it scrolls.
QScrollArea* makeSidePanelScroll(QWidget* panel);

}  // namespace atrium
