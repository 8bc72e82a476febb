// Runs a program on an Xvfb display and reports how long it took until its first picture was on the screen,
// and the CPU time it had used by then. The screen is read from the server's own frame buffer file
// (Xvfb -fbdir), so every program is timed the same way, whatever it draws with.
//
// Usage: bench_first_screen <Xvfb_screen0 file> <percent> <program> [args...]
// Prints "wall_ms cpu_ms peak_kb" once at least <percent> of a grid of sample points over the screen is not black
// (peak_kb: the process's peak resident size by then, VmHWM).
// The program is killed then. Exit status 1 when the screen was not black at the start or nothing showed in
// 20 s.
// KESTU_WATCH_KEYS="F8 Return" sends those keys (XTest, as xdotool does) as soon as the first window maps;
// KESTU_WATCH_BARS=1 counts only the points showing a colour bar of a SMPTE test picture (yellow, cyan,
// green, magenta, red, blue), so a first video frame is told from the program's own screen.

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

uint32_t BigEndian(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

struct FrameBuffer {
  const unsigned char* pixels = nullptr;
  uint32_t width = 0, height = 0, stride = 0;
  std::vector<size_t> samples;  // byte offsets of the sample points

  bool bars = false;             // count colour bars only

  int Lit() const {
    int lit = 0;
    for (size_t at : samples) {
      const unsigned char* p = pixels + at;
      if (bars ? IsBar(p) : (p[0] > 8 || p[1] > 8 || p[2] > 8)) ++lit;
    }
    return lit;
  }

  // A bar: each channel lit or dark, not all of them at once (white and black are left out).
  static bool IsBar(const unsigned char* p) {
    int on = 0;
    for (int c = 0; c < 3; ++c) {
      if (p[c] > 150)
        ++on;
      else if (p[c] > 100)
        return false;
    }
    return on == 1 || on == 2;
  }
};

void Dump(const FrameBuffer& screen, const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return;
  std::fprintf(out, "P6\n%u %u\n255\n", screen.width, screen.height);
  for (uint32_t y = 0; y < screen.height; ++y)
    for (uint32_t x = 0; x < screen.width; ++x) {
      const unsigned char* p = screen.pixels + y * screen.stride + x * 4;
      const unsigned char rgb[3] = {p[2], p[1], p[0]};
      std::fwrite(rgb, 1, 3, out);
    }
  std::fclose(out);
}

// The peak resident size of pid in kB (VmHWM), or -1.
long PeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <Xvfb_screen0> <percent> <program> [args...]\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return 2;
  auto* file = static_cast<const unsigned char*>(mmap(nullptr, st.st_size, PROT_READ, MAP_SHARED, fd, 0));
  if (file == MAP_FAILED) return 2;
  // The XWD header: header size, then the fields by number; 32-bit pixels follow the colour table.
  FrameBuffer screen;
  const uint32_t headerSize = BigEndian(file);
  screen.width = BigEndian(file + 4 * 4);
  screen.height = BigEndian(file + 4 * 5);
  const uint32_t bitsPerPixel = BigEndian(file + 4 * 11);
  screen.stride = BigEndian(file + 4 * 12);
  const uint32_t colours = BigEndian(file + 4 * 19);
  if (bitsPerPixel != 32) return 2;
  screen.pixels = file + headerSize + colours * 12;
  for (uint32_t y = 10; y < screen.height; y += 20)
    for (uint32_t x = 10; x < screen.width; x += 20) screen.samples.push_back(y * screen.stride + x * 4);
  const int wanted = std::max<int>(1, static_cast<int>(screen.samples.size() * std::atof(argv[2]) / 100));
  screen.bars = std::getenv("KESTU_WATCH_BARS") != nullptr;
  const char* keys = std::getenv("KESTU_WATCH_KEYS");
  Display* display = keys ? XOpenDisplay(nullptr) : nullptr;
  if (keys && !display) {
    std::fprintf(stderr, "no X display for the keys\n");
    return 2;
  }
  // XTest from the library xdotool uses, opened here (no headers needed); the keys are looked up ahead so
  // that sending them costs nothing on the measured path.
  using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);
  FakeKey fakeKey = nullptr;
  std::vector<KeyCode> codes;
  if (display) {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    fakeKey = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    std::string list = keys;
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find(' ', at);
      if (end == std::string::npos) end = list.size();
      if (end > at)
        if (KeySym sym = XStringToKeysym(list.substr(at, end - at).c_str()); sym != NoSymbol)
          codes.push_back(XKeysymToKeycode(display, sym));
      at = end + 1;
    }
    if (!fakeKey || codes.empty()) {
      std::fprintf(stderr, "cannot send the keys (libXtst.so.6, key names)\n");
      return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
  }

  for (int i = 0; i < 2000 && screen.Lit() > 0; ++i) usleep(1000);
  if (screen.Lit() > 0) {
    std::fprintf(stderr, "the screen is not black before the start\n");
    return 1;
  }
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's own talk would mix with the figures.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  const timespec pause{0, 250000};
  int status = 0;
  while (NowMs() - start < 20000) {
    while (display && XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      // The first window is up: the keys go to it as a user's would, through the X server.
      for (KeyCode code : codes) {
        fakeKey(display, code, True, CurrentTime);
        fakeKey(display, code, False, CurrentTime);
      }
      XSync(display, False);
      XCloseDisplay(display);
      display = nullptr;
    }
    if (screen.Lit() >= wanted) {
      const double wall = NowMs() - start;
      const long peak = PeakKb(pid);
      // The CPU of every thread the program had, the ones that had already ended too (a loader thread's
      // work counts), from the stopped child's own account.
      kill(pid, SIGKILL);
      rusage usage{};
      wait4(pid, &status, 0, &usage);
      const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
      std::printf("%.1f %.1f %ld\n", wall, cpu, peak);
      // KESTU_WATCH_DUMP=file.ppm keeps the screen as it was seen, to check what counted as the first screen.
      if (const char* dump = std::getenv("KESTU_WATCH_DUMP")) Dump(screen, dump);
      return 0;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    nanosleep(&pause, nullptr);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  std::fprintf(stderr, "nothing showed\n");
  return 1;
}
