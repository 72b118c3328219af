// The web host: shows the machine's frame buffer or text screen on the page's <canvas> and
// feeds it the page's keys and pointer. The program runs under Asyncify: where the window
// host would block in its event queue, this one sleeps in the browser's event loop until
// input comes or something is due, so a reader that waits costs the tab nothing.
#include "platform/hosts/web/host_web.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/hosts/pacing.h"
#include "platform/hosts/sdl/host_sdl.h"
#include "platform/posix/clocks.h"

// The page's side (web/reader.js sets Module.qvPage before the program starts).
// clang-format off
EM_JS(void, qv_js_open, (), { Module.qvPage.open(); });
EM_JS(void, qv_js_present, (const uint8_t* rgba, int width, int height), {
  Module.qvPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// The next event of the page's queue into out[8], or 0 when there is none.
EM_JS(int, qv_js_next_event, (int32_t* out, char* code, int codeSize), {
  const e = Module.qvPage.nextEvent();
  if (!e) return 0;
  for (let i = 0; i < 8; ++i) HEAP32[(out >> 2) + i] = e.v[i] | 0;
  stringToUTF8(e.code || "", code, codeSize);
  return e.v[0];
});
// Sleeps until the page has an event or ms have passed.
EM_ASYNC_JS(void, qv_js_wait, (int ms), { await Module.qvPage.wait(ms); });
// Lets the browser draw and handle its events, then goes on at once.
EM_ASYNC_JS(void, qv_js_yield, (), { await Module.qvPage.yieldNow(); });
// The program waits for input with nothing left to show: the page's moment to hand out
// the files it wrote, and the tests' moment to look.
EM_JS(void, qv_js_idle, (), { Module.qvPage.idle(); });
// The time of day the page's test setting fixes (ms since midnight), or -1.
EM_JS(int, qv_js_fixed_clock, (), { return Module.qvPage.fixedClock(); });
EM_JS(void, qv_js_close, (const char* staying), { Module.qvPage.close(UTF8ToString(staying)); });
// clang-format on

namespace plat {
namespace {

using sdl::kGraphicsHeight;
using sdl::kScreenWidth;
using sdl::kTextHeight;

// The page's event kinds (web/reader.js): v[0] is the kind; a pointer event carries its
// point in CSS pixels in v[1], v[2] and the screen box's size in v[3], v[4].
enum EventKind : int32_t { kKeyDown = 1, kCharacter = 2, kPointerMove = 3, kPointerButton = 4, kPointerLeave = 5 };

constexpr int64_t kFrameUs = 16667;

class WebHost final : public Host {
 public:
  const char* Name() const override { return "web"; }
  bool Open(Machine& m, std::string* why) override;
  void Query(Machine& m, QueryKind kind) override;
  void Busy(Machine& m) override;
  void WaitForKey(Machine& m) override;
  void Delay(Machine& m, uint32_t milliseconds) override;
  uint32_t MillisecondsOfDay(Machine& m) override;
  int RunProgram(Machine& m, const std::string& path, const std::string& commandLine) override;
  void Close(Machine& m) override;

 private:
  // Hands every queued event to Handle; answers whether input changed the model.
  bool Pump(Machine& m);
  bool Handle(Machine& m, const int32_t* v, std::string_view code);
  bool PointerAt(Machine& m, const int32_t* v);
  bool PointerLeft(Machine& m, const int32_t* v);
  sdl::PointerGeometry Geometry(const Machine& m, const int32_t* v) const;
  // Sleeps until untilUs or, with stopOnInput, until input changed the model; shows the
  // screen meanwhile as it changes (blinking, the clock).
  void Block(Machine& m, int64_t untilUs, bool stopOnInput);
  void PresentIfDue(Machine& m, int64_t nowUs);
  void Capture(const Machine& m, int64_t nowUs, bool withPhases, std::vector<uint8_t>* out) const;
  bool ScreenMoved(const Machine& m);
  int64_t NextDueUs(const Machine& m, int64_t nowUs) const;
  // The blink phases: the monotonic clock's; under the page's fixed clock (the tests') they
  // stand still as the headless host's shots show the screen: blinking characters shown,
  // the cursor not.
  bool BlinkOn(int64_t nowUs) const { return fixedClock_ >= 0 || pacing::BlinkOn(nowUs / 1000); }
  bool CursorOn(int64_t nowUs) const { return fixedClock_ < 0 && pacing::CursorOn(nowUs / 1000); }

  bool open_ = false;
  bool clockAsked_ = false;
  int fixedClock_ = -1;
  int64_t lastPresentUs_ = -1000000;
  int64_t lastBusyLookUs_ = -1000000;
  bool pending_ = false;
  bool shownValid_ = false;
  std::vector<uint8_t> shown_, look_, scratch_;
  std::vector<uint32_t> argb_;
  sdl::TextDependence depends_;
  uint16_t buttons_ = 0;
  int lastPx_ = -1, lastPy_ = -1;  // the pointer's last point in the screen box
  int idleRun_ = 0;
  int64_t idleSinceUs_ = 0;
  int64_t lastQueryUs_ = 0;
  int64_t lastInputCheckUs_ = 0;
};

bool WebHost::Open(Machine& m, std::string*) {
  if (open_) return true;
  clockAsked_ = true;
  fixedClock_ = qv_js_fixed_clock();
  PrepareScreenText();
  qv_js_open();
  open_ = true;
  shownValid_ = false;
  lastInputCheckUs_ = MonotonicMicros();
  PresentIfDue(m, MonotonicMicros());
  return true;
}

void WebHost::Close(Machine& m) {
  if (!open_) return;
  open_ = false;
  // The screen that stays goes onto the page as text.
  const std::string staying = m.mode == VideoMode::kText ? ScreenThatStays(m) : std::string();
  qv_js_close(staying.c_str());
}

bool WebHost::Pump(Machine& m) {
  bool changed = false;
  int32_t v[8];
  char code[32];
  while (!MouseTapHeld(m) && qv_js_next_event(v, code, sizeof code) != 0) changed |= Handle(m, v, code);
  lastInputCheckUs_ = MonotonicMicros();
  return changed;
}

bool WebHost::Handle(Machine& m, const int32_t* v, std::string_view code) {
  BiosKey key{};
  switch (v[0]) {
    case kKeyDown:
      if (!web::KeyForCode(code, v[1] != 0, &key)) return false;
      PushKey(m, key);  // a full BIOS buffer drops the key (the PC's beep is not heard here)
      return true;
    case kCharacter:
      if (!KeyForTypedCharacter(static_cast<char32_t>(v[1]), &key)) return false;
      PushKey(m, key);
      return true;
    case kPointerMove:
      return PointerAt(m, v);
    case kPointerButton: {
      const bool moved = PointerAt(m, v);
      const uint16_t bit = static_cast<uint16_t>(v[5]);
      buttons_ = static_cast<uint16_t>(v[6] ? (buttons_ | bit) : (buttons_ & ~bit));
      // A change holds the rest of the queue until the program has read it (a quick tap).
      return MouseButtonsByHand(m, buttons_, MonotonicMicros()) || moved;
    }
    case kPointerLeave:
      return PointerLeft(m, v);
    default:
      return false;
  }
}

sdl::PointerGeometry WebHost::Geometry(const Machine& m, const int32_t* v) const {
  sdl::PointerGeometry g;
  // The screen box is both the "window" and its output: the page measures in CSS pixels.
  g.windowW = g.outputW = std::max(1, v[3]);
  g.windowH = g.outputH = std::max(1, v[4]);
  g.graphics = m.mode != VideoMode::kText;
  return g;
}

bool WebHost::PointerAt(Machine& m, const int32_t* v) {
  if (!m.mouse.installed) return false;
  lastPx_ = v[1];
  lastPy_ = v[2];
  int x = 0, y = 0;
  sdl::DriverPosition(Geometry(m, v), v[1], v[2], &x, &y);
  const uint16_t oldX = m.mouse.x, oldY = m.mouse.y;
  MouseSetPosition(m, x, y);
  return m.mouse.x != oldX || m.mouse.y != oldY;
}

bool WebHost::PointerLeft(Machine& m, const int32_t* v) {
  if (!m.mouse.installed || lastPx_ < 0) return false;
  const sdl::PointerGeometry g = Geometry(m, v);
  int px = lastPx_, py = lastPy_;
  sdl::LeavingPoint(g, lastPx_, lastPy_, v[1], v[2], &px, &py);
  if (px == lastPx_ && py == lastPy_) return false;
  int x = 0, y = 0;
  sdl::DriverPosition(g, px, py, &x, &y);
  const uint16_t oldX = m.mouse.x, oldY = m.mouse.y;
  MouseSetPosition(m, x, y);
  return m.mouse.x != oldX || m.mouse.y != oldY;
}

void WebHost::Capture(const Machine& m, int64_t nowUs, bool withPhases, std::vector<uint8_t>* out) const {
  const sdl::ShownPhases phases{depends_.blink ? static_cast<uint8_t>(BlinkOn(nowUs)) : uint8_t{2},
                                depends_.cursor ? static_cast<uint8_t>(CursorOn(nowUs)) : uint8_t{2}};
  sdl::CaptureShown(m, withPhases ? &phases : nullptr, out);
}

bool WebHost::ScreenMoved(const Machine& m) {
  Capture(m, 0, false, &scratch_);
  if (scratch_ == look_) return false;
  look_.swap(scratch_);
  return true;
}

void WebHost::PresentIfDue(Machine& m, int64_t nowUs) {
  if (!open_) return;
  // Within a display refresh of the last present nothing is shown: it waits its frame.
  if (nowUs - lastPresentUs_ < kFrameUs) {
    pending_ = true;
    return;
  }
  Capture(m, nowUs, true, &scratch_);
  pending_ = false;
  if (shownValid_ && scratch_ == shown_) return;
  const bool text = m.mode == VideoMode::kText;
  const int height = text ? kTextHeight : kGraphicsHeight;
  argb_.assign(size_t{kScreenWidth} * kGraphicsHeight, 0xFF000000u);
  if (m.mode == VideoMode::kGraphics) {
    sdl::ComposeGraphics(m, argb_.data(), kScreenWidth);
  } else if (text) {
    const sdl::TextDependence before = depends_;
    depends_ = sdl::ComposeText(m, BlinkOn(nowUs), CursorOn(nowUs), argb_.data(), kScreenWidth);
    if (before.blink != depends_.blink || before.cursor != depends_.cursor) Capture(m, nowUs, true, &scratch_);
  }
  // ARGB words as the canvas's RGBA bytes.
  for (uint32_t& p : argb_) p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  qv_js_present(reinterpret_cast<const uint8_t*>(argb_.data()), kScreenWidth, height);
  shown_.swap(scratch_);
  shownValid_ = true;
  lastPresentUs_ = MonotonicMicros();
}

int64_t WebHost::NextDueUs(const Machine& m, int64_t nowUs) const {
  int64_t due = nowUs + pacing::kWindowIdleBlockCapUs;
  if (pending_) due = std::min(due, lastPresentUs_ + kFrameUs);
  if (fixedClock_ < 0) {
    // A held clock (the tests' setting) changes nothing by itself.
    const bool text = m.mode == VideoMode::kText;
    due = std::min(due, pacing::NextSelfChangeUs(nowUs, text && depends_.blink, text && depends_.cursor));
  }
  return due;
}

void WebHost::Block(Machine& m, int64_t untilUs, bool stopOnInput) {
  for (;;) {
    const int64_t now = MonotonicMicros();
    if (now >= untilUs) return;
    const int64_t wake = std::min(untilUs, NextDueUs(m, now));
    const int timeout = static_cast<int>(std::clamp<int64_t>((wake - now + 999) / 1000, 0, 1000));
    if (MouseTapHeld(m)) {
      // The buttons changed and the program has not looked yet: a delay runs on without
      // taking input, as the driver's state stands still for a program that does not poll.
      if (stopOnInput) return;
      emscripten_sleep(static_cast<unsigned>(timeout));
      PresentIfDue(m, MonotonicMicros());
      continue;
    }
    if (stopOnInput && !pending_ && m.keys.empty()) qv_js_idle();
    qv_js_wait(timeout);
    const bool changed = Pump(m);
    if (changed && stopOnInput) return;
    PresentIfDue(m, MonotonicMicros());
  }
}

void WebHost::Query(Machine& m, QueryKind kind) {
  const int64_t now = MonotonicMicros();
  if (!open_) {
    // Before the first mode set there is no screen; a program that polls yields now and then.
    if (++idleRun_ >= pacing::kIdleQueries) {
      idleRun_ = 0;
      emscripten_sleep(1);
    }
    return;
  }
  if (MouseTapHoldAtQuery(m, kind == QueryKind::kMouse, now)) {
    idleRun_ = 0;
    return;
  }
  if (now - lastInputCheckUs_ >= pacing::kInputCheckUs && Pump(m)) {
    idleRun_ = 0;
    return;
  }
  // A run is of queries in a row: work between two of them (a file read, unpacking, drawing)
  // means the program is busy, and the run starts again.
  if (now - lastQueryUs_ >= pacing::kIdleRunUs) idleRun_ = 0;
  lastQueryUs_ = now;
  if (idleRun_++ == 0) idleSinceUs_ = now;
  if (idleRun_ < pacing::kIdleQueries && now - idleSinceUs_ < pacing::kIdleRunUs) return;
  idleRun_ = 0;
  // A program that is still drawing is shown at the display's pace; the browser gets its
  // turn so that the canvas shows it.
  if (ScreenMoved(m)) {
    PresentIfDue(m, now);
    qv_js_yield();
    return;
  }
  // The program waits for something: show its screen and sleep until input comes or
  // something is due.
  PresentIfDue(m, now);
  Block(m, NextDueUs(m, now), true);
}

void WebHost::Busy(Machine& m) {
  if (!open_) return;
  idleRun_ = 0;  // long work: the program does not wait
  const int64_t now = MonotonicMicros();
  if (!pacing::BusyLookDue(now, lastPresentUs_, &lastBusyLookUs_, kFrameUs)) return;
  Capture(m, now, true, &scratch_);
  if (shownValid_ && scratch_ == shown_) return;
  PresentIfDue(m, now);
  // The canvas shows only what is drawn before the page gets its turn again.
  qv_js_yield();
}

void WebHost::WaitForKey(Machine& m) {
  if (!open_) {
    emscripten_sleep(10);
    return;
  }
  idleRun_ = 0;
  while (m.keys.empty()) {
    // A program that waits for a key does not read the buttons: no hold waits for it.
    MouseEndTapHold(m);
    Pump(m);
    if (!m.keys.empty()) break;
    PresentIfDue(m, MonotonicMicros());
    Block(m, NextDueUs(m, MonotonicMicros()), true);
  }
}

void WebHost::Delay(Machine& m, uint32_t milliseconds) {
  const int64_t until = MonotonicMicros() + int64_t{milliseconds} * 1000;
  if (!open_) {
    emscripten_sleep(milliseconds);
    return;
  }
  idleRun_ = 0;
  Pump(m);
  PresentIfDue(m, MonotonicMicros());
  Block(m, until, false);
}

uint32_t WebHost::MillisecondsOfDay(Machine&) {
  if (!clockAsked_) {
    clockAsked_ = true;
    fixedClock_ = qv_js_fixed_clock();
  }
  return fixedClock_ >= 0 ? static_cast<uint32_t>(fixedClock_) : SystemMillisecondsOfDay();
}

// A browser has no command interpreter to start.
int WebHost::RunProgram(Machine&, const std::string&, const std::string&) { return ENOENT; }

}  // namespace

Host* MakeWebHost() {
  static WebHost host;
  return &host;
}

}  // namespace plat
