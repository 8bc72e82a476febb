#pragma once
// Windows of other processes of the same user. Each process publishes its top-level windows in a small
// file under [paths] runtime and listens on a datagram socket there; FindWindow hands out local proxy
// handles for foreign windows, and requests to a proxy travel over the socket. A dead peer is skipped
// (its files are removed) and never blocks the caller.

#include "platform/base/Types.h"

namespace kestu {

enum class RemoteOp : int { Post = 1, Show = 2, Foreground = 3, Focus = 4 };

HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName);
bool IsRemoteWindow(HWND hWnd);
// Whether the process behind a proxy still runs.
bool RemoteWindowAlive(HWND hWnd);
// Sends the request without waiting for an answer; FALSE when the peer is gone.
BOOL RemoteRequest(HWND hWnd, RemoteOp op, UINT message, WPARAM wParam, LPARAM lParam);
// Starts listening and writes the window list; called when the process creates its first window.
void StartRemoteWindows();
void PublishLocalWindows();
void StopRemoteWindows();

}  // namespace kestu
