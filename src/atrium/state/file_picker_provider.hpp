#pragma once
// The platform's file picker, for the screens that let the user choose files
// (icons, images). The composition root provides its own; tests a fake.

#include "atrium/providers/provider_container.hpp"

namespace platform {
class FilePicker;
}

namespace atrium {

extern const Provider<platform::FilePicker> filePickerProvider;

}  // namespace atrium
