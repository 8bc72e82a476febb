#include "library/ShellFolders.h"

#include "platform/sys/SpecialFolders.h"

namespace {

ShellFolder Folder(int csidl, bool withPath) {
  ShellFolder folder;
  WCHAR text[MAX_PATH] = {};
  if (kestu::GetSpecialFolderDisplayName(csidl, text, MAX_PATH)) folder.m_strName = text;
  // The library only reads these folders, so a missing one is not made (it lists as empty).
  if (withPath && SHGetSpecialFolderPath(nullptr, text, csidl, FALSE)) folder.m_strPath = text;
  return folder;
}

}  // namespace

ShellFolder DocumentsFolder() { return Folder(CSIDL_PERSONAL, true); }
ShellFolder DesktopFolder() { return Folder(CSIDL_DESKTOPDIRECTORY, true); }
ShellFolder ComputerFolder() { return Folder(CSIDL_DRIVES, false); }
