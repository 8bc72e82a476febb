/*
 * Checks the registry calls together with the files behind them: values and keys, when changes
 * reach the disk, how processes share a store, and what happens when a file is damaged,
 * unreadable, too deep or too large. The fixture empties the registry folder and reloads before
 * each test, so tests start without keys from one another. RegistryReload plays the part of a new
 * process, and RegFlushKey or RegistryFlush brings pending changes to the file at a known moment.
 * Whether a file was rewritten is read from its inode, its link count or its text.
 */
#include "SysFixture.h"

#include "platform/base/LastError.h"
#include "platform/sys/Registry.h"
#include "platform/sys/RegistryKey.h"

#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace kestu::test {
namespace {

// While it lives, the calling thread is held to files' permission bits even as root (the capabilities that
// override them are taken out of its effective set), so a mode-000 file is as unreadable as for any user.
class PermissionsApply {
 public:
  // Saves the thread's capability sets, then sets a copy without the two override bits. If either
  // call fails m_bHeld is false, and the destructor then leaves the sets alone.
  PermissionsApply() {
    m_bHeld = syscall(SYS_capget, &m_header, m_saved) == 0;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    // Both capability numbers are below 32, so both bits are in the first element. Only the
    // effective set is cut: the permitted set keeps them, and without that the destructor could
    // not raise them again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_bHeld = m_bHeld && syscall(SYS_capset, &m_header, reduced) == 0;
  }
  ~PermissionsApply() {
    // After a failed capget m_saved is all zeros, and setting it would take away every capability
    // the thread has.
    if (m_bHeld) syscall(SYS_capset, &m_header, m_saved);
  }
  // A copy would put the saved sets back a second time, perhaps while the other object still
  // relies on the reduced ones.
  PermissionsApply(const PermissionsApply&) = delete;
  PermissionsApply& operator=(const PermissionsApply&) = delete;
  // To be checked after construction: when false, the permission bits may not bind the thread and
  // a test built on them proves nothing.
  bool Held() const { return m_bHeld; }

 private:
  // Version 3 of the interface passes two data elements, hence the arrays of two. A pid of 0 means
  // the calling thread.
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_saved[2] = {};
  bool m_bHeld = false;
};

class RegistryTest : public SysTest {
 protected:
  // The folder is removed before the reload, so that the reload finds no store files and starts
  // empty.
  void SetUp() override {
    SysTest::SetUp();
    std::filesystem::remove_all(RegistryFolder());
    RegistryReload();
  }

  static std::string RegistryFolder() { return TestRoot() + "/data/registry"; }
  static std::string UserFile() { return RegistryFolder() + "/user.reg"; }

  // Makes the missing parent keys on the way. A failure is recorded but does not stop the test,
  // and the result is then null. The caller closes the key.
  static HKEY Create(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }

  // The size is in bytes and takes in the terminator: "x" gives (1 + 1) * 2 = 4. The unit after
  // the view is therefore read as well and must be a null, as it is for a literal or a whole
  // std::u16string.
  static void SetString(HKEY key, const char16_t* name, std::u16string_view text) {
    EXPECT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                            static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
  }

  // The text of a REG_SZ value, or none when it cannot be read.
  static std::optional<std::u16string> GetString(HKEY root, const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    // Room for 260 units with the terminator. A longer value makes the query fail and reads as
    // none.
    WCHAR buf[260] = {};
    DWORD type = 0, size = sizeof(buf);
    LSTATUS status = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // Built from the pointer, so the text ends at the first null. A value with a null inside has
    // to be queried directly.
    return std::u16string(buf);
  }

  // The folder must exist, as the iterator throws when it cannot be opened.
  static std::vector<std::string> DamagedFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(RegistryFolder()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path().string());
    return out;
  }
};

TEST_F(RegistryTest, ValuesOfEachTypeWithWindowsSizeRules) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\GNU\\ffdshow\\default");
  DWORD one = 1;
  const BYTE blob[] = {0x02, 0x00, 0x20, 0xFF};
  ASSERT_EQ(RegSetValueEx(key, u"isSubtitles", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, u"FilterData", 0, REG_BINARY, blob, sizeof(blob)), ERROR_SUCCESS);
  SetString(key, nullptr, u"default value");

  DWORD type = 0, size = 0;
  // Without a buffer the call succeeds and only reports the type and the size.
  EXPECT_EQ(RegQueryValueEx(key, u"FilterData", nullptr, &type, nullptr, &size), ERROR_SUCCESS);  // size query
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 4u);
  BYTE small[2];
  size = sizeof(small);
  // The call fails for want of room but still stores the full size, 4, so a caller can allocate
  // and ask again.
  EXPECT_EQ(RegQueryValueEx(key, u"FilterData", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  BYTE got[4];
  // size is still the 4 left by the failed call, which is just what got can hold.
  EXPECT_EQ(RegQueryValueEx(key, u"FilterData", nullptr, nullptr, got, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(got, blob, 4), 0);
  DWORD value = 0;
  size = 4;
  // The value was written as "isSubtitles": names are found in any case.
  EXPECT_EQ(RegQueryValueEx(key, u"ISSUBTITLES", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 1u);
  // Written under a null name and read under an empty one: both mean the key's default value.
  EXPECT_EQ(*GetString(HKEY_CURRENT_USER, u"software\\gnu\\FFDSHOW\\default", u""), u"default value");
  EXPECT_EQ(RegQueryValueEx(key, u"missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegDeleteValue(key, u"filterdata"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, u"filterdata"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The closed handle must stay refused, for a second close as for the query after it.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(key, u"isSubtitles", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, NamesIgnoreCaseButKeepIt) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Haali\\Matroska Splitter");
  SetString(key, u"UI.TrayIcon", u"x");
  SetString(key, u"ui.trayicon", u"y");  // the same value
  DWORD disposition = 0;
  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"SOFTWARE\\HAALI\\matroska splitter", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &again, &disposition),
            ERROR_SUCCESS);
  // The path differs only in case, so the call opens the key made above instead of adding a second
  // one.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  WCHAR name[64];
  // On the way in nameSize is the room in units, on the way out the length of the name, so it is
  // set again before each call.
  DWORD nameSize = 64, type = 0;
  ASSERT_EQ(RegEnumValue(again, 0, name, &nameSize, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"UI.TrayIcon");  // the case of the first writer
  nameSize = 64;
  // Nothing at index 1: the second SetString replaced the value of the first.
  EXPECT_EQ(RegEnumValue(again, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &software), ERROR_SUCCESS);
  nameSize = 64;
  ASSERT_EQ(RegEnumKeyEx(software, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Haali");
  // The length leaves out the terminator: "Haali" is 5. The room given must include it, so the 3
  // tried next is too small.
  EXPECT_EQ(nameSize, 5u);
  nameSize = 3;
  EXPECT_EQ(RegEnumKeyEx(software, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  RegCloseKey(key);
  RegCloseKey(again);
  RegCloseKey(software);
}

TEST_F(RegistryTest, KeysEnumerateInNameOrderAndDeleteAsWindowsDoes) {
  // Made out of name order, so the order checked below comes from the enumeration. "Alpha" arises
  // only as the parent of "deep".
  for (const char16_t* path : {u"T\\beta", u"T\\Alpha\\deep", u"T\\gamma"}) RegCloseKey(Create(HKEY_CURRENT_USER, path));
  HKEY t = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"T", 0, KEY_ALL_ACCESS, &t), ERROR_SUCCESS);
  std::vector<std::u16string> names;
  WCHAR name[64];
  for (DWORD i = 0;; ++i) {
    // Reset on each turn, because the call replaces it with the length of the name just read.
    DWORD size = 64;
    if (RegEnumKeyEx(t, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));

  EXPECT_EQ(RegDeleteKey(t, u"alpha"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKey(t, u"beta"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(t, u"beta"), ERROR_FILE_NOT_FOUND);
  // Opened before its parent is deleted, to see what a handle does once its key is gone.
  HKEY deep = nullptr;
  ASSERT_EQ(RegOpenKeyEx(t, u"Alpha\\deep", 0, KEY_ALL_ACCESS, &deep), ERROR_SUCCESS);
  EXPECT_EQ(SHDeleteKey(t, u"ALPHA"), ERROR_SUCCESS);
  DWORD size = 0;
  // The handle itself is still good, so the answer is KEY_DELETED, not INVALID_HANDLE. It still
  // has to be closed.
  EXPECT_EQ(RegQueryValueEx(deep, u"x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteTree(t, u"no-such-key"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTree(t, nullptr), ERROR_SUCCESS);  // empties the key itself
  size = 64;
  // "gamma" went with the rest, yet t remains a usable key.
  EXPECT_EQ(RegEnumKeyEx(t, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(deep);
  RegCloseKey(t);
}

TEST_F(RegistryTest, ClassesRootIsTheMachineClassesKey) {
  HKEY key = Create(HKEY_CLASSES_ROOT, u"CLSID\\{5D2D1BF9-DA34-4B68-AC06-ADF6B3AA524B}\\InprocServer32");
  SetString(key, u"ThreadingModel", u"Both");
  RegCloseKey(key);
  // Written through HKEY_CLASSES_ROOT and read under the machine's Classes key, with the GUID and
  // the value name in other case.
  EXPECT_EQ(*GetString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\CLSID\\{5d2d1bf9-da34-4b68-ac06-adf6b3aa524b}\\InprocServer32",
                       u"threadingmodel"),
            u"Both");
  // Opening tolerates a leading backslash; creating refuses it, as Windows does.
  EXPECT_TRUE(GetString(HKEY_CLASSES_ROOT, u"\\CLSID\\{5D2D1BF9-DA34-4B68-AC06-ADF6B3AA524B}\\InprocServer32", u"ThreadingModel"));
  HKEY bad = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, u"\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, u"CLSID\\{00000000-0000-0000-0000-000000000000}", 0, KEY_READ, &bad),
            ERROR_FILE_NOT_FOUND);
  // Neither the refused create nor the failed open put a handle here.
  EXPECT_EQ(bad, nullptr);
  // A value that no call gave out must be refused, not used as a pointer.
  EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x4242)), u"x", 0, KEY_READ, &bad),
            ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ReadOnlyHandlesCannotWrite) {
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\ro"));
  HKEY key = nullptr;
  // The key was made with full access. The limit belongs to this handle, not to the key.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\ro", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD v = 0;
  EXPECT_EQ(RegSetValueEx(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  // There is no value "v", yet the answer is ACCESS_DENIED and not FILE_NOT_FOUND: the handle's
  // rights are checked before the name is looked up.
  EXPECT_EQ(RegDeleteValue(key, u"v"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, SurvivesARestart) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Kestu\\한국어");
  // Spaces, a percent sign, a backslash and letters outside ASCII all have to come through the
  // text form of the file unchanged.
  SetString(key, u"이름", u"값 with spaces % and \\ backslash");
  // Three units with a null in the middle. Data is kept by its size, so the store must not cut it
  // at the first null.
  SetString(key, u"", std::u16string(u"a\0b", 3));
  RegCloseKey(key);
  RegistryReload();  // as a new process would start
  EXPECT_EQ(*GetString(HKEY_CURRENT_USER, u"software\\kestu\\한국어", u"이름"), u"값 with spaces % and \\ backslash");
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Kestu\\한국어", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  WCHAR buf[8];
  DWORD size = sizeof(buf);
  ASSERT_EQ(RegQueryValueEx(reopened, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  // The three units and the terminator make 8 bytes, so size / 2 is 4.
  EXPECT_EQ(std::u16string(buf, size / 2), std::u16string(u"a\0b\0", 4));
  RegCloseKey(reopened);
}

TEST_F(RegistryTest, ADamagedStoreIsMovedAsideAndAFreshOneStarts) {
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Kept"));
  // The file has to be complete before it is read, because the damaged texts below are cut from
  // it.
  RegFlushKey(HKEY_CURRENT_USER);
  std::string good = ReadText(UserFile());
  // The ELF literal is split after the escape, since the E would otherwise be read as a further
  // hex digit.
  const std::string damaged[] = {
      "",                                  // empty
      good.substr(0, good.size() / 2),     // cut short
      "\x7F" "ELF\x01\x02 binary junk\n",  // not a store at all
      good.substr(0, good.size() - 3) + "0\n",  // trailer's checksum does not match
  };
  for (const auto& text : damaged) {
    // A fresh folder for each text, so that exactly one file set aside is expected each time.
    std::filesystem::remove_all(RegistryFolder());
    std::filesystem::create_directories(RegistryFolder());
    WriteText(UserFile(), text);
    RegistryReload();
    HKEY key = nullptr;
    // Nothing is salvaged: even when the front part of the text is intact, its key is not loaded.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    auto aside = DamagedFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(aside[0]), text);  // kept as it was for someone to look at
    // The fresh store works and is written.
    HKEY fresh = Create(HKEY_CURRENT_USER, u"Software\\New");
    RegCloseKey(fresh);
    RegistryReload();
    // No explicit flush came before this reload, so the new key reached the file without one.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\New", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
}

// "v0" is on record before any child starts. The rounds share one store, so after each kill "v0"
// must still load and no file may have been set aside as damaged.
TEST_F(RegistryTest, AWriterKilledMidWayNeverLeavesAHalfStore) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Busy");
  SetString(key, u"v0", u"start");
  RegCloseKey(key);
  // A stray temporary file from an earlier crash is not the store.
  WriteText(UserFile() + ".tmp-99999", "kestu-registry 1\nK 1 :Software\n");

  for (int round = 0; round < 5; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HKEY k = nullptr;
      RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Busy", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
      // 4000 units are the 8000 bytes passed below, without a terminator. The size makes a write
      // take long enough to be hit midway.
      std::u16string big(4000, u'x');
      // The child has no way out of this loop but the kill. Names go round from w0 to w49, for
      // example i = 57 gives w7, so the store stops growing at fifty such values.
      for (int i = 0;; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "w%d", i % 50);
        RegSetValueEx(k, Utf8ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(big.data()), 8000);
        RegFlushKey(k);
      }
    }
    // Let the child get going, then kill it wherever it is: a different moment each round.
        usleep(static_cast<useconds_t>(2000 + round * 3000));
    // SIGKILL cannot be caught, so the child gets no chance to finish a write or tidy up. The
    // delays before it run from 2 ms to 14 ms in steps of 3 ms.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so the reload deals with the leavings of a dead process and
    // not with a writer still at work.
    waitpid(child, &status, 0);

    RegistryReload();
    // Present whichever step the kill hit: the file under the store's name holds either the old
    // content or the new, whole.
    EXPECT_TRUE(GetString(HKEY_CURRENT_USER, u"Software\\Busy", u"v0")) << "round " << round;
    EXPECT_TRUE(DamagedFiles().empty()) << "round " << round;
    // What a killed writer left behind is cleared away by the next start.
    EXPECT_FALSE(std::filesystem::exists(UserFile() + ".tmp-" + std::to_string(child)));
  }
}

TEST_F(RegistryTest, ChangesFromAnotherProcessAreNotLost) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Shared");
  SetString(key, u"mine", u"1");
  RegFlushKey(key);  // what another process sees
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY k = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_ALL_ACCESS, &k);
    std::u16string v = u"2";
    // The 4 bytes are "2" and its terminator.
    LSTATUS s = RegSetValueEx(k, u"theirs", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()), 4);
    // _exit below runs no exit handlers, so the change has to be brought to the file here.
    RegFlushKey(k);
    // Leaves at once, so that the child does not go on to run the rest of the tests it inherited.
    // The code tells the parent whether the write succeeded.
    _exit(s == ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Seen at once by this process, which already had the store loaded; and this process's next change keeps it.
  EXPECT_EQ(*GetString(HKEY_CURRENT_USER, u"Software\\Shared", u"theirs"), u"2");
  // key was opened before the child's change. The write through it must add to what the child
  // stored, not put this process's older picture back over it.
  SetString(key, u"mine", u"3");
  RegCloseKey(key);
  RegistryReload();
  EXPECT_EQ(*GetString(HKEY_CURRENT_USER, u"Software\\Shared", u"theirs"), u"2");
  EXPECT_EQ(*GetString(HKEY_CURRENT_USER, u"Software\\Shared", u"mine"), u"3");
}

// A store file nested depth levels deep, with a valid checksum.
std::string NestedStore(size_t depth) {
  // Each K line sits one level below the line before it: depth 2 gives "K 1 :k" and "K 2 :k", that
  // is k\k below the root.
  std::string text = "kestu-registry 1\n";
  for (size_t d = 1; d <= depth; ++d) text += "K " + std::to_string(d) + " :k\n";
  text += "S 1 :leaf :deep\n";
  // Sealing comes last, since text added afterwards would not be covered by the checksum. A
  // refusal is then due to the depth alone.
  SealRegistryText(text);
  return text;
}

// Tries both sides of the limit of 512 levels, and one file far past it. A store that is too deep
// is treated like a damaged one and set aside whole, not cut down to the part that fits.
TEST_F(RegistryTest, AStoreNestedTooDeepIsMovedAside) {
  struct Case {
    size_t depth;
    bool loads;
  } cases[] = {{511, true}, {512, true}, {513, false}, {60000, false}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(RegistryFolder());
    std::filesystem::create_directories(RegistryFolder());
    WriteText(UserFile(), NestedStore(c.depth));
    RegistryReload();
    HKEY key = nullptr;
    // The first level is enough to tell: "k" is there if the file was accepted and missing if it
    // was set aside.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"k", 0, KEY_READ, &key), c.loads ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND)
        << c.depth;
    RegCloseKey(key);
    EXPECT_EQ(DamagedFiles().size(), c.loads ? 0u : 1u) << c.depth;
    // Whatever was loaded is written back whole, and loads again.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\After"));
    RegistryReload();
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\After", 0, KEY_READ, &key), ERROR_SUCCESS) << c.depth;
    RegCloseKey(key);
    // Still the same count: the store just written was accepted by the second reload, even with
    // 512 levels in it.
    EXPECT_EQ(DamagedFiles().size(), c.loads ? 0u : 1u) << c.depth;
  }
  // Keys cannot be made deeper than a load accepts.
  std::u16string path;
  // Gives 512 levels and a trailing backslash. With "x" added the path has 513 and is refused,
  // while on its own it is accepted and, after the reload, still loads.
  for (int d = 0; d < 512; ++d) path += u"d\\";
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (path + u"x").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(Create(HKEY_CURRENT_USER, path.c_str()));
  RegistryReload();
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ASpecialFileInPlaceOfTheStoreIsMovedAside) {
  std::filesystem::create_directories(RegistryFolder());
  ASSERT_EQ(mkfifo(UserFile().c_str(), 0600), 0);  // an open for reading would wait for a writer for ever
  // Must come back without waiting for a writer, or the test hangs here.
  RegistryReload();
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(DamagedFiles().size(), 1u);
  // Still a fifo under its new name: it was renamed as it stood, not read and copied.
  EXPECT_TRUE(std::filesystem::is_fifo(DamagedFiles()[0]));
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\New"));
  RegistryReload();
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\New", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ABurstOfChangesIsWrittenOnceAndWhole) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Burst");
  // Puts a first version on disk, whose inode the burst is measured against.
  RegFlushKey(key);
  struct stat before;
  ASSERT_EQ(stat(UserFile().c_str(), &before), 0);
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "v%d", i);
    SetString(key, Utf8ToWide(name).c_str(), u"value");
  }
  // Not one rewrite of the file per change: it is still the one written before the burst.
  struct stat during;
  ASSERT_EQ(stat(UserFile().c_str(), &during), 0);
  // A rewritten store is a new file renamed into place, so an unchanged inode means no rewrite
  // took place.
  EXPECT_EQ(during.st_ino, before.st_ino);
  EXPECT_EQ(ReadText(UserFile()).find(":v0 "), std::string::npos);
  // This process sees its changes at once; the file has them all after the flush.
  EXPECT_EQ(*GetString(HKEY_CURRENT_USER, u"Software\\Burst", u"v99"), u"value");
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  std::string text = ReadText(UserFile());
  // The colon and the space bound the name, so that ":v0 " cannot be found inside a longer one.
  EXPECT_NE(text.find(":v0 "), std::string::npos);
  EXPECT_NE(text.find(":v99 "), std::string::npos);
  RegCloseKey(key);
  // The handle is checked even though the flush before it left nothing to write.
  EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
}

// Compares what the store holds at the flush with what the file holds, not whether calls were made
// in between. Each case starts from the same two keys, changes them and flushes once.
TEST_F(RegistryTest, ChangesThatCancelOutAreNotWritten) {
  auto setText = [](const char16_t* path, std::u16string_view text) {
    HKEY k = Create(HKEY_CURRENT_USER, path);
    SetString(k, nullptr, text);
    RegCloseKey(k);
  };
  const struct {
    const char* what;
    std::function<void()> change;
    bool written;
    const char16_t* after;  // the class name read back from the file
  } cases[] = {
      {"key removed and put back",
       [&] {
         // Takes "Server" along with its parent, so both have to be set again for the content to
         // match.
         EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Hidden"), ERROR_SUCCESS);
         setText(u"Software\\Hidden", u"name");
         setText(u"Software\\Hidden\\Server", u"path");
       },
       false, u"name"},
      {"value changed and changed back",
       [&] {
         setText(u"Software\\Hidden", u"other");
         setText(u"Software\\Hidden", u"name");
       },
       false, u"name"},
      {"value changed", [&] { setText(u"Software\\Hidden", u"other"); }, true, u"other"},
      {"key removed", [&] { RegDeleteTree(HKEY_CURRENT_USER, u"Software\\Hidden\\Server"); }, true, u"name"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(RegistryFolder());
    RegistryReload();
    setText(u"Software\\Hidden", u"name");
    setText(u"Software\\Hidden\\Server", u"path");
    // Brings the starting state to disk, so that the later flush has only the case's own change to
    // consider.
    RegistryFlush();
    // A second name for the written file: while the store keeps that file, both names share it.
    std::string seen = RegistryFolder() + "/seen";
    ASSERT_EQ(link(UserFile().c_str(), seen.c_str()), 0) << c.what;
    std::string before = ReadText(UserFile());
    c.change();
    RegistryFlush();
    struct stat st;
    ASSERT_EQ(stat(seen.c_str(), &st), 0) << c.what;
    // A kept file has two names, so the count is 2. A rewrite renames a new file over user.reg and
    // leaves the old one with "seen" alone, count 1.
    EXPECT_EQ(st.st_nlink == 1, c.written) << c.what;
    EXPECT_EQ(ReadText(UserFile()) != before, c.written) << c.what;
    RegistryReload();
    // Read after a reload, so the value comes from the file and not from memory.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\Hidden", u""), std::u16string(c.after)) << c.what;
  }
}

// A machine-wide class hidden while a user setting is switched off, both put back: neither file is written.
// The machine store's lock file is taken first, so a user change made before it is written out then. A change
// that stays is written to its own file only.
TEST_F(RegistryTest, ChangesThatCancelOutAcrossBothStoresAreNotWritten) {
  auto setText = [](HKEY root, const char16_t* path, std::u16string_view text) {
    HKEY k = Create(root, path);
    SetString(k, nullptr, text);
    RegCloseKey(k);
  };
  // Deletes the class from the machine store, while setting works on the user store, so a case can
  // interleave changes to the two files.
  auto hideClass = [] { EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, u"CLSID\\{Hidden}"), ERROR_SUCCESS); };
  auto restoreClass = [&] { setText(HKEY_CLASSES_ROOT, u"CLSID\\{Hidden}", u"filter"); };
  auto setting = [&](const char16_t* value) { setText(HKEY_CURRENT_USER, u"Software\\Decoder", value); };
  // In "user first" the setting "0" is still pending when hideClass needs the machine store, so it
  // goes to user.reg. Setting "1" then needs another write, and the file is a new one although its
  // text ends as it began. In "machine first" the machine's lock is already held, so the user
  // change can wait and cancel out.
  const struct {
    const char* what;
    std::function<void()> change;
    bool userWritten, machineWritten;
    const char16_t* after;  // the setting read back after a reload
  } cases[] = {
      {"machine first", [&] { hideClass(); setting(u"0"); restoreClass(); setting(u"1"); }, false, false, u"1"},
      {"user first", [&] { setting(u"0"); hideClass(); setting(u"1"); restoreClass(); }, true, false, u"1"},
      {"machine changed, user put back", [&] { hideClass(); setting(u"0"); setting(u"1"); }, false, true, u"1"},
      {"user changed, machine put back", [&] { hideClass(); setting(u"0"); restoreClass(); }, true, false, u"0"},
  };
  const std::string machineFile = RegistryFolder() + "/machine.reg";
  for (const auto& c : cases) {
    std::filesystem::remove_all(RegistryFolder());
    RegistryReload();
    restoreClass();
    setting(u"1");
    // Both files must exist before they can be given second names.
    RegistryFlush();
    // Second names for the written files: a file written anew is renamed over its name and loses the link.
    ASSERT_EQ(link(UserFile().c_str(), (RegistryFolder() + "/user-seen").c_str()), 0) << c.what;
    ASSERT_EQ(link(machineFile.c_str(), (RegistryFolder() + "/machine-seen").c_str()), 0) << c.what;
    c.change();
    RegistryFlush();
    struct stat st;
    ASSERT_EQ(stat((RegistryFolder() + "/user-seen").c_str(), &st), 0) << c.what;
    // Each file is judged by its own link, so a write to the wrong store shows up even when the
    // values read back are right.
    EXPECT_EQ(st.st_nlink == 1, c.userWritten) << c.what;
    ASSERT_EQ(stat((RegistryFolder() + "/machine-seen").c_str(), &st), 0) << c.what;
    EXPECT_EQ(st.st_nlink == 1, c.machineWritten) << c.what;
    RegistryReload();
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\Decoder", u""), std::u16string(c.after)) << c.what;
    // In this table the machine file is rewritten only where the class stays hidden, so one column
    // serves both checks. A case that changed the class without hiding it would need a column of
    // its own.
    EXPECT_EQ(GetString(HKEY_CLASSES_ROOT, u"CLSID\\{Hidden}", u"").has_value(), !c.machineWritten) << c.what;
  }
}

TEST_F(RegistryTest, TheStoreIsBounded) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Big");
  // 24 << 20 is 25165824 bytes, more than the store takes. The value is refused as a whole and the
  // key remains usable.
  std::vector<BYTE> huge(24u << 20, 0x41);
  EXPECT_EQ(RegSetValueEx(key, u"huge", 0, REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())),
            ERROR_NO_SYSTEM_RESOURCES);
  // 1 << 20 is 1048576 bytes, which fits and has to survive the reload.
  std::vector<BYTE> large(1u << 20, 0x42);
  EXPECT_EQ(RegSetValueEx(key, u"large", 0, REG_BINARY, large.data(), static_cast<DWORD>(large.size())), ERROR_SUCCESS);
  RegCloseKey(key);
  RegistryReload();
  DWORD size = 0;
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Big", 0, KEY_READ, &reopened), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(reopened, u"large", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, large.size());
  // The refused value left nothing behind, not even an empty entry.
  EXPECT_EQ(RegQueryValueEx(reopened, u"huge", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(reopened);
}

// A store that is there but cannot be read is the user's all the same: it is never replaced, moved or
// written, this run works in memory, one line on standard error says so, and once readable it is all there.
TEST_F(RegistryTest, AnUnreadableStoreIsKeptAndNeverWritten) {
  HKEY kept = Create(HKEY_CURRENT_USER, u"Software\\Kept");
  SetString(kept, u"v", u"the user's");
  RegCloseKey(kept);
  RegFlushKey(HKEY_CURRENT_USER);
  const std::string before = ReadText(UserFile());
  // Taken away after the store is written and its text noted, so that any later difference comes
  // from the run below.
  ASSERT_EQ(chmod(UserFile().c_str(), 0), 0);
  {
    // The permission bits bind only inside this block. ReadText below reads the file while its
    // mode is still 000, which needs the override back.
    PermissionsApply permissions;
    ASSERT_TRUE(permissions.Held()) << "cannot give up the file-permission override";
    // Started before the reload, which is the first to meet the unreadable file.
    testing::internal::CaptureStderr();
    RegistryReload();
    // The user's key reads as absent for this run, although the file still holds it.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\Kept", u"v"), std::nullopt);
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\ThisRun");
    SetString(key, u"v", u"in memory");
    RegCloseKey(key);
    // Asked to write while the file cannot be read. Writing now would replace the user's keys with
    // only those of this run.
    RegFlushKey(HKEY_CURRENT_USER);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\ThisRun", u"v"), u"in memory");
    RegistryReload();  // the end of the run
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(UserFile() + " cannot be read"), std::string::npos) << said;
    // One line break over two reloads, a new key and a flush: the message is not repeated at each
    // attempt.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  struct stat st {};
  ASSERT_EQ(stat(UserFile().c_str(), &st), 0);
  // The mode is still 000, so the file was neither replaced nor had its permissions changed to get
  // at it.
  EXPECT_EQ(st.st_mode & 07777, 0u);
  EXPECT_TRUE(DamagedFiles().empty());
  EXPECT_EQ(ReadText(UserFile()), before);
  ASSERT_EQ(chmod(UserFile().c_str(), 0600), 0);
  RegistryReload();
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, u"Software\\Kept", u"v"), u"the user's");
}

TEST_F(RegistryTest, AnUnwritableDataFolderStillGivesAWorkingStore) {
  // No folder can be made under /proc, not even by root, so the store has no place for its file or
  // its lock.
  PlatformConfigOverride("paths", "data", "/proc/kestu-cannot-write-here");
  RegistryReload();
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Volatile");
  SetString(key, u"v", u"kept in memory");
  EXPECT_EQ(*GetString(HKEY_CURRENT_USER, u"Software\\Volatile", u"v"), u"kept in memory");
  RegCloseKey(key);
  // RegistryFolder names this path whatever the override says, so it is put back. The reload then
  // leaves the store that lived only in memory.
  PlatformConfigOverride("paths", "data", TestRoot() + "/data");
  RegistryReload();
}

}  // namespace
}  // namespace kestu::test
