/*
 * Runs file searches over real folders made on disk and checks which names a pattern matches,
 * which attributes come back, which error a failed search leaves and how long the folder stays
 * open. List carries one search through to its end and returns what it met, and DotsThenByName
 * gives that result a fixed order for comparing with a literal list. Where the moment of a look-up
 * or the handle itself matters, the tests call FindFirstFile, FindNextFile and FindClose directly.
 * The last test follows a listed name on into CreateFile and the path conversions.
 */
#include "SysFixture.h"

#include "platform/base/LastError.h"
#include "platform/sys/FindFile.h"
#include "platform/sys/KernelObject.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kestu::test {
namespace {

using FindFileTest = SysTest;

// The part of a find record the tests compare. The defaulted equality lets EXPECT_EQ compare whole
// vectors, order included.
struct Found {
  std::u16string name;
  DWORD attributes;
  bool operator==(const Found&) const = default;
};

// An empty result means the search could not start. Only then is *error written, so after a
// successful search it keeps its former value.
std::vector<Found> List(const std::u16string& pattern, DWORD* error = nullptr,
                        FINDEX_SEARCH_OPS search = FindExSearchNameMatch, FINDEX_INFO_LEVELS level = FindExInfoBasic) {
  std::vector<Found> out;
  WIN32_FIND_DATA data;
  HANDLE h = FindFirstFileEx(pattern.c_str(), level, &data, search, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return out;
  }
  // The first call has already filled data, so the entry is stored before FindNextFile overwrites
  // it.
  do out.push_back({data.cFileName, data.dwFileAttributes});
  while (FindNextFile(h, &data));
  // A false result means either the end or a failure, and only the error code tells which. It is
  // read before FindClose, which could change it.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return out;
}

// The entries come in the file system's order; "." and ".." stay first, the rest is compared as a set.
std::vector<Found> DotsThenByName(std::vector<Found> found) {
  // Only the leading run of dot entries keeps its order. The rest is sorted by UTF-16 code unit,
  // case and all.
  auto rest = std::find_if(found.begin(), found.end(), [](const Found& f) { return f.name != u"." && f.name != u".."; });
  std::sort(rest, found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
  return found;
}

// The iterator's own descriptor is in the count too. It is there each time, so it cancels out when
// two counts are compared.
size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(FindFileTest, ListsDotsThenEveryEntryWithItsAttributes) {
  // MakeFolder returns the folder's Windows path for the searches, while dir is its Linux path for
  // filling it.
  std::u16string folder = MakeFolder("find");
  std::string dir = m_home + "/find";
  std::filesystem::create_directories(dir + "/b");
  std::filesystem::create_directories(dir + "/A");
  WriteText(dir + "/c", "");
  WriteText(dir + "/x.MP3", "12345");
  WriteText(dir + "/noext", "");
  WriteText(dir + "/.hidden", "");
  WriteText(dir + "/ro", "");
  // No write bit is left for anyone, and the expected list shows this as READONLY.
  std::filesystem::permissions(dir + "/ro", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  std::filesystem::create_directory_symlink(dir + "/b", dir + "/loop");
  std::filesystem::create_symlink(dir + "/c", dir + "/file-link");
  std::filesystem::create_symlink(dir + "/nothing", dir + "/dangling");

  // Written in the order DotsThenByName yields: ".hidden" before "A", and "A" before "b", because
  // capitals have lower code units than small letters.
  const std::vector<Found> expected = {
      {u".", FILE_ATTRIBUTE_DIRECTORY},
      {u"..", FILE_ATTRIBUTE_DIRECTORY},
      {u".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
      {u"A", FILE_ATTRIBUTE_DIRECTORY},
      {u"b", FILE_ATTRIBUTE_DIRECTORY},
      {u"c", FILE_ATTRIBUTE_ARCHIVE},
      {u"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
      {u"file-link", FILE_ATTRIBUTE_ARCHIVE},  // a link to a file is the file
      {u"loop", FILE_ATTRIBUTE_REPARSE_POINT},
      {u"noext", FILE_ATTRIBUTE_ARCHIVE},
      {u"ro", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
      {u"x.MP3", FILE_ATTRIBUTE_ARCHIVE},
  };
  EXPECT_EQ(DotsThenByName(List(folder + u"\\*.*")), expected);
  // Names and kinds only: the same entries and kinds, whether the folder's entry type told or a look-up did.
  std::vector<Found> kinds = expected;
  // This level does not report READONLY, so "ro" is expected with ARCHIVE alone. HIDDEN stays on
  // ".hidden".
  for (Found& f : kinds) f.attributes &= ~FILE_ATTRIBUTE_READONLY;
  EXPECT_EQ(DotsThenByName(List(folder + u"\\*.*", nullptr, FindExSearchNameMatch, FindExInfoNamesAndKinds)), kinds);
  EXPECT_EQ(DotsThenByName(List(folder + u"\\*")), expected);
  // The pattern matches in any case, but the name comes back as it is stored, "x.MP3".
  EXPECT_EQ(List(folder + u"\\*.mp3"), (std::vector<Found>{{u"x.MP3", FILE_ATTRIBUTE_ARCHIVE}}));
  EXPECT_EQ(List(folder + u"\\?.mp3").size(), 1u);
  EXPECT_EQ(List(folder + u"\\NOEXT.*").size(), 1u);  // ".*" also matches no ending
  EXPECT_EQ(List(folder + u"\\X.mp3").size(), 1u);    // a plain name, any case

  // Only folders and links: the files are passed over, the links' attributes tell what they are.
  for (FINDEX_INFO_LEVELS level : {FindExInfoBasic, FindExInfoNamesAndKinds})
    EXPECT_EQ(DotsThenByName(List(folder + u"\\*.*", nullptr, FindExSearchLimitToDirectories, level)),
            (std::vector<Found>{{u".", FILE_ATTRIBUTE_DIRECTORY},
                                {u"..", FILE_ATTRIBUTE_DIRECTORY},
                                {u"A", FILE_ATTRIBUTE_DIRECTORY},
                                {u"b", FILE_ATTRIBUTE_DIRECTORY},
                                {u"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
                                {u"loop", FILE_ATTRIBUTE_REPARSE_POINT}}));
  DWORD error = 0;
  // "x.MP3" matches the pattern but is no folder. With nothing left to report the search fails at
  // once instead of giving a handle.
  EXPECT_TRUE(List(folder + u"\\*.mp3", &error, FindExSearchLimitToDirectories).empty());
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);

  WIN32_FIND_DATA data;
  HANDLE h = FindFirstFile((folder + u"\\x.mp3").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  // The high half counts steps of about seven minutes, so it is nonzero for any real present-day
  // time.
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_FALSE(CloseHandle(h));  // search handles close with FindClose only
  EXPECT_TRUE(FindClose(h));
  // h still holds the old value, and a closed search must be refused, not continued.
  EXPECT_FALSE(FindNextFile(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FindFileTest, ASearchReadsTheFolderAsItGoesAndLetsItGoAtTheClose) {
  std::u16string folder = MakeFolder("stream");
  const std::string dir = m_home + "/stream";
  for (int i = 0; i < 3000; ++i) WriteText(dir + "/f" + std::to_string(i) + ".mp3", "");
  // Taken before the first search, so a folder left open by any search below shows up as a higher
  // count.
  const size_t descriptors = OpenDescriptors();

  // Files removed after the search began and before it reached them are not reported: each entry is looked at
  // when it is asked for, not all of them at the start.
  WIN32_FIND_DATA data;
  HANDLE h = FindFirstFile((folder + u"\\*.mp3").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // This file has already been reported, so it alone is kept. With the others gone the next call
  // has nothing to give.
  const std::u16string first = data.cFileName;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().u16string() != first) std::filesystem::remove(entry.path());
  EXPECT_FALSE(FindNextFile(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));

  // A search closed half way, or one that found nothing, keeps no folder open.
  for (int i = 0; i < 3; ++i) WriteText(dir + "/g" + std::to_string(i) + ".avi", "");
  // Three .avi files match and two are read, so the close comes with one left. The .wav search
  // returns no handle to close and must let go of the folder itself. One leak a round would raise
  // the count by 50.
  for (int round = 0; round < 50; ++round) {
    h = FindFirstFile((folder + u"\\*.avi").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindNextFile(h, &data));
    EXPECT_TRUE(FindClose(h));
    EXPECT_EQ(FindFirstFile((folder + u"\\*.wav").c_str(), &data), INVALID_HANDLE_VALUE);
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_F(FindFileTest, TheExtendedSearchRefusesWhatItDoesNotOffer) {
  std::u16string folder = MakeFolder("refused");
  WIN32_FIND_DATA data;
  int filter = 0;
  // Plain ints, so that values can be cast to the enums at the call. The rows try level 2, search
  // 2, a filter pointer and flags 2 in turn.
  const struct {
    int level, search;
    void* filter;
    DWORD flags;
  } cases[] = {{2, 0, nullptr, 0}, {0, 2, nullptr, 0}, {0, 1, &filter, 0}, {1, 0, nullptr, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindFirstFileEx((folder + u"\\*.*").c_str(), static_cast<FINDEX_INFO_LEVELS>(c.level), &data,
                              static_cast<FINDEX_SEARCH_OPS>(c.search), c.filter, c.flags),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(FindFirstFileEx((folder + u"\\*.*").c_str(), FindExInfoStandard, nullptr, FindExSearchNameMatch,
                            nullptr, 0),
            INVALID_HANDLE_VALUE);
}

TEST_F(FindFileTest, DriveRootsHaveNoDotsAndMissingThingsReportWhy) {
  WriteText(m_removable + "/clip.avi", "");
  // The file written under m_removable is what E: lists, and it comes alone, without the two dot
  // entries a folder gives.
  EXPECT_EQ(List(u"E:\\*.*"), (std::vector<Found>{{u"clip.avi", FILE_ATTRIBUTE_ARCHIVE}}));

  std::u16string folder = MakeFolder("empty");
  EXPECT_EQ(List(folder + u"\\*.*").size(), 2u);  // only "." and ".."
  DWORD error = 0;
  EXPECT_TRUE(List(folder + u"\\*.avi", &error).empty());
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  // A folder that exists without a match gives FILE_NOT_FOUND, while a missing folder or drive
  // gives PATH_NOT_FOUND.
  EXPECT_TRUE(List(u"C:\\no-such-folder\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(List(u"Q:\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  // Climbing above the drive's root is refused, not reported as missing.
  EXPECT_TRUE(List(u"C:\\..\\*.*", &error).empty());
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  WIN32_FIND_DATA data;
  EXPECT_EQ(FindFirstFile(nullptr, &data), INVALID_HANDLE_VALUE);
}

TEST_F(FindFileTest, NamesThatAreNotUtf8StillOpenWhatWasListed) {
  std::u16string folder = MakeFolder("latin1");
  // A hex escape runs on over any hex digits that follow, so the space and the dot here also end
  // the escapes before them.
  const std::string raw = "caf\xE9 \xC7\xD1.mp3";  // Latin-1 and CP949 bytes, not UTF-8
  WriteText(m_home + "/latin1/" + raw, "data");
  auto listed = List(folder + u"\\*.mp3");
  ASSERT_EQ(listed.size(), 1u);
  // Each byte that does not decode becomes U+DC00 plus the byte, so 0xE9 turns into U+DCE9. Valid
  // UTF-16 has no such lone surrogates, which lets the byte be recovered.
  EXPECT_EQ(listed[0].name, u"caf\xDCE9 \xDCC7\xDCD1.mp3");
  std::u16string path = folder + u"\\" + listed[0].name;
  HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Four bytes, the length of "data", show that the listed name led back to the same file.
  EXPECT_EQ(GetFileSize(h, nullptr), 4u);
  CloseHandle(h);
  EXPECT_EQ(*LinuxToWindowsPath(m_home + "/latin1/" + raw), path);
  EXPECT_EQ(*WindowsToLinuxPath(path), m_home + "/latin1/" + raw);
}

}  // namespace
}  // namespace kestu::test
