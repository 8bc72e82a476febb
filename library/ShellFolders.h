#pragma once
// The shell's own names and paths for the documents folder, the desktop and the computer.

#include <string>

struct ShellFolder {
  std::u16string m_strName;  // the display name the shell gives it
  std::u16string m_strPath;  // its Windows path; empty for the computer or when the folder cannot be had
};

ShellFolder DocumentsFolder();
ShellFolder DesktopFolder();
ShellFolder ComputerFolder();
