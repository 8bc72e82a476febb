/*
 * Checks how the application's settings are read from, kept in and written to a small text file,
 * using real files below the test root. The fixture points the global program folder at a folder
 * of the running test's own, so Load and Save, which take no path, work on a file the test can
 * prepare and inspect. Tables of cases pair raw bytes, or a setter and a step, with the getter
 * that must show the result. Further tests block the file system on purpose or move a manual clock
 * to see when a save happens. The value tests near the middle use no fixture, because they touch
 * no file.
 */
#include "app/AppSettings.h"

#include "foundation/FoundationGlobals.h"
#include "platform/base/Clock.h"
#include "platform/base/WideText.h"
#include "platform/win/Messages.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Puts the low byte first, so '|' (0x007C) becomes 7C 00. No byte order mark is added; callers
// that want the file taken as UTF-16 prepend FF FE themselves.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The program's folder is "C:\<name>", i.e. <home>/<name>; the settings file lives in its config folder.
class SettingsFile : public ::testing::Test {
 protected:
  // Creates the program's folder but not "config" in it, since several tests depend on the
  // settings file being absent at the start. Removing the folder first clears what an earlier run
  // left under the same test name.
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_folder = fs::path(kestu::test::TestRoot()) / "home" / name;
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // Load and Save take no path, so this global is what leads them to ConfigFile(). It has to be
    // set before a test makes its first call to either.
    kestu::WideCopy(g_appFolder, MAX_PATH, u"C:\\" + kestu::Utf8ToWide(name));
  }
  fs::path ConfigFile() const { return m_folder / "config" / "kestuCam.cfg"; }
  // The temporary stream is closed at the end of its statement, so the bytes are in the file
  // before a following Load. Opening it also truncates, which lets a table of cases reuse one file
  // name.
  void WriteFile(const std::string& bytes) {
    fs::create_directories(m_folder / "config");
    std::ofstream(ConfigFile(), std::ios::binary) << bytes;
  }
  // A file that is missing or cannot be opened gives an empty string rather than an error.
  std::string ReadFile() const {
    std::ifstream in(ConfigFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path m_folder;
};

TEST_F(SettingsFile, DefaultsAreWrittenByteForByte) {
  AppSettings settings;
  EXPECT_EQ(settings.Load(100), 0);  // no config folder yet
  EXPECT_EQ(settings.Save(), 1);
  // The 100 in the volume line is the argument of Load above; the other values are the defaults.
  // Because whole files are compared, the order of the lines, the CR LF endings and the byte order
  // mark are all fixed by this test.
  std::string expected = "\xFF\xFE" + Utf16Le(
      u"|.soft_volume|100\r\n|cam.play_mode|0\r\n|cam.save_mode|0\r\n|player.play_mode|1\r\n|player.skip|10\r\n"
      u"|player.continue|0\r\n|caption.font_size|2\r\n|caption.font_color|0\r\n");
  EXPECT_EQ(ReadFile(), expected);
}

// Each stored value differs from what a fresh record would hold after Load(80), for example 33
// against a volume of 80 and -4 against a skip step of 10, so a field lost on the way out or back
// shows up.
TEST_F(SettingsFile, SavedValuesComeBack) {
  AppSettings saved;
  saved.Load(80);
  saved.SetVolume(33);
  saved.SetCameraResolution(2);
  saved.SetCameraSaveMode(1);
  saved.SetPlayMode(3);
  saved.SetSkipStep(-4);
  saved.SetResume(1);
  saved.SetSubtitleSize(6);
  saved.SetSubtitleColor(14);
  saved.SetSyncOffset(1500);
  ASSERT_EQ(saved.Save(), 1);

  AppSettings loaded;
  // The result 1 means a file was read. Where there is none, Load returns 0.
  ASSERT_EQ(loaded.Load(80), 1);
  EXPECT_EQ(loaded.GetVolume(), 33u);
  EXPECT_EQ(loaded.GetCameraResolution(), 2);
  EXPECT_EQ(loaded.GetCameraSaveMode(), 1);
  EXPECT_EQ(loaded.GetPlayMode(), 3);
  EXPECT_EQ(loaded.GetSkipStep(), -4);
  EXPECT_EQ(loaded.GetResume(), 1);
  EXPECT_EQ(loaded.GetSubtitleSize(), 6);
  EXPECT_EQ(loaded.GetSubtitleColor(), 14);
  EXPECT_EQ(loaded.GetSyncOffset(), 0);  // lives for one run only
}

TEST_F(SettingsFile, LinesAreReadAsTheFileGivesThem) {
  auto utf16 = [](std::u16string_view text) { return "\xFF\xFE" + Utf16Le(text); };
  // A case names one getter and the value it must give; 10 is the default skip step, so it stands
  // for "line not taken", while a key with an empty value gives 0. The cut UTF-16 case keeps 2
  // mark bytes, 16 whole characters, 15 more and 1 byte, 65 in all, so the final '1' is halved.
  // The foreign bytes need their explicit length of 8, because the leading zero byte would
  // otherwise end the string at once.
  const struct {
    const char* what;
    std::string bytes;
    int (AppSettings::*get)() const;
    int expected;
  } cases[] = {
      {"key case is ignored", utf16(u"|CAM.PLAY_MODE|2\r\n"), &AppSettings::GetCameraResolution, 2},
      {"ANSI file", "|player.skip|15\r\n|caption.font_size|4", &AppSettings::GetSubtitleSize, 4},
      {"trailing bar", "|player.skip|15|\r\n", &AppSettings::GetSkipStep, 15},
      {"no digits", "|player.skip|\r\n", &AppSettings::GetSkipStep, 0},
      {"no second bar", "|player.skip\r\n", &AppSettings::GetSkipStep, 10},
      {"no bar", "player.skip 3\r\n", &AppSettings::GetSkipStep, 10},
      {"blanks, sign, tail", "junk|player.skip| \t-7xyz\n", &AppSettings::GetSkipStep, -7},
      {"last of two", "|player.skip|3\n|player.skip|4\n", &AppSettings::GetSkipStep, 4},
      {"unknown key", "|player.skipped|3\n", &AppSettings::GetSkipStep, 10},
      {"beyond 32 bits", "|player.skip|99999999999\n", &AppSettings::GetSkipStep, 2147483647},
      {"play mode unchecked", "|player.play_mode|9\n", &AppSettings::GetPlayMode, 9},
      {"resolution past the table", "|cam.play_mode|3\n", &AppSettings::GetCameraResolution, 0},
      {"negative resolution", "|cam.play_mode|-1\n", &AppSettings::GetCameraResolution, 0},
      {"colour past the table", "|caption.font_color|15\n", &AppSettings::GetSubtitleColor, 0},
      {"last colour", "|caption.font_color|14\n", &AppSettings::GetSubtitleColor, 14},
      {"FF without FE is ANSI", "\xFF|player.skip|4\n", &AppSettings::GetSkipStep, 4},
      {"UTF-16 cut mid-character", utf16(u"|player.skip|5\r\n|cam.save_mode|1").substr(0, 2 + 2 * 16 + 2 * 15 + 1),
       &AppSettings::GetSkipStep, 5},
      // Cut into pieces, its tail would pass for a line of its own.
      {"an over-long line is skipped whole", "|player.skip|7\n" + std::string(1500, 'x') + "|player.skip|6\n",
       &AppSettings::GetSkipStep, 7},
      {"the line after an over-long one is read", std::string(1500, 'x') + "\n|player.skip|6\n",
       &AppSettings::GetSkipStep, 6},
      {"foreign bytes", std::string("\x00\x01|\x02\xFE\xFF\x7F", 8) + "\n|player.skip|8\n", &AppSettings::GetSkipStep, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.bytes);
    // A new record for each case, so that an ignored line shows the default and not a value left
    // by the case before.
    AppSettings settings;
    // Load reports whether the file was read, not whether a line in it was usable: files with
    // nothing but ignored lines still give 1.
    EXPECT_EQ(settings.Load(100), 1);
    EXPECT_EQ((settings.*c.get)(), c.expected);
  }
}

// The argument of Load is the starting volume and is replaced only by a volume line, so an empty
// file, which still counts as read, leaves 77. It is not an upper limit: -1 is kept as the DWORD
// 4294967295 although the maximum passed is 77.
TEST_F(SettingsFile, VolumeStartsAtTheMaximum) {
  const struct {
    const char* what;
    std::string bytes;
    DWORD expected;
  } cases[] = {
      {"given", "|.soft_volume|55\n", 55u},
      {"absent", "|player.skip|3\n", 77u},
      {"empty file", "", 77u},
      {"negative is kept unsigned", "|.SOFT_VOLUME|-1\n", 0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.bytes);
    AppSettings settings;
    EXPECT_EQ(settings.Load(77), 1);
    EXPECT_EQ(settings.GetVolume(), c.expected);
  }
}

// The volume is the exception among the fields here: it is set to Load's argument even without a
// file, so 5 becomes 60 while the skip step stays 3.
TEST_F(SettingsFile, MissingFileKeepsTheFields) {
  AppSettings settings;
  settings.SetSkipStep(3);
  settings.SetVolume(5);
  EXPECT_EQ(settings.Load(60), 0);
  EXPECT_EQ(settings.GetSkipStep(), 3);
  EXPECT_EQ(settings.GetVolume(), 60u);
}

TEST_F(SettingsFile, UnwritableConfigFolderLosesTheChangesQuietly) {
  // A regular file takes the name "config", so the folder cannot be created. Unlike removed
  // permissions, this also stops a test run by root.
  std::ofstream(m_folder / "config") << "a file where the folder should be";
  AppSettings settings;
  settings.Load(100);
  EXPECT_EQ(settings.Save(), 0);
  // The failed Save must not have cleared the obstacle away to make room for its folder.
  EXPECT_TRUE(fs::is_regular_file(m_folder / "config"));
}

TEST(AppSettingsValues, StepsWrapAndStop) {
  // Skip steps stop at 1 and at 2147483647, where one more would overflow. Sizes run from 1 to 6,
  // colours from 0 to 14 and play modes from 0 to 3, and these wrap. Values outside the range are
  // brought back by the step: size 9 gives 9 % 6 + 1 = 4, and mode 2147483647, which is 3 modulo
  // 4, steps back to 2. For resume, only 1 counts as on, so toggling 5 gives 1.
  const struct {
    const char* what;
    void (AppSettings::*set)(int);
    void (AppSettings::*step)();
    int (AppSettings::*get)() const;
    int from;
    int to;
  } cases[] = {
      {"skip 1 down", &AppSettings::SetSkipStep, &AppSettings::DecreaseSkipStep, &AppSettings::GetSkipStep, 1, 1},
      {"skip 10 down", &AppSettings::SetSkipStep, &AppSettings::DecreaseSkipStep, &AppSettings::GetSkipStep, 10, 9},
      {"skip up", &AppSettings::SetSkipStep, &AppSettings::IncreaseSkipStep, &AppSettings::GetSkipStep, 99, 100},
      {"skip top", &AppSettings::SetSkipStep, &AppSettings::IncreaseSkipStep, &AppSettings::GetSkipStep, 2147483647, 2147483647},
      {"size 6 next", &AppSettings::SetSubtitleSize, &AppSettings::NextSubtitleSize, &AppSettings::GetSubtitleSize, 6, 1},
      {"size 1 prev", &AppSettings::SetSubtitleSize, &AppSettings::PrevSubtitleSize, &AppSettings::GetSubtitleSize, 1, 6},
      {"size 3 prev", &AppSettings::SetSubtitleSize, &AppSettings::PrevSubtitleSize, &AppSettings::GetSubtitleSize, 3, 2},
      {"size 9 next", &AppSettings::SetSubtitleSize, &AppSettings::NextSubtitleSize, &AppSettings::GetSubtitleSize, 9, 4},
      {"colour 14 next", &AppSettings::SetSubtitleColor, &AppSettings::NextSubtitleColor, &AppSettings::GetSubtitleColor, 14, 0},
      {"colour 0 prev", &AppSettings::SetSubtitleColor, &AppSettings::PrevSubtitleColor, &AppSettings::GetSubtitleColor, 0, 14},
      {"mode 3 next", &AppSettings::SetPlayMode, &AppSettings::NextPlayMode, &AppSettings::GetPlayMode, 3, 0},
      {"mode 0 prev", &AppSettings::SetPlayMode, &AppSettings::PrevPlayMode, &AppSettings::GetPlayMode, 0, 3},
      {"mode 7 next", &AppSettings::SetPlayMode, &AppSettings::NextPlayMode, &AppSettings::GetPlayMode, 7, 0},
      {"mode top prev", &AppSettings::SetPlayMode, &AppSettings::PrevPlayMode, &AppSettings::GetPlayMode, 2147483647, 2},
      {"resume toggles on", &AppSettings::SetResume, &AppSettings::ToggleResume, &AppSettings::GetResume, 0, 1},
      {"resume 5 counts as off", &AppSettings::SetResume, &AppSettings::ToggleResume, &AppSettings::GetResume, 5, 1},
      {"resume toggles off", &AppSettings::SetResume, &AppSettings::ToggleResume, &AppSettings::GetResume, 1, 0},
      {"sync down", &AppSettings::SetSyncOffset, &AppSettings::DecreaseSyncOffset, &AppSettings::GetSyncOffset, 0, -500},
      {"sync up", &AppSettings::SetSyncOffset, &AppSettings::IncreaseSyncOffset, &AppSettings::GetSyncOffset, -500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppSettings settings;
    (settings.*c.set)(c.from);
    (settings.*c.step)();
    EXPECT_EQ((settings.*c.get)(), c.to);
  }
}

TEST(AppSettingsValues, TextsAndNames) {
  // The first four checks read an untouched record, so they also fix the defaults: skip 10, resume
  // off, size 2 and play mode 1.
  AppSettings settings;
  EXPECT_EQ(kestu::WideToUtf8(settings.GetSkipStepText()), "10 S");
  EXPECT_EQ(kestu::WideToUtf8(settings.GetResumeText()), "OFF");
  EXPECT_EQ(kestu::WideToUtf8(settings.GetSubtitleSizeText()), "2 X");
  EXPECT_EQ(kestu::WideToUtf8(settings.GetPlayModeName()), "REPEAT ALL");
  // Offsets are in milliseconds and are shown in seconds with one decimal; -1500 checks that the
  // sign appears once, in front.
  const struct {
    int offset;
    const char* text;
  } offsets[] = {{0, "0.0 S"}, {500, "0.5 S"}, {-1500, "-1.5 S"}, {12000, "12.0 S"}};
  for (const auto& o : offsets) {
    settings.SetSyncOffset(o.offset);
    EXPECT_EQ(kestu::WideToUtf8(settings.GetSyncOffsetText()), o.text);
  }
  settings.SetResume(1);
  EXPECT_EQ(kestu::WideToUtf8(settings.GetResumeText()), "ON");
  // The values just outside 0 to 3 on either side. The setter takes them unchecked, so the name
  // lookup has to cope and gives an empty text.
  for (int mode : {-1, 4}) {
    settings.SetPlayMode(mode);
    EXPECT_EQ(kestu::WideToUtf8(settings.GetPlayModeName()), "");
  }
  settings.SetSubtitleColor(9);
  EXPECT_EQ(kestu::WideToUtf8(settings.GetSubtitleColorName()), "olive");
  EXPECT_EQ(settings.GetSubtitleColorRef(), RGB(128, 128, 0));
  settings.SetSubtitleColor(-3);  // only a caller's mistake gets here; the name stays readable
  EXPECT_EQ(kestu::WideToUtf8(settings.GetSubtitleColorName()), "white");
}

TEST(AppSettingsValues, ColourTableMatchesItsRgbTriples) {
  // The position in the table is the number stored under caption.font_color, so moving an entry
  // would change the colour that existing settings files select. RGB puts red in the lowest byte,
  // so exchanged red and blue would show: entry 3 is 0x000080 and entry 11 is 0x800000.
  const BYTE rgb[kColorCount][3] = {{255, 255, 255}, {192, 192, 192}, {128, 128, 128}, {128, 0, 0}, {255, 0, 0},
                                    {128, 0, 128},   {255, 0, 255},   {0, 128, 0},     {0, 255, 0}, {128, 128, 0},
                                    {255, 255, 0},   {0, 0, 128},     {0, 0, 255},     {0, 128, 128}, {0, 255, 255}};
  for (int i = 0; i < kColorCount; ++i) EXPECT_EQ(kColorTable[i].crColor, RGB(rgb[i][0], rgb[i][1], rgb[i][2])) << i;
}



// A settings file that is there but cannot be read keeps the user's values: the defaults are used for the
// run and the file is never replaced by them.
TEST_F(SettingsFile, AFileThatCannotBeReadIsKept) {
  // 42 differs from the default of 10, so the checks below can tell a value that was read from one
  // that was not.
  const std::string saved = "\xFF\xFE" + Utf16Le(u"|player.skip|42\r\n");
  enum Kind { kNoPermission, kFifo, kHuge };
  for (Kind kind : {kNoPermission, kFifo, kHuge}) {
    fs::remove_all(m_folder / "config");
    fs::create_directories(m_folder / "config");
    if (kind == kNoPermission) {
      if (geteuid() == 0) continue;  // root reads it all the same
      // The content has to be written before the permissions are taken away, as the file could not
      // be opened for writing afterwards.
      WriteFile(saved);
      fs::permissions(ConfigFile(), fs::perms::none);
    } else if (kind == kFifo) {
      ASSERT_EQ(mkfifo(ConfigFile().c_str(), 0600), 0);  // an open for reading would wait for ever
    } else {
      // A valid line followed by 1 MiB of blanks: reading just the start would give 42, so the
      // expected 10 shows that an oversized file is refused as a whole.
      WriteFile(saved + std::string(1 << 20, ' '));
    }
    AppSettings settings;
    EXPECT_EQ(settings.Load(100), 0) << kind;
    EXPECT_EQ(settings.GetSkipStep(), 10) << kind;
    // Load returned 0, as it does for a missing file, yet here Save must refuse too. The result of
    // Load alone therefore does not tell a caller whether a save will go through.
    EXPECT_EQ(settings.Save(), 0) << kind;
    if (kind == kFifo) {
      EXPECT_TRUE(fs::is_fifo(ConfigFile()));
    } else {
      // Access is given back so that ReadFile can open the file; without it the comparison would
      // see an empty string. The FIFO is left out of this branch, since opening it for reading
      // would block.
      fs::permissions(ConfigFile(), fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(ReadFile().substr(0, saved.size()), saved) << kind;
    }
  }
  // Once it is gone, the settings are written again.
  fs::remove_all(m_folder / "config");
  // A fresh record that meets no file: Load gives the same 0 as in the loop, but now Save
  // succeeds.
  AppSettings settings;
  EXPECT_EQ(settings.Load(100), 0);
  EXPECT_EQ(settings.Save(), 1);
}

TEST_F(SettingsFile, AFailedSaveKeepsThePreviousFile) {
  AppSettings settings;
  settings.Load(100);
  ASSERT_EQ(settings.Save(), 1);
  const std::string before = ReadFile();
  // Counts the names in the config folder that begin with "kestuCam.cfg."; the final dot keeps the
  // settings file itself out of the count.
  const auto besideIt = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(m_folder / "config"))
      count += entry.path().filename().string().rfind("kestuCam.cfg.", 0) == 0;
    return count;
  };
  EXPECT_EQ(besideIt(), 0) << "nothing left beside it";

  // The new file cannot be written (the file size limit stands in for a full disk): the old settings stay
  // whole, and the cut-off new file is not left behind.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit tight = saved;
  // The first line alone takes 38 bytes in UTF-16, so the write is cut off within it. Only the
  // soft limit is lowered, which allows the old value to be set again without special rights.
  tight.rlim_cur = 16;
  // By default this signal ends the process. Ignored, it lets the write fail with an error that
  // Save can report, so it must be set before the limit is.
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tight);
  // Without a change, a file that had been replaced after all could look the same as the old one.
  settings.SetSkipStep(42);
  // The result is kept and checked later because the limit holds for the whole process, including
  // test output that goes to a file.
  const int result = settings.Save();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(besideIt(), 0);
}

// The manual clock moved on and the timers due on the way served, as the program's message loop serves them.
void RunClock(DWORD ms) {
  // Time moves before the messages are fetched, so a timer due exactly at the new time is served
  // in the same call. The single-millisecond step in the test below relies on this.
  Sleep(ms);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// The inode number stands for the version of the file: a save that puts a new file in place
// changes it, while one that rewrote the old file would not be noticed. A missing file gives 0.
ino_t FileVersion(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// With the timed save on, changes reach the file by the delay of the first one, in one write; values changed
// and changed back, or fields that are not stored, write nothing; off, nothing is written until Save.
TEST_F(SettingsFile, TimedSavesWriteABurstOfChangesOnceWithinTheDelay) {
  AppSettings settings;
  settings.Load(100);
  settings.SetSkipStep(20);
  RunClock(10 * CDeferredSave::kDelayMs);
  EXPECT_FALSE(fs::exists(ConfigFile()));  // not enabled: a record used on its own writes when told

  settings.EnableTimedSave(TRUE);
  settings.NextPlayMode();
  RunClock(CDeferredSave::kDelayMs / 2);
  settings.SetVolume(55);
  settings.IncreaseSkipStep();
  // Half the delay plus half less one leaves the clock 1 ms short of the first change's delay,
  // taking the delay as even. The two changes made in between must not start it again, or the next
  // millisecond would not bring the write.
  RunClock(CDeferredSave::kDelayMs / 2 - 1);
  EXPECT_FALSE(fs::exists(ConfigFile()));
  RunClock(1);
  AppSettings read;
  read.Load(100);
  EXPECT_EQ(read.GetPlayMode(), 2);
  EXPECT_EQ(read.GetVolume(), 55u);
  // 21 is the 20 set before timed saving was on, plus one step: the write stores the whole record,
  // not just what changed since.
  EXPECT_EQ(read.GetSkipStep(), 21);
  const ino_t written = FileVersion(ConfigFile());

  // Two toggles restore the stored value, and the last setter below assigns the value already
  // held, so after a long wait the file must still be the same one.
  settings.ToggleResume();
  settings.ToggleResume();
  settings.IncreaseSyncOffset();  // lives only for the run
  settings.SetSubtitleSize(settings.GetSubtitleSize());
  RunClock(10 * CDeferredSave::kDelayMs);
  EXPECT_EQ(FileVersion(ConfigFile()), written);

  settings.NextSubtitleColor();
  EXPECT_TRUE(settings.IsSavePending());
  // Switching off drops the waiting save instead of carrying it out: the colour change just made
  // does not reach the file. A caller who wants to keep such a change has to call Save.
  settings.EnableTimedSave(FALSE);  // the exit: the last Save has written, nothing waits
  EXPECT_FALSE(settings.IsSavePending());
  RunClock(10 * CDeferredSave::kDelayMs);
  EXPECT_EQ(FileVersion(ConfigFile()), written);
}

}  // namespace
