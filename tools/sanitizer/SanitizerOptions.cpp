// Built into every program of the sanitizer build, so that a test, the program under an end-to-end script and
// a run by hand leave out the same third-party leaks, whatever environment started them. The sanitizers read
// these before main; ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still apply on top.

#define KESTU_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

KESTU_SANITIZER_HOOK const char* __lsan_default_options() {
  return "suppressions=" KESTU_LEAK_SUPPRESSIONS ":print_suppressions=0";
}

KESTU_SANITIZER_HOOK const char* __ubsan_default_options() { return "print_stacktrace=1"; }

// Libraries stay loaded to the end. SDL unloads its Wayland helpers and EGL's drivers at exit, before the leak
// check: what their globals held then looks leaked, and from a library with no name, so no suppression can
// say whose it is. Kept, each allocation is reachable or named. Success, as for any handle.
KESTU_SANITIZER_HOOK int dlclose(void*) { return 0; }
