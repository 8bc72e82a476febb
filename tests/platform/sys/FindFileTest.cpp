/*
 * Runs file searches by Windows path over entries that the tests create through Linux paths. The
 * List helper carries one search from first match to close and returns name and attribute pairs in
 * the order delivered, so a comparison checks order as well as content. The tests cover pattern
 * matching, search handle lifetime, the error code for different failures, and names whose bytes
 * are not UTF-8.
 */
#include "SysFixture.h"

#include "platform/base/LastError.h"
#include "platform/sys/FindFile.h"
#include "platform/sys/KernelObject.h"

#include <vector>

namespace kestu::test {
namespace {

using FindFileTest = SysTest;

struct Found {
  std::u16string name;
  DWORD attributes;
  bool operator==(const Found&) const = default;
};

std::vector<Found> List(const std::u16string& pattern, DWORD* error = nullptr) {
  std::vector<Found> out;
  WIN32_FIND_DATA data;
  HANDLE h = FindFirstFile(pattern.c_str(), &data);
  // error is written on this path alone, so after a successful search it still holds whatever the
  // caller had in it.
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return out;
  }
  // The first match arrives together with the handle, so it is stored before FindNextFile is asked
  // for another.
  do out.push_back({data.cFileName, data.dwFileAttributes});
  while (FindNextFile(h, &data));
  // The loop ends on any failure, so the error code is what tells a finished listing from a broken
  // one.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return out;
}

TEST_F(FindFileTest, ListsDotsThenEntriesInNameOrder) {
  std::u16string folder = MakeFolder("find");
  std::string dir = m_home + "/find";
  std::filesystem::create_directories(dir + "/b");
  std::filesystem::create_directories(dir + "/A");
  WriteText(dir + "/c", "");
  WriteText(dir + "/x.MP3", "12345");
  WriteText(dir + "/noext", "");
  WriteText(dir + "/_first", "");  // after the letters, as NTFS orders by upper case
  std::filesystem::create_directory_symlink(dir + "/b", dir + "/loop");

  // In upper case x is 0x58 and _ is 0x5F, so _first comes last; in lower case the letters start
  // at 0x61 and it would come before A. The link to a folder is expected with the reparse
  // attribute and without the directory one.
  const std::vector<Found> expected = {
      {u".", FILE_ATTRIBUTE_DIRECTORY},       {u"..", FILE_ATTRIBUTE_DIRECTORY},
      {u"A", FILE_ATTRIBUTE_DIRECTORY},       {u"b", FILE_ATTRIBUTE_DIRECTORY},
      {u"c", FILE_ATTRIBUTE_ARCHIVE},         {u"loop", FILE_ATTRIBUTE_REPARSE_POINT},
      {u"noext", FILE_ATTRIBUTE_ARCHIVE},     {u"x.MP3", FILE_ATTRIBUTE_ARCHIVE},
      {u"_first", FILE_ATTRIBUTE_ARCHIVE},
  };
  EXPECT_EQ(List(folder + u"\\*.*"), expected);
  EXPECT_EQ(List(folder + u"\\*"), expected);
  EXPECT_EQ(List(folder + u"\\*.mp3"), (std::vector<Found>{{u"x.MP3", FILE_ATTRIBUTE_ARCHIVE}}));
  EXPECT_EQ(List(folder + u"\\?.mp3").size(), 1u);
  EXPECT_EQ(List(folder + u"\\NOEXT.*").size(), 1u);  // ".*" also matches no ending
  EXPECT_EQ(List(folder + u"\\X.mp3").size(), 1u);    // a plain name, any case

  WIN32_FIND_DATA data;
  HANDLE h = FindFirstFile((folder + u"\\x.mp3").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_FALSE(CloseHandle(h));  // search handles close with FindClose only
  EXPECT_TRUE(FindClose(h));
  // The handle value is stale after FindClose and must be refused, not read as the end of a
  // listing.
  EXPECT_FALSE(FindNextFile(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FindFileTest, DriveRootsHaveNoDotsAndMissingThingsReportWhy) {
  WriteText(m_removable + "/clip.avi", "");
  EXPECT_EQ(List(u"E:\\*.*"), (std::vector<Found>{{u"clip.avi", FILE_ATTRIBUTE_ARCHIVE}}));

  std::u16string folder = MakeFolder("empty");
  EXPECT_EQ(List(folder + u"\\*.*").size(), 2u);  // only "." and ".."
  DWORD error = 0;
  EXPECT_TRUE(List(folder + u"\\*.avi", &error).empty());
  // The folder exists and nothing in it matches. A missing folder or drive gives
  // ERROR_PATH_NOT_FOUND instead, as the next cases check.
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(List(u"C:\\no-such-folder\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(List(u"Q:\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(List(u"C:\\..\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  WIN32_FIND_DATA data;
  EXPECT_EQ(FindFirstFile(nullptr, &data), INVALID_HANDLE_VALUE);
}

TEST_F(FindFileTest, NamesThatAreNotUtf8StillOpenWhatWasListed) {
  std::u16string folder = MakeFolder("latin1");
  const std::string raw = "caf\xE9 \xC7\xD1.mp3";  // Latin-1 and CP949 bytes, not UTF-8
  WriteText(m_home + "/latin1/" + raw, "data");
  auto listed = List(folder + u"\\*.mp3");
  ASSERT_EQ(listed.size(), 1u);
  // A byte that does not fit UTF-8 becomes 0xDC00 plus the byte, so 0xE9 gives 0xDCE9. Valid UTF-8
  // never decodes to a lone surrogate, so the name can be turned back into the same bytes.
  EXPECT_EQ(listed[0].name, u"caf\xDCE9 \xDCC7\xDCD1.mp3");
  std::u16string path = folder + u"\\" + listed[0].name;
  HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  CloseHandle(h);
  EXPECT_EQ(*LinuxToWindowsPath(m_home + "/latin1/" + raw), path);
  EXPECT_EQ(*WindowsToLinuxPath(path), m_home + "/latin1/" + raw);
}

}  // namespace
}  // namespace kestu::test
