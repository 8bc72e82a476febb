/*
 * Checks lengths first, so the later subtractions cannot wrap: "D:\a.mp3" with "a.mp3" puts the
 * separator at index 8 - 5 - 1 = 2.
 */
#include "library/PlayListEntry.h"

bool PathFitsPlayList(std::u16string_view path, std::u16string_view name) {
  if (name.empty() || path.size() >= MAX_PATH || path.size() < name.size() + 1) return false;
  if (path.substr(path.size() - name.size()) != name || path[path.size() - name.size() - 1] != u'\\') return false;
  if (name.find_first_of(u"\\/") != std::u16string_view::npos) return false;
  return path.find_first_of(u"|\r\n") == std::u16string_view::npos;
}
