#pragma once

namespace atrium {

// Runs Framewright: builds the window and the event loop; returns the exit code.
int runApplication(int argc, char** argv);

}  // namespace atrium
