#pragma once
// The layer's own folders, from [paths] in platform.ini with the usual Linux defaults. One place, so that every
// service finds the same folders.

#include <string>

namespace kestu {

// The folder drive C: stands for: [paths] home, else $HOME.
std::string HomeFolder();
// The layer's data folder (registry store): [paths] data, else $XDG_DATA_HOME/kestu or ~/.local/share/kestu.
std::string DataFolder();
// The per-user runtime folder (locks, device state), the one place every component (the program and the
// device's libraries) keeps such files: [paths] runtime, else $XDG_RUNTIME_DIR, else /tmp/kestu-<uid>.
// Created when missing (mode 0700; a folder of the user's own that others may read is closed to them). A
// folder that is not the user's alone (another owner, writable by others, a symbolic link) is not used: "run" in the data folder takes its place, and when
// that is not the user's either, a fresh folder made for this process under /tmp.
std::string RuntimeFolder();

}  // namespace kestu
