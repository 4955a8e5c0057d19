/*
 * Makes one dialog-based file picker on first read and keeps it for the run, handing it out as the
 * interface.
 */
#include "atrium/state/file_picker_provider.hpp"

#include "platform/file_picker.hpp"

namespace atrium {

const Provider<platform::FilePicker> filePickerProvider{
    "filePickerProvider", Lifetime::keepForRun,
    [](ProviderContainer&, const NoKey&) -> std::shared_ptr<platform::FilePicker> {
        return std::make_shared<platform::DialogFilePicker>();
    }};

}  // namespace atrium
