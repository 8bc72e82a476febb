#pragma once
// The two file formats of the play list store. A play list file has one line per entry,
// "|<folder>|<name>|<resume seconds>|-1", then "|_list_idx_|<cursor>", "|_play_idx_|<mark>" and
// "|_scrl_idx_|0". The index file names the lists and counts their entries, then "|_currlist_|<list>";
// only that last key is read back.

#include "library/CPlayList.h"

#include <string>
#include <vector>

// Appends the entries of the file to the list (what fits) and reports the stored cursor and playing mark
// (0 and -1 when the file has none). The entry lines that did not fit go to pUnloaded, as they were read,
// when it is given. 0 when the file cannot be opened.
int ReadPlayListFile(const WCHAR* path, CPlayList& list, int* pSavedCursor, int* pSavedMark,
                     std::vector<std::u16string>* pUnloaded = nullptr);
// The lines of the list's file, in order: the list's entries, then the unloaded entry lines, then the keys.
std::vector<std::u16string> PlayListFileLines(const CPlayList& list,
                                              const std::vector<std::u16string>* pUnloaded = nullptr);
// The current list the file names, -1 when it names none. 0 when the file cannot be opened.
int ReadUserListIndexFile(const WCHAR* path, int* pCurrent);
// The lines of the index file for the six lists' entry counts and the current list.
std::vector<std::u16string> UserListIndexLines(const int* counts, int listCount, int current);
