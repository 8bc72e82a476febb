#pragma once
// Choosing and starting the host that shows the windows, and the screen picture.

#include <string>

namespace kestu {

// For a program's entry point, before it takes anything another start could wait on: with [host] type sdl,
// whether SDL can reach a display. When it cannot, one line on standard error says so and the answer is
// false (the program should end); the headless host needs no display.
bool DisplayAvailable();
// Installs the host named by [host] type (sdl, the default, or headless) and routes SIGTERM to WM_CLOSE
// of the main window. The program's entry point calls it once before creating windows. When SDL cannot
// open a display, the headless host is used instead.
void StartHost();
// Composes what changed and writes the whole screen as a PNG file.
bool SaveScreenPng(const std::string& path);

}  // namespace kestu
