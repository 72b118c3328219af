// The terminal host: shows the machine's text screen in the user's terminal and feeds it
// the terminal's keys and mouse, blocking in poll() whenever the program has nothing to do.
#include "platform/hosts/terminal/host_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/hosts/pacing.h"
#include "platform/hosts/terminal/term_input.h"
#include "platform/hosts/terminal/term_output.h"
#include "platform/locale_text.h"
#include "platform/posix/clocks.h"
#include "platform/posix/pipes.h"
#include "platform/posix/write_all.h"

namespace plat {
namespace {

// What the terminal's description offers, read once per process (at the end of this
// file, where <term.h> and its macros cannot reach the rest). Strings are without padding.
struct TerminalCaps {
  std::string term;          // TERM
  bool described = false;    // TERM names a terminfo entry
  bool placesCursor = true;  // the entry has cursor addressing (dumb and hardcopy ones do not)
  // The entry places the cursor as ESC [ row ; column H: an ECMA-48 terminal, driven with
  // the ANSI sequences this host has always sent. So is a terminal without an entry.
  bool ansi = true;
  bool ansiColours = true;  // its colours and attributes are SGR numbers (30-37, 40-47, ...)
  int colours = -1;
  bool mouse = false;
  std::string mouseOn, mouseOff;  // the entry's XM, where it asks for another protocol than SGR
  bool autoMargins = true;
  std::string smcup, rmcup, smkx, rmkx;
  std::string civis, cnorm, clear, ed, sgr0, bold, dim, rev, smam, rmam;
  std::string smacs, rmacs, enacs;
  std::array<char, 128> acs{};  // acsc: the terminal's byte for each VT100 line-drawing name
  std::vector<vt::KeySequence> keys;
};
const TerminalCaps& Caps();

// The entry's cup at a cell (from 1), and its colour strings; only for a terminal that is
// not driven the ANSI way (the entry stays loaded for them).
std::string CursorAt(int row, int column);
std::string ColourString(int index, bool background);

// The one line said before using ANSI sequences for a terminal without a description.
std::string UnknownTerminalNote(const std::string& programName) {
  const std::string& term = Caps().term;
  return programName + ": " +
         (term.empty() ? std::string("TERM is not set") : "no terminfo entry for TERM=" + term) +
         "; using VT100/ANSI sequences\n";
}

vt::ColourDepth DepthFromEnvironment() {
  return vt::ChooseColourDepth(std::getenv("COLORTERM"), std::getenv("NO_COLOR"), Caps().colours);
}

int64_t MonotonicMs() { return MonotonicMicros() / 1000; }

// ---------------------------------------------------------------------------
// What the signal handlers may touch: fixed buffers and plain flags, set up in Open.

constexpr size_t kModeStringCapacity = 512;
struct ModeString {
  char bytes[kModeStringCapacity];
  size_t length = 0;
  void Set(const std::string& s) {
    length = std::min(s.size(), kModeStringCapacity);
    std::memcpy(bytes, s.data(), length);
  }
};

ModeString g_enter, g_restore;
termios g_saved{}, g_raw{};
volatile sig_atomic_t g_active = 0;        // the terminal is in our modes
volatile sig_atomic_t g_childRunning = 0;  // RunProgram has handed the terminal over
int g_wakeRead = -1, g_wakeWrite = -1;     // self-pipe: 'W' resized, 'C' continued
const Machine* g_machine = nullptr;
char g_staying[kStayingCapacity];

// A terminal that is gone takes nothing more: there is nothing to restore it to.
void WriteRaw(const char* bytes, size_t length) { plat::WriteAll(STDOUT_FILENO, bytes, length); }
void WriteAll(const std::string& s) { WriteRaw(s.data(), s.size()); }

void Wake(char why) {
  if (g_wakeWrite >= 0) {
    ssize_t unused = ::write(g_wakeWrite, &why, 1);
    (void)unused;
  }
}

// Leaves our modes: async-signal-safe.
void LeaveModes() {
  if (!g_active) return;
  g_active = 0;
  WriteRaw(g_restore.bytes, g_restore.length);
  tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

void EnterModes() {
  tcsetattr(STDIN_FILENO, TCSANOW, &g_raw);
  WriteRaw(g_enter.bytes, g_enter.length);
  g_active = 1;
}

void OnWinch(int) {
  const int e = errno;
  Wake('W');
  errno = e;
}

void OnCont(int) {
  const int e = errno;
  Wake('C');
  errno = e;
}

void OnTstp(int);

void InstallTstp() {
  struct sigaction sa {};
  sa.sa_handler = OnTstp;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
}

// Ctrl-Z: the terminal goes back to the shell as it was, the process stops, and on its
// continuation the modes come back and the screen is redrawn in full.
void OnTstp(int) {
  const int e = errno;
  if (g_childRunning) {
    errno = e;
    return;  // the program that has the terminal handles its own Ctrl-Z
  }
  const bool wasActive = g_active;
  LeaveModes();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  // Stopped until SIGCONT.
  InstallTstp();
  if (wasActive) EnterModes();
  Wake('C');
  errno = e;
}

std::string ModeOn(const char* modes, char onOff) {
  std::string s;
  for (const char* m = modes; *m;) {
    const char* end = std::strchr(m, ',');
    const size_t n = end ? static_cast<size_t>(end - m) : std::strlen(m);
    s += "\x1b[?" + std::string(m, n) + onOff;
    m += n + (end ? 1 : 0);
  }
  return s;
}

// The mouse modes, requested together: press/release, motion with a button, any motion,
// SGR coordinates. Multiplexers that drop any-motion still pass the others.
constexpr const char* kMouseModes = "1000,1002,1003,1006";
constexpr const char* kMouseModesOff = "1006,1003,1002,1000";

// Everything a frame is made of, so that an unchanged screen costs a comparison and no
// composing.
struct FrameSource {
  std::array<uint8_t, 4000> text{};
  std::array<std::array<uint8_t, 3>, 16> colours{};
  int pointer = -1;
  uint16_t cursorShape = 0;
  uint8_t cursorColumn = 0, cursorRow = 0;
  bool blinkOn = false;
  friend bool operator==(const FrameSource&, const FrameSource&) = default;
};

FrameSource SourceOf(const Machine& m, bool blinkOn) {
  FrameSource s;
  s.text = m.text;
  for (uint8_t c = 0; c < 16; ++c) s.colours[c] = TextColourRgb(m, c);
  s.pointer = TextPointerCell(m);
  s.cursorShape = m.cursorShape;
  s.cursorColumn = m.console.cx;
  s.cursorRow = m.console.cy;
  s.blinkOn = blinkOn;
  return s;
}

class TerminalHost final : public Host {
 public:
  const char* Name() const override { return "terminal"; }
  bool Start(Machine& m, std::string* why) override;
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
  // Reads what the terminal sent and hands it to the model; answers whether the model
  // changed (a key, a button, the pointer's cell).
  bool TakeInput(Machine& m);
  // Hands the waiting input to the model in order, until a change of the buttons holds
  // the rest back (MouseTapHeld); answers whether the model changed.
  bool Apply(Machine& m);
  // Blocks until untilMs or, with stopOnInput, until input changed the model; keeps the
  // screen up to date meanwhile (resizes, blinking).
  void Wait(Machine& m, int64_t untilMs, bool stopOnInput);
  void Present(Machine& m);
  void HandleWake(Machine& m);
  void Resized();
  void ShowNotice();
  int64_t NextDue(int64_t nowMs) const;

  // The controls around the frame: clearing, and the cursor's place for the notice.
  std::string ClearAll() const;
  std::string MoveTo(int row, int column) const;

  bool open_ = false;
  vt::Output output_;
  vt::InputDecoder decoder_;
  lt::TypedText typed_{lt::UserCharset().name};  // what is typed, in UTF-8 for the decoder
  std::deque<vt::InputEvent> waiting_;           // read, not yet handed to the model
  int64_t lastPresentUs_ = 0, lastBusyLookUs_ = 0;
  vt::Frame shown_;
  FrameSource shownSource_;
  bool shownValid_ = false;
  bool hasBlink_ = false;
  int rows_ = 0, columns_ = 0;
  bool tooSmall_ = false;
  int left_ = 0, top_ = 0;  // where the screen's corner sits: centred in a larger terminal
  int idleRun_ = 0;
  int64_t idleSinceMs_ = 0;
  int64_t lastInputCheck_ = 0;
  struct sigaction oldWinch_ {
  }, oldCont_{}, oldTstp_{};
};

bool TerminalHost::Start(Machine& m, std::string*) {
  // A terminal that cannot place the cursor cannot show the screen: refused before the
  // program does anything. (Without a terminal at all, the first mode set says so.)
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && !Caps().placesCursor) {
    EndRun(69, m.programName + ": the terminal (TERM=" + Caps().term +
                   ") cannot place the cursor, which the 80 x 25 screen needs; "
                   "use another terminal, or the graphical reader");
  }
  // Before the program asks the BIOS for its display or resets the mouse driver: a
  // terminal without colours is a monochrome adapter, one without mouse reports a PC
  // without a mouse driver. The machine's own settings (QV_DISPLAY, QV_MOUSE) still count.
  if (TerminalWantsMonochrome()) m.settings.monoDisplay = true;
  if (!TerminalHasMouse()) {
    m.settings.mouse = false;
    m.mouse.installed = false;
  }
  return true;
}

bool TerminalHost::Open(Machine& m, std::string* why) {
  if (open_) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *why = "standard input and output must be a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) {
    *why = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  int fds[2];
  if (const int e = MakePrivatePipe(fds, true); e != 0) {
    *why = std::string("cannot make a pipe: ") + std::strerror(e);
    return false;
  }
  g_wakeRead = fds[0];
  g_wakeWrite = fds[1];

  const TerminalCaps& caps = Caps();
  if (!caps.described) {
    const std::string note = UnknownTerminalNote(m.programName);
    plat::WriteAll(STDERR_FILENO, note.data(), note.size());
  }
  int escDelay = vt::InputDecoder::kDefaultEscapeDelayMs;
  if (const char* e = std::getenv("ESCDELAY"); e && *e) {
    char* end = nullptr;
    const long v = std::strtol(e, &end, 10);
    if (end && *end == '\0' && v >= 0 && v <= 10000) escDelay = static_cast<int>(v);
  }
  decoder_ = vt::InputDecoder(caps.keys, escDelay);
  vt::PrepareGlyphs();
  g_machine = &m;

  // How the frame is written: the controls of the description, the user's character set,
  // the description's line drawing for the box characters that the set lacks.
  vt::Output& o = output_;
  o = vt::Output{};
  o.depth = DepthFromEnvironment();
  o.ansi = caps.ansi;
  o.ansiColours = caps.ansi && caps.ansiColours;
  o.hasBold = !caps.described || !caps.bold.empty();
  o.hasDim = !caps.described || !caps.dim.empty();
  o.hasReverse = !caps.described || !caps.rev.empty();
  if (!o.ansi) o.move = CursorAt;
  o.hideCursor = caps.civis;
  o.showCursor = caps.cnorm;
  o.reset = o.ansi ? std::string("\x1b[0m") : caps.sgr0;
  o.bold = caps.bold;
  o.dim = caps.dim;
  o.reverse = caps.rev;
  if (!o.ansiColours) o.colour = ColourString;
  bool lineDrawing = false;
  if (!lt::UserCharset().utf8) {
    o.glyphs = &lt::UserGlyphs();
    if (!caps.smacs.empty() && !caps.rmacs.empty()) {
      for (int b = 0; b < 256; ++b) {
        const lt::GlyphBytes& g = (*o.glyphs)[static_cast<size_t>(b)];
        const char name = lt::LineDrawingName(cp::ToUnicode(static_cast<uint8_t>(b)));
        // Only where the set has no form of its own: the stand-in is plain ASCII.
        if (name == 0 || g.length != 1 || static_cast<uint8_t>(g.data[0]) >= 0x80) continue;
        if (const char shown = caps.acs[static_cast<uint8_t>(name)]; shown != 0) {
          o.alternate[static_cast<size_t>(b)] = shown;
          lineDrawing = true;
        }
      }
      o.enterAlternate = caps.smacs;
      o.leaveAlternate = caps.rmacs;
    }
  }

  // The alternate screen keeps the user's screen for afterwards; a terminal without one
  // (the Linux console) is cleared instead, on the way in and on the way out.
  const bool mouse = caps.mouse && m.mouse.installed;
  const std::string mouseOn = !caps.mouseOn.empty() ? caps.mouseOn : ModeOn(kMouseModes, 'h');
  const std::string mouseOff = !caps.mouseOff.empty() ? caps.mouseOff : ModeOn(kMouseModesOff, 'l');
  std::string enter, restore;
  if (caps.ansi) {
    const std::string altOn = caps.described ? caps.smcup : "\x1b[?1049h";
    const std::string altOff = caps.described ? caps.rmcup : "\x1b[?1049l";
    enter += altOn;
    enter += caps.smkx;
    if (lineDrawing) enter += caps.enacs;
    enter += "\x1b[?7l\x1b[?25l";  // no autowrap: the bottom-right cell never scrolls
    if (mouse) enter += mouseOn;
    enter += "\x1b[0m\x1b[H\x1b[2J";
    if (mouse) restore += mouseOff;
    if (lineDrawing) restore += caps.rmacs;
    restore += "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";
    restore += caps.rmkx;
    restore += altOff.empty() ? std::string("\x1b[H\x1b[2J") : altOff;
  } else {
    enter += caps.smcup;
    enter += caps.smkx;
    if (lineDrawing) enter += caps.enacs;
    enter += caps.rmam;
    enter += caps.civis;
    if (mouse) enter += mouseOn;
    enter += caps.sgr0;
    enter += ClearAll();
    if (mouse) restore += mouseOff;
    if (lineDrawing) restore += caps.rmacs;
    restore += caps.sgr0;
    if (!caps.rmam.empty()) restore += caps.smam;
    restore += caps.cnorm;
    restore += caps.rmkx;
    restore += caps.rmcup.empty() ? ClearAll() : caps.rmcup;
  }
  g_enter.Set(enter);
  g_restore.Set(restore);

  g_raw = g_saved;
  // Bytes as typed: no echo, no line editing, no flow control or CR mapping. Signals
  // stay: Ctrl-C interrupts (the boot code restores the terminal), Ctrl-Z suspends.
  g_raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  g_raw.c_cc[VMIN] = 0;
  g_raw.c_cc[VTIME] = 0;

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, &oldWinch_);
  sa.sa_handler = OnCont;
  sigaction(SIGCONT, &sa, &oldCont_);
  sigaction(SIGTSTP, nullptr, &oldTstp_);
  InstallTstp();

  EnterModes();
  open_ = true;
  shownValid_ = false;
  Resized();
  lastInputCheck_ = MonotonicMicros();
  return true;
}

void TerminalHost::Close(Machine& m) {
  if (!open_) return;
  open_ = false;
  LeaveModes();
  sigaction(SIGWINCH, &oldWinch_, nullptr);
  sigaction(SIGCONT, &oldCont_, nullptr);
  sigaction(SIGTSTP, &oldTstp_, nullptr);
  // What the text screen last showed stays on the normal screen, as DOS left it.
  if (m.mode == VideoMode::kText) WriteAll(UserScreenThatStays(m));
  g_machine = nullptr;
}

void TerminalHost::EmergencyRestore() {
  if (!g_active) return;
  LeaveModes();
  const Machine* m = g_machine;
  if (m && m->mode == VideoMode::kText) {
    const size_t n = ScreenThatStaysInto(*m, g_staying, sizeof g_staying, lt::UserGlyphs());
    WriteRaw(g_staying, n);
  }
}

bool TerminalHost::Apply(Machine& m) {
  bool changed = false;
  while (!waiting_.empty() && !MouseTapHeld(m)) {
    const vt::InputEvent e = waiting_.front();
    waiting_.pop_front();
    if (e.kind == vt::InputEvent::Kind::kKey) {
      changed = true;
      if (!PushKey(m, e.key)) Bell(m);  // the BIOS buffer is full: the PC beeps
      continue;
    }
    if (!m.mouse.installed) continue;
    MouseDriver& d = m.mouse;
    const uint16_t oldX = d.x, oldY = d.y;
    // Cells count from the screen's corner; one in the margin of a larger terminal is
    // held at the screen's edge by the driver's range, as one beyond it always was.
    MouseSetPosition(m, (e.column - left_ - 1) * 8, (e.row - top_ - 1) * 8);
    if (d.x != oldX || d.y != oldY) changed = true;
    // A press and its release in one read would cancel out before the program polls.
    if (MouseButtonsByHand(m, e.buttons, MonotonicMicros())) changed = true;
    // A notch of the wheel holds what follows in the same way, until the program reads it.
    if (MouseWheelByHand(m, e.wheel, MonotonicMicros())) changed = true;
  }
  return changed;
}

bool TerminalHost::TakeInput(Machine& m) {
  std::vector<vt::InputEvent> events;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    decoder_.Feed(typed_.Feed(std::string_view(buffer, static_cast<size_t>(n))), MonotonicMs(), &events);
    if (static_cast<size_t>(n) < sizeof buffer) break;
  }
  decoder_.Expire(MonotonicMs(), &events);
  lastInputCheck_ = MonotonicMicros();
  waiting_.insert(waiting_.end(), events.begin(), events.end());
  return Apply(m);
}

int64_t TerminalHost::NextDue(int64_t nowMs) const {
  int64_t due = nowMs + pacing::kTerminalIdleBlockCapMs;
  // The clock's next second (the reader's clock and its blinking separator) and blinking
  // characters; the terminal draws its own cursor.
  due = std::min<int64_t>(due, pacing::NextSelfChangeUs(nowMs * 1000, hasBlink_, false) / 1000);
  const int64_t escape = decoder_.Deadline();
  if (escape >= 0) due = std::min(due, escape);
  return due;
}

void TerminalHost::Query(Machine& m, QueryKind kind) {
  const int64_t nowUs = MonotonicMicros();
  const int64_t nowMs = nowUs / 1000;
  if (!open_) {
    // Before the first mode set there is no screen of ours, only the idle rule.
    pacing::IdleBeforeOpen(&idleRun_);
    return;
  }
  if (MouseTapHoldAtQuery(m, kind == QueryKind::kMouse, nowUs)) {
    // This query reads the changed buttons; the input behind them waits.
    idleRun_ = 0;
    return;
  }
  if (!waiting_.empty() && Apply(m)) {
    idleRun_ = 0;
    return;
  }
  const int64_t escape = decoder_.Deadline();
  if (nowUs - lastInputCheck_ >= pacing::kInputCheckUs || (escape >= 0 && nowMs >= escape)) {
    if (TakeInput(m)) {
      idleRun_ = 0;
      return;
    }
  }
  if (idleRun_++ == 0) idleSinceMs_ = nowMs;
  if (idleRun_ < pacing::kIdleQueries && nowMs - idleSinceMs_ < pacing::kIdleRunUs / 1000) return;
  // The program is waiting for something: show its screen and sleep until input comes
  // or something is due.
  idleRun_ = 0;
  Present(m);
  Wait(m, NextDue(nowMs), true);
}

void TerminalHost::Busy(Machine& m) {
  if (!open_) return;
  const int64_t now = MonotonicMicros();
  if (!pacing::BusyLookDue(now, lastPresentUs_, &lastBusyLookUs_)) return;
  Present(m);
}

void TerminalHost::WaitForKey(Machine& m) {
  if (!open_) {
    ::poll(nullptr, 0, 10);
    return;
  }
  idleRun_ = 0;
  while (m.keys.empty()) {
    // A program that waits for a key does not read the buttons: no hold waits for it.
    MouseEndTapHold(m);
    Apply(m);
    if (!m.keys.empty()) break;
    Present(m);
    Wait(m, NextDue(MonotonicMs()), true);
  }
}

void TerminalHost::Delay(Machine& m, uint32_t milliseconds) {
  const int64_t until = MonotonicMs() + milliseconds;
  if (!open_) {
    SleepMilliseconds(milliseconds);
    return;
  }
  idleRun_ = 0;
  Present(m);
  Wait(m, until, false);
}

void TerminalHost::Wait(Machine& m, int64_t untilMs, bool stopOnInput) {
  for (;;) {
    const int64_t now = MonotonicMs();
    if (now >= untilMs) return;
    int64_t wake = untilMs;
    if (hasBlink_) wake = std::min(wake, pacing::NextBlinkTurnMs(now));
    const int64_t escape = decoder_.Deadline();
    if (escape >= 0) wake = std::min(wake, escape);
    // While a change of the buttons waits for the program, the terminal is not read: a
    // delay runs on, as the driver's state stands still for a program that does not poll.
    const bool held = MouseTapHeld(m);
    if (held && stopOnInput) return;
    pollfd fds[2] = {{g_wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int timeout = static_cast<int>(std::clamp<int64_t>(wake - now, 0, 1000));
    const int ready = ::poll(fds, held ? 1 : 2, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && (fds[0].revents & POLLIN)) HandleWake(m);
    if (held) {
      Present(m);
      continue;
    }
    if (ready > 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      // The terminal went away: end the run as its hangup does, and should the hangup
      // not end the process, end it here rather than poll a dead terminal for ever.
      raise(SIGHUP);
      EndRun(128 + SIGHUP, "");
    }
    const bool changed = TakeInput(m);
    if (changed && stopOnInput) return;
    // Blinking cells, a pointer that moved during a delay: the screen follows.
    Present(m);
  }
}

void TerminalHost::HandleWake(Machine& m) {
  char why[64];
  bool resized = false, continued = false;
  ssize_t n;
  while ((n = ::read(g_wakeRead, why, sizeof why)) > 0)
    for (ssize_t i = 0; i < n; ++i) {
      resized |= why[i] == 'W';
      continued |= why[i] == 'C';
    }
  if (continued && !g_childRunning) {
    // Back from a stop (the shell may have changed the modes): take them again.
    EnterModes();
    resized = true;
  }
  if (resized) {
    Resized();
    Present(m);
  }
}

void TerminalHost::Resized() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    rows_ = ws.ws_row;
    columns_ = ws.ws_col;
  } else {
    rows_ = vt::kRows;
    columns_ = vt::kColumns;
  }
  tooSmall_ = columns_ < vt::kColumns || rows_ < vt::kRows;
  // The screen sits in the middle of a larger terminal; whatever lies around it is
  // cleared once here.
  left_ = tooSmall_ ? 0 : (columns_ - vt::kColumns) / 2;
  top_ = tooSmall_ ? 0 : (rows_ - vt::kRows) / 2;
  output_.left = left_;
  output_.top = top_;
  const TerminalCaps& caps = Caps();
  output_.skipLastCell = !caps.ansi && caps.autoMargins && caps.rmam.empty() &&
                         left_ + vt::kColumns == columns_ && top_ + vt::kRows == rows_;
  WriteAll(ClearAll());
  shownValid_ = false;
  if (tooSmall_) ShowNotice();
}

std::string TerminalHost::ClearAll() const {
  const TerminalCaps& caps = Caps();
  if (caps.ansi) return "\x1b[0m\x1b[H\x1b[2J";
  if (!caps.clear.empty()) return caps.sgr0 + caps.clear;
  if (!caps.ed.empty()) return caps.sgr0 + CursorAt(1, 1) + caps.ed;
  return caps.sgr0;
}

std::string TerminalHost::MoveTo(int row, int column) const {
  return Caps().ansi ? "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"
                     : CursorAt(row, column);
}

void TerminalHost::ShowNotice() {
  const std::string text = "This window is " + std::to_string(columns_) + " x " + std::to_string(rows_) +
                           ". Please make it at least 80 x 25 characters.";
  // Word-wrapped to the window, from its top-left.
  std::string out = Caps().ansi ? std::string("\x1b[?25l\x1b[0m") : Caps().civis + Caps().sgr0;
  int row = 1;
  size_t at = 0;
  const size_t width = static_cast<size_t>(std::max(columns_, 1));
  while (at < text.size() && row <= rows_) {
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      const size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    out += MoveTo(row, 1) + text.substr(at, end - at);
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
    ++row;
  }
  WriteAll(out);
}

void TerminalHost::Present(Machine& m) {
  if (!open_ || !g_active || tooSmall_ || m.mode != VideoMode::kText) return;
  // The blink phase matters only while something blinks (a cell that starts to blink
  // shows first in the visible phase).
  const bool blinkOn = !hasBlink_ || pacing::BlinkOn(MonotonicMs());
  FrameSource source = SourceOf(m, blinkOn);
  if (shownValid_ && source == shownSource_) return;
  const vt::Frame next = vt::ComposeFrame(m, blinkOn, &hasBlink_);
  const std::string bytes = vt::RenderFrame(shownValid_ ? &shown_ : nullptr, next, output_);
  if (!bytes.empty()) WriteAll(bytes);
  shown_ = next;
  shownSource_ = std::move(source);
  shownValid_ = true;
  lastPresentUs_ = MonotonicMicros();
}

uint32_t TerminalHost::MillisecondsOfDay(Machine&) { return SystemMillisecondsOfDay(); }

int TerminalHost::RunProgram(Machine& m, const std::string& path, const std::string& commandLine) {
  if (!open_) return RunProgramDirect(path, commandLine, false);
  // The terminal goes to the program as the user knows it: normal screen, cursor, line
  // editing; everything comes back afterwards and the screen is drawn anew.
  LeaveModes();
  g_childRunning = 1;
  const int result = RunProgramDirect(path, commandLine, false);
  g_childRunning = 0;
  EnterModes();
  Resized();
  idleRun_ = 0;
  (void)m;
  return result;
}

void TerminalHost::Bell(Machine&) {
  if (open_ && g_active) WriteAll("\a");
}

}  // namespace

Host* MakeTerminalHost() {
  static TerminalHost host;
  return &host;
}

bool TerminalWantsMonochrome() { return DepthFromEnvironment() == vt::ColourDepth::kMono; }

bool TerminalHasMouse() { return Caps().mouse; }

}  // namespace plat

// ---------------------------------------------------------------------------
// terminfo. <term.h> defines every capability name as a macro (lines, columns, buttons,
// ...), so it comes last, after every use of such names above.
#include <term.h>

namespace plat {
namespace {

std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return vt::WithoutPadding(s);
}

std::string Param(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? vt::WithoutPadding(s) : std::string();
}

// The entry's own colour strings, kept for ColourString.
std::string g_setaf, g_setab, g_setf, g_setb, g_cup;

const TerminalCaps& Caps() {
  static const TerminalCaps caps = [] {
    TerminalCaps c;
    const char* name = std::getenv("TERM");
    c.term = name ? name : "";
    int error = 0;
    if (c.term.empty()) return c;
    if (setupterm(name, isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1, &error) != 0) {
      // A hardcopy terminal has an entry but nowhere to place a cursor.
      if (error == 1) {
        c.described = true;
        c.placesCursor = false;
      }
      return c;
    }
    c.described = true;
    g_cup = Capability("cup");
    c.placesCursor = !g_cup.empty();
    c.ansi = g_cup == "\x1b[%i%p1%d;%p2%dH";
    c.colours = tigetnum("colors");
    g_setaf = Capability("setaf");
    g_setab = Capability("setab");
    g_setf = Capability("setf");
    g_setb = Capability("setb");
    // SGR numbers do unless the entry sets colours some other way.
    c.ansiColours =
        g_setaf.empty() ? g_setf.empty() : Param(g_setaf, 1) == "\x1b[31m" && Param(g_setab, 1) == "\x1b[41m";
    // Colours need a way to set them.
    if ((g_setaf.empty() || g_setab.empty()) && (g_setf.empty() || g_setb.empty())) c.colours = -1;
    // A description that says nothing of the mouse belongs to a terminal without one.
    const std::string xm = Capability("XM");
    c.mouse = (!Capability("kmous").empty() || !xm.empty()) && c.term != "dumb";
    // XM that asks for the SGR reports (1006) gets our fuller request of the same protocol
    // (with motion, which the pointer needs); any other its own strings.
    if (!xm.empty() && Param(xm, 1).find("1006") == std::string::npos) {
      c.mouseOn = Param(xm, 1);
      c.mouseOff = Param(xm, 0);
    }
    c.autoMargins = tigetflag("am") > 0;
    c.smcup = Capability("smcup");
    c.rmcup = Capability("rmcup");
    c.smkx = Capability("smkx");
    c.rmkx = Capability("rmkx");
    c.civis = Capability("civis");
    c.cnorm = Capability("cnorm");
    c.clear = Capability("clear");
    c.ed = Capability("ed");
    c.sgr0 = Capability("sgr0");
    c.bold = Capability("bold");
    c.dim = Capability("dim");
    c.rev = Capability("rev");
    c.smam = Capability("smam");
    c.rmam = Capability("rmam");
    c.smacs = Capability("smacs");
    c.rmacs = Capability("rmacs");
    c.enacs = Capability("enacs");
    const std::string acsc = Capability("acsc");
    for (size_t i = 0; i + 1 < acsc.size(); i += 2)
      if (static_cast<uint8_t>(acsc[i]) < 128) c.acs[static_cast<uint8_t>(acsc[i])] = acsc[i + 1];
    struct Named {
      const char* cap;
      BiosKey key;
    };
    constexpr Named kKeys[] = {
        {"kcuu1", vt::keys::kUp},    {"kcud1", vt::keys::kDown}, {"kcub1", vt::keys::kLeft},
        {"kcuf1", vt::keys::kRight}, {"khome", vt::keys::kHome}, {"kend", vt::keys::kEnd},
        {"kpp", vt::keys::kPgUp},    {"knp", vt::keys::kPgDn},   {"kf1", vt::keys::kF1},
        {"kf2", vt::keys::kF2},      {"kf10", vt::keys::kF10},   {"kich1", vt::keys::kIns},
        {"kdch1", vt::keys::kDel},
    };
    for (const Named& k : kKeys) {
      std::string bytes = Capability(k.cap);
      if (!bytes.empty()) c.keys.push_back({std::move(bytes), k.key});
    }
    // A terminal driven the ANSI way needs nothing more of the entry; any other keeps it
    // for tiparm.
    if (c.ansi) del_curterm(cur_term);
    return c;
  }();
  return caps;
}

std::string CursorAt(int row, int column) { return Param(g_cup, row - 1, column - 1); }

std::string ColourString(int index, bool background) {
  const std::string& ansi = background ? g_setab : g_setaf;
  if (!ansi.empty()) return Param(ansi, index);
  // setf and setb count the colours in the PC's order (blue is 1, red 4): swap red and blue.
  const int pc = (index & ~5) | ((index & 1) << 2) | ((index & 4) >> 2);
  return Param(background ? g_setb : g_setf, pc);
}

}  // namespace
}  // namespace plat
