// The headless host's script parser, its virtual clock, and its screen shots.
#include "platform/hosts/headless/headless.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/codepage.h"
#include "platform/png_write.h"
#include "platform/process/words.h"

namespace plat::headless {
namespace {

struct NamedKey {
  const char* name;
  BiosKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", bios::keys::kEnter}, {"Esc", bios::keys::kEsc},   {"Up", bios::keys::kUp},
    {"Down", bios::keys::kDown},   {"Left", bios::keys::kLeft}, {"Right", bios::keys::kRight},
    {"Home", bios::keys::kHome},   {"End", bios::keys::kEnd},   {"PgUp", bios::keys::kPgUp},
    {"PgDn", bios::keys::kPgDn},   {"F1", bios::keys::kF1},     {"F2", bios::keys::kF2},
    {"F10", bios::keys::kF10},     {"Space", bios::keys::kSpace},
};

constexpr uint32_t kMaxWait = 86400000;
constexpr int kMaxCoordinate = 100000;

// The script's command words in the order of Op, for the timing file.
constexpr const char* kOpWords[] = {"key", "move", "down", "up", "click", "wait", "shot", "mark", "wheel"};
static_assert(std::size(kOpWords) == static_cast<size_t>(Op::kWheel) + 1, "one word for every command");
// The most notches one wheel command turns.
constexpr int kMaxNotches = 1000;

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <typename T>
bool Number(std::string_view s, T minimum, T maximum, T* out) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < minimum || v > maximum) return false;
  *out = v;
  return true;
}

bool Button(std::string_view s, uint16_t* bit) {
  if (SameWord(s, "left")) {
    *bit = 1;
  } else if (SameWord(s, "right")) {
    *bit = 2;
  } else {
    return false;
  }
  return true;
}

bool ShotName(std::string_view s) {
  if (s.empty() || s == "." || s == "..") return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

std::string KeyNames() {
  std::string names;
  for (const NamedKey& k : kNamedKeys) names += std::string(names.empty() ? "" : ", ") + k.name;
  return names;
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Script.

bool ParseKey(std::string_view name, BiosKey* key) {
  for (const NamedKey& k : kNamedKeys) {
    if (SameWord(name, k.name)) {
      *key = k.key;
      return true;
    }
  }
  char32_t c = 0;
  if (cp::DecodeUtf8(name, &c) != name.size() || name.empty()) return false;
  const int b = cp::FromUnicode(c);
  // One printable character: a glyph of the code page, not a control or the space
  // (which has its name).
  if (b <= 0x20 || b == 0x7F) return false;
  return KeyForCharacter(static_cast<uint8_t>(b), key);
}

bool ParseScript(std::string_view text, const std::string& fileName, std::vector<Command>* out,
                 std::string* error) {
  out->clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    const auto fail = [&](const std::string& why) {
      *error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    Command c;
    c.line = lineNumber;
    for (const std::string_view w : words) c.text += (c.text.empty() ? "" : " ") + std::string(w);
    const std::string_view verb = words[0];
    const size_t args = words.size() - 1;
    if (SameWord(verb, "key")) {
      c.op = Op::kKey;
      if (args != 1) return fail("key: expected one key name or one character");
      if (!ParseKey(words[1], &c.key)) {
        return fail("key: unknown key '" + std::string(words[1]) + "' (" + KeyNames() +
                    ", or one printable character of the code page)");
      }
    } else if (SameWord(verb, "move")) {
      c.op = Op::kMove;
      if (args != 2 || !Number(words[1], -kMaxCoordinate, kMaxCoordinate, &c.x) ||
          !Number(words[2], -kMaxCoordinate, kMaxCoordinate, &c.y)) {
        return fail("move: expected two whole numbers X Y");
      }
    } else if (SameWord(verb, "down") || SameWord(verb, "up") || SameWord(verb, "click")) {
      c.op = SameWord(verb, "down") ? Op::kDown : SameWord(verb, "up") ? Op::kUp : Op::kClick;
      if (args != 1 || !Button(words[1], &c.button)) {
        return fail(std::string(verb) + ": expected left or right");
      }
    } else if (SameWord(verb, "wait")) {
      c.op = Op::kWait;
      if (args != 1 || !Number(words[1], uint32_t{0}, kMaxWait, &c.ms)) {
        return fail("wait: expected milliseconds from 0 to " + std::to_string(kMaxWait));
      }
    } else if (SameWord(verb, "shot")) {
      c.op = Op::kShot;
      if (args != 1 || !ShotName(words[1])) {
        return fail("shot: expected one name of letters, digits, '.', '_' and '-'");
      }
      c.name = std::string(words[1]);
    } else if (SameWord(verb, "mark")) {
      c.op = Op::kMark;
      if (args != 1 || !ShotName(words[1])) {
        return fail("mark: expected one name of letters, digits, '.', '_' and '-'");
      }
      c.name = std::string(words[1]);
    } else if (SameWord(verb, "wheel")) {
      c.op = Op::kWheel;
      if (args != 1 || !Number(words[1], -kMaxNotches, kMaxNotches, &c.notches) || c.notches == 0) {
        return fail("wheel: expected notches from -" + std::to_string(kMaxNotches) + " to " +
                    std::to_string(kMaxNotches) + ", not 0 (negative: away from the user)");
      }
    } else {
      return fail("unknown command '" + std::string(verb) +
                  "' (key, move, down, up, click, wait, shot, mark, wheel, or # for a comment)");
    }
    out->push_back(std::move(c));
  }
  return true;
}

bool ParseClock(std::string_view text, uint32_t* msOfDay) {
  const size_t a = text.find(':');
  const size_t b = a == std::string_view::npos ? a : text.find(':', a + 1);
  if (b == std::string_view::npos) return false;
  uint32_t h = 0, m = 0, s = 0;
  const auto part = [](std::string_view p, uint32_t maximum, uint32_t* v) {
    return p.size() >= 1 && p.size() <= 2 && Number(p, uint32_t{0}, maximum, v);
  };
  if (!part(text.substr(0, a), 23, &h) || !part(text.substr(a + 1, b - a - 1), 59, &m) ||
      !part(text.substr(b + 1), 59, &s)) {
    return false;
  }
  *msOfDay = ((h * 60 + m) * 60 + s) * 1000;
  return true;
}

// ---------------------------------------------------------------------------
// Shots.

bool WritePng(const Machine& m, const std::string& path, std::string* error) {
  std::vector<uint8_t> rgb(size_t{640} * 480 * 3);
  for (size_t at = 0; at < size_t{640} * 480; ++at) {
    const auto& e = m.dac.rgb[m.frame[at]];
    for (int c = 0; c < 3; ++c) rgb[at * 3 + c] = Level8(e[c]);
  }
  return WritePngRgb(path, 640, 480, rgb.data(), error);
}

bool WriteShot(const Machine& m, const std::string& folder, const std::string& name, std::string* error) {
  const std::string base = (folder.empty() ? std::string(".") : folder) + "/" + name;
  if (m.mode == VideoMode::kGraphics) return WritePng(m, base + ".png", error);
  return WriteFile(base + ".txt", TextScreenLines(m), error) && WriteFile(base + ".attr", AttributeLines(m), error);
}

// ---------------------------------------------------------------------------
// Engine.

void Engine::Load(std::vector<Command> commands, uint32_t startMsOfDay, std::string shotFolder) {
  commands_ = std::move(commands);
  startMsOfDay_ = startMsOfDay;
  shotFolder_ = std::move(shotFolder);
  now_ = due_ = lastEffect_ = 0;
  next_ = 0;
  clickHeld_ = false;
  error_.clear();
}

uint64_t ProcessCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

Engine::~Engine() {
  if (timing_) std::fclose(timing_);
}

bool Engine::OpenTiming(const std::string& path, std::string* error) {
  if (timing_) std::fclose(timing_);
  timing_ = std::fopen(path.c_str(), "w");
  if (!timing_) {
    *error = "QV_TIMING: cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // A line is on the disk once written, so a run that is killed keeps what it measured.
  std::setvbuf(timing_, nullptr, _IOLBF, 256);
  return true;
}

void Engine::Record(const char* word, int line, const std::string& name) {
  std::fprintf(timing_, "%d %s %llu %llu%s%s\n", line, word, static_cast<unsigned long long>(now_),
               static_cast<unsigned long long>(ProcessCpuMicroseconds()), name.empty() ? "" : " ",
               name.c_str());
}

void Engine::RecordEnd() {
  if (!timing_) return;
  Record("end", 0, "");
  std::fclose(timing_);
  timing_ = nullptr;
}

uint32_t Engine::MillisecondsOfDay() const {
  return static_cast<uint32_t>((startMsOfDay_ + now_) % 86400000u);
}

Status Engine::Blocked() const {
  return now_ >= TurnCame() + kQuietEnd ? Status::kCommandStuck : Status::kRunning;
}

Status Engine::Run(Machine& m, Call call) {
  while (next_ < commands_.size() && now_ >= due_) {
    // A turn of the wheel holds the commands after it until the program has read it (or the
    // driver's hold has run out), as a real host holds the input behind it.
    if (MouseTapHeld(m)) return Blocked();
    const Command& c = commands_[next_];
    switch (c.op) {
      case Op::kKey:
        if (!PushKey(m, c.key)) return Blocked();  // waits for room in the buffer
        break;
      case Op::kMove:
        if (m.mode == VideoMode::kGraphics) {
          MouseSetPosition(m, c.x, c.y);
        } else {
          MouseSetPosition(m, (c.x - 1) * 8, (c.y - 1) * 8);
        }
        break;
      case Op::kDown:
        m.mouse.buttons |= c.button;
        break;
      case Op::kUp:
        m.mouse.buttons &= static_cast<uint16_t>(~c.button);
        break;
      case Op::kClick:
        if (!clickHeld_) {
          m.mouse.buttons |= c.button;
          clickHeld_ = true;
          due_ = now_ + kClickHold;
          continue;
        }
        m.mouse.buttons &= static_cast<uint16_t>(~c.button);
        clickHeld_ = false;
        break;
      case Op::kWait:
        due_ = now_ + c.ms;
        break;
      case Op::kWheel:
        MouseWheelByHand(m, c.notches, static_cast<int64_t>(now_) * 1000);
        break;
      case Op::kShot:
      case Op::kMark:
        // When the program asks for a key and has none left: it has handled every key
        // before the shot and drawn what they made. A program that asks only the mouse
        // (a button is held) gets it at a mouse query a while after its turn.
        if (!(call == Call::kKeyboardQuery && !KeyWaiting(m)) &&
            !(call == Call::kMouseQuery && now_ >= TurnCame() + kShotPatience)) {
          return Blocked();
        }
        // The time is taken before the shot is written, so that its cost counts after it.
        if (timing_) Record(c.op == Op::kShot ? "shot" : "mark", c.line, c.name);
        if (c.op == Op::kShot && !WriteShot(m, shotFolder_, c.name, &error_)) return Status::kFailed;
        break;
    }
    if (timing_ && c.op != Op::kShot && c.op != Op::kMark)
      Record(kOpWords[static_cast<int>(c.op)], c.line, c.name);
    lastEffect_ = now_;
    ++next_;
  }
  if (next_ >= commands_.size() && now_ >= TurnCame() + kQuietEnd) return Status::kInputEnded;
  return Status::kRunning;
}

Status Engine::Query(Machine& m, QueryKind kind) {
  now_ += 1;
  MouseTapHoldAtQuery(m, kind == QueryKind::kMouse, static_cast<int64_t>(now_) * 1000);
  return Run(m, kind == QueryKind::kKeyboard ? Call::kKeyboardQuery : Call::kMouseQuery);
}

Status Engine::Delay(Machine& m, uint32_t ms) {
  now_ += ms;
  return Run(m, Call::kDelay);
}

Status Engine::WaitForKey(Machine& m) {
  // A program that waits for a key reads no wheel: nothing waits for it.
  MouseEndTapHold(m);
  for (;;) {
    if (KeyWaiting(m)) return Status::kRunning;
    // Between now and the next moment that something is due, every query would find
    // the same empty buffer: move the clock there at once.
    uint64_t target = now_ + 1;
    if (next_ < commands_.size()) {
      target = std::max(target, due_);
    } else {
      target = std::max(target, TurnCame() + kQuietEnd);
    }
    now_ = target;
    const Status s = Run(m, Call::kKeyboardQuery);
    if (s != Status::kRunning) return s;
  }
}

}  // namespace plat::headless
