#pragma once
// Key constants of the platform: the command modifier of shortcuts (Ctrl on
// Linux; Qt maps Command to the same modifier on macOS) and the key that
// deletes a selection.

#include <Qt>

namespace plinth {

struct Platforms {
    static constexpr Qt::KeyboardModifier cmd = Qt::ControlModifier;
    static constexpr Qt::Key cmdKey = Qt::Key_Control;
    static constexpr Qt::Key deleteKey = Qt::Key_Backspace;
};

}  // namespace plinth
