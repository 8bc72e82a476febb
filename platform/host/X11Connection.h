#pragma once
// Surviving the loss of the X server's connection.

namespace kestu {

// Xlib meets a dead connection (the server crashed, restarted or the session ended) inside whatever call
// reads from it, and by default ends the process there with exit(1); the exit handlers then wait on the dead
// connection for ever. Once this ran, onLost runs instead (on the thread that met the loss, once) and Xlib
// returns to its caller; every later call on the connection returns at once, except those that wait for a
// particular event, which never return: after the loss the caller must leave the connection alone.
// display is Xlib's Display of that connection, which must already be loaded in the process. False when Xlib
// cannot return from a loss (libX11 before 1.7): onLost still runs, then Xlib ends the process.
bool WatchX11Connection(void* display, void (*onLost)());

}  // namespace kestu
