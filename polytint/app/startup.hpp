#pragma once
// Polytint's start: the window when a display is there, else the unattended run.
#include <string>
#include <vector>

namespace polytint {

// True when the program can open a window: a platform other than "offscreen" is asked for, or an X11
// or Wayland display is named in the environment.
bool WindowSystemAvailable(const std::vector<std::string>& args);

// The window program: creates the main window (exit code 1 when no working folders are found), stores
// up to three command-line names made absolute, runs until the window closes.
int RunWindow(int& argc, char** argv);

} // namespace polytint
