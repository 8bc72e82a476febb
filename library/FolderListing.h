#pragma once
// The contents the file browser's list shows: a folder (its folders, then its media files, each group in
// name order), the drives, or the root view (documents, the computer, then the desktop's contents).

#include "platform/base/Types.h"

#include <string>

// The list a listing fills: the browser's list widget, or a plain table in tests and tools.
class IBrowserList {
 public:
  virtual ~IBrowserList() = default;
  virtual int GetRowCount() const = 0;
  virtual void DeleteAllRows() = 0;
  // Appends a row that keeps its own copy of the path; 0 when the list is full.
  virtual int AppendRow(const std::u16string& text, const std::u16string& path, int kind) = 0;
  // Moves the cursor without drawing; the panel repaints the list afterwards.
  virtual void SetCursorRow(int row) = 0;
};

// The list's capacity: rows beyond it are not added.
inline constexpr int kBrowserListCapacity = 1000;

// Lists what a tree node stands for: null path = the root view, empty = the drives, otherwise the folder.
// With clear the list is emptied first (the root and drives views always start empty).
void ListFolder(IBrowserList& list, const std::u16string* path, BOOL clear, BOOL ascending);
// Appends the folder's folders and then its media files; every row appended is in that order.
void AppendFolderRows(IBrowserList& list, const std::u16string& folder, BOOL ascending);
void ListDrives(IBrowserList& list);
void ListRootView(IBrowserList& list, BOOL ascending);
