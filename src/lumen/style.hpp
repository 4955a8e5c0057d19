#pragma once
// The application's widget style: Fusion, with scroll bars drawn in the
// theme. Qt's own scroll bars are light grey with arrow buttons whatever the
// theme; ours are a rounded handle in the border colours over a track that
// paints nothing, so the page under them shows in both themes.
//
// Install it once, after the QApplication exists and before any window:
//
//     lumen::installStyle();

class QStyle;

namespace lumen {

// A new instance of the style (the caller owns it).
QStyle* makeStyle();
// Makes the style the application's (nothing when it already is).
void installStyle();

}  // namespace lumen
