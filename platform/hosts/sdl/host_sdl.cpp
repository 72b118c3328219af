// The SDL2 host: shows the machine's frame buffer or text screen in a window and feeds it
// the window's keys and mouse, blocking in SDL_WaitEventTimeout whenever the program idles.
#include "platform/hosts/sdl/host_sdl.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/hosts/pacing.h"
#include "platform/png_write.h"
#include "platform/posix/clocks.h"
#include "platform/posix/write_all.h"

namespace plat {
namespace {

using sdl::kGraphicsHeight;
using sdl::kScreenWidth;
using sdl::kTextHeight;

// The idle pacing (hosts/pacing.h): a run of queries that brought no input and left the
// screen as it was means the program waits, and the host may block.
// After the window was closed, the reader has this long to end by itself.
constexpr int64_t kQuitGraceUs = 1000000;

// What the signal handler may touch.
volatile sig_atomic_t g_active = 0;
const Machine* g_machine = nullptr;
char g_staying[kStayingCapacity];
std::atomic<bool> g_quitRequested{false};

void WriteStdout(const char* bytes, size_t length) { WriteAll(STDOUT_FILENO, bytes, length); }

// The reader sees the request at its next step (dos::QuitRequested) and quits as by its
// quit command, while the host lets every pause run out at once.
bool PassQuitToProgram(Machine& m) {
  m.quitRequested = true;
  return true;
}

class SdlHost final : public Host {
 public:
  ~SdlHost() override { Teardown(); }
  void SetIcon(const WindowIcon& icon) { icon_ = icon; }
  const char* Name() const override { return "sdl"; }
  bool Open(Machine& m, std::string* why) override;
  void Query(Machine& m, QueryKind kind) override;
  void Busy(Machine& m) override;
  void WaitForKey(Machine& m) override;
  void Delay(Machine& m, uint32_t milliseconds) override;
  uint32_t MillisecondsOfDay(Machine& m) override;
  int RunProgram(Machine& m, const std::string& path, const std::string& commandLine) override;
  void Bell(Machine& m) override;
  void Close(Machine& m) override;
  void EmergencyRestore() override;

 private:
  bool InitVideo(std::string* why);
  void ShowIcon();
  bool MakeTexture();
  void Teardown();
  // Hands every queued event to Handle; answers whether input changed the model.
  bool Pump(Machine& m);
  bool Handle(Machine& m, const SDL_Event& e);
  bool KeyDown(Machine& m, const SDL_KeyboardEvent& e);
  bool TextInput(Machine& m, const char* utf8);
  bool PointerAt(Machine& m, int wx, int wy);
  // The pointer left the window: across the right or bottom edge from the last column or
  // row, the driver's position goes to the edge beyond it.
  bool PointerLeft(Machine& m);
  sdl::PointerGeometry Geometry(const Machine& m) const;
  bool Button(Machine& m, uint8_t button, bool down);
  void ToggleFullscreen();
  // F12: what the window shows, unscaled, into a new PNG file in the current folder.
  void SaveScreenshot(const Machine& m);
  void RequestQuit(Machine& m);
  void FinishQuit(Machine& m);
  // Blocks until untilUs or, with stopOnInput, until input changed the model; shows the
  // screen meanwhile as it changes (blinking, a window that needs repainting).
  void Block(Machine& m, int64_t untilUs, bool stopOnInput);
  // Shows the screen when it differs from what was shown (or the window was damaged) and
  // a display refresh has passed since the last present; else notes it as pending.
  void PresentIfDue(Machine& m, int64_t nowUs);
  // The screen as it would be shown, as bytes to compare; phases only when withPhases.
  void Capture(const Machine& m, int64_t nowUs, bool withPhases, std::vector<uint8_t>* out) const;
  // The screen changed since the last look: the program is drawing, not waiting.
  bool ScreenMoved(const Machine& m);
  int64_t NextDueUs(const Machine& m, int64_t nowUs) const;
  bool Showable() const;

  bool open_ = false;
  SDL_Window* window_ = nullptr;
  bool tearingDown_ = false;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t wakeEvent_ = 0;
  int64_t frameUs_ = 16667;
  int64_t lastPresentUs_ = -1000000;
  int64_t lastBusyLookUs_ = -1000000;
  bool damaged_ = true;
  bool pending_ = false;
  bool shownValid_ = false;
  std::vector<uint8_t> shown_, look_, scratch_;
  sdl::TextDependence depends_;
  uint16_t buttons_ = 0;
  int lastWx_ = -1, lastWy_ = -1;  // the pointer's last point in the window
  int idleRun_ = 0;
  int64_t idleSinceUs_ = 0;
  int64_t lastInputCheckUs_ = 0;
  bool childRunning_ = false;
  bool quitRequested_ = false;
  int64_t quitAtUs_ = 0;
  WindowIcon icon_;
};

bool SdlHost::InitVideo(std::string* why) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool haveX11 = x11 && *x11, haveWayland = wayland && *wayland;
  // A video driver named by the user is the user's choice; otherwise only drivers that
  // put a window in front of someone count (SDL would fall back to an invisible one).
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  std::string firstError;
  const auto attempt = [&](const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (firstError.empty()) firstError = SDL_GetError();
    return false;
  };
  if (forced && *forced) {
    if (attempt(nullptr)) return true;
    firstError = std::string("SDL_VIDEODRIVER=") + forced + ": " + firstError;
  } else {
    if (haveX11 && attempt("x11")) return true;
    if (haveWayland && attempt("wayland")) return true;
    // The Linux console's own display, when this user may have it.
    if (attempt("KMSDRM")) return true;
  }
  if (!haveX11 && !haveWayland) {
    *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (forced && *forced) *why += " (" + firstError + ")";
  } else {
    *why = std::string("cannot open the display ") + (haveX11 ? x11 : wayland) + ": " + firstError;
  }
  return false;
}

bool SdlHost::MakeTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                               kGraphicsHeight);
  shownValid_ = false;
  damaged_ = true;
  return texture_ != nullptr;
}

bool SdlHost::Open(Machine& m, std::string* why) {
  if (open_) return true;
  // The boot code's handlers own the signals; SDL must not turn them into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A reader left open may let the desktop's screensaver start.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (!InitVideo(why)) return false;

  // The largest whole-number scale that the desktop holds, decorations allowed for.
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min((usable.w - 32) / kScreenWidth, (usable.h - 64) / kGraphicsHeight));
  window_ =
      SDL_CreateWindow("ZORBIKAN #10", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kGraphicsHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    *why = std::string("cannot open a window: ") + SDL_GetError();
    Teardown();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kGraphicsHeight / 4);
  ShowIcon();
  // Without a GPU (no DRM render node: Xvfb, a remote or a virtual X server) OpenGL is Mesa's
  // software rasteriser, which loads LLVM and starts a thread per core: some 90 MB and 16
  // threads to show one 640 x 480 picture. SDL's own software renderer draws the same
  // pixels into the X window for a tenth of that. A renderer named in SDL_RENDER_DRIVER wins.
  const char* chosen = std::getenv("SDL_RENDER_DRIVER");
  if ((!chosen || !*chosen) && std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 &&
      ::access("/dev/dri/renderD128", R_OK | W_OK) != 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_)
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_ || !MakeTexture()) {
    *why = std::string("cannot draw in the window: ") + SDL_GetError();
    Teardown();
    return false;
  }
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    frameUs_ = 1000000 / mode.refresh_rate;
  // The program draws its own pointer.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  wakeEvent_ = SDL_RegisterEvents(1);

  PrepareScreenText();  // before any signal handler may need it
  g_machine = &m;
  g_active = 1;
  open_ = true;
  damaged_ = true;
  lastInputCheckUs_ = MonotonicMicros();
  // A first black picture, so that the window never shows what lay behind it.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  lastPresentUs_ = MonotonicMicros();
  return true;
}

void SdlHost::ShowIcon() {
  if (!icon_.rgba || icon_.width <= 0 || icon_.height <= 0) return;
  // SDL copies the pixels into the window's icon; a window without one is no failure.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon_.rgba), icon_.width, icon_.height, 32,
                                         icon_.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void SdlHost::Teardown() {
  // When the display went away under us, Xlib ends the process from inside SDL's own
  // shutdown; the exit handlers then come back here, where SDL must not be touched again.
  if (tearingDown_) return;
  tearingDown_ = true;
  // SDL wakes a waiting loop with a message to the window sent on a second connection. One
  // still on its way when the window is destroyed comes back as an X error, and Xlib ends the
  // process with 1 from inside SDL's shutdown. Let the server take it first.
  if (window_) {
    SDL_PumpEvents();
    SDL_Delay(30);
    SDL_PumpEvents();
  }
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  tearingDown_ = false;
}

void SdlHost::Close(Machine& m) {
  if (!open_) return;
  open_ = false;
  g_active = 0;
  Teardown();
  SDL_Quit();
  // What the text screen last showed stays in the terminal that started the program.
  if (m.mode == VideoMode::kText) {
    WriteAll(STDOUT_FILENO, UserScreenThatStays(m));
  }
  g_machine = nullptr;
}

void SdlHost::EmergencyRestore() {
  // The window goes with the process; only the screen that stays needs leaving.
  if (!g_active) return;
  g_active = 0;
  const Machine* m = g_machine;
  if (m && m->mode == VideoMode::kText)
    WriteStdout(g_staying, ScreenThatStaysInto(*m, g_staying, sizeof g_staying, lt::UserGlyphs()));
}

bool SdlHost::Pump(Machine& m) {
  bool changed = false;
  SDL_Event e;
  while (!MouseTapHeld(m) && SDL_PollEvent(&e)) changed |= Handle(m, e);
  lastInputCheckUs_ = MonotonicMicros();
  return changed;
}

bool SdlHost::Handle(Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      RequestQuit(m);
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          damaged_ = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          return !childRunning_ && !quitRequested_ && PointerLeft(m);
        default:
          break;
      }
      return false;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      MakeTexture();
      return false;
    default:
      break;
  }
  // While the DOS shell has the terminal, what is typed into the window goes nowhere,
  // as keys typed for COMMAND.COM never reached the reader.
  if (childRunning_ || quitRequested_) return false;
  switch (e.type) {
    case SDL_KEYDOWN:
      return KeyDown(m, e.key);
    case SDL_TEXTINPUT:
      return TextInput(m, e.text.text);
    case SDL_MOUSEMOTION:
      return PointerAt(m, e.motion.x, e.motion.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool moved = PointerAt(m, e.button.x, e.button.y);
      return Button(m, e.button.button, e.type == SDL_MOUSEBUTTONDOWN) || moved;
    }
    case SDL_MOUSEWHEEL: {
      // SDL's y is positive away from the user unless the system flipped it; the driver
      // counts away from the user as negative. A turn holds the rest of the queue until the
      // program has read it, as a quick tap does.
      const int away = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return MouseWheelByHand(m, -away, MonotonicMicros());
    }
    default:
      return false;
  }
}

bool SdlHost::KeyDown(Machine& m, const SDL_KeyboardEvent& e) {
  const SDL_Keycode sym = e.keysym.sym;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.keysym.mod & KMOD_ALT)) {
    if (!e.repeat) ToggleFullscreen();
    return false;
  }
  if (sym == SDLK_F12) {
    if (!e.repeat) SaveScreenshot(m);
    return false;
  }
  BiosKey key{};
  if (!sdl::KeyForKeyDown(sym, e.keysym.scancode, e.keysym.mod, &key)) return false;
  if (!PushKey(m, key)) Bell(m);  // the BIOS buffer is full: the PC beeps
  return true;
}

bool SdlHost::TextInput(Machine& m, const char* utf8) {
  std::string_view rest(utf8, ::strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE));
  bool changed = false;
  while (!rest.empty()) {
    char32_t c = 0;
    const size_t n = cp::DecodeUtf8(rest, &c);
    if (n == 0) {
      rest.remove_prefix(1);
      continue;
    }
    rest.remove_prefix(n);
    BiosKey key{};
    if (!KeyForTypedCharacter(c, &key)) continue;
    changed = true;
    if (!PushKey(m, key)) Bell(m);
  }
  return changed;
}

sdl::PointerGeometry SdlHost::Geometry(const Machine& m) const {
  sdl::PointerGeometry g;
  SDL_GetWindowSize(window_, &g.windowW, &g.windowH);
  SDL_GetRendererOutputSize(renderer_, &g.outputW, &g.outputH);
  g.graphics = m.mode != VideoMode::kText;
  return g;
}

bool SdlHost::PointerAt(Machine& m, int wx, int wy) {
  if (!m.mouse.installed) return false;
  lastWx_ = wx;
  lastWy_ = wy;
  int x = 0, y = 0;
  sdl::DriverPosition(Geometry(m), wx, wy, &x, &y);
  const uint16_t oldX = m.mouse.x, oldY = m.mouse.y;
  MouseSetPosition(m, x, y);
  return m.mouse.x != oldX || m.mouse.y != oldY;
}

bool SdlHost::PointerLeft(Machine& m) {
  if (!m.mouse.installed || lastWx_ < 0) return false;
  // Where the pointer went, in window points.
  int gx = 0, gy = 0, winX = 0, winY = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(window_, &winX, &winY);
  const sdl::PointerGeometry g = Geometry(m);
  int wx = lastWx_, wy = lastWy_;
  sdl::LeavingPoint(g, lastWx_, lastWy_, gx - winX, gy - winY, &wx, &wy);
  if (wx == lastWx_ && wy == lastWy_) return false;
  int x = 0, y = 0;
  sdl::DriverPosition(g, wx, wy, &x, &y);
  const uint16_t oldX = m.mouse.x, oldY = m.mouse.y;
  MouseSetPosition(m, x, y);
  return m.mouse.x != oldX || m.mouse.y != oldY;
}

bool SdlHost::Button(Machine& m, uint8_t button, bool down) {
  uint16_t bit = 0;
  if (button == SDL_BUTTON_LEFT) bit = 1;
  if (button == SDL_BUTTON_RIGHT) bit = 2;
  if (bit == 0) return false;
  buttons_ = static_cast<uint16_t>(down ? (buttons_ | bit) : (buttons_ & ~bit));
  // A change holds the rest of the queue until the program has read it (a quick tap).
  return MouseButtonsByHand(m, buttons_, MonotonicMicros());
}

void SdlHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  damaged_ = true;
}

void SdlHost::SaveScreenshot(const Machine& m) {
  const bool text = m.mode == VideoMode::kText;
  const int height = text ? kTextHeight : kGraphicsHeight;
  std::vector<uint32_t> argb(static_cast<size_t>(kScreenWidth) * height, 0xFF000000u);
  if (m.mode == VideoMode::kGraphics) {
    sdl::ComposeGraphics(m, argb.data(), kScreenWidth);
  } else if (text) {
    // In the phases of blinking and cursor that the window shows at this moment.
    const int64_t ms = MonotonicMicros() / 1000;
    sdl::ComposeText(m, pacing::BlinkOn(ms), pacing::CursorOn(ms), argb.data(), kScreenWidth);
  }
  std::vector<uint8_t> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(argb[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(argb[i]);
  }
  std::string saved, error;
  // A screenshot is the window's extra: a failure is told and the reader goes on.
  if (!SaveNumberedPng(".", m.programName, kScreenWidth, height, rgb.data(), &saved, &error)) {
    const std::string note = m.programName + ": screenshot not saved: " + error + "\n";
    WriteAll(STDERR_FILENO, note);
  }
}

void SdlHost::RequestQuit(Machine& m) {
  if (quitRequested_) return;
  quitRequested_ = true;
  g_quitRequested = true;
  quitAtUs_ = MonotonicMicros();
  // The window goes at once; the reader's quitting runs out of sight and fast.
  SDL_HideWindow(window_);
  if (!childRunning_) FinishQuit(m);
}

void SdlHost::FinishQuit(Machine& m) {
  quitAtUs_ = MonotonicMicros();
  if (!PassQuitToProgram(m)) EndRun(0, "");
}

bool SdlHost::Showable() const {
  if (!open_ || !texture_) return false;
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void SdlHost::Capture(const Machine& m, int64_t nowUs, bool withPhases, std::vector<uint8_t>* out) const {
  const int64_t ms = nowUs / 1000;
  const sdl::ShownPhases phases{depends_.blink ? static_cast<uint8_t>(pacing::BlinkOn(ms)) : uint8_t{2},
                                depends_.cursor ? static_cast<uint8_t>(pacing::CursorOn(ms)) : uint8_t{2}};
  sdl::CaptureShown(m, withPhases ? &phases : nullptr, out);
}

bool SdlHost::ScreenMoved(const Machine& m) {
  Capture(m, 0, false, &scratch_);
  if (scratch_ == look_) return false;
  look_.swap(scratch_);
  return true;
}

void SdlHost::PresentIfDue(Machine& m, int64_t nowUs) {
  if (!Showable()) return;
  // Within a display refresh of the last present nothing may be shown, so the screen is
  // not even looked at: it is looked at once the refresh has passed.
  if (nowUs - lastPresentUs_ < frameUs_) {
    pending_ = true;
    return;
  }
  Capture(m, nowUs, true, &scratch_);
  const bool changed = !shownValid_ || scratch_ != shown_;
  if (!changed && !damaged_) {
    pending_ = false;
    return;
  }
  const bool text = m.mode == VideoMode::kText;
  const int height = text ? kTextHeight : kGraphicsHeight;
  if (changed) {
    void* pixels = nullptr;
    int pitchBytes = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitchBytes) == 0) {
      auto* p = static_cast<uint32_t*>(pixels);
      const int pitch = pitchBytes / 4;
      if (m.mode == VideoMode::kGraphics) {
        sdl::ComposeGraphics(m, p, pitch);
      } else if (text) {
        const int64_t ms = nowUs / 1000;
        const bool blinkOn = pacing::BlinkOn(ms);
        const bool cursorOn = pacing::CursorOn(ms);
        const sdl::TextDependence before = depends_;
        depends_ = sdl::ComposeText(m, blinkOn, cursorOn, p, pitch);
        // The phases count only where the screen has them; now that this is known, the
        // picture's record says so.
        if (before.blink != depends_.blink || before.cursor != depends_.cursor)
          Capture(m, nowUs, true, &scratch_);
      } else {
        for (int y = 0; y < kGraphicsHeight; ++y)
          std::fill(p + y * pitch, p + y * pitch + kScreenWidth, 0xFF000000u);
      }
      SDL_UnlockTexture(texture_);
      shown_.swap(scratch_);
      shownValid_ = true;
    }
  }
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const sdl::Rect fit = sdl::FitScreen(outW, outH, kScreenWidth, height);
  const SDL_Rect src{0, 0, kScreenWidth, height};
  const SDL_Rect dst{fit.x, fit.y, fit.w, fit.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, &src, &dst);
  SDL_RenderPresent(renderer_);
  lastPresentUs_ = MonotonicMicros();
  damaged_ = false;
  pending_ = false;
}

int64_t SdlHost::NextDueUs(const Machine& m, int64_t nowUs) const {
  int64_t due = nowUs + pacing::kWindowIdleBlockCapUs;
  if (pending_ || damaged_) due = std::min(due, lastPresentUs_ + frameUs_);
  const bool text = m.mode == VideoMode::kText;
  return std::min(due, pacing::NextSelfChangeUs(nowUs, text && depends_.blink, text && depends_.cursor));
}

void SdlHost::Block(Machine& m, int64_t untilUs, bool stopOnInput) {
  for (;;) {
    const int64_t now = MonotonicMicros();
    if (now >= untilUs || (quitRequested_ && !childRunning_)) return;
    const int64_t wake = std::min(untilUs, NextDueUs(m, now));
    const int timeout = static_cast<int>(std::clamp<int64_t>((wake - now + 999) / 1000, 0, 1000));
    if (MouseTapHeld(m)) {
      // The buttons changed and the program has not looked yet: a delay runs on without
      // taking input, as the driver's state stands still for a program that does not poll.
      if (stopOnInput) return;
      SDL_Delay(static_cast<uint32_t>(timeout));
      PresentIfDue(m, MonotonicMicros());
      continue;
    }
    SDL_Event e;
    bool changed = false;
    if (SDL_WaitEventTimeout(&e, timeout)) {
      changed = Handle(m, e);
      changed |= Pump(m);
    }
    if (changed && stopOnInput) return;
    PresentIfDue(m, MonotonicMicros());
  }
}

void SdlHost::Query(Machine& m, QueryKind kind) {
  const int64_t now = MonotonicMicros();
  if (!open_) {
    // Before the first mode set there is no window, only the idle rule.
    pacing::IdleBeforeOpen(&idleRun_);
    return;
  }
  if (quitRequested_ && now - quitAtUs_ > kQuitGraceUs) EndRun(0, "");
  if (MouseTapHoldAtQuery(m, kind == QueryKind::kMouse, now)) {
    // This query reads the changed buttons.
    idleRun_ = 0;
    return;
  }
  if (now - lastInputCheckUs_ >= pacing::kInputCheckUs && Pump(m)) {
    idleRun_ = 0;
    return;
  }
  if (idleRun_++ == 0) idleSinceUs_ = now;
  if (idleRun_ < pacing::kIdleQueries && now - idleSinceUs_ < pacing::kIdleRunUs) return;
  idleRun_ = 0;
  // A program that is still drawing is shown at the display's pace and never held up.
  if (ScreenMoved(m)) {
    PresentIfDue(m, now);
    return;
  }
  // The program waits for something: show its screen and sleep until input comes or
  // something is due.
  PresentIfDue(m, now);
  Block(m, NextDueUs(m, now), true);
}

void SdlHost::Busy(Machine& m) {
  if (!open_ || !Showable()) return;
  const int64_t now = MonotonicMicros();
  if (!pacing::BusyLookDue(now, lastPresentUs_, &lastBusyLookUs_, frameUs_)) return;
  // Only a changed screen is shown; an unchanged one costs the comparison.
  Capture(m, now, true, &scratch_);
  if (shownValid_ && scratch_ == shown_ && !damaged_) return;
  PresentIfDue(m, now);
}

void SdlHost::WaitForKey(Machine& m) {
  if (!open_) {
    ::poll(nullptr, 0, 10);
    return;
  }
  idleRun_ = 0;
  while (m.keys.empty()) {
    // A reader that waits for a key after the window was closed will not end by itself.
    if (quitRequested_) EndRun(0, "");
    // A program that waits for a key does not read the buttons: no hold waits for it.
    MouseEndTapHold(m);
    Pump(m);
    if (!m.keys.empty()) break;
    PresentIfDue(m, MonotonicMicros());
    Block(m, NextDueUs(m, MonotonicMicros()), true);
  }
}

void SdlHost::Delay(Machine& m, uint32_t milliseconds) {
  if (quitRequested_) return;  // quitting after the window closed runs without pauses
  const int64_t until = MonotonicMicros() + int64_t{milliseconds} * 1000;
  if (!open_) {
    SleepMilliseconds(milliseconds);
    return;
  }
  idleRun_ = 0;
  Pump(m);
  PresentIfDue(m, MonotonicMicros());
  Block(m, until, false);
}

uint32_t SdlHost::MillisecondsOfDay(Machine&) { return SystemMillisecondsOfDay(); }

int SdlHost::RunProgram(Machine& m, const std::string& path, const std::string& commandLine) {
  if (!open_) return RunProgramDirect(path, commandLine, false);
  // The interpreter gets the terminal that started the reader; meanwhile the window keeps
  // answering the window system and shows the text screen left for the shell.
  childRunning_ = true;
  damaged_ = true;
  PresentIfDue(m, MonotonicMicros());
  std::atomic<bool> done{false};
  int result = 0;
  std::thread runner([&] {
    result = RunProgramDirect(path, commandLine, false);
    done = true;
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
  });
  while (!done) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 50)) {
      Handle(m, e);
      Pump(m);
    }
    PresentIfDue(m, MonotonicMicros());
  }
  runner.join();
  childRunning_ = false;
  idleRun_ = 0;
  if (quitRequested_) FinishQuit(m);
  return result;
}

void SdlHost::Bell(Machine&) {
  // The window has no speaker; the terminal that started the reader has a bell.
  if (!childRunning_ && isatty(STDOUT_FILENO)) WriteStdout("\a", 1);
}

}  // namespace

Host* MakeSdlHost(const WindowIcon& icon) {
  static SdlHost host;
  host.SetIcon(icon);
  return &host;
}

bool QuitRequested() { return g_quitRequested; }

}  // namespace plat
