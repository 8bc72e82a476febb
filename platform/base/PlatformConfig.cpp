#include "platform/base/PlatformConfig.h"

#include "platform/base/RegularFile.h"
#include "platform/base/TrustedPath.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>

namespace kestu {
namespace {

constexpr size_t kMaxConfigBytes = 1u << 20;

// Set in the copies of this file that the device's libraries carry: the program itself says why it does not use
// a platform.ini beside it, once.
std::atomic<bool> g_component{false};

using Table = std::map<std::string, std::string>;  // "section.key" in lower case -> value

// Kept in one function-local record so that static objects of other files may read the
// configuration before main without racing this file's own static initialisation.
struct State {
  std::mutex lock;  // guards everything below
  Table file;
  Table overrides;
  bool loaded = false;
};

State& S() {
  static State state;
  return state;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

std::string ConfigPath() {
  // The file named by KESTU_PLATFORM is the user's own choice.
  if (const char* env = std::getenv("KESTU_PLATFORM"); env && *env) return env;
  return TrustedPlatformIni(ExecutableFolder());
}

void LoadLocked() {
  Table& table = S().file;
  table.clear();
  S().loaded = true;
  // Only a regular file of sensible size: a FIFO or a device named by KESTU_PLATFORM must not hold the start.
  std::string path = ConfigPath();
  if (path.empty()) return;
  auto text = ReadRegularFile(path, kMaxConfigBytes);
  if (!text && errno != ENOENT)
    std::fprintf(stderr, "kestu: %s is not a readable file of at most %zu bytes; using the defaults\n", path.c_str(),
                 kMaxConfigBytes);
  std::istringstream in(text.value_or(std::string()));
  std::string line, section;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      section = Lower(Trim(std::string_view(t).substr(1, t.size() - 2)));
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    table[section + "." + Lower(Trim(std::string_view(t).substr(0, eq)))] = Trim(std::string_view(t).substr(eq + 1));
  }
}

}  // namespace

// The file beside the program says where the photographs, the registry and the runtime files go, so it is taken
// only when nobody but root and the user could have put it there or changed the folder.
std::string TrustedPlatformIni(const std::string& folder) {
  const std::string beside = folder + "/platform.ini";
  TrustJudgement judged = JudgeTrustedFile(beside);
  if (!judged.file && judged.why.empty()) return std::string();  // there is none
  std::string why = judged.file ? DistrustFolder(folder) : judged.why;
  if (why.empty()) return beside;
  if (!g_component)
    std::fprintf(stderr, "kestu: %s is not used (%s); using the defaults\n", beside.c_str(), why.c_str());
  return std::string();
}

void PlatformConfigInComponent() { g_component = true; }

std::string ExecutableFolder() {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // For a program directly in the root folder this is empty text, and ConfigPath then still forms
  // /platform.ini.
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// A key that is present with an empty value returns that empty text; the fallback is for absent
// keys only.
std::string PlatformConfigString(std::string_view section, std::string_view key, std::string_view fallback) {
  State& st = S();
  std::lock_guard<std::mutex> lock(st.lock);
  if (!st.loaded) LoadLocked();
  std::string k = Lower(section) + "." + Lower(key);
  if (auto it = st.overrides.find(k); it != st.overrides.end()) return it->second;
  if (auto it = st.file.find(k); it != st.file.end()) return it->second;
  return std::string(fallback);
}

long PlatformConfigInt(std::string_view section, std::string_view key, long fallback) {
  std::string v = PlatformConfigString(section, key);
  if (v.empty()) return fallback;
  char* end = nullptr;
  // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8. Trailing text is ignored here, so 12abc
  // gives 12, unlike in the ranged form below.
  long n = std::strtol(v.c_str(), &end, 0);
  return end == v.c_str() ? fallback : n;
}

long PlatformConfigIntInRange(std::string_view section, std::string_view key, long fallback, long lowest,
                              long highest) {
  std::string v = PlatformConfigString(section, key);
  if (v.empty()) return fallback;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long n = std::strtol(v.c_str(), &end, 0);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end != v.c_str() && *end == 0 && errno == 0 && n >= lowest && n <= highest) return n;
  std::fprintf(stderr, "kestu: platform.ini [%.*s] %.*s = %s is not a number from %ld to %ld; using %ld\n",
               static_cast<int>(section.size()), section.data(), static_cast<int>(key.size()), key.data(), v.c_str(),
               lowest, highest, fallback);
  return fallback;
}

bool PlatformConfigBool(std::string_view section, std::string_view key, bool fallback) {
  std::string v = Lower(PlatformConfigString(section, key));
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  return fallback;
}

void PlatformConfigOverride(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard<std::mutex> lock(S().lock);
  S().overrides[Lower(section) + "." + Lower(key)] = std::string(value);
}

void PlatformConfigClearOverrides() {
  std::lock_guard<std::mutex> lock(S().lock);
  S().overrides.clear();
}

void PlatformConfigReload() {
  std::lock_guard<std::mutex> lock(S().lock);
  LoadLocked();
}

}  // namespace kestu
