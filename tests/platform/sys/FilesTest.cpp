/*
 * Checks the Win32-style file calls against real files in the test's home folder, which those
 * calls see as drive C:. Most tests prepare their files through the Linux path and then act on the
 * same files through the Windows path, so the two views have to agree. Results are judged by the
 * returned handle or flag together with the last error, which must be read before another call can
 * replace it. Handles are closed between steps because an open one affects later opens and deletes
 * of the same file.
 */
#include "SysFixture.h"

#include "platform/base/LastError.h"
#include "platform/sys/Files.h"
#include "platform/sys/KernelObject.h"

#include <sys/stat.h>

#include <cstring>

namespace kestu::test {
namespace {

using FilesTest = SysTest;

TEST_F(FilesTest, CreateWriteReadSeekAndSize) {
  std::u16string folder = MakeFolder("files");
  std::u16string path = folder + u"\\a.bin";
  HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // A successful create sets the last error as well: a new file leaves ERROR_SUCCESS, while the
  // same disposition on an existing file, further down, leaves ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  EXPECT_TRUE(CloseHandle(h));
  // Nothing is opened between the two closes, so the old value cannot have been given to a new
  // handle.
  EXPECT_FALSE(CloseHandle(h));  // twice
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Starts at a value other than zero, so the check below proves that the call wrote the high
  // half.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(h, &high), 11u);
  EXPECT_EQ(high, 0u);
  // Offset 6 is the "w" of "hello world", which leaves five bytes; the 32-byte read after it
  // succeeds with a count of 5.
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[32] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &read, nullptr));
  EXPECT_EQ(std::string(buf, read), "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof(buf), &read, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(read, 0u);
  // Counted back from the end: 11 - 3 = 8.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 8u);
  // From position 8 this would land at -92, before the start of the file. The failure value could
  // also be the low half of a real position, which is why the last error is checked too.
  EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));  // opened for reading only
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);

  // CREATE_ALWAYS on an existing file truncates it and says so through the last error.
  h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  // These three bytes give the next open something to empty.
  WriteFile(h, "abc", 3, &written, nullptr);
  CloseHandle(h);
  // Even a reader's CREATE_ALWAYS empties the file, as on Windows; it still may not write.
  h = CreateFile(path.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  CloseHandle(h);
}

TEST_F(FilesTest, DispositionsAndTheirErrors) {
  std::u16string folder = MakeFolder("dispositions");
  std::u16string path = folder + u"\\f.txt";
  struct Case {
    DWORD disposition;
    bool exists;   // the file exists before the call
    bool opened;   // the call succeeds
    DWORD error;   // last error afterwards
  };
  // Success and last error are independent: OPEN_ALWAYS and CREATE_ALWAYS on an existing file
  // return a valid handle and still leave ERROR_ALREADY_EXISTS.
  const Case cases[] = {
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND}, {OPEN_EXISTING, true, true, ERROR_SUCCESS},
      {CREATE_NEW, false, true, ERROR_SUCCESS},            {CREATE_NEW, true, false, ERROR_FILE_EXISTS},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS},           {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS},         {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disposition);
    // Clears what the previous case left. The result is ignored because there may be no file to
    // delete.
    DeleteFile(path.c_str());
    // Written through the Linux path, so the setup does not rely on the call being tested.
    if (c.exists) WriteText(m_home + "/dispositions/f.txt", "x");
    HANDLE h = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opened);
    // Read before CloseHandle, which might change the last error.
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // A missing folder on the way is told apart from a missing file: PATH_NOT_FOUND here,
  // FILE_NOT_FOUND in the table above.
  HANDLE h = CreateFile(u"C:\\no-such-folder\\f.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, the flag that the identity helper
  // further down passes for this purpose.
  h = CreateFile(folder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);  // a folder
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, SharingIsCheckedBetweenHandles) {
  std::u16string path = MakeFolder("sharing") + u"\\s.cfg";
  HANDLE writer = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // This open would share both reading and writing, so the refusal comes from the first handle,
  // whose share mode is 0.
  EXPECT_EQ(CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // Deleting is subject to the same check, since the open writer did not share deletion.
  EXPECT_FALSE(DeleteFile(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(writer);

  HANDLE reader = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE second = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  // Both readers share reading but not writing, so they coexist with each other while a writer is
  // kept out.
  EXPECT_EQ(CreateFile(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  CloseHandle(second);
  EXPECT_TRUE(DeleteFile(path.c_str()));
  EXPECT_FALSE(DeleteFile(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, BadHandlesAndArgumentsFailCleanly) {
  DWORD n = 0;
  char buf[4];
  // Neither null nor INVALID_HANDLE_VALUE, so a test for those two alone would not catch it.
  HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x12345678));
  EXPECT_FALSE(ReadFile(bogus, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buf, 4, &n, nullptr));
  EXPECT_FALSE(WriteFile(nullptr, buf, 4, &n, nullptr));
  EXPECT_EQ(GetFileSize(bogus, nullptr), INVALID_FILE_SIZE);
  EXPECT_EQ(SetFilePointer(bogus, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(CreateFile(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  // 99 is no known disposition. The last error checked next belongs to this call, not to the null
  // path before it.
  EXPECT_EQ(CreateFile(u"C:\\x", GENERIC_READ, 0, nullptr, 99, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FilesTest, AttributesFoldersAndStdioFiles) {
  std::u16string folder = MakeFolder("attrs");
  WriteText(m_home + "/attrs/file.txt", "abc");
  std::filesystem::create_directories(m_home + "/attrs/sub");
  std::filesystem::create_directory_symlink(m_home + "/attrs/sub", m_home + "/attrs/link");
  std::filesystem::create_symlink(m_home + "/attrs/file.txt", m_home + "/attrs/filelink");
  std::filesystem::create_symlink(m_home + "/attrs/gone", m_home + "/attrs/broken");

  EXPECT_EQ(GetFileAttributes((folder + u"\\sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes((folder + u"\\file.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE);
  // The comparison is exact: a link to a folder reports the reparse point without the directory
  // bit. A link to a file is followed and looks like the file, and a broken link has no target to
  // follow, so it reports itself.
  EXPECT_EQ(GetFileAttributes((folder + u"\\link").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributes((folder + u"\\filelink").c_str()), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributes((folder + u"\\broken").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(GetFileAttributes(u"C:"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes((folder + u"\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Here the parent is missing as well, which changes the error from FILE_NOT_FOUND to
  // PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributes((folder + u"\\missing\\deeper").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_TRUE(CreateDirectory((folder + u"\\new").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectory((folder + u"\\new").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // One level is made per call; "a" does not exist, so "b" cannot be created in it.
  EXPECT_FALSE(CreateDirectory((folder + u"\\a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A group-writable umask (private user groups) must not give a folder its group could change: the config
  // folder beside the program would be refused at the next start and the settings would seem gone.
  const mode_t saved = umask(002);
  // With umask 002 a plain mode of 0777 would come out as 0775; the expected 0755 lacks the
  // group's write bit. The old umask is put back before the ASSERT, which could leave the test
  // early.
  EXPECT_TRUE(CreateDirectory((folder + u"\\shared-umask").c_str(), nullptr));
  umask(saved);
  struct stat made {};
  ASSERT_EQ(stat((m_home + "/attrs/shared-umask").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0755u);

  // The file on disk is file.txt, so the open has to find it in another letter case.
  FILE* f = _wfopen((folder + u"\\FILE.TXT").c_str(), u"rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof(buf), f), 3u);
  EXPECT_STREQ(buf, "abc");
  std::fclose(f);
  EXPECT_EQ(_wfopen((folder + u"\\missing").c_str(), u"rb"), nullptr);
  // The file exists and "rb" would open it; the "x" flag belongs to modes that create a file, and
  // combined with "r" it is refused.
  EXPECT_EQ(_wfopen((folder + u"\\file.txt").c_str(), u"rx"), nullptr);
  EXPECT_EQ(_wfopen(u"C:\\..\\..\\etc\\passwd", u"rb"), nullptr);
}

TEST_F(FilesTest, FileInformationNamesOneFolderWhateverTheRoute) {
  MakeFolder("ident");
  std::filesystem::create_directories(m_home + "/ident/a");
  std::filesystem::create_directories(m_removable + "/b");
  // Opens with access 0, enough to query the folder, and returns volume and file index as a pair.
  // Failures and non-folders all give {0, 0}, so two failures would compare equal; the first check
  // below rules that out by requiring an index other than zero.
  auto identity = [](const char16_t* path) -> std::pair<DWORD, ULONGLONG> {
    HANDLE h = CreateFile(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!ok || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return {0, 0};
    // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002. The cast must come
    // before the shift, as a 32-bit value cannot be shifted by 32.
    return {info.dwVolumeSerialNumber, (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  };
  EXPECT_NE(identity(u"C:\\ident\\a").second, 0u);
  // The second route differs in letter case and takes a detour through "..", yet must reach the
  // same identity.
  EXPECT_EQ(identity(u"C:\\ident\\a"), identity(u"C:\\IDENT\\a\\..\\a"));
  EXPECT_NE(identity(u"C:\\ident\\a"), identity(u"C:\\ident"));
  EXPECT_NE(identity(u"C:\\ident\\a"), identity(u"E:\\b"));
  BY_HANDLE_FILE_INFORMATION info;
  EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // This folder lies on the removable drive, outside the home folder, and is removed so that it
  // does not stay behind there.
  std::filesystem::remove_all(m_removable + "/b");
}

}  // namespace
}  // namespace kestu::test

namespace kestu::test {
namespace {

// Adds nothing to SysTest; it gives these tests a suite name of their own.
class SpecialFilesTest : public SysTest {};

// A FIFO, a device or a socket where a file is expected is refused at once, never waited on or read without end.
TEST_F(SpecialFilesTest, OnlyRegularFilesOpen) {
  std::u16string folder = MakeFolder("special");
  std::string linux = m_home + "/special";
  // Mode 0600 lets the owner read and write, so the refusals below come from the kind of file and
  // not from its permissions.
  ASSERT_EQ(mkfifo((linux + "/fifo").c_str(), 0600), 0);
  // The devices are reached through links, so the check has to look at the link's target.
  std::filesystem::create_symlink("/dev/zero", linux + "/zero");
  std::filesystem::create_symlink("/dev/null", linux + "/null");
  WriteText(linux + "/plain", "text");
  struct Case {
    // The plain file is the counterpart: it must open in all the same combinations, which shows
    // that the refusals are not general.
    const char16_t* name;
    bool opens;
  } cases[] = {{u"\\fifo", false}, {u"\\zero", false}, {u"\\null", false}, {u"\\plain", true}};
  for (const Case& c : cases) {
    std::u16string path = folder + c.name;
    for (DWORD access : {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE}) {
      // Three access modes times three dispositions make nine opens per name. CREATE_NEW is absent
      // because the names already exist, so it would fail for the plain file too.
      for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS}) {
        HANDLE h = CreateFile(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << WideToUtf8(path) << " " << access << " " << disposition;
        if (h != INVALID_HANDLE_VALUE) {
          // A handle kept open here would turn a later round's writing open into a sharing
          // violation.
          CloseHandle(h);
        } else {
          EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
      }
    }
    // The stdio route must apply the same rule, including modes that would otherwise create or
    // truncate.
    for (const char16_t* mode : {u"rb", u"r+", u"wb", u"a"}) {
      FILE* f = _wfopen(path.c_str(), mode);
      EXPECT_EQ(f != nullptr, c.opens) << WideToUtf8(path) << " " << WideToUtf8(mode);
      if (f) fclose(f);
    }
  }
  // CREATE_ALWAYS and "wb" were tried on it, and neither may have replaced the FIFO with a regular
  // file.
  EXPECT_TRUE(std::filesystem::is_fifo(linux + "/fifo"));  // left as it was
}

}  // namespace
}  // namespace kestu::test
