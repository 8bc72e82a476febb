#include "platform/host/SdlHost.h"

#include "platform/base/Log.h"
#include "platform/base/PlatformConfig.h"
#include "platform/base/VirtualMemory.h"
#include "platform/base/WideText.h"
#include "platform/host/Compositor.h"
#include "platform/host/X11Connection.h"
#include "platform/win/ComposeList.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestu {
namespace {

int VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

constexpr int kArrowCursor = 32512;  // the Windows id of the arrow

SDL_SystemCursor SdlCursor(int id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// SDL turns each key's Latin-1 text from Xlib into UTF-8 through iconv, and glibc loads the converter's
// module at the first key. The media preparer may be loading the decoders' libraries then, holding the
// dynamic loader for tens of milliseconds, and the first key would wait for it. One converter held open for
// the process's life loads the module at start and keeps it loaded; it is closed as the process ends.
struct KeyTextConverter {
  SDL_iconv_t m_cd = SDL_iconv_open("UTF-8", "ISO-8859-1");
  ~KeyTextConverter() {
    if (m_cd != reinterpret_cast<SDL_iconv_t>(-1)) SDL_iconv_close(m_cd);
  }
};

void LoadKeyTextConverter() { static const KeyTextConverter s_keyText; }

int InitSdl() {
  SdlHost::SetEnvironment();
  LoadKeyTextConverter();
  return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace

SdlHost* SdlHost::s_pThis = nullptr;

// Without a session bus in the environment, libdbus (which SDL asks about the screen saver and input methods)
// runs dbus-launch to start one: a child process and 40 to 170 ms of every start, for a private bus that no
// screen saver or input method listens on. Saying that there is none skips it.
// SDL opens an X input method, and X's built-in one reads the locale's whole Compose table (thousands of lines,
// about a tenth of the start's CPU) for composing text. Keys reach the windows as virtual-key codes and
// TranslateMessage makes their characters; SDL's text events are never read. So unless the user names a
// Compose file, the table is an empty one.
void SdlHost::SetEnvironment() {
  if (!SDL_getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
  if (!SDL_getenv("XCOMPOSEFILE")) setenv("XCOMPOSEFILE", "/dev/null", 0);
}

std::unique_ptr<SdlHost> SdlHost::Open() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // touch arrives as the left button
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (InitSdl() != 0) {
    KLOG("host", "SDL: %s", SDL_GetError());
    return nullptr;
  }
  // On X11 the window surface goes straight to the display server; a GL renderer behind it only adds a copy
  // (and on machines without a GPU, a software rasteriser). SDL 2 has no such framebuffer on Wayland or the
  // console, so there the surface is drawn through a renderer. SDL decides once, at the first surface.
  const char* driver = SDL_GetCurrentVideoDriver();
  KLOG("host", "SDL video driver %s", driver ? driver : "(none)");
  if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<SdlHost> host(new SdlHost());
  host->m_wakeEvent = SDL_RegisterEvents(1);
  if (!host->CreateOutputs()) return nullptr;
  // Xlib loads its cursor library at the first cursor made; made here, that load does not fall on the first
  // pointer event, which could wait for a plugin load under way on the media preparer's thread.
  host->m_cursors[kArrowCursor] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(host->m_outputs[0].m_pWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
    s_pThis = host.get();
    // Looked up once, here: a dlopen or dlsym at every reset would wait for any library load under way on
    // another thread (the media preparer's decoders at start). RTLD_NOLOAD never loads a second copy.
    if (void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
      host->m_resetScreenSaver = reinterpret_cast<int (*)(void*)>(dlsym(xlib, "XResetScreenSaver"));
      dlclose(xlib);  // the process keeps the library loaded; this only drops the reference taken here
    }
    if (!WatchX11Connection(info.info.x11.display, &SdlHost::OnDisplayLost))
      KLOG("host", "this Xlib ends the program at once when the display goes away");
  }
  // SDL itself turns a lost Wayland connection into SDL_QUIT, which closes the main window as well.
  return host;
}

// SDL would wait for ever on the dead connection (unmapping a window waits for the server's answer), so from here
// on no SDL video call is made; the windows and SDL itself are left to the process's end.
void SdlHost::OnDisplayLost() {
  SdlHost* host = s_pThis;
  if (!host || host->m_bLost.exchange(true)) return;
  Compositor::Get().UseBuffer(nullptr, 0, 0, 0);
  std::fputs("kestu: the display went away; closing\n", stderr);
  KLOG("host", "display connection lost");
  InputClose();
}

bool SdlHost::DisplayReachable(std::string* why) {
  if (InitSdl() != 0) {
    *why = SDL_GetError();
    return false;
  }
  // Without a display server SDL falls back to drivers that show nothing; only asking for one by name
  // (SDL_VIDEODRIVER) makes them a choice.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    *why = std::string("no display server; SDL could only start its ") + driver + " driver";
    SDL_Quit();
    return false;
  }
  // Stays initialised: Open initialises again on top of it, which costs nothing.
  return true;
}

SdlHost::~SdlHost() {
  Compositor::Get().UseBuffer(nullptr, 0, 0, 0);
  if (s_pThis == this) s_pThis = nullptr;
  if (m_bLost) return;
  for (auto& [id, c] : m_cursors) SDL_FreeCursor(c);
  for (Output& o : m_outputs) SDL_DestroyWindow(o.m_pWindow);
  SDL_Quit();
}

bool SdlHost::CreateOutputs() {
  bool fullscreen = PlatformConfigBool("host", "fullscreen", false);
  std::vector<RECT> monitors = Monitors();
  if (fullscreen) {
    // The host's displays become the monitors, the first one at (0, 0).
    int count = std::max(SDL_GetNumVideoDisplays(), 1);
    SDL_Rect first{0, 0, 800, 480};
    SDL_GetDisplayBounds(0, &first);
    monitors.clear();
    for (int i = 0; i < count && i < 2; ++i) {
      SDL_Rect b;
      if (SDL_GetDisplayBounds(i, &b) != 0) continue;
      monitors.push_back({b.x - first.x, b.y - first.y, b.x - first.x + b.w, b.y - first.y + b.h});
    }
    if (!monitors.empty()) SetMonitors(monitors);
  }
  for (size_t i = 0; i < monitors.size(); ++i) {
    const RECT& m = monitors[i];
    Uint32 flags = SDL_WINDOW_SHOWN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = SDL_CreateWindow("kestu", m.left, m.top, m.right - m.left, m.bottom - m.top, flags);
    if (!window) {
      KLOG("host", "SDL window: %s", SDL_GetError());
      return false;
    }
    // The window's own surface: changed rectangles are copied in and sent to the display server as they are,
    // with no texture upload or scaling pass in between.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
      KLOG("host", "SDL window surface: %s", SDL_GetError());
      SDL_DestroyWindow(window);
      return false;
    }
    // The first present fills it whole.
    PrepareForWriting(surface->pixels, static_cast<size_t>(surface->pitch) * surface->h);
    m_outputs.push_back({window, m});
    SDL_DisplayMode mode;
    if (i == 0 && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0 && mode.refresh_rate > 0)
      m_frameMs = static_cast<Uint32>(1000 / mode.refresh_rate);
  }
  AddScreenDamage({-32768, -32768, 32767, 32767});
  AttachSurface(false);
  return !m_outputs.empty();
}

const SdlHost::Output* SdlHost::OutputOf(Uint32 windowId) const {
  for (const Output& o : m_outputs)
    if (SDL_GetWindowID(o.m_pWindow) == windowId) return &o;
  return m_outputs.empty() ? nullptr : &m_outputs[0];
}

void SdlHost::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (const Output* o = OutputOf(e.motion.windowID))
        InputMouse(MouseAction::Move, o->m_monitor.left + e.motion.x, o->m_monitor.top + e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      if (const Output* o = OutputOf(e.button.windowID))
        InputMouse(e.type == SDL_MOUSEBUTTONDOWN ? MouseAction::Down : MouseAction::Up, o->m_monitor.left + e.button.x,
                   o->m_monitor.top + e.button.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (int vk = VirtualKey(e.key.keysym.sym)) InputKey(vk, e.type == SDL_KEYDOWN);
      break;
    case SDL_QUIT:
      InputClose();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) InputClose();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED) m_bExposed = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        m_bSurfaceStale = true;
        m_bExposed = true;
      }
      break;
    default:
      break;
  }
}

void SdlHost::PollEvents() {
  if (m_bLost) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void SdlHost::WaitEvents(int timeoutMs) {
  if (m_bLost) {
    m_afterLoss.WaitEvents(timeoutMs);
    return;
  }
  if (m_bPresentPending) {
    Uint64 next = m_lastPresent + m_frameMs;
    Uint64 now = SDL_GetTicks64();
    int untilPresent = next > now ? static_cast<int>(next - now) : 0;
    timeoutMs = timeoutMs < 0 ? untilPresent : std::min(timeoutMs, untilPresent);
  }
  SDL_Event e;
  if (timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs)) Handle(e);
  PollEvents();
}

void SdlHost::Wake() {
  // Both, always: a wait that begins just after the loss waits on the headless side.
  m_afterLoss.Wake();
  if (m_bLost) return;
  SDL_Event e{};
  e.type = m_wakeEvent;
  SDL_PushEvent(&e);
}

void SdlHost::Idle() {
  if (m_bLost) return;
  ShowMainWindowIdentity();
  Present(false);
}

// The host windows carry the program's main window title and class icon, as a task bar would show them.
void SdlHost::ShowMainWindowIdentity() {
  HWND main = MainWindow();
  if (!main || main == m_hIdentityShown || m_outputs.empty()) return;
  m_hIdentityShown = main;
  WCHAR title[256] = {};
  GetWindowText(main, title, 256);
  pixman_image_t* icon = IconImage(ClassIconOf(main));
  SDL_Surface* surface = nullptr;
  if (icon) {
    surface = SDL_CreateRGBSurfaceWithFormatFrom(pixman_image_get_data(icon), pixman_image_get_width(icon),
                                                 pixman_image_get_height(icon), 32, pixman_image_get_stride(icon),
                                                 SDL_PIXELFORMAT_XRGB8888);
  }
  for (const Output& o : m_outputs) {
    if (title[0]) SDL_SetWindowTitle(o.m_pWindow, WideToUtf8(title).c_str());
    if (surface) SDL_SetWindowIcon(o.m_pWindow, surface);
  }
  if (surface) SDL_FreeSurface(surface);
}

void SdlHost::PresentSoon() { m_bPresentSoon = true; }

void SdlHost::PresentNow() {
  if (!m_bLost) Present(true);
}

// The window surface keeps its pixels between presents (an X shared-memory image, or SDL's own buffer behind a
// texture), so the compositor can compose there: no screen buffer of its own and no copy per present. SDL
// frees or replaces a surface only inside SDL_GetWindowSurface, so asking here and re-pointing at once is safe.
void SdlHost::AttachSurface(bool stale) {
  Compositor& c = Compositor::Get();
  void* bits = nullptr;
  int width = 0, height = 0, pitch = 0;
  if (m_outputs.size() == 1) {
    if (stale) c.UseBuffer(nullptr, 0, 0, 0);  // a new surface at the old address is still a new surface
    const RECT& m = m_outputs[0].m_monitor;
    SDL_Surface* surface = SDL_GetWindowSurface(m_outputs[0].m_pWindow);
    if (surface && !SDL_MUSTLOCK(surface) && surface->w == m.right - m.left && surface->h == m.bottom - m.top &&
        (surface->format->format == SDL_PIXELFORMAT_XRGB8888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888)) {
      bits = surface->pixels;
      width = surface->w;
      height = surface->h;
      pitch = surface->pitch;
    }
  }
  c.UseBuffer(bits, width, height, pitch);
  if (bits != m_pAttached || stale)
    KLOG("host", "composing %s", bits ? "straight into the window surface" : "into the compositor's buffer, copied to the window");
  m_pAttached = bits;
}

void SdlHost::Present(bool force) {
  unsigned long serial = ScreenDamageSerial();
  if (!force && serial == m_damageSerial && !m_bExposed) return;  // nothing changed since the last present
  Uint64 now = SDL_GetTicks64();
  if (!force && !m_bPresentSoon && now < m_lastPresent + m_frameMs) {
    m_bPresentPending = true;
    return;
  }
  m_bPresentSoon = false;
  Compositor& c = Compositor::Get();
  if (m_bSurfaceStale || !m_pAttached) {
    AttachSurface(m_bSurfaceStale);
    m_bSurfaceStale = false;
  }
  m_damageSerial = ScreenDamageSerial();
  pixman_region32_t changed;
  pixman_region32_init(&changed);
  bool any = c.Update(&changed) || m_bExposed;
  bool direct = c.UsingHostBuffer();
  m_bPresentPending = false;
  if (any) {
    RECT b = c.Bounds();
    auto* bits = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(c.Screen()));
    int stride = pixman_image_get_stride(c.Screen());
    for (Output& o : m_outputs) {
      if (m_bLost) break;  // the display went away while the last window was sent
      const RECT& m = o.m_monitor;
      pixman_region32_t part;
      pixman_region32_init_rect(&part, m.left, m.top, static_cast<unsigned>(m.right - m.left),
                                static_cast<unsigned>(m.bottom - m.top));
      if (!m_bExposed) pixman_region32_intersect(&part, &part, &changed);
      SDL_Surface* surface = SDL_GetWindowSurface(o.m_pWindow);
      int count = 0;
      pixman_box32_t* boxes = pixman_region32_rectangles(&part, &count);
      if (surface && count > 0) {
        std::vector<SDL_Rect> rects;
        if (!direct) SDL_LockSurface(surface);
        for (int i = 0; i < count; ++i) {
          const pixman_box32_t& e = boxes[i];
          SDL_Rect r{e.x1 - m.left, e.y1 - m.top, e.x2 - e.x1, e.y2 - e.y1};
          if (r.x + r.w > surface->w) r.w = surface->w - r.x;
          if (r.y + r.h > surface->h) r.h = surface->h - r.y;
          if (r.w <= 0 || r.h <= 0) continue;
          for (int y = 0; !direct && y < r.h; ++y) {
            const std::uint8_t* from = bits + static_cast<size_t>(e.y1 + y - b.top) * stride + 4 * static_cast<size_t>(e.x1 - b.left);
            auto* to = static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(r.y + y) * surface->pitch + 4 * static_cast<size_t>(r.x);
            std::memcpy(to, from, 4 * static_cast<size_t>(r.w));
          }
          rects.push_back(r);
        }
        if (!direct) SDL_UnlockSurface(surface);
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(o.m_pWindow, rects.data(), static_cast<int>(rects.size()));
      }
      pixman_region32_fini(&part);
    }
    m_bExposed = false;
    m_lastPresent = now;
  }
  pixman_region32_fini(&changed);
}

void SdlHost::SetScreenSaver(bool enabled) {
  if (m_bLost) return;
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

void SdlHost::ResetIdleTimer() {
  // SDL keeps the X server awake only while the screen saver is off; a single reset goes to Xlib.
  if (m_bLost) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (m_outputs.empty() || !SDL_GetWindowWMInfo(m_outputs[0].m_pWindow, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  if (m_resetScreenSaver) m_resetScreenSaver(info.info.x11.display);
}

void SdlHost::CursorChanged() {
  if (m_bLost) return;
  CursorState state = CurrentCursor();
  SDL_ShowCursor(state.m_bVisible ? SDL_ENABLE : SDL_DISABLE);
  if (!state.m_iShape) return;
  SDL_Cursor*& c = m_cursors[state.m_iShape];
  if (!c) c = SDL_CreateSystemCursor(SdlCursor(state.m_iShape));
  if (c) SDL_SetCursor(c);
}

void SdlHost::WarpCursor(int x, int y) {
  if (m_bLost) return;
  for (Output& o : m_outputs) {
    const RECT& m = o.m_monitor;
    if (x >= m.left && x < m.right && y >= m.top && y < m.bottom) {
      SDL_WarpMouseInWindow(o.m_pWindow, x - m.left, y - m.top);
      return;
    }
  }
}

void SdlHost::SetMinimized(bool minimized) {
  if (m_bLost) return;
  for (Output& o : m_outputs) {
    if (minimized)
      SDL_MinimizeWindow(o.m_pWindow);
    else
      SDL_RestoreWindow(o.m_pWindow);
  }
  m_bExposed = true;
}

}  // namespace kestu
