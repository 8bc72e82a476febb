#include "SysFixture.h"

#include "platform/base/LastError.h"
#include "platform/sys/Files.h"
#include "platform/sys/MountText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace kestu::test {
namespace {

using DrivesTest = SysTest;

TEST_F(DrivesTest, WindowsPathsMapIntoTheirDriveAndBack) {
  struct Case {
    const char16_t* windows;
    std::string linux;          // relative to the test root
    const char16_t* canonical;  // what the Linux path maps back to
  };
  const Case cases[] = {
      {u"C:\\", "/home", u"C:\\"},
      {u"C:", "/home", u"C:\\"},
      {u"C:\\Music\\a.mp3", "/home/Music/a.mp3", u"C:\\Music\\a.mp3"},
      {u"c:/Music//a.mp3", "/home/Music/a.mp3", u"C:\\Music\\a.mp3"},
      {u"C:\\x\\.\\..\\Music\\", "/home/Music", u"C:\\Music"},
      {u"\\\\?\\E:\\clip.avi", "/stick/clip.avi", u"E:\\clip.avi"},
      {u"e:\\한국\\자막.smi", "/stick/한국/자막.smi", u"E:\\한국\\자막.smi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.windows));
    auto linux = WindowsToLinuxPath(c.windows);
    ASSERT_TRUE(linux);
    EXPECT_EQ(*linux, TestRoot() + c.linux);
    auto back = LinuxToWindowsPath(*linux);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.canonical);
  }
}

TEST_F(DrivesTest, PathsOutsideTheDrivesAreRefused) {
  const std::pair<const char16_t*, DWORD> refused[] = {
      {u"C:\\..", ERROR_ACCESS_DENIED},
      {u"C:\\Music\\..\\..\\etc\\passwd", ERROR_ACCESS_DENIED},
      {u"E:\\..\\home", ERROR_ACCESS_DENIED},
      {u"Q:\\x", ERROR_PATH_NOT_FOUND},
      {u"relative\\x", ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\x", ERROR_PATH_NOT_FOUND},
      {u"", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& [path, error] : refused) {
    DWORD got = 0;
    EXPECT_FALSE(WindowsToLinuxPath(path, &got)) << WideToUtf8(path);
    EXPECT_EQ(got, error) << WideToUtf8(path);
  }
  EXPECT_EQ(GetFileAttributes(u"C:\\..\\..\\etc"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(LinuxToWindowsPath("/etc/passwd"));
  EXPECT_FALSE(LinuxToWindowsPath("relative/path"));
  // A sibling folder whose name merely starts like the home folder is not on C:.
  EXPECT_FALSE(LinuxToWindowsPath(m_home + "x/file"));
}

TEST_F(DrivesTest, ExistingComponentsAreFoundInAnyLetterCase) {
  std::filesystem::create_directories(m_home + "/My Kestu/kestuCam");
  EXPECT_EQ(*WindowsToLinuxPath(u"C:\\MY KESTU\\KESTUCAM\\new.jpg"), m_home + "/My Kestu/kestuCam/new.jpg");
  EXPECT_EQ(*WindowsToLinuxPath(u"C:\\my kestu\\Other\\x"), m_home + "/My Kestu/Other/x");
}

TEST_F(DrivesTest, DriveFactsComeFromTheTable) {
  DWORD drives = GetLogicalDrives();
  EXPECT_TRUE(drives & (1u << 2));   // C:
  EXPECT_TRUE(drives & (1u << 4));   // E:
  EXPECT_FALSE(drives & 1u);         // no A:
  EXPECT_EQ(GetDriveType(u"C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType(u"e:\\"), DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveType(u"Q:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveType(nullptr), DRIVE_NO_ROOT_DIR);

  WCHAR label[MAX_PATH];
  ASSERT_TRUE(GetVolumeInformation(u"E:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(std::u16string(label), u"DATA");
  EXPECT_FALSE(GetVolumeInformation(u"E:\\", label, 3, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(GetVolumeInformation(u"Q:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
  PlatformConfigOverride("drives", "E.label", "");
  ResetDrives();
  ASSERT_TRUE(GetVolumeInformation(u"E:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(std::u16string(label), u"");

  EXPECT_EQ(GetStorageBusType(u'E'), BusTypeUsb);
  EXPECT_TRUE(GetStorageBusType(u'C'));
  EXPECT_FALSE(GetStorageBusType(u'Q'));
}

TEST_F(DrivesTest, TheProgramFolderGetsADriveOfItsOwnButNoBus) {
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, path, MAX_PATH);
  ASSERT_GT(n, 3u);
  EXPECT_EQ(std::u16string(path).substr(0, 3), u"D:\\");  // the first letter not declared
  char exe[PATH_MAX];
  ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(len, 0);
  EXPECT_EQ(*WindowsToLinuxPath(path), std::string(exe, static_cast<size_t>(len)));
  EXPECT_FALSE(GetStorageBusType(u'D'));  // so the file browser leaves it out

  WCHAR small[4];
  EXPECT_EQ(GetModuleFileName(nullptr, small, 4), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(small[3], 0);
}

TEST_F(DrivesTest, LettersOfDeclaredDrivesAreStableAndMissingFoldersStillMap) {
  PlatformConfigOverride("drives", "G", TestRoot() + "/not-there-yet");
  ResetDrives();
  EXPECT_EQ(*WindowsToLinuxPath(u"G:\\a"), TestRoot() + "/not-there-yet/a");
  EXPECT_EQ(GetDriveType(u"G:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetFileAttributes(u"G:"), INVALID_FILE_ATTRIBUTES);  // the drive is there, its folder is not
  PlatformConfigOverride("drives", "G", "");
  ResetDrives();
}

}  // namespace
}  // namespace kestu::test

namespace kestu::test {
namespace {

class MountedDrivesTest : public SysTest {
 protected:
  void SetUp() override {
    SysTest::SetUp();
    m_table = TestRoot() + "/mountinfo";
    PlatformConfigOverride("drives", "mounts", "on");
    PlatformConfigOverride("drives", "mount_table", m_table);
  }
  void TearDown() override {
    PlatformConfigOverride("drives", "mounts", "off");
    PlatformConfigOverride("drives", "mount_table", "");
    ResetDrives();
  }
  // Writes the mount table in the kernel's format; each line is "point fstype major:minor".
  void Mount(std::initializer_list<std::tuple<const char*, const char*, const char*>> mounts) {
    std::string text = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:20 / /proc rw - proc proc rw\n";
    int id = 30;
    for (const auto& [point, fs, dev] : mounts)
      text += std::to_string(id++) + " 1 " + dev + " / " + point + " rw - " + fs + " src rw\n";
    WriteText(m_table, text);
  }
  static WCHAR LetterOf(const std::string& point) {
    auto windows = LinuxToWindowsPath(point);
    return windows ? (*windows)[0] : 0;
  }
  std::string m_table;  // the stand-in for /proc/self/mountinfo
};

TEST_F(MountedDrivesTest, VolumesGetLettersFromDOnThatStayForTheRun) {
  Mount({{"/media/user/STICK", "vfat", "8:17"},
         {"/net/share", "nfs4", "0:50"},
         {"/mnt/scratch", "tmpfs", "0:51"},           // not a volume
         {"/home/user/elsewhere", "ext4", "8:33"},    // not a place for volumes
         {"/run/media/root/Cam\\040Card", "exfat", "179:1"}});
  ResetDrives();
  EXPECT_EQ(LetterOf("/media/user/STICK"), u'D');
  EXPECT_EQ(LetterOf("/net/share"), u'F');  // E: is declared
  EXPECT_EQ(LetterOf("/run/media/root/Cam Card/DCIM"), u'G');
  EXPECT_EQ(LetterOf("/mnt/scratch"), 0);
  EXPECT_EQ(*WindowsToLinuxPath(u"D:\\Music"), "/media/user/STICK/Music");
  EXPECT_EQ(GetDriveType(u"F:\\"), DRIVE_REMOTE);
  EXPECT_EQ(GetDriveType(u"D:\\"), DRIVE_FIXED);  // no sysfs facts for the device here
  DWORD before = GetLogicalDrives();
  EXPECT_EQ(before & 0x7Eu, (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));

  // The share goes away and a new stick sorting first arrives: nobody's letter moves, the new one takes a free one.
  Mount({{"/media/user/AAA", "vfat", "8:49"}, {"/media/user/STICK", "vfat", "8:17"},
         {"/run/media/root/Cam\\040Card", "exfat", "179:1"}});
  DWORD after = GetLogicalDrives();
  EXPECT_FALSE(after & (1u << 5));  // F: gone
  EXPECT_EQ(GetDriveType(u"F:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(LetterOf("/media/user/STICK"), u'D');
  WCHAR fresh = LetterOf("/media/user/AAA");
  EXPECT_GT(fresh, u'G');
  // The share comes back under its old letter.
  Mount({{"/media/user/AAA", "vfat", "8:49"}, {"/media/user/STICK", "vfat", "8:17"}, {"/net/share", "nfs4", "0:50"}});
  EXPECT_TRUE(GetLogicalDrives() & (1u << 5));
  EXPECT_EQ(LetterOf("/net/share"), u'F');
  EXPECT_EQ(LetterOf("/media/user/AAA"), fresh);
}

TEST_F(MountedDrivesTest, ADamagedMountTableGivesNoVolumesAndNoCrash) {
  WriteText(m_table, "garbage\n\n1 2\n36 25 8:17 / /media/x rw\n\x01\x02\x03");
  ResetDrives();
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4));  // C:, the program's D: and the declared E:
  PlatformConfigOverride("drives", "mount_table", TestRoot() + "/no-such-file");
  ResetDrives();
  EXPECT_TRUE(GetLogicalDrives() & (1u << 2));
  // Special files are no mount table: a FIFO would hold the start in its open, a device would never end.
  std::string fifo = TestRoot() + "/mount-fifo";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& special : {fifo, std::string("/dev/urandom"), std::string("/dev/zero")}) {
    PlatformConfigOverride("drives", "mount_table", special);
    ResetDrives();
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4)) << special;
  }
}

TEST(MountText, EscapesAreUndoneAndAnythingElseKept) {
  struct Case {
    const char* field;
    const char* point;  // as a mount table field
    const char* label;  // as a /dev/disk/by-label name
  } cases[] = {
      {"Cam\\040Card", "Cam Card", "Cam\\040Card"},
      {"a\\134b", "a\\b", "a\\134b"},
      {"x\\x20y", "x\\x20y", "x y"},
      {"end\\04", "end\\04", "end\\04"},      // cut short: kept as it is
      {"big\\777", "big\\777", "big\\777"},   // more than a byte
      {"bad\\x2g", "bad\\x2g", "bad\\x2g"},
      {"\\", "\\", "\\"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnescapeMountField(c.field), c.point) << c.field;
    EXPECT_EQ(UnescapeLabelName(c.field), c.label) << c.field;
  }
}

}  // namespace
}  // namespace kestu::test
