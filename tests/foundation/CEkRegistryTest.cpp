/*
 * Writes values and keys through CEkRegistry and checks them by reading back, both through the
 * class and through the plain registry calls. One object holds at most one open key: Open or
 * Create sets it, the value calls work on it, and Close or a failed Open leaves none. The methods
 * return 1 for success and 0 for failure. The last test creates a class key to check the lookup of
 * a COM class by its GUID.
 */
#include "foundation/CEkRegistry.h"
#include "foundation/GuidText.h"
#include "platform/sys/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The value and tree tests keep their keys below this one, so deleting it removes what they wrote.
constexpr const WCHAR* kTestKey = u"Software\\kestuFoundationTest";

class CEkRegistryTest : public ::testing::Test {
 protected:
  // Also runs when an ASSERT ends a test early, so the next test does not find leftover keys.
  void TearDown() override { CEkRegistry::DeleteTree(HKEY_CURRENT_USER, kTestKey); }
};

// The raw bytes of a value as the store holds them.
std::vector<BYTE> RawValue(const WCHAR* subKey, const WCHAR* name, DWORD* type) {
  HKEY hKey = nullptr;
  std::vector<BYTE> data;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return data;
  DWORD size = 0;
  // The first query has no buffer and only returns the size in bytes, and the second fetches the
  // data. If the key or value is missing, the result is empty and type stays as the caller set it.
  if (RegQueryValueEx(hKey, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
    data.resize(size);
    RegQueryValueEx(hKey, name, nullptr, type, data.data(), &size);
  }
  RegCloseKey(hKey);
  return data;
}

TEST_F(CEkRegistryTest, ValuesRoundTripWithTheirTypes) {
  const std::u16string path = std::u16string(kTestKey) + u"\\Presets";
  CEkRegistry registry;
  ASSERT_EQ(registry.Create(HKEY_CURRENT_USER, path.c_str()), 1);
  EXPECT_EQ(registry.SetValue(u"name", u"ffdshow", REG_SZ), 1);
  // An empty name stands for the key's default value.
  EXPECT_EQ(registry.SetValue(u"", u"default text", REG_SZ), 1);
  // For REG_BINARY the text is read as hexadecimal digits. With an odd number of digits the first
  // one gets a byte to itself, so "ABC" is stored as 0A BC.
  EXPECT_EQ(registry.SetValue(u"blob", u"ABC", REG_BINARY), 1);
  const DWORD seven = 7;
  EXPECT_EQ(registry.SetValue(u"count", &seven, REG_DWORD), 1);
  EXPECT_EQ(registry.SetDword(u"flag", 0xDEADBEEF), 1);
  // REG_EXPAND_SZ is refused, although the registry itself knows that type.
  EXPECT_EQ(registry.SetValue(u"other", u"x", REG_EXPAND_SZ), 0);
  ASSERT_EQ(registry.Close(), 1);
  EXPECT_EQ(registry.Close(), 0);

  DWORD type = 0;
  EXPECT_EQ(RawValue(path.c_str(), u"blob", &type), (std::vector<BYTE>{0x0A, 0xBC}));
  EXPECT_EQ(type, REG_BINARY);
  std::vector<BYTE> text = RawValue(path.c_str(), u"name", &type);
  // Eight units of two bytes make 16, so the terminator is stored with the text.
  EXPECT_EQ(text.size(), 16u) << "seven characters and the terminator";
  EXPECT_EQ(type, REG_SZ);

  ASSERT_EQ(registry.Open(HKEY_CURRENT_USER, path.c_str()), 1);
  WCHAR buffer[MAX_PATH];
  // The last argument is the buffer size in bytes, not in characters.
  EXPECT_EQ(registry.QueryValue(u"name", buffer, REG_SZ, sizeof buffer), 1);
  EXPECT_EQ(std::u16string(buffer), u"ffdshow");
  EXPECT_EQ(registry.QueryValue(u"", buffer, REG_SZ, sizeof buffer), 1);
  EXPECT_EQ(std::u16string(buffer), u"default text");
  DWORD value = 0;
  EXPECT_EQ(registry.QueryValue(u"count", &value, REG_DWORD, sizeof value), 1);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(registry.QueryValue(u"flag", &value, REG_DWORD, sizeof value), 1);
  EXPECT_EQ(value, 0xDEADBEEFu);

  // A wrong type, a missing value or a buffer too small reads nothing.
  std::memset(buffer, 0x55, sizeof buffer);
  EXPECT_EQ(registry.QueryValue(u"count", buffer, REG_SZ, sizeof buffer), 0);
  EXPECT_EQ(registry.QueryValue(u"missing", buffer, REG_SZ, sizeof buffer), 0);
  EXPECT_EQ(registry.QueryValue(u"name", buffer, REG_SZ, 8), 0);
  // The fill pattern is still there after the three failed queries, the last of which offered 8
  // bytes for a value of 16.
  EXPECT_EQ(buffer[0], 0x5555);

  // Setting replaces the type too; deleting removes.
  EXPECT_EQ(registry.SetValue(u"count", u"now text", REG_SZ), 1);
  EXPECT_EQ(registry.QueryValue(u"count", &value, REG_DWORD, sizeof value), 0);
  EXPECT_EQ(registry.DeleteValue(u"count"), 1);
  EXPECT_EQ(registry.QueryValue(u"count", buffer, REG_SZ, sizeof buffer), 0);
  EXPECT_EQ(registry.DeleteValue(u"count"), 0);
}

TEST_F(CEkRegistryTest, OpenCreateAndDeleteTree) {
  const std::u16string deep = std::u16string(kTestKey) + u"\\CLSID\\{X}\\InprocServer32";
  CEkRegistry registry;
  EXPECT_EQ(registry.Open(HKEY_CURRENT_USER, deep.c_str()), 0);
  EXPECT_EQ(registry.Open(HKEY_CURRENT_USER, u""), 0);
  EXPECT_EQ(registry.Create(HKEY_CURRENT_USER, u""), 0);
  // Create makes the missing levels in between as well; none of this path existed before.
  EXPECT_EQ(registry.Create(HKEY_CURRENT_USER, deep.c_str()), 1);
  EXPECT_EQ(registry.SetValue(u"ThreadingModel", u"Both", REG_SZ), 1);
  // A failed open drops the key held before.
  EXPECT_EQ(registry.Open(HKEY_CURRENT_USER, u"Software\\kestuNoSuchKey"), 0);
  // Had the earlier key stayed open, this write would succeed and land in InprocServer32.
  EXPECT_EQ(registry.SetDword(u"x", 1), 0);
  EXPECT_EQ(registry.DeleteValue(u"x"), 0);
  DWORD value;
  EXPECT_EQ(registry.QueryValue(u"x", &value, REG_DWORD, sizeof value), 0);

  // An empty path would name the root itself, so a delete that accepted it could take the whole of
  // HKEY_CURRENT_USER.
  EXPECT_EQ(CEkRegistry::DeleteTree(HKEY_CURRENT_USER, u""), 0);
  EXPECT_EQ(registry.Open(HKEY_CURRENT_USER, deep.c_str()), 1) << "an empty path deletes nothing";
  registry.Close();
  const std::u16string clsid = std::u16string(kTestKey) + u"\\CLSID";
  EXPECT_EQ(CEkRegistry::DeleteTree(HKEY_CURRENT_USER, clsid.c_str()), 1);
  EXPECT_EQ(registry.Open(HKEY_CURRENT_USER, clsid.c_str()), 0);
  // Only the named key and what lies below it are gone; the parent remains.
  EXPECT_EQ(registry.Open(HKEY_CURRENT_USER, kTestKey), 1);
  EXPECT_EQ(CEkRegistry::DeleteTree(HKEY_CURRENT_USER, clsid.c_str()), 0);
}

TEST_F(CEkRegistryTest, ComClassRegisteredWhenItsKeyExists) {
  const GUID guid = {0x5A1B2C3D, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
  // The first two of the eight trailing bytes, 33 44, form the fourth group of the text, and the
  // other six form the last.
  const WCHAR* key = u"CLSID\\{5A1B2C3D-1111-2222-3344-5566778899AA}";
  EXPECT_FALSE(IsComClassRegistered(guid));
  CEkRegistry registry;
  ASSERT_EQ(registry.Create(HKEY_CLASSES_ROOT, key), 1);
  registry.Close();
  EXPECT_TRUE(IsComClassRegistered(guid));
  // This key lies under HKEY_CLASSES_ROOT, outside what TearDown deletes, so the test removes it
  // itself.
  EXPECT_EQ(CEkRegistry::DeleteTree(HKEY_CLASSES_ROOT, key), 1);
  EXPECT_FALSE(IsComClassRegistered(guid));
}

}  // namespace
