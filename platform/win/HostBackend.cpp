#include "platform/win/HostBackend.h"

#include <atomic>

namespace kestu {
namespace {

std::unique_ptr<HostBackend> g_owner;      // set and replaced on the user-interface thread
std::atomic<HostBackend*> g_current{nullptr};  // read by any thread (Wake)

}  // namespace

void InstallHostBackend(std::unique_ptr<HostBackend> backend) {
  g_current.store(backend.get());
  // The old host stays alive until no thread can still be waking it through a pointer read earlier.
  static std::unique_ptr<HostBackend> s_retired;
  s_retired = std::move(g_owner);
  g_owner = std::move(backend);
}

HostBackend* CurrentHostBackend() { return g_current.load(); }

}  // namespace kestu
