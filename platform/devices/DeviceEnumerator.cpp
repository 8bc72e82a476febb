/*
 * Lists devices by letting one helper per source append to a shared vector, so the order of the
 * calls is the order of the result. USB and ACPI entries come from sysfs folders, whose names are
 * sorted first because directory iteration promises no order. USB nodes get their class while they
 * are built; the other sources derive it from the finished id through ClassGuidForInstanceId.
 * Missing files and folders read as empty, so a machine without one of the buses simply adds
 * nothing for it.
 */
#include "platform/devices/DeviceEnumerator.h"

#include "platform/base/PlatformConfig.h"
#include "platform/base/RegularFile.h"
#include "platform/base/WideText.h"
#include "platform/devices/SetupApi.h"
#include "platform/devices/SimulatedCamera.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kestu {
namespace {

namespace fs = std::filesystem;

// An unreadable file gives an empty string, so callers test the text's length instead of handling
// errors.
std::string ReadSysfsText(const fs::path& file) {
  std::string text = ReadRegularFile(file.string(), 64 << 10).value_or(std::string());
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Windows builds instance suffixes from a hash of the parent's location; ours hashes the sysfs name the same way
// every time, so ids stay stable from run to run.
std::string LocationHash(std::string_view text) {
  // This is 32-bit FNV-1a; unsigned wrap-around is part of it. The mask below keeps 28 bits, at
  // most seven hex digits. Changing any of it changes the generated ids.
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%X", h & 0x0FFFFFFFu);
  return buf;
}

std::vector<std::string> SortedEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep a missing folder from throwing; an error on the way ends the
  // loop with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Takes bInterfaceClass as sysfs prints it, two lowercase hex digits: 0e is video, 03 HID and 01
// audio.
GUID UsbInterfaceClass(const std::string& interfaceClass) {
  if (interfaceClass == "0e") return GUID_DEVCLASS_IMAGE;
  if (interfaceClass == "03") return GUID_DEVCLASS_HIDCLASS;
  if (interfaceClass == "01") return GUID_DEVCLASS_MEDIA;
  return GUID_DEVCLASS_USB;
}

void AddUsbDevices(const fs::path& sysfs, std::vector<DeviceRecord>& out) {
  fs::path bus = sysfs / "bus/usb/devices";
  std::vector<std::string> names = SortedEntries(bus);
  for (const std::string& name : names) {
    if (name.find(':') != std::string::npos) continue;  // interfaces are handled with their device
    fs::path dev = bus / name;
    if (name.rfind("usb", 0) == 0) {
      std::string version = ReadSysfsText(dev / "version");
      // The version is searched, not compared, because sysfs may pad it with a leading blank. An
      // unreadable version counts as a 2.0 hub.
      std::string hub = version.find("3.") != std::string::npos ? "ROOT_HUB30" : "ROOT_HUB20";
      out.push_back({Utf8ToWide("USB\\" + hub + "\\4&" + LocationHash(name) + "&0&0"), GUID_DEVCLASS_USB});
      continue;
    }
    std::string vid = Upper(ReadSysfsText(dev / "idVendor"));
    std::string pid = Upper(ReadSysfsText(dev / "idProduct"));
    if (vid.size() != 4 || pid.size() != 4) continue;
    std::string hardware = "USB\\VID_" + vid + "&PID_" + pid;
    std::string serial = ReadSysfsText(dev / "serial");
    // A backslash separates the parts of an id and & the fields within a part, so a serial
    // containing either is replaced by a location suffix.
    bool serialUsable = !serial.empty() && serial.find_first_of("\\&") == std::string::npos;
    // For "1-4.2" the cut is at the dot: the port is "2" and the hash covers "1-4". Devices on one
    // hub thus share the hash and differ in the port.
    size_t cut = name.find_last_of("-.");
    std::string port = cut == std::string::npos ? "0" : name.substr(cut + 1);
    std::string suffix = serialUsable ? Upper(serial) : "5&" + LocationHash(name.substr(0, cut)) + "&0&" + port;
    out.push_back({Utf8ToWide(hardware + "\\" + suffix), GUID_DEVCLASS_USB});

    // Only composite devices get one node per interface (&MI_xx), as on Windows.
    long interfaces = std::strtol(ReadSysfsText(dev / "bNumInterfaces").c_str(), nullptr, 10);
    // An unreadable count parses as 0 and stops here too, leaving just the device's own node.
    if (interfaces < 2) continue;
    for (const std::string& child : names) {
      // The colon in the prefix keeps device "1-4" from claiming "1-4.2:1.0", which belongs to the
      // device behind it.
      if (child.rfind(name + ":", 0) != 0) continue;
      std::string number = Upper(ReadSysfsText(bus / child / "bInterfaceNumber"));
      if (number.size() != 2) continue;
      std::string id = hardware + "&MI_" + number + "\\6&" + LocationHash(name) + "&0&00" + number;
      out.push_back({Utf8ToWide(id), UsbInterfaceClass(ReadSysfsText(bus / child / "bInterfaceClass"))});
    }
  }
}

void AddAcpiDevices(const fs::path& sysfs, std::vector<DeviceRecord>& out) {
  fs::path bus = sysfs / "bus/acpi/devices";
  for (const std::string& name : SortedEntries(bus)) {
    fs::path dev = bus / name;
    std::string hid = ReadSysfsText(dev / "hid");
    if (hid.empty() || hid.rfind("LNX", 0) == 0) continue;  // Linux's own pseudo-devices have no Windows node
    std::string status = ReadSysfsText(dev / "status");
    // Bit 0 of the ACPI status means present, so 15 passes and 0 is skipped. A device without a
    // status file counts as present.
    if (!status.empty() && (std::strtol(status.c_str(), nullptr, 10) & 1) == 0) continue;  // not present
    std::string uid = ReadSysfsText(dev / "uid");
    size_t colon = name.find(':');
    // The instance number after the colon is hexadecimal: a name ending in ":0a" gives index "10".
    std::string index = colon == std::string::npos ? "0" : std::to_string(std::strtol(name.c_str() + colon + 1, nullptr, 16));
    std::string suffix = !uid.empty() && uid.find('\\') == std::string::npos ? uid : "4&" + LocationHash(ReadSysfsText(dev / "path")) + "&" + index;
    std::string id = "ACPI\\" + Upper(hid) + "\\" + suffix;
    out.push_back({Utf8ToWide(id), ClassGuidForInstanceId(Utf8ToWide(id))});
  }
}

void AddDeclaredDevices(std::vector<DeviceRecord>& out) {
  std::string list = PlatformConfigString("devices", "simulated");
  size_t start = 0;
  // The last item sets start to size + 1, which ends the loop. An empty list or a trailing comma
  // gives one empty item, dropped below.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string id = list.substr(start, comma - start);
    // For an all-blank item the first erase gets npos and clears it; the second then computes npos
    // + 1 = 0 and erases nothing more.
    id.erase(0, id.find_first_not_of(" \t"));
    id.erase(id.find_last_not_of(" \t") + 1);
    if (!id.empty()) out.push_back({Utf8ToWide(id), ClassGuidForInstanceId(Utf8ToWide(id))});
    start = comma + 1;
  }
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - u'a' + u'A');
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - u'a' + u'A');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

// The first match wins, so longer prefixes must stay above the general ones: below the plain ACPI
// test, ACPI\PNP0F13 would be classed as system instead of mouse.
GUID ClassGuidForInstanceId(std::u16string_view id) {
  if (StartsWithNoCase(id, u"ACPI\\PNP0F")) return GUID_DEVCLASS_MOUSE;
  if (StartsWithNoCase(id, u"ACPI\\PNP03")) return GUID_DEVCLASS_KEYBOARD;
  if (StartsWithNoCase(id, u"ACPI\\")) return GUID_DEVCLASS_SYSTEM;
  if (StartsWithNoCase(id, u"USB\\VID_05E3&PID_0505&MI_")) return GUID_DEVCLASS_IMAGE;
  if (StartsWithNoCase(id, u"USB\\")) return GUID_DEVCLASS_USB;
  if (StartsWithNoCase(id, u"HID\\")) return GUID_DEVCLASS_HIDCLASS;
  return GUID_DEVCLASS_SYSTEM;
}

std::vector<DeviceRecord> EnumeratePresentDevices() {
  std::vector<DeviceRecord> out;
  fs::path sysfs = PlatformConfigString("devices", "sysfs", "/sys");
  AddUsbDevices(sysfs, out);
  AddAcpiDevices(sysfs, out);
  AddDeclaredDevices(out);
  for (std::u16string& id : SimulatedCameraInstanceIds()) {
    // The class is worked out before the id is moved into the record.
    GUID classGuid = ClassGuidForInstanceId(id);
    out.push_back({std::move(id), classGuid});
  }
  return out;
}

}  // namespace kestu
