#pragma once
// Polytint's start: the window when a display is there, else the unattended run.
#include <string>
#include <vector>

namespace polytint {

// True when the program can open a window: an X11 or Wayland display is named in the environment and
// neither the arguments ("-platform offscreen") nor QT_QPA_PLATFORM ask for the offscreen platform.
bool WindowSystemAvailable(const std::vector<std::string>& args);

// The window program: creates the main window (exit code 1 when no working folders are found), stores
// up to three command-line names made absolute, runs until the window closes.
int RunWindow(int& argc, char** argv);

} // namespace polytint
