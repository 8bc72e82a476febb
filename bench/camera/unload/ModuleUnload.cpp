// Whether letting go of the camera module gives its libraries back: loads libkestuCameraIo.so (from beside
// this program, as the program loads it), closes it and counts the shared objects that stay mapped, and how
// many of those the loader may never unload: linked with -z nodelete, or defining an STB_GNU_UNIQUE symbol
// (libstdc++'s inline statics), which makes the dynamic loader keep the object from its first binding; an
// object that stays keeps what it needs. Usage: camera_module_unload [module path]
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::set<std::string> MappedObjects() {
  std::set<std::string> objects;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) objects.insert(line.substr(slash));
  }
  return objects;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct Kept {
  std::set<std::string> brought;  // objects the module brought, as mapped (resolved paths)
  int nodelete = 0;  // DF_1_NODELETE in the dynamic section
  int unique = 0;    // defines an STB_GNU_UNIQUE symbol
};

// Reads the loaded objects' dynamic sections in place.
int CountKept(dl_phdr_info* info, size_t, void* data) {
  auto* kept = static_cast<Kept*>(data);
  const ElfW(Dyn)* dynamic = nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i)
    if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
  // Only objects loaded from files: the vDSO's dynamic section holds offsets, not addresses.
  if (!dynamic || !info->dlpi_name || info->dlpi_name[0] != '/') return 0;
  char resolved[PATH_MAX];
  if (!realpath(info->dlpi_name, resolved) || !kept->brought.count(resolved)) return 0;
  const ElfW(Sym)* symbols = nullptr;
  const ElfW(Word)* gnuHash = nullptr;
  bool nodelete = false;
  for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_FLAGS_1 && (d->d_un.d_val & DF_1_NODELETE)) nodelete = true;
    if (d->d_tag == DT_SYMTAB) symbols = reinterpret_cast<const ElfW(Sym)*>(d->d_un.d_ptr);
    if (d->d_tag == DT_GNU_HASH) gnuHash = reinterpret_cast<const ElfW(Word)*>(d->d_un.d_ptr);
  }
  // The symbol count from the GNU hash table: past the highest bucket, follow its chain to the end.
  bool unique = false;
  if (symbols && gnuHash) {
    const ElfW(Word) buckets = gnuHash[0], offset = gnuHash[1], bloom = gnuHash[2];
    const ElfW(Word)* bucket = gnuHash + 4 + bloom * (sizeof(ElfW(Addr)) / 4);
    const ElfW(Word)* chain = bucket + buckets - offset;
    ElfW(Word) last = 0;
    for (ElfW(Word) b = 0; b < buckets; ++b) last = bucket[b] > last ? bucket[b] : last;
    if (last >= offset)
      while (!(chain[last] & 1)) ++last;
    for (ElfW(Word) i = offset; last && i <= last && !unique; ++i)
      unique = ELF64_ST_BIND(symbols[i].st_info) == STB_GNU_UNIQUE && symbols[i].st_shndx != SHN_UNDEF;
  }
  kept->nodelete += nodelete;
  kept->unique += unique;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string module;
  if (argc > 1) {
    module = argv[1];
  } else {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    module = std::string(self, n > 0 ? static_cast<size_t>(n) : 0);
    module = module.substr(0, module.rfind('/') + 1) + "libkestuCameraIo.so";
  }
  const std::set<std::string> before = MappedObjects();
  const long rssBefore = ResidentKb();
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::printf("cannot load %s: %s\n", module.c_str(), dlerror());
    return 1;
  }
  const std::set<std::string> loaded = MappedObjects();
  const long rssLoaded = ResidentKb();
  Kept kept;
  for (const std::string& object : loaded)
    if (!before.count(object)) kept.brought.insert(object);
  dl_iterate_phdr(CountKept, &kept);
  const int closed = dlclose(handle);
  const std::set<std::string> after = MappedObjects();
  size_t stayed = 0;
  for (const std::string& object : after) stayed += !before.count(object);
  std::printf("%s: dlclose %s; %zu shared objects came with it, %zu stay mapped; resident %ld -> %ld -> %ld kB\n",
              module.c_str(), closed == 0 ? "succeeded" : dlerror(), kept.brought.size(), stayed, rssBefore, rssLoaded,
              ResidentKb());
  std::printf("of those, the loader keeps for good: %d linked -z nodelete, %d defining STB_GNU_UNIQUE "
              "symbols (LD_DEBUG=files shows them as \"activating NODELETE\")\n",
              kept.nodelete, kept.unique);
  return 0;
}
