#pragma once
// Choosing and starting the host that shows the windows, and the screen picture.

#include <string>

namespace kestu {

// For a program's entry point, before it takes anything another start could wait on: with [host] type sdl,
// whether SDL can reach a display. When it cannot, one line on standard error says so and the answer is
// false (the program should end); the headless host needs no display.
bool DisplayAvailable();
// Sets the environment the display libraries read at their start (see SdlHost::SetEnvironment). The program
// calls it first, while it has one thread: setenv beside another thread reading the environment is unsafe.
void SetDisplayEnvironment();
// Installs the host named by [host] type (sdl, the default, or headless) and routes SIGTERM to WM_CLOSE
// of the main window. The program's entry point calls it once before creating windows. When SDL cannot
// open a display, the headless host is used instead.
void StartHost();
// Composes what changed and writes the whole screen as a PNG file.
bool SaveScreenPng(const std::string& path);

}  // namespace kestu
