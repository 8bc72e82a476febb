/*
 * Builds the volume and device-interface records that device-change messages point to, and interns
 * them: one record per distinct key. Both functions look their key up in one shared table under
 * its lock, fill in the record on first use and return the same pointer for every later equal
 * request. The table keeps ownership, so a caller passes the pointer on and does not free it.
 */
#include "platform/devices/DeviceBroadcasts.h"

#include "platform/base/WideText.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace kestu {
namespace {

struct Interned {
  std::mutex lock;                                                    // guards both maps
  std::map<DWORD, std::unique_ptr<DEV_BROADCAST_VOLUME>> volumes;     // by unit mask
  std::map<std::pair<std::u16string, std::u16string>, std::unique_ptr<std::byte[]>> interfaces;  // by class, name
};

Interned& Records() {
  static Interned* records = new Interned;  // never destroyed: a message may still point into it at exit
  return *records;
}

}  // namespace

const DEV_BROADCAST_VOLUME* VolumeBroadcast(DWORD unitMask) {
  Interned& records = Records();
  std::lock_guard<std::mutex> lock(records.lock);
  auto& slot = records.volumes[unitMask];
  if (!slot) {
    slot = std::make_unique<DEV_BROADCAST_VOLUME>();
    slot->dbcv_size = sizeof(DEV_BROADCAST_VOLUME);
    slot->dbcv_devicetype = DBT_DEVTYP_VOLUME;
    slot->dbcv_reserved = 0;
    slot->dbcv_unitmask = unitMask;
    slot->dbcv_flags = 0;
  }
  return slot.get();
}

const DEV_BROADCAST_DEVICEINTERFACE* InterfaceBroadcast(const GUID& classGuid, const std::u16string& name) {
  Interned& records = Records();
  std::lock_guard<std::mutex> lock(records.lock);
  // The class enters the key as text because std::map needs keys it can order.
  auto& slot = records.interfaces[{GuidText(classGuid), name}];
  if (!slot) {
    // The size runs from dbcc_name's offset over the name and its terminator, so a 10-character
    // name adds 11 WCHARs. The allocation is at least the whole struct, since the placement new
    // below constructs a full one.
    const size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE, dbcc_name) + (name.size() + 1) * sizeof(WCHAR);
    slot = std::make_unique<std::byte[]>(std::max(size, sizeof(DEV_BROADCAST_DEVICEINTERFACE)));
    auto* record = new (slot.get()) DEV_BROADCAST_DEVICEINTERFACE{};
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    record->dbcc_classguid = classGuid;
    std::memcpy(record->dbcc_name, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  }
  return reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(slot.get());
}

}  // namespace kestu
