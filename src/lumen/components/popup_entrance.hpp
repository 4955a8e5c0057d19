#pragma once
// The entrance of the design system's overlay panels (the select's list, the
// date and time pickers): the panel grows from 0.8 to full size about the
// point it opens from while fading in, over 200 ms with an ease-out, and
// plays backwards when its popup starts closing. Nothing happens while
// animations are off.

class QWidget;

namespace plinth {
class PopupMenu;
}

namespace lumen {

void playPopupEntrance(QWidget* content, plinth::PopupMenu* popup);

}  // namespace lumen
