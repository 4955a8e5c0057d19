#pragma once
// Qt shows the widgets a shown layout takes, and lays a widget out after its
// children change, on the event loop's next turn; a page shown during an
// input event lays itself out with its children still counted hidden. A
// press that comes before that turn (the second press of a double click
// whose first tap opened a page) would land on a widget of no size.

class QWidget;

namespace lumen {

// Shows what the layouts under the shown `root` took (unless hidden on
// purpose) and lays `root` and everything in it out now.
void layOutNow(QWidget* root);

}  // namespace lumen
