#pragma once
// The canvas's preview state: "breakpoint" names the breakpoint shown, an
// element id holds the index of the branch or page shown or "disabled".

#include <map>
#include <string>

namespace keystone {

using UiState = std::map<std::string, std::string, std::less<>>;

}  // namespace keystone
