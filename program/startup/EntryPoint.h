#pragma once
// The program's entry point, in the steps a test can run one by one: start-up up to the shown main
// window, the message loop, and what follows the loop.

#include "program/startup/AppObjects.h"
#include "platform/base/Types.h"

// Exit code of a second start while the program runs.
inline constexpr int kExitAlreadyRunning = 16;

// Step 1: when the guard says another instance runs, asks that instance's main window to restore and takes
// it to the front, and returns 1 (this start must end with 16). 0 when this is the only instance.
int HandOverToRunningInstance(const CEkSingleInstance& guard);
// Steps 2 to 7: COM, program folder, codec environment, volume maximum, language, settings. 0 when COM was
// already initialised on this thread (the start must end with 16), else 1.
int InitializeProcess();
// Steps 8 and 9: window class, skin and host, then the full-screen main window (topmost on small screens),
// whose creation builds the frames. Null when the window could not be created.
HWND CreateMainWindow(CkestuCamWnd& mainWindow, HINSTANCE hInstance);
// Step 11: keeps the handle and shows the window through the widget show (focused, not-topmost).
void ShowMainWindow(CkestuCamWnd& mainWindow, HWND hWnd);

// Steps 1 to 11. 1 when the message loop should run; otherwise 0 with the process's exit code in *exitCode
// (16 for a second instance, 0 when the window was not created).
int StartUp(AppObjects& objects, HINSTANCE hInstance, int* exitCode);
// Step 12: gets, translates and dispatches until the quit message; returns its code.
int RunMessageLoop();
// Step 13: the last cursor destroyed, COM uninitialised, the settings written. Returns quitCode.
int FinishRun(int quitCode);
// All of it: the process's exit code.
int kestuCamMain(AppObjects& objects, HINSTANCE hInstance);
