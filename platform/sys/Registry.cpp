#include "platform/sys/Registry.h"

#include "platform/base/LastError.h"
#include "platform/base/LayerFolders.h"
#include "platform/base/TextCompare.h"
#include "platform/base/WideText.h"
#include "platform/sys/RegistryStore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kestu {
namespace {

enum Hive { kUserHive = 0, kMachineHive = 1 };

struct OpenKey {
  Hive hive;                         // which store
  std::vector<std::u16string> path;  // key names from the hive's root, in the case given at creation or open
  REGSAM access;                     // as asked; KEY_SET_VALUE decides whether values may be written
};

std::mutex g_keysLock;  // guards g_keys, g_nextKey and g_stores
std::map<std::uintptr_t, OpenKey> g_keys;
// Far from the kernel objects' handle values, so a key passed to CloseHandle by mistake closes nothing.
std::uintptr_t g_nextKey = 0x10000000;
std::unique_ptr<CRegistryStore> g_stores[2];

void FlushAtExit() { RegistryFlush(); }

CRegistryStore& Store(Hive hive) {
  std::lock_guard<std::mutex> lock(g_keysLock);
  if (!g_stores[hive]) {
    g_stores[hive] = std::make_unique<CRegistryStore>(DataFolder() + "/registry/" + (hive == kUserHive ? "user.reg" : "machine.reg"));
    // Pending changes are written at the end of the process, while the configuration and logging they may
    // use still exist (registered after those were made, so run before they go).
    static const bool s_bFlushAtExit = std::atexit(FlushAtExit) == 0;
    (void)s_bFlushAtExit;
  }
  return *g_stores[hive];
}

// The key a handle stands for: a root constant or an open key. None for anything else.
std::optional<OpenKey> Resolve(HKEY key) {
  if (key == HKEY_CURRENT_USER) return OpenKey{kUserHive, {}, KEY_ALL_ACCESS};
  if (key == HKEY_LOCAL_MACHINE) return OpenKey{kMachineHive, {}, KEY_ALL_ACCESS};
  if (key == HKEY_CLASSES_ROOT) return OpenKey{kMachineHive, {u"SOFTWARE", u"Classes"}, KEY_ALL_ACCESS};
  std::lock_guard<std::mutex> lock(g_keysLock);
  auto it = g_keys.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == g_keys.end()) return std::nullopt;
  return it->second;
}

HKEY NewHandle(OpenKey key) {
  std::lock_guard<std::mutex> lock(g_keysLock);
  std::uintptr_t value = g_nextKey;
  g_nextKey += 4;
  g_keys.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

// Splits "a\b\c"; empty pieces (doubled or trailing separators) are skipped.
std::vector<std::u16string> SplitPath(LPCWSTR subKey) {
  std::vector<std::u16string> parts;
  if (!subKey) return parts;
  std::u16string current;
  for (const WCHAR* p = subKey; *p; ++p) {
    if (*p == u'\\') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(*p);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

RegKey* Walk(const RegKey& root, const std::vector<std::u16string>& path) {
  RegKey* node = const_cast<RegKey*>(&root);
  for (const auto& name : path) {
    node = node->Child(name);
    if (!node) return nullptr;
  }
  return node;
}

// About the bytes a value or key name takes in the store file (each unit may be escaped to five bytes).
size_t StoredSize(std::u16string_view name, size_t dataBytes) { return 32 + name.size() * 5 + dataBytes * 3; }

std::u16string_view ValueName(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// Runs a read on the key of a handle: ERROR_INVALID_HANDLE for a bad handle, ERROR_KEY_DELETED when the key
// went away since it was opened.
LONG ReadKey(HKEY handle, const std::function<LONG(const RegKey& key)>& reader) {
  auto open = Resolve(handle);
  if (!open) return ERROR_INVALID_HANDLE;
  LONG result = ERROR_SUCCESS;
  Store(open->hive).Read([&](const RegKey& root) {
    RegKey* key = Walk(root, open->path);
    result = key ? reader(*key) : ERROR_KEY_DELETED;
  });
  return result;
}

LONG ModifyKey(HKEY handle, REGSAM needed, const std::function<LONG(RegKey& key, bool* changed)>& writer) {
  auto open = Resolve(handle);
  if (!open) return ERROR_INVALID_HANDLE;
  if (needed && !(open->access & needed)) return ERROR_ACCESS_DENIED;
  // A store with pending changes holds its lock file. The lock files are taken in one order, the machine's
  // before the user's, so two processes that change both stores never wait for each other: the user store is
  // written out and let go before the machine's lock file is taken. Holding both keeps changes that cancel out
  // across the two stores (hidden classes beside a switched-off setting) off the disk.
  std::function<void()> releaseUser;
  if (open->hive == kMachineHive) releaseUser = [user = &Store(kUserHive)] { user->Flush(); };
  return Store(open->hive).Modify(
      [&](RegKey& root, bool* changed) -> LONG {
        RegKey* key = Walk(root, open->path);
        return key ? writer(*key, changed) : ERROR_KEY_DELETED;
      },
      releaseUser);
}

LONG CopyName(std::u16string_view name, LPWSTR out, DWORD* size) {
  if (!out || !size) return ERROR_INVALID_PARAMETER;
  if (*size <= name.size()) return ERROR_MORE_DATA;
  WideCopy(out, *size, name);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG CopyData(const RegValue& value, DWORD* type, BYTE* data, DWORD* dataSize) {
  if (type) *type = value.type;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  if (!dataSize) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(value.data.size());
  if (data && *dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, value.data.data(), needed);
  *dataSize = needed;
  return ERROR_SUCCESS;
}

}  // namespace

void RegistryReload() {
  std::lock_guard<std::mutex> lock(g_keysLock);
  g_keys.clear();
  g_stores[0].reset();  // each writes what is pending first
  g_stores[1].reset();
}

void RegistryFlush() {
  for (Hive hive : {kUserHive, kMachineHive}) {
    CRegistryStore* store;
    {
      std::lock_guard<std::mutex> lock(g_keysLock);
      store = g_stores[hive].get();
    }
    if (store) store->Flush();
  }
}

}  // namespace kestu

using kestu::OpenKey;
using kestu::RegKey;

LSTATUS RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  (void)options;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  auto open = kestu::Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  for (auto& part : kestu::SplitPath(subKey)) open->path.push_back(std::move(part));
  LONG status = ERROR_SUCCESS;
  kestu::Store(open->hive).Read([&](const RegKey& root) {
    // Keep the names in their stored case, so that a later create below this key keeps them too.
    RegKey* node = const_cast<RegKey*>(&root);
    for (auto& name : open->path) {
      node = node->Child(name);
      if (!node) {
        status = ERROR_FILE_NOT_FOUND;
        return;
      }
      name = node->name;
    }
  });
  if (status != ERROR_SUCCESS) return status;
  open->access = access;
  *result = kestu::NewHandle(std::move(*open));
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                       void* security, PHKEY result, DWORD* disposition) {
  (void)reserved;
  (void)keyClass;
  (void)options;
  (void)security;
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (subKey[0] == u'\\') return ERROR_BAD_PATHNAME;  // as Windows: a key path is relative
  auto open = kestu::Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  auto parts = kestu::SplitPath(subKey);
  // Deeper trees are refused, so that no store grows past what a load accepts.
  if (open->path.size() + parts.size() > kestu::kMaxRegistryDepth) return ERROR_INVALID_PARAMETER;
  bool created = false;
  LONG status = kestu::ModifyKey(key, 0, [&](RegKey& base, bool* changed) -> LONG {
    RegKey* node = &base;
    for (auto& name : parts) {
      RegKey* next = node->Child(name);
      if (!next && !kestu::Store(open->hive).Reserve(kestu::StoredSize(name, 0))) {
        *changed = created;
        return ERROR_NO_SYSTEM_RESOURCES;
      }
      if (!next) {
        auto fresh = std::make_unique<RegKey>();
        fresh->name = name;
        next = fresh.get();
        node->subkeys.emplace(kestu::FoldedAZ(name), std::move(fresh));
        created = true;
      }
      name = next->name;
      node = next;
    }
    *changed = created;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  for (auto& part : parts) open->path.push_back(std::move(part));
  open->access = access;
  *result = kestu::NewHandle(std::move(*open));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(kestu::g_keysLock);
  return kestu::g_keys.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueEx(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize) {
  (void)reserved;
  return kestu::ReadKey(key, [&](const RegKey& k) -> LONG {
    const auto* value = const_cast<RegKey&>(k).Value(kestu::ValueName(name));
    return value ? kestu::CopyData(*value, type, data, dataSize) : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS RegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize) {
  (void)reserved;
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  auto open = kestu::Resolve(key);
  return kestu::ModifyKey(key, KEY_SET_VALUE, [&](RegKey& k, bool* changed) -> LONG {
    if (!kestu::Store(open->hive).Reserve(kestu::StoredSize(kestu::ValueName(name), dataSize)))
      return ERROR_NO_SYSTEM_RESOURCES;
    kestu::RegValue* value = k.Value(kestu::ValueName(name));
    if (!value) {
      k.values.push_back(kestu::RegValue{std::u16string(kestu::ValueName(name)), type, {}});
      value = &k.values.back();
    }
    value->type = type;
    value->data.assign(data, data + dataSize);
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValue(HKEY key, LPCWSTR name) {
  return kestu::ModifyKey(key, KEY_SET_VALUE, [&](RegKey& k, bool* changed) -> LONG {
    for (auto it = k.values.begin(); it != k.values.end(); ++it) {
      if (kestu::EqualsNoCaseAZ(it->name, kestu::ValueName(name))) {
        k.values.erase(it);
        *changed = true;
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

namespace {

// Deletes the key at parts below k (with everything in it); onlyIfLeaf refuses a key that has subkeys.
LONG DeleteBelow(RegKey& k, const std::vector<std::u16string>& parts, bool onlyIfLeaf, bool* changed) {
  RegKey* parent = &k;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    parent = parent->Child(parts[i]);
    if (!parent) return ERROR_FILE_NOT_FOUND;
  }
  auto it = parent->subkeys.find(kestu::FoldedAZ(parts.back()));
  if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
  if (onlyIfLeaf && !it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
  parent->subkeys.erase(it);
  *changed = true;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegDeleteTree(HKEY key, LPCWSTR subKey) {
  auto parts = kestu::SplitPath(subKey);
  return kestu::ModifyKey(key, 0, [&](RegKey& k, bool* changed) -> LONG {
    if (!parts.empty()) return DeleteBelow(k, parts, false, changed);
    k.subkeys.clear();
    k.values.clear();
    *changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS SHDeleteKey(HKEY key, LPCWSTR subKey) { return RegDeleteTree(key, subKey); }

LSTATUS RegDeleteKey(HKEY key, LPCWSTR subKey) {
  auto parts = kestu::SplitPath(subKey);
  if (parts.empty()) return ERROR_INVALID_PARAMETER;
  return kestu::ModifyKey(key, 0, [&](RegKey& k, bool* changed) { return DeleteBelow(k, parts, true, changed); });
}

LSTATUS RegFlushKey(HKEY key) {
  auto open = kestu::Resolve(key);
  if (!open) return ERROR_INVALID_HANDLE;
  kestu::Store(open->hive).Flush();
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD* reserved, LPWSTR keyClass,
                     DWORD* classSize, FILETIME* lastWrite) {
  (void)reserved;
  if (keyClass && classSize && *classSize) keyClass[0] = 0;
  if (classSize) *classSize = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return kestu::ReadKey(key, [&](const RegKey& k) -> LONG {
    if (index >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = k.subkeys.begin();
    std::advance(it, index);
    return kestu::CopyName(it->second->name, name, nameSize);
  });
}

LSTATUS RegEnumValue(HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* dataSize) {
  (void)reserved;
  return kestu::ReadKey(key, [&](const RegKey& k) -> LONG {
    if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    const auto& value = k.values[index];
    LONG status = kestu::CopyName(value.name, name, nameSize);
    if (status != ERROR_SUCCESS) return status;
    return kestu::CopyData(value, type, data, dataSize);
  });
}
