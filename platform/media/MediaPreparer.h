#pragma once
// Loads GStreamer and the plugins the most common files need (MP4 with H.264 and AAC, MP3) ahead of the first
// file: loading the decoders' libraries takes hundreds of milliseconds, which the user would otherwise wait for
// at the first play. Files of other formats load their own plugins when they are opened.

namespace kestu {

// Starts the loading at once on a thread of its own. The program calls it first thing, before it reaches the
// display: on a core of its own the load runs beside the window's start rather than after it, and a file
// played as soon as the window is up finds the decoders loaded or loading there rather than loading and
// relocating them on the user-interface thread. Once per process.
void PrepareMediaInBackground();
// Tells the thread to stop and waits for it (at most one plugin's load). The program calls it before it
// returns from main: a library still loading while the process exits would have its static objects
// destroyed by the exit before the thread could be waited for. The exit does the same as a last resort.
void StopMediaPreparation();

}  // namespace kestu
