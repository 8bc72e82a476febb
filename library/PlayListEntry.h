#pragma once
// A play list entry and the files that are added to a list as a batch.

#include "platform/base/Types.h"

#include <string>
#include <string_view>

// The item data of a play list row.
struct PlayListEntry {
  std::u16string m_strPath;  // full path of the media file: folder, '\', file name
  int m_iResume = -1;        // whole seconds into the file where playback last stopped; -1 = from the start
};

// A file to be appended to a play list: its full path and the name the row shows (the path's last part).
struct PlayListFile {
  std::u16string m_strPath;
  std::u16string m_strName;
};

// True when a file can live in a play list: its line in the list file reads back as the same path, and that
// path opens the same file. A '|' would split the line, a line break would end it early, a '\' or '/' inside
// the name would move the folder boundary, and a path of MAX_PATH or more does not fit the player.
bool PathFitsPlayList(std::u16string_view path, std::u16string_view name);
