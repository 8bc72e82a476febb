#include "SysFixture.h"

#include "platform/base/LastError.h"
#include "platform/base/Log.h"
#include "platform/sys/KernelObject.h"
#include "platform/sys/Library.h"
#include "platform/sys/NamedMutex.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kestu::test {
namespace {

using NamedMutexTest = SysTest;
using LibraryTest = SysTest;

constexpr const char16_t* kName = u"1C48BA7C_07A8_4AD2_9E6F_296FCD02FB2E_kestuCam";

// Runs body in a child process and returns its exit code.
template <typename Body>
int InChild(Body body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildSeesExisting() {
  HANDLE h = CreateMutex(nullptr, FALSE, kName);
  return h && GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

TEST_F(NamedMutexTest, ASecondHolderSeesAlreadyExists) {
  HANDLE first = CreateMutex(nullptr, FALSE, kName);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(InChild(ChildSeesExisting), 1);  // another process
  HANDLE second = CreateMutex(nullptr, FALSE, kName);  // this process again
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(InChild(ChildSeesExisting), 0);  // released by closing
  // Names are case-sensitive, as kernel object names are.
  HANDLE upper = CreateMutex(nullptr, FALSE, u"KESTU");
  HANDLE lower = CreateMutex(nullptr, FALSE, u"kestu");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(upper);
  CloseHandle(lower);
}

TEST_F(NamedMutexTest, AHolderThatDiesFreesTheName) {
  // The child takes the name and dies without closing anything.
  EXPECT_EQ(InChild([] { return CreateMutex(nullptr, FALSE, kName) ? 0 : 2; }), 0);
  HANDLE h = CreateMutex(nullptr, FALSE, kName);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(h);
  // Odd characters in the name do not escape the runtime folder.
  HANDLE odd = CreateMutex(nullptr, FALSE, u"../../x/y z");
  ASSERT_NE(odd, nullptr);
  EXPECT_TRUE(std::filesystem::exists(TestRoot() + "/runtime/mutex-%2E%2E%2F%2E%2E%2Fx%2Fy%20z.lock"));
  CloseHandle(odd);
  EXPECT_EQ(CreateMutex(nullptr, FALSE, nullptr), nullptr);
}

TEST_F(LibraryTest, LoadsFromTrustedFoldersOnly) {
  // A system library under its Windows name, any case.
  HMODULE udev = LoadLibrary(u"UDEV.DLL");
  ASSERT_NE(udev, nullptr);
  EXPECT_NE(GetProcAddress(udev, "udev_new"), nullptr);
  EXPECT_EQ(GetProcAddress(udev, "no_such_function"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(LoadedLibraryPath(udev).rfind("/usr/lib", 0), 0u);
  EXPECT_TRUE(FreeLibrary(udev));
  EXPECT_FALSE(FreeLibrary(udev));
  EXPECT_EQ(GetProcAddress(udev, "udev_new"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A library that exists only in the current folder is never loaded, whatever the name says.
  std::string here = TestRoot() + "/cwd";
  std::filesystem::create_directories(here);
  std::filesystem::copy_file("/usr/lib/x86_64-linux-gnu/libudev.so.1", here + "/libKestuProbe.so");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(here.c_str()), 0);
  for (const char16_t* name : {u"KestuProbe.dll", u".\\KestuProbe.dll", u"./libKestuProbe.so", u"libKestuProbe.so",
                               u"C:\\cwd\\KestuProbe.dll", u"..\\cwd\\KestuProbe.dll", u"", u"Advapi32.dll"}) {
    EXPECT_EQ(LoadLibrary(name), nullptr) << WideToUtf8(name);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << WideToUtf8(name);
  }
  EXPECT_EQ(chdir(previous), 0);

  // The program's own folder is trusted, and comes first.
  std::string own = ExecutableFolder() + "/libKestuProbe.so";
  std::filesystem::copy_file(here + "/libKestuProbe.so", own, std::filesystem::copy_options::overwrite_existing);
  HMODULE probe = LoadLibrary(u"kestuprobe.dll");
  EXPECT_NE(probe, nullptr);
  EXPECT_EQ(LoadedLibraryPath(probe), own);
  WCHAR path[MAX_PATH];
  EXPECT_GT(GetModuleFileName(probe, path, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(path).substr(0, 3), u"D:\\");
  if (probe) FreeLibrary(probe);
  // A library anyone may write to is not loaded.
  std::filesystem::permissions(own, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
  EXPECT_EQ(LoadLibrary(u"kestuprobe.dll"), nullptr);
  std::filesystem::remove(own);
}

// Libraries planted where someone other than root and the user could have put them or could swap them.
TEST_F(LibraryTest, OnlyLibrariesNobodyElseCouldHavePlantedAreTrusted) {
  namespace fs = std::filesystem;
  const std::string base = TestRoot() + "/planted";
  fs::remove_all(base);
  const std::string lib = "/usr/lib/x86_64-linux-gnu/libudev.so.1";
  auto plant = [&](const std::string& folder, fs::perms folderMode, fs::perms fileMode) {
    fs::create_directories(base + "/" + folder);
    std::string file = base + "/" + folder + "/libKestuProbe.so";
    fs::copy_file(lib, file, fs::copy_options::overwrite_existing);
    fs::permissions(file, fileMode);
    fs::permissions(base + "/" + folder, folderMode);
    return file;
  };
  const auto rwx = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                   fs::perms::others_exec;
  const auto rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const bool root = geteuid() == 0;
  struct Case {
    std::string path;
    bool trusted;
  } cases[] = {
      {plant("good", rwx, rw), true},
      {plant("group-writable-file", rwx, rw | fs::perms::group_write), false},
      {plant("world-writable-file", rwx, rw | fs::perms::others_write), false},
      {plant("world-writable-folder", rwx | fs::perms::others_write, rw), false},
      {plant("group-writable-folder", rwx | fs::perms::group_write, rw), false},
      // Others may write a sticky folder but not replace what is in it; only root's such folders count.
      {plant("sticky", fs::perms::all | fs::perms::sticky_bit, rw), root},
      {plant("open-parent/inner", rwx, rw), false},
  };
  fs::permissions(base + "/open-parent", fs::perms::all);
  for (const Case& c : cases) EXPECT_EQ(TrustedLibraryPath(c.path).has_value(), c.trusted) << c.path;

  // Links: judged by what they lead to, where they sit and who made them.
  fs::create_symlink(base + "/good/libKestuProbe.so", base + "/good/link.so");
  EXPECT_EQ(TrustedLibraryPath(base + "/good/link.so").value_or(""), base + "/good/libKestuProbe.so");
  fs::create_symlink(base + "/world-writable-file/libKestuProbe.so", base + "/good/to-bad.so");
  EXPECT_FALSE(TrustedLibraryPath(base + "/good/to-bad.so"));
  fs::permissions(base + "/world-writable-folder", rwx);
  fs::create_symlink(base + "/good/libKestuProbe.so", base + "/world-writable-folder/link.so");
  fs::permissions(base + "/world-writable-folder", rwx | fs::perms::others_write);
  EXPECT_FALSE(TrustedLibraryPath(base + "/world-writable-folder/link.so"));
  EXPECT_FALSE(TrustedLibraryPath(base + "/good/missing.so"));
  EXPECT_TRUE(TrustedLibraryPath(lib));
  if (!root) GTEST_SKIP() << "another user's files need root to make";
  // Another user's link, and another user's file, in the user's own folder.
  fs::create_symlink(base + "/good/libKestuProbe.so", base + "/good/their-link.so");
  ASSERT_EQ(lchown((base + "/good/their-link.so").c_str(), 65534, 65534), 0);
  EXPECT_FALSE(TrustedLibraryPath(base + "/good/their-link.so"));
  std::string theirs = plant("their-file", rwx, rw);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(TrustedLibraryPath(theirs));
  ASSERT_EQ(chown((base + "/their-file").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(theirs.c_str(), 0, 0), 0);
  EXPECT_FALSE(TrustedLibraryPath(theirs));  // their folder: they could swap the file
}

// A refused library looks missing to the caller; the log says which file was refused and why, once.
TEST_F(LibraryTest, APlantedLibraryInTheProgramFolderIsRefusedWithOneLogLine) {
  namespace fs = std::filesystem;
  std::string own = ExecutableFolder() + "/libKestuProbe.so";
  fs::copy_file("/usr/lib/x86_64-linux-gnu/libudev.so.1", own, fs::copy_options::overwrite_existing);
  SetLogChannels("media");
  struct Case {
    fs::perms added;
    const char* why;
  };
  for (const Case& c : {Case{fs::perms::group_write, "may be written by its group"},
                        Case{fs::perms::others_write, "may be written by anyone"}}) {
    fs::permissions(own, c.added, fs::perm_options::add);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadLibrary(u"kestuprobe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[media] LoadLibrary refuses " + own + ": " + own + " " + c.why + "\n");
    fs::permissions(own, c.added, fs::perm_options::remove);
  }
  testing::internal::CaptureStderr();
  HMODULE probe = LoadLibrary(u"kestuprobe.dll");
  EXPECT_NE(probe, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a trusted library loads without a word";
  if (probe) FreeLibrary(probe);
  SetLogChannels("");
  fs::remove(own);
}

}  // namespace
}  // namespace kestu::test
