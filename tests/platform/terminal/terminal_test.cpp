// Tests of the terminal host: the input decoder (bytes in, keys and mouse out), the renderer
// (frames in, bytes out, read back on a small terminal model), and a probe program in tmux.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/machine/machine.h"
#include "platform/hosts/terminal/term_input.h"
#include "platform/hosts/terminal/term_output.h"
#include "tests/support/run_program.h"

namespace {

using vt::InputDecoder;
using vt::InputEvent;
namespace keys = vt::keys;

// ---------------------------------------------------------------------------
// Input.

struct Key {
  int ascii, scan;
  friend bool operator==(const Key&, const Key&) = default;
};
std::ostream& operator<<(std::ostream& os, const Key& k) {
  return os << "{" << k.ascii << ", 0x" << std::hex << k.scan << std::dec << "}";
}
Key K(plat::BiosKey k) { return {k.ascii, k.scan}; }

std::vector<Key> KeysOf(const std::vector<InputEvent>& events) {
  std::vector<Key> out;
  for (const InputEvent& e : events)
    if (e.kind == InputEvent::Kind::kKey) out.push_back(K(e.key));
  return out;
}

// Feeds all bytes at time 0, then lets everything pending run out.
std::vector<InputEvent> DecodeAll(InputDecoder& d, std::string_view bytes) {
  std::vector<InputEvent> out;
  d.Feed(bytes, 0, &out);
  d.Expire(1000, &out);
  return out;
}

struct KeyCase {
  const char* form;
  std::string bytes;
  std::vector<Key> keys;
};

const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      // xterm, cursor keys in normal mode
      {"xterm CSI A", "\x1b[A", {K(keys::kUp)}},
      {"xterm CSI B", "\x1b[B", {K(keys::kDown)}},
      {"xterm CSI C", "\x1b[C", {K(keys::kRight)}},
      {"xterm CSI D", "\x1b[D", {K(keys::kLeft)}},
      {"xterm CSI H", "\x1b[H", {K(keys::kHome)}},
      {"xterm CSI F", "\x1b[F", {K(keys::kEnd)}},
      {"xterm CSI 5~", "\x1b[5~", {K(keys::kPgUp)}},
      {"xterm CSI 6~", "\x1b[6~", {K(keys::kPgDn)}},
      {"xterm CSI 21~", "\x1b[21~", {K(keys::kF10)}},
      // xterm and tmux in keypad transmit mode (SS3)
      {"SS3 A", "\x1bOA", {K(keys::kUp)}},
      {"SS3 B", "\x1bOB", {K(keys::kDown)}},
      {"SS3 C", "\x1bOC", {K(keys::kRight)}},
      {"SS3 D", "\x1bOD", {K(keys::kLeft)}},
      {"SS3 H", "\x1bOH", {K(keys::kHome)}},
      {"SS3 F", "\x1bOF", {K(keys::kEnd)}},
      {"SS3 P", "\x1bOP", {K(keys::kF1)}},
      {"SS3 Q", "\x1bOQ", {K(keys::kF2)}},
      {"SS3 keypad Enter", "\x1bOM", {K(keys::kEnter)}},
      {"SS3 keypad 7", "\x1bOw", {{'7', 0x08}}},
      // tmux, screen, rxvt
      {"CSI 1~", "\x1b[1~", {K(keys::kHome)}},
      {"CSI 4~", "\x1b[4~", {K(keys::kEnd)}},
      {"CSI 7~", "\x1b[7~", {K(keys::kHome)}},
      {"CSI 8~", "\x1b[8~", {K(keys::kEnd)}},
      {"CSI 11~", "\x1b[11~", {K(keys::kF1)}},
      {"CSI 12~", "\x1b[12~", {K(keys::kF2)}},
      // the Linux console
      {"linux CSI [A", "\x1b[[A", {K(keys::kF1)}},
      {"linux CSI [B", "\x1b[[B", {K(keys::kF2)}},
      // modifiers count as the plain key
      {"CSI 1;5A", "\x1b[1;5A", {K(keys::kUp)}},
      {"CSI 1;2D", "\x1b[1;2D", {K(keys::kLeft)}},
      {"CSI 1;3H", "\x1b[1;3H", {K(keys::kHome)}},
      {"CSI 1;2P", "\x1b[1;2P", {K(keys::kF1)}},
      {"CSI 5;5~", "\x1b[5;5~", {K(keys::kPgUp)}},
      {"CSI 21;2~", "\x1b[21;2~", {K(keys::kF10)}},
      {"SS3 2Q", "\x1bO2Q", {K(keys::kF2)}},
      {"CSI u Enter", "\x1b[13u", {K(keys::kEnter)}},
      {"CSI u a with Ctrl", "\x1b[97;5u", {{'a', 0x1E}}},
      // single bytes
      {"Enter CR", "\r", {K(keys::kEnter)}},
      {"Enter LF", "\n", {K(keys::kEnter)}},
      {"Tab", "\t", {K(keys::kTab)}},
      {"Backspace DEL", "\x7f", {K(keys::kBackspace)}},
      {"Backspace BS", "\x08", {K(keys::kBackspace)}},
      {"Space", " ", {K(keys::kSpace)}},
      {"Esc alone", "\x1b", {K(keys::kEsc)}},
      {"letters and digits", "aZ1", {{'a', 0x1E}, {'Z', 0x2C}, {'1', 0x02}}},
      {"punctuation", "?.", {{'?', 0x35}, {'.', 0x34}}},
      {"Ctrl-A", "\x01", {{1, 0x1E}}},
      {"Ctrl-K Ctrl-Z", "\x0b\x1a", {{11, 0x25}, {26, 0x2C}}},
      {"Ctrl with \\ ] ^ _", "\x1c\x1d\x1e\x1f", {{28, 0x2B}, {29, 0x1B}, {30, 0x07}, {31, 0x0C}}},
      {"NUL is no key", std::string("\0", 1), {}},
      // UTF-8 through the code page: the issue's letters are their bytes
      {"UTF-8 o double acute", "\xC5\x91", {{0x93, 0}}},
      {"UTF-8 A acute", "\xC3\x81", {{0x8F, 0}}},
      {"UTF-8 U double acute", "\xC5\xB0", {{0x98, 0}}},
      {"UTF-8 e acute", "\xC3\xA9", {{0x82, 0}}},
      {"UTF-8 no code-page byte", "\xE2\x82\xAC", {}},
      {"UTF-8 control symbol", "\xE2\x98\xBA", {}},
      // Esc before Esc, and Alt with a letter
      {"Esc Esc", "\x1b\x1b", {K(keys::kEsc), K(keys::kEsc)}},
      {"Esc then CSI", "\x1b\x1b[A", {K(keys::kEsc), K(keys::kUp)}},
      {"Alt+x", "\x1bx", {{0, 0x2D}}},
      {"Alt+X Alt+1 Alt+9 Alt+0", "\x1b" "X\x1b" "1\x1b" "9\x1b" "0", {{0, 0x2D}, {0, 0x78}, {0, 0x80}, {0, 0x81}}},
      // reports that are not keys
      {"focus in", "\x1b[I", {}},
      {"device attributes", "\x1b[?64;1;2c", {}},
      {"cursor position report", "\x1b[24;80R", {}},
      {"bracketed paste marks", "\x1b[200~x\x1b[201~", {{'x', 0x2D}}},
  };
  return cases;
}

TEST(TerminalInput, EveryKeyFormDecodes) {
  for (const KeyCase& c : KeyCases()) {
    InputDecoder d;
    EXPECT_EQ(KeysOf(DecodeAll(d, c.bytes)), c.keys) << c.form;
    EXPECT_EQ(d.Deadline(), -1) << c.form;
  }
}

TEST(TerminalInput, SequencesSplitOverTwoReadsDecodeTheSame) {
  for (const KeyCase& c : KeyCases()) {
    for (size_t at = 1; at < c.bytes.size(); ++at) {
      InputDecoder d;
      std::vector<InputEvent> out;
      d.Feed(std::string_view(c.bytes).substr(0, at), 0, &out);
      d.Expire(10, &out);  // within the escape delay: the first part must wait
      d.Feed(std::string_view(c.bytes).substr(at), 12, &out);
      d.Expire(1000, &out);
      EXPECT_EQ(KeysOf(out), c.keys) << c.form << " split at " << at;
    }
  }
}

TEST(TerminalInput, KeysInARowDecodeInOrder) {
  std::string all;
  std::vector<Key> expected;
  for (const KeyCase& c : KeyCases()) {
    // A lone Esc is a key only by its timeout, and Alt+x is Esc joined to the next byte.
    if (c.bytes.find('\x1b') != std::string::npos && c.bytes.size() < 3) continue;
    all += c.bytes;
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
  }
  InputDecoder d;
  EXPECT_EQ(KeysOf(DecodeAll(d, all)), expected);
}

TEST(TerminalInput, TerminfoSequencesComeFirst) {
  // vt100's F10 is SS3 x, which is keypad 8 elsewhere; a description's own sequence wins,
  // and one that our parser does not know at all is read too.
  InputDecoder d({{"\x1bOx", keys::kF10}, {"\x1b[99z", keys::kF2}, {"\x7f", keys::kF1}});
  EXPECT_EQ(KeysOf(DecodeAll(d, "\x1bOx\x1b[99z")), (std::vector<Key>{K(keys::kF10), K(keys::kF2)}));
  // Single bytes keep their fixed meaning.
  EXPECT_EQ(KeysOf(DecodeAll(d, "\x7f")), std::vector<Key>{K(keys::kBackspace)});
  InputDecoder plain;
  EXPECT_EQ(KeysOf(DecodeAll(plain, "\x1bOx")), (std::vector<Key>{{'8', 0x09}}));
}

TEST(TerminalInput, TerminfoPrefixWaitsForTheRest) {
  InputDecoder d({{"\x1b[[A", keys::kF1}});
  std::vector<InputEvent> out;
  d.Feed("\x1b[", 0, &out);
  d.Feed("[", 5, &out);
  EXPECT_TRUE(out.empty());
  d.Feed("A", 10, &out);
  EXPECT_EQ(KeysOf(out), std::vector<Key>{K(keys::kF1)});
}

TEST(TerminalInput, LoneEscCountsAfterTheDelay) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b", 100, &out);
  EXPECT_EQ(d.Deadline(), 125);
  d.Expire(124, &out);
  EXPECT_TRUE(out.empty());
  d.Expire(125, &out);
  EXPECT_EQ(KeysOf(out), std::vector<Key>{K(keys::kEsc)});
  EXPECT_EQ(d.Deadline(), -1);
}

TEST(TerminalInput, EscAsPrefixIsNoKey) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b", 100, &out);
  d.Expire(120, &out);
  d.Feed("[", 122, &out);
  // The delay runs from the Esc, not from the last byte.
  EXPECT_EQ(d.Deadline(), 125);
  d.Feed("B", 124, &out);
  d.Expire(200, &out);
  EXPECT_EQ(KeysOf(out), std::vector<Key>{K(keys::kDown)});
}

TEST(TerminalInput, BytesReadLateStillJoinTheirEsc) {
  // The host reads what the terminal sent before it expires anything.
  InputDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b", 0, &out);
  d.Feed("OA", 40, &out);
  d.Expire(40, &out);
  EXPECT_EQ(KeysOf(out), std::vector<Key>{K(keys::kUp)});
}

TEST(TerminalInput, EscapeDelayIsHonoured) {
  InputDecoder d({}, 100);
  std::vector<InputEvent> out;
  d.Feed("\x1b", 0, &out);
  d.Expire(60, &out);
  EXPECT_TRUE(out.empty());
  d.Feed("[A", 60, &out);
  EXPECT_EQ(KeysOf(out), std::vector<Key>{K(keys::kUp)});

  InputDecoder zero({}, 0);
  out.clear();
  zero.Feed("\x1b", 0, &out);
  zero.Expire(0, &out);
  EXPECT_EQ(KeysOf(out), std::vector<Key>{K(keys::kEsc)});
}

struct Mouse {
  int column, row, buttons;
  friend bool operator==(const Mouse&, const Mouse&) = default;
};
std::ostream& operator<<(std::ostream& os, const Mouse& m) {
  return os << "(" << m.column << "," << m.row << " b" << m.buttons << ")";
}
std::vector<Mouse> MiceOf(const std::vector<InputEvent>& events) {
  std::vector<Mouse> out;
  for (const InputEvent& e : events)
    if (e.kind == InputEvent::Kind::kMouse) out.push_back({e.column, e.row, e.buttons});
  return out;
}
std::string X10(int cb, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + cb) + static_cast<char>(32 + column) +
         static_cast<char>(32 + row);
}

struct MouseCase {
  const char* what;
  std::string bytes;
  std::vector<Mouse> reports;
};

TEST(TerminalInput, MouseReports) {
  const MouseCase cases[] = {
      {"left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", {{10, 5, 1}, {10, 5, 0}}},
      {"right press and release", "\x1b[<2;80;25M\x1b[<2;80;25m", {{80, 25, 2}, {80, 25, 0}}},
      {"middle button is no button", "\x1b[<1;3;3M", {{3, 3, 0}}},
      {"motion without buttons", "\x1b[<35;12;6M", {{12, 6, 0}}},
      {"motion with left held", "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<32;3;1M", {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}},
      {"motion without buttons ends a lost press", "\x1b[<0;1;1M\x1b[<35;2;2M", {{1, 1, 1}, {2, 2, 0}}},
      {"both buttons, left released first",
       "\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<0;5;5m\x1b[<2;5;5m",
       {{5, 5, 1}, {5, 5, 3}, {5, 5, 2}, {5, 5, 0}}},
      {"modifiers ignored", "\x1b[<16;4;4M\x1b[<24;4;4m", {{4, 4, 1}, {4, 4, 0}}},
      {"wheel moves only", "\x1b[<0;1;1M\x1b[<64;7;8M", {{1, 1, 1}, {7, 8, 1}}},
      {"beyond 223 columns", "\x1b[<0;300;200M", {{300, 200, 1}}},
      {"column 0 counts as 1", "\x1b[<35;0;0M", {{1, 1, 0}}},
      {"X10 press and release", X10(0, 10, 5) + X10(3, 10, 5), {{10, 5, 1}, {10, 5, 0}}},
      {"X10 right and motion", X10(2, 1, 2) + X10(34, 2, 2), {{1, 2, 2}, {2, 2, 2}}},
      {"wrong number of fields", "\x1b[<0;5M\x1b[<0;1;2;3M", {}},
  };
  for (const MouseCase& c : cases) {
    InputDecoder d;
    const auto events = DecodeAll(d, c.bytes);
    EXPECT_EQ(MiceOf(events), c.reports) << c.what;
    EXPECT_TRUE(KeysOf(events).empty()) << c.what;
  }
}

// The wheel: buttons 4 and 5 (codes 64 and 65, in SGR and in X10) are one notch each, away
// from the user and toward the user, with or without modifiers; they press no button.
struct Notch {
  int column, row, buttons, wheel;
  friend bool operator==(const Notch&, const Notch&) = default;
};
std::ostream& operator<<(std::ostream& os, const Notch& n) {
  return os << "(" << n.column << "," << n.row << " b" << n.buttons << " w" << n.wheel << ")";
}

TEST(TerminalInput, WheelReportsAreNotches) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Notch> reports;
  } cases[] = {
      {"SGR away and toward", "\x1b[<64;7;8M\x1b[<65;9;10M", {{7, 8, 0, -1}, {9, 10, 0, 1}}},
      {"a burst of five", "\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M\x1b[<65;1;1M",
       {{1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}}},
      {"with Shift, Alt and Ctrl", "\x1b[<68;2;2M\x1b[<73;2;2M\x1b[<80;2;2M\x1b[<93;2;2M",
       {{2, 2, 0, -1}, {2, 2, 0, 1}, {2, 2, 0, -1}, {2, 2, 0, 1}}},
      {"while the left button is held", "\x1b[<0;3;3M\x1b[<65;3;3M\x1b[<0;3;3m",
       {{3, 3, 1, 0}, {3, 3, 1, 1}, {3, 3, 0, 0}}},
      {"a release form is no notch", "\x1b[<64;4;4m", {{4, 4, 0, 0}}},
      {"sideways and extra buttons are no notch", "\x1b[<66;5;5M\x1b[<67;5;5M\x1b[<128;5;5M\x1b[<129;5;5M",
       {{5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, 0, 0}}},
      {"motion with the wheel's code is no notch", "\x1b[<96;6;6M", {{6, 6, 0, 0}}},
      {"X10 away and toward", X10(64, 10, 5) + X10(65, 11, 6), {{10, 5, 0, -1}, {11, 6, 0, 1}}},
      {"X10 with Ctrl", X10(64 + 16, 1, 1), {{1, 1, 0, -1}}},
      {"buttons and keys are no notch", "\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<35;1;1M" + X10(0, 1, 1) + X10(3, 1, 1),
       {{1, 1, 1, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 0, 0}}},
  };
  for (const auto& c : cases) {
    InputDecoder d;
    std::vector<Notch> reports;
    for (const InputEvent& e : DecodeAll(d, c.bytes)) {
      ASSERT_EQ(e.kind, InputEvent::Kind::kMouse) << c.what;
      reports.push_back({e.column, e.row, e.buttons, e.wheel});
    }
    EXPECT_EQ(reports, c.reports) << c.what;
  }
}

TEST(TerminalInput, MouseReportSplitAnywhere) {
  const std::string report = "\x1b[<35;41;13M";
  for (size_t at = 1; at < report.size(); ++at) {
    InputDecoder d;
    std::vector<InputEvent> out;
    d.Feed(report.substr(0, at), 0, &out);
    d.Feed(report.substr(at), 3, &out);
    d.Expire(1000, &out);
    EXPECT_EQ(MiceOf(out), (std::vector<Mouse>{{41, 13, 0}})) << "split at " << at;
  }
}

TEST(TerminalInput, TruncatedAndBrokenSequencesAreDropped) {
  const KeyCase cases[] = {
      {"CSI cut off, then a key", "\x1b[12;", {}},
      {"SS3 cut off", "\x1bO", {}},
      {"SGR mouse cut off", "\x1b[<0;1", {}},
      {"X10 mouse cut off", "\x1b[M ", {}},
      {"UTF-8 lead byte alone", "\xC5", {}},
      {"UTF-8 continuation alone", "\x91", {}},
      {"UTF-8 broken by ASCII", "\xC5q", {{'q', 0x10}}},
      {"control byte inside CSI",
       "\x1b[1\x01"
       "A",
       {{1, 0x1E}, {'A', 0x1E}}},
      {"Esc inside CSI", "\x1b[1\x1b[B", {K(keys::kDown)}},
      {"unknown final", "\x1b[5x", {}},
      {"intermediate byte", "\x1b[1 q", {}},
  };
  for (const KeyCase& c : cases) {
    InputDecoder d;
    EXPECT_EQ(KeysOf(DecodeAll(d, c.bytes)), c.keys) << c.form;
    EXPECT_EQ(d.Deadline(), -1) << c.form;
    // The decoder has recovered: the next key reads as itself.
    EXPECT_EQ(KeysOf(DecodeAll(d, "\x1b[A")), std::vector<Key>{K(keys::kUp)}) << c.form;
  }
}

TEST(TerminalInput, EndlessParametersCannotHoldInputBack) {
  InputDecoder d;
  std::vector<InputEvent> out;
  d.Feed("\x1b[" + std::string(5000, '1'), 0, &out);
  d.Feed("\r", 1, &out);
  // Without any timeout the Enter behind the junk gets through.
  ASSERT_FALSE(KeysOf(out).empty());
  EXPECT_EQ(KeysOf(out).back(), K(keys::kEnter));
}

TEST(TerminalInput, RandomBytesNeverHang) {
  std::mt19937 rng(12345);
  const char alphabet[] = "\x1b[O<;0123456789~ABCDHFMmPQu\x7f\r\xC5\x91\xE2\x82";
  for (int round = 0; round < 2000; ++round) {
    InputDecoder d;
    std::vector<InputEvent> out;
    int64_t now = 0;
    const int reads = 1 + static_cast<int>(rng() % 5);
    for (int r = 0; r < reads; ++r) {
      std::string bytes;
      const int n = static_cast<int>(rng() % 12);
      for (int i = 0; i < n; ++i)
        bytes += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % (sizeof alphabet - 1)];
      d.Feed(bytes, now, &out);
      now += static_cast<int>(rng() % 40);
      d.Expire(now, &out);
    }
    d.Expire(now + 1000, &out);
    ASSERT_EQ(d.Deadline(), -1);
    for (const InputEvent& e : out) {
      if (e.kind == InputEvent::Kind::kMouse) {
        ASSERT_GE(e.column, 1);
      }
    }
    out.clear();
    d.Feed("\x1b[B", now + 2000, &out);
    ASSERT_EQ(KeysOf(out), std::vector<Key>{K(keys::kDown)});
  }
}

// ---------------------------------------------------------------------------
// Output, read back through a small model of a terminal.

// What a terminal shows: characters and their SGR state, and which cells were written.
struct ShownCell {
  std::string ch = " ";
  int fg = -1, bg = -1;  // colour codes as the SGR set them (kind << 24 | value)
  bool bold = false, dim = false, reverse = false;
  bool written = false;
};

class TerminalModel {
 public:
  std::vector<ShownCell> cells = std::vector<ShownCell>(80 * 25);
  bool cursorVisible = true;
  int row = 1, column = 1;
  int printed = 0;
  bool insideUpdate = false;

  void Apply(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        continue;
      }
      char32_t c;
      const size_t n = cp::DecodeUtf8(std::string_view(bytes).substr(i), &c);
      ASSERT_GT(n, 0u) << "invalid UTF-8 at " << i;
      ASSERT_TRUE(row >= 1 && row <= 25 && column >= 1 && column <= 80) << "print outside the screen";
      ShownCell& cell = cells[(row - 1) * 80 + column - 1];
      cell.ch = bytes.substr(i, n);
      cell.fg = fg_;
      cell.bg = bg_;
      cell.bold = bold_;
      cell.dim = dim_;
      cell.reverse = reverse_;
      cell.written = true;
      ++column;
      ++printed;
      i += n;
    }
  }
  void ClearWritten() {
    for (ShownCell& c : cells) c.written = false;
    printed = 0;
  }

 private:
  void Csi(const std::string& params, char final) {
    std::vector<int> n;
    if (!params.empty() && params[0] == '?') {
      const int mode = std::stoi(params.substr(1));
      if (mode == 25) cursorVisible = final == 'h';
      if (mode == 2026) insideUpdate = final == 'h';
      return;
    }
    size_t at = 0;
    while (at <= params.size()) {
      const size_t end = std::min(params.find(';', at), params.size());
      n.push_back(end > at ? std::stoi(params.substr(at, end - at)) : 0);
      at = end + 1;
    }
    if (final == 'H') {
      row = n[0];
      column = n.size() > 1 ? n[1] : 1;
      return;
    }
    ASSERT_EQ(final, 'm') << "unexpected CSI " << params << final;
    for (size_t k = 0; k < n.size(); ++k) {
      const int p = n[k];
      if (p == 0) {
        fg_ = bg_ = -1;
        bold_ = dim_ = reverse_ = false;
      } else if (p == 1) {
        bold_ = true;
      } else if (p == 2) {
        dim_ = true;
      } else if (p == 7) {
        reverse_ = true;
      } else if (p >= 30 && p <= 37) {
        fg_ = (1 << 24) | (p - 30);
      } else if (p >= 90 && p <= 97) {
        fg_ = (1 << 24) | (p - 90 + 8);
      } else if (p >= 40 && p <= 47) {
        bg_ = (1 << 24) | (p - 40);
      } else if (p >= 100 && p <= 107) {
        bg_ = (1 << 24) | (p - 100 + 8);
      } else if ((p == 38 || p == 48) && k + 1 < n.size()) {
        int code;
        if (n[k + 1] == 5) {
          code = (2 << 24) | n[k + 2];
          k += 2;
        } else {
          code = (3 << 24) | (n[k + 2] << 16) | (n[k + 3] << 8) | n[k + 4];
          k += 4;
        }
        (p == 38 ? fg_ : bg_) = code;
      } else {
        ADD_FAILURE() << "unexpected SGR " << p;
      }
    }
  }
  int fg_ = -1, bg_ = -1;
  bool bold_ = false, dim_ = false, reverse_ = false;
};

bool Blank(const std::string& ch) { return ch == " " || ch == "\u00A0"; }

// Two terminals show the same: same characters; the same background everywhere and the
// same foreground wherever a character shows.
void ExpectSameLook(const TerminalModel& a, const TerminalModel& b, const std::string& what) {
  for (int i = 0; i < 80 * 25; ++i) {
    const ShownCell &x = a.cells[i], &y = b.cells[i];
    ASSERT_EQ(x.ch, y.ch) << what << " cell " << i;
    ASSERT_EQ(x.bg, y.bg) << what << " cell " << i;
    ASSERT_EQ(x.reverse, y.reverse) << what << " cell " << i;
    if (!Blank(x.ch)) {
      ASSERT_EQ(x.fg, y.fg) << what << " cell " << i;
      ASSERT_EQ(x.bold, y.bold) << what << " cell " << i;
      ASSERT_EQ(x.dim, y.dim) << what << " cell " << i;
    }
  }
}

plat::Machine TextMachine() {
  plat::Machine m;
  plat::InitMachine(m, plat::Settings{});
  plat::SetTextMode(m, 3);
  m.cursorShape = 0x2607;  // hidden, as txtread keeps it
  m.mouse.installed = false;
  return m;
}

void Put(plat::Machine& m, int column, int row, uint8_t ch, uint8_t attr) {
  m.text[((row - 1) * 80 + column - 1) * 2] = ch;
  m.text[((row - 1) * 80 + column - 1) * 2 + 1] = attr;
}

const vt::ColourDepth kDepths[] = {vt::ColourDepth::kMono, vt::ColourDepth::kAnsi8, vt::ColourDepth::kAnsi16,
                                   vt::ColourDepth::k256, vt::ColourDepth::kTrue};

TEST(TerminalOutput, UnchangedScreenSendsNothing) {
  plat::Machine m = TextMachine();
  Put(m, 3, 3, 0x8F, 0x1E);
  const vt::Frame f = vt::ComposeFrame(m, true);
  for (vt::ColourDepth depth : kDepths) EXPECT_EQ(vt::RenderFrame(&f, f, depth), "");
}

TEST(TerminalOutput, ChangedCellSendsOnlyItsMoveColourAndCharacter) {
  plat::Machine m = TextMachine();
  const vt::Frame before = vt::ComposeFrame(m, true);
  Put(m, 10, 5, 0x93, 0x1E);  // ő, yellow on blue
  const vt::Frame after = vt::ComposeFrame(m, true);
  EXPECT_EQ(vt::RenderFrame(&before, after, vt::ColourDepth::kTrue),
            "\x1b[?2026h\x1b[?25l\x1b[5;10H\x1b[38;2;255;255;85;48;2;0;0;170m\xC5\x91\x1b[?2026l");
}

TEST(TerminalOutput, NeighbouringCellsShareMoveAndColour) {
  plat::Machine m = TextMachine();
  const vt::Frame before = vt::ComposeFrame(m, true);
  Put(m, 1, 2, 0xDA, 0x1B);
  Put(m, 2, 2, 0xC4, 0x1B);
  Put(m, 3, 2, 0xBF, 0x1B);
  const vt::Frame after = vt::ComposeFrame(m, true);
  EXPECT_EQ(vt::RenderFrame(&before, after, vt::ColourDepth::kAnsi16),
            "\x1b[?2026h\x1b[?25l\x1b[2;1H\x1b[96;44m┌─┐\x1b[?2026l");
}

TEST(TerminalOutput, BlankCellsIgnoreTheirForeground) {
  plat::Machine m = TextMachine();
  const vt::Frame before = vt::ComposeFrame(m, true);
  Put(m, 4, 4, ' ', 0x0E);  // a space in another foreground shows the same
  Put(m, 5, 4, 0x00, 0x07);
  EXPECT_EQ(vt::RenderFrame(&before, vt::ComposeFrame(m, true), vt::ColourDepth::kTrue), "");
}

TEST(TerminalOutput, ColourOfEachDepth) {
  struct Case {
    vt::ColourDepth depth;
    uint8_t attr;
    std::string sgr;
  };
  const Case cases[] = {
      {vt::ColourDepth::kTrue, 0x17, "\x1b[38;2;170;170;170;48;2;0;0;170m"},
      {vt::ColourDepth::k256, 0x17, "\x1b[38;5;248;48;5;19m"},
      {vt::ColourDepth::k256, 0x0F, "\x1b[38;5;231;48;5;16m"},
      {vt::ColourDepth::kAnsi16, 0x17, "\x1b[37;44m"},
      {vt::ColourDepth::kAnsi16, 0x1E, "\x1b[93;44m"},
      {vt::ColourDepth::kAnsi16, 0x46, "\x1b[33;41m"},
      {vt::ColourDepth::kAnsi16, 0x08, "\x1b[90;40m"},
      {vt::ColourDepth::kAnsi8, 0x1B, "\x1b[0;1;36;44m"},
      {vt::ColourDepth::kAnsi8, 0x30, "\x1b[0;30;46m"},
      {vt::ColourDepth::kMono, 0x07, "\x1b[0m"},
      {vt::ColourDepth::kMono, 0x0F, "\x1b[0;1m"},
      {vt::ColourDepth::kMono, 0x70, "\x1b[0;7m"},
      {vt::ColourDepth::kMono, 0x08, "\x1b[0;2m"},
  };
  for (const Case& c : cases) {
    plat::Machine m = TextMachine();
    const vt::Frame before = vt::ComposeFrame(m, true);
    Put(m, 1, 1, 'X', c.attr);
    const std::string out = vt::RenderFrame(&before, vt::ComposeFrame(m, true), c.depth);
    EXPECT_NE(out.find("\x1b[1;1H" + c.sgr + "X"), std::string::npos)
        << "depth " << static_cast<int>(c.depth) << " attr " << int{c.attr} << ": " << out.substr(16);
  }
}

// The ways a frame reaches one terminal: centred, in another character set with the
// terminal's line drawing, through a description's own strings, without some attributes.
TEST(TerminalOutput, WhatEachTerminalGets) {
  const lt::GlyphTable latin2 = lt::GlyphsFor("ISO-8859-2");
  vt::Output centred;
  centred.left = 10;
  centred.top = 7;
  vt::Output lineDrawing;
  lineDrawing.glyphs = &latin2;
  lineDrawing.alternate[0xDA] = 'l';
  lineDrawing.alternate[0xC4] = 'q';
  lineDrawing.enterAlternate = "\x1b(0";
  lineDrawing.leaveAlternate = "\x1b(B";
  vt::Output own;  // a description that is not ANSI: markers for its strings
  own.ansi = own.ansiColours = false;
  own.depth = vt::ColourDepth::kAnsi8;
  own.move = [](int row, int column) { return "<" + std::to_string(row) + "," + std::to_string(column) + ">"; };
  own.hideCursor = "<civis>";
  own.reset = "<sgr0>";
  own.bold = "<bold>";
  own.colour = [](int index, bool background) { return std::string(background ? "<b" : "<f") + std::to_string(index) + ">"; };
  vt::Output noDim;
  noDim.depth = vt::ColourDepth::kMono;
  noDim.hasDim = false;
  struct Case {
    const char* what;
    const vt::Output* out;
    std::string bytes;
  } const kCases[] = {
      {"centred", &centred, "\x1b[?2026h\x1b[?25l\x1b[12;20H\x1b[96;44m┌─\x1b[93;44mő\x1b[90;40mx\x1b[?2026l"},
      {"line drawing", &lineDrawing,
       "\x1b[?2026h\x1b[?25l\x1b[5;10H\x1b[96;44m\x1b(0lq\x1b(B\x1b[93;44m\xF5\x1b[90;40mx\x1b[?2026l"},
      {"own strings", &own, "<civis><5,10><sgr0><bold><f6><b4>┌─<sgr0><bold><f3><b4>ő<sgr0><bold><f0><b0>x"},
      {"no dim", &noDim, "\x1b[?2026h\x1b[?25l\x1b[5;10H\x1b[0;1m┌─ő\x1b[0mx\x1b[?2026l"},
  };
  plat::Machine m = TextMachine();
  const vt::Frame before = vt::ComposeFrame(m, true);
  Put(m, 10, 5, 0xDA, 0x1B);  // ┌─ light cyan on blue
  Put(m, 11, 5, 0xC4, 0x1B);
  Put(m, 12, 5, 0x93, 0x1E);  // ő yellow on blue
  Put(m, 13, 5, 'x', 0x08);   // dark grey on black: dim in monochrome
  const vt::Frame after = vt::ComposeFrame(m, true);
  for (const Case& c : kCases) EXPECT_EQ(vt::RenderFrame(&before, after, *c.out), c.bytes) << c.what;
}

TEST(TerminalOutput, TheLastCellOfAWrappingTerminalIsLeftAlone) {
  plat::Machine m = TextMachine();
  const vt::Frame before = vt::ComposeFrame(m, true);
  Put(m, 80, 25, 0xD9, 0x1B);
  vt::Output out;
  EXPECT_NE(vt::RenderFrame(&before, vt::ComposeFrame(m, true), out).find("\x1b[25;80H"), std::string::npos);
  out.skipLastCell = true;
  EXPECT_EQ(vt::RenderFrame(&before, vt::ComposeFrame(m, true), out), "");
}

TEST(TerminalOutput, PaddingIsDropped) {
  EXPECT_EQ(vt::WithoutPadding("\x1b[%i%p1%d;%p2%dH$<5>"), "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(vt::WithoutPadding("\x1b[H\x1b[J$<50/>x$<2*>"), "\x1b[H\x1b[Jx");
  EXPECT_EQ(vt::WithoutPadding("$5 and $<"), "$5 and $<");
}

TEST(TerminalOutput, MonochromeHidesWhatIsInvisible) {
  plat::Machine m = TextMachine();
  const vt::Frame before = vt::ComposeFrame(m, true);
  Put(m, 1, 1, 'X', 0x00);  // black on black
  Put(m, 2, 1, 'Y', 0x77);  // grey on grey
  TerminalModel t;
  t.Apply(vt::RenderFrame(nullptr, before, vt::ColourDepth::kMono));
  t.Apply(vt::RenderFrame(&before, vt::ComposeFrame(m, true), vt::ColourDepth::kMono));
  EXPECT_EQ(t.cells[0].ch, " ");
  EXPECT_EQ(t.cells[1].ch, " ");
  EXPECT_TRUE(t.cells[1].reverse);
}

TEST(TerminalOutput, ChooseColourDepth) {
  struct Case {
    const char* colorterm;
    const char* noColor;
    int colours;
    vt::ColourDepth depth;
  };
  const Case cases[] = {
      {"truecolor", nullptr, 256, vt::ColourDepth::kTrue},
      {"24bit", nullptr, 8, vt::ColourDepth::kTrue},
      {"truecolor", "1", 256, vt::ColourDepth::kMono},
      {"truecolor", "", 256, vt::ColourDepth::kTrue},  // an empty NO_COLOR does not count
      {nullptr, nullptr, 256, vt::ColourDepth::k256},
      {"yes", nullptr, 256, vt::ColourDepth::k256},
      {nullptr, nullptr, 88, vt::ColourDepth::kAnsi16},
      {nullptr, nullptr, 16, vt::ColourDepth::kAnsi16},
      {nullptr, nullptr, 8, vt::ColourDepth::kAnsi8},
      {nullptr, nullptr, 2, vt::ColourDepth::kMono},
      {nullptr, nullptr, -1, vt::ColourDepth::kMono},
      {nullptr, "x", 256, vt::ColourDepth::kMono},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vt::ChooseColourDepth(c.colorterm, c.noColor, c.colours), c.depth)
        << (c.colorterm ? c.colorterm : "-") << " " << (c.noColor ? c.noColor : "-") << " " << c.colours;
}

TEST(TerminalOutput, Nearest256) {
  // Cube and grey-ramp colours map to themselves; the VGA's colours to their nearest.
  EXPECT_EQ(vt::Nearest256({0, 0, 0}), 16);
  EXPECT_EQ(vt::Nearest256({255, 255, 255}), 231);
  EXPECT_EQ(vt::Nearest256({95, 135, 175}), 16 + 36 * 1 + 6 * 2 + 3);
  EXPECT_EQ(vt::Nearest256({238, 238, 238}), 255);
  EXPECT_EQ(vt::Nearest256({8, 8, 8}), 232);
  EXPECT_EQ(vt::Nearest256({0xAA, 0x55, 0x00}), 16 + 36 * 3 + 6 * 1 + 0);
  EXPECT_EQ(vt::NearestAnsi({0xAA, 0x55, 0x00}, 16), 3);
  EXPECT_EQ(vt::NearestAnsi({0x55, 0xFF, 0xFF}, 16), 14);
  EXPECT_EQ(vt::NearestAnsi({0x55, 0xFF, 0xFF}, 8), 6);
}

TEST(TerminalOutput, DiffsDrawWhatAFullRedrawDraws) {
  // Random screens, changed in random places, at every depth: the terminal that got the
  // first screen and then the difference shows what a terminal that got the second
  // screen in full shows, and only changed cells were written.
  std::mt19937 rng(7);
  for (vt::ColourDepth depth : kDepths) {
    for (int round = 0; round < 30; ++round) {
      plat::Machine m = TextMachine();
      for (size_t i = 0; i < m.text.size(); ++i) m.text[i] = static_cast<uint8_t>(rng());
      const vt::Frame first = vt::ComposeFrame(m, true);
      const int changes = static_cast<int>(rng() % 60);
      for (int k = 0; k < changes; ++k) m.text[rng() % m.text.size()] = static_cast<uint8_t>(rng());
      if (round % 5 == 0) m.dac.rgb[7] = {static_cast<uint8_t>(rng() % 64), 10, 20};
      const vt::Frame second = vt::ComposeFrame(m, round % 3 != 0);

      TerminalModel incremental, full;
      incremental.Apply(vt::RenderFrame(nullptr, first, depth));
      incremental.ClearWritten();
      incremental.Apply(vt::RenderFrame(&first, second, depth));
      full.Apply(vt::RenderFrame(nullptr, second, depth));
      ExpectSameLook(incremental, full, "round " + std::to_string(round));
      EXPECT_EQ(full.printed, 80 * 25);
      for (int i = 0; i < 80 * 25; ++i)
        if (incremental.cells[i].written) {
          ASSERT_FALSE(first.cells[i] == second.cells[i]) << "unchanged cell " << i << " sent";
        }
      EXPECT_FALSE(incremental.insideUpdate);
    }
  }
}

TEST(TerminalOutput, FadeOfDacEntry7RedrawsLightGreyCellsOnly) {
  plat::Machine m = TextMachine();
  Put(m, 1, 1, 'g', 0x07);  // light grey text
  Put(m, 2, 1, 'b', 0x70);  // on light grey
  Put(m, 3, 1, 'c', 0x1B);  // light cyan on blue
  Put(m, 4, 1, 'w', 0x0F);  // white
  Put(m, 5, 1, ' ', 0x17);  // a blank: its light grey does not show
  const vt::Frame before = vt::ComposeFrame(m, true);
  m.dac.rgb[7] = {40, 40, 40};  // FadeGrey's write of DAC entry 7
  const vt::Frame after = vt::ComposeFrame(m, true);
  TerminalModel t;
  t.Apply(vt::RenderFrame(nullptr, before, vt::ColourDepth::kTrue));
  t.ClearWritten();
  t.Apply(vt::RenderFrame(&before, after, vt::ColourDepth::kTrue));
  std::vector<int> written;
  for (int i = 0; i < 80 * 25; ++i)
    if (t.cells[i].written) written.push_back(i);
  // Every other cell of the screen is a space in 07h: only the two cells with visible grey.
  EXPECT_EQ(written, (std::vector<int>{0, 1}));
  EXPECT_EQ(t.cells[0].fg, (3 << 24) | (0xA2 << 16) | (0xA2 << 8) | 0xA2);
}

TEST(TerminalOutput, PointerIsComposedNotStored) {
  plat::Machine m = TextMachine();
  Put(m, 10, 5, 'A', 0x9B);  // blinking light cyan on blue
  const auto text = m.text;
  m.mouse.installed = true;
  m.mouse.visibility = 0;
  m.mouse.x = 9 * 8;
  m.mouse.y = 4 * 8;
  const vt::Frame f = vt::ComposeFrame(m, false);
  // (9Bh AND 77h) XOR 77h = 64h: red on brown, not blinking.
  const auto red = plat::TextColourRgb(m, 4), brown = plat::TextColourRgb(m, 6);
  EXPECT_EQ(f.cells[4 * 80 + 9].fg, (vt::Rgb{red[0], red[1], red[2]}));
  EXPECT_EQ(f.cells[4 * 80 + 9].bg, (vt::Rgb{brown[0], brown[1], brown[2]}));
  EXPECT_EQ(m.text, text);
  // An empty cell under the pointer shows as a light grey block of background.
  const auto grey = plat::TextColourRgb(m, 7);
  EXPECT_EQ(f.cells[0].bg, (vt::Rgb{0, 0, 0}));
  m.mouse.x = 0;
  m.mouse.y = 0;
  EXPECT_EQ(vt::ComposeFrame(m, true).cells[0].bg, (vt::Rgb{grey[0], grey[1], grey[2]}));

  struct Hidden {
    bool installed;
    int visibility;
  };
  for (const Hidden h : {Hidden{true, -1}, Hidden{true, -3}, Hidden{false, 0}}) {
    m.mouse.installed = h.installed;
    m.mouse.visibility = h.visibility;
    EXPECT_EQ(vt::ComposeFrame(m, true).cells[0].bg, (vt::Rgb{0, 0, 0})) << h.installed << h.visibility;
  }
}

TEST(TerminalOutput, PointerAtTheRangesEnd) {
  plat::Machine m = TextMachine();
  m.mouse.installed = true;
  m.mouse.visibility = 0;
  m.mouse.x = 639;
  m.mouse.y = 199;
  const vt::Frame f = vt::ComposeFrame(m, true);
  EXPECT_EQ(f.cells[24 * 80 + 79].bg, f.cells[0].fg);  // the last cell, grey
}

TEST(TerminalOutput, BlinkHidesTheCharacterInItsOffPhase) {
  plat::Machine m = TextMachine();
  bool hasBlink = true;
  vt::ComposeFrame(m, true, &hasBlink);
  EXPECT_FALSE(hasBlink);
  Put(m, 1, 1, 'S', 0x9B);
  const vt::Frame on = vt::ComposeFrame(m, true, &hasBlink);
  EXPECT_TRUE(hasBlink);
  const vt::Frame off = vt::ComposeFrame(m, false);
  EXPECT_NE(on.cells[0].fg, on.cells[0].bg);
  EXPECT_EQ(off.cells[0].fg, off.cells[0].bg);
  EXPECT_NE(vt::RenderFrame(&on, off, vt::ColourDepth::kTrue), "");
}

TEST(TerminalOutput, CursorFollowsShapeAndConsole) {
  plat::Machine m = TextMachine();
  m.cursorShape = 0x2607;
  const vt::Frame hidden = vt::ComposeFrame(m, true);
  EXPECT_FALSE(hidden.cursorVisible);
  m.cursorShape = 0x0506;
  m.console.cx = 7;
  m.console.cy = 3;
  const vt::Frame shown = vt::ComposeFrame(m, true);
  EXPECT_TRUE(shown.cursorVisible);
  EXPECT_EQ(vt::RenderFrame(&hidden, shown, vt::ColourDepth::kTrue), "\x1b[3;7H\x1b[?25h");
  EXPECT_EQ(vt::RenderFrame(&shown, hidden, vt::ColourDepth::kTrue), "\x1b[?25l");
  // A cell drawn while the cursor shows ends with the cursor back in its place.
  Put(m, 1, 1, 'x', 0x07);
  const std::string out = vt::RenderFrame(&shown, vt::ComposeFrame(m, true), vt::ColourDepth::kTrue);
  EXPECT_EQ(out.substr(out.size() - 21), "x\x1b[3;7H\x1b[?25h\x1b[?2026l");
}

TEST(TerminalOutput, ScreenThatStaysWithoutAllocating) {
  std::mt19937 rng(3);
  for (int round = 0; round < 50; ++round) {
    plat::Machine m = TextMachine();
    const int filled = static_cast<int>(rng() % 25);
    for (int row = 1; row <= filled; ++row)
      for (int column = 1; column <= static_cast<int>(rng() % 81); ++column) {
        const int pick = static_cast<int>(rng() % 4);
        Put(m, column, row, pick == 0 ? 0 : pick == 1 ? ' ' : static_cast<uint8_t>(rng()), 0x07);
      }
    std::vector<char> buffer(vt::kStayingTextCapacity);
    vt::PrepareGlyphs();
    const size_t n = vt::ScreenThatStaysInto(m, buffer.data(), buffer.size());
    ASSERT_EQ(std::string(buffer.data(), n), plat::ScreenThatStays(m)) << "round " << round;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The probe program in a real terminal emulator: tmux, driven by send-keys and read back
// with capture-pane.

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command; answers its standard output and sets *status to its exit status.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  const int s = pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What tmux says of the pane's modes: alternate screen, cursor, mouse, autowrap, keypad.
constexpr const char* kModeFlags =
    "alt=#{alternate_on} cursor=#{cursor_flag} sgr=#{mouse_sgr_flag} any=#{mouse_any_flag} "
    "wrap=#{wrap_flag} keypad=#{keypad_cursor_flag}";
constexpr const char* kOurModes = "alt=1 cursor=0 sgr=1 any=1 wrap=0 keypad=1";
constexpr const char* kShellModes = "alt=0 cursor=1 sgr=0 any=0 wrap=1 keypad=0";

class TerminalInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    Shell("command -v tmux >/dev/null 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "tmux is not installed";
    static int counter = 0;
    socket_ = "qv-terminal-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server 2>/dev/null");
  }

  // Ends the tmux server; the next start uses a socket of its own, so that it cannot
  // reach a server that is still shutting down.
  void KillServer() {
    Tmux("kill-server 2>/dev/null");
    socket_ += "n";
  }

  std::string Tmux(const std::string& args) { return Shell("tmux -L " + socket_ + " -f /dev/null " + args); }

  // Starts the probe in a 100 x 30 window, between two lines of the shell that started it,
  // and waits for its screen.
  void StartProbe(const std::string& before = "", const std::string& environment = "COLORTERM=truecolor") {
    const std::string script = before + "echo BEFORE; " + QV_TERMINAL_PROBE +
                               "; echo EXIT=$?; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo; "
                               "sleep 600";
    const std::string command = "env -u QV_HOST -u NO_COLOR -u ESCDELAY -u COLORTERM COMSPEC=/bin/sh " +
                                environment + " sh -c " + Quote(script);
    Tmux("new-session -d -x 100 -y 30 -s probe " + Quote(command));
    ASSERT_TRUE(WaitForText("key -- --")) << Capture();
  }

  std::string Capture(bool escapes = false) {
    return Tmux(std::string("capture-pane -p -t probe") + (escapes ? " -e" : ""));
  }
  std::string Modes() {
    std::string s = Tmux(std::string("display -p -t probe ") + Quote(kModeFlags));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // The 80 x 25 screen sits centred in the 100 x 30 window: its row `row` (whole, with the
  // margin, where escapes are kept), and the report of a mouse event at its cell.
  static constexpr int kLeft = 10, kTop = 2;
  std::string Row(int row, bool escapes = false) {
    const auto lines = Lines(Capture(escapes));
    if (row + kTop > static_cast<int>(lines.size())) return std::string();
    const std::string& line = lines[row + kTop - 1];
    if (escapes) return RightTrimmed(line);
    return line.size() > kLeft ? RightTrimmed(line.substr(kLeft)) : std::string();
  }
  static std::string Mouse(int button, int column, int row, char final = 'M') {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column + kLeft) + ";" +
           std::to_string(row + kTop) + final;
  }
  void Keys(const std::string& keys) { Tmux("send-keys -t probe " + keys); }
  void Literal(const std::string& bytes) { Tmux("send-keys -t probe -l " + Quote(bytes)); }

  template <typename Check>
  bool WaitUntil(Check check) {
    for (int i = 0; i < 500; ++i) {
      if (check()) return true;
      usleep(20000);
    }
    return false;
  }
  bool WaitForText(const std::string& text) {
    return WaitUntil([&] { return Capture().find(text) != std::string::npos; });
  }
  bool WaitForRow(int row, const std::string& text) {
    return WaitUntil([&] { return Row(row) == text; });
  }
  bool WaitForModes(const std::string& modes) {
    return WaitUntil([&] { return Modes() == modes; });
  }

  std::string socket_;
};

TEST_F(TerminalInTmux, ShowsTheScreenInItsColours) {
  StartProbe();
  EXPECT_EQ(Modes(), kOurModes);
  EXPECT_EQ(Row(1), "┌──────────────────────────────┐");
  EXPECT_EQ(Row(2), "│ Árvíztűrő tükörfúrógép ŐŰ    │");
  EXPECT_EQ(Row(3), "└──────────────────────────────┘");
  // Yellow on blue in the VGA's own colours; light cyan for the frame.
  EXPECT_NE(Row(2, true).find("\x1b[38;2;255;255;85m\x1b[48;2;0;0;170mÁrvíztűrő"), std::string::npos)
      << Row(2, true);
  EXPECT_NE(Row(1, true).find("\x1b[38;2;85;255;255m\x1b[48;2;0;0;170m┌"), std::string::npos) << Row(1, true);
  // The driver's pointer after its reset stands in column 41 of row 13: an inverted cell.
  EXPECT_NE(Row(13, true).find("\x1b[48;2;170;170;170m"), std::string::npos) << Row(13, true);
  // The blinking word is there in one phase and gone in the other.
  // The blinking word shows in white, then in its background's black, and again.
  EXPECT_TRUE(WaitUntil([&] { return Row(5, true).find("\x1b[38;2;0;0;0mblink") != std::string::npos; }));
  EXPECT_TRUE(
      WaitUntil([&] { return Row(5, true).find("\x1b[38;2;255;255;255mblink") != std::string::npos; }));
  // A write to DAC entry 7 darkens the light grey text (on black, after the margin's
  // default colours).
  Keys("g");
  EXPECT_TRUE(WaitUntil(
      [&] { return Row(5, true).find("\x1b[38;2;81;81;81m\x1b[48;2;0;0;0mgrey") != std::string::npos; }))
      << Row(5, true);
}

TEST_F(TerminalInTmux, WithoutColoursTheDisplayIsMonochrome) {
  StartProbe("", "NO_COLOR=1");
  EXPECT_EQ(Row(14), "display 01");
  EXPECT_EQ(Row(11), "mouse 320 96 0");
  // Brightness instead of colour: no colour SGR at all; bold for the bright yellow.
  const std::string screen = Capture(true);
  for (size_t at = screen.find("\x1b["); at != std::string::npos; at = screen.find("\x1b[", at + 1)) {
    const int sgr = std::atoi(screen.c_str() + at + 2);
    EXPECT_TRUE(sgr < 30 || sgr == 39 || sgr == 49) << "colour SGR " << sgr << " in " << screen;
  }
  EXPECT_NE(Row(2, true).find("\x1b[1mÁrvíztűrő"), std::string::npos) << Row(2, true);
}

TEST_F(TerminalInTmux, TerminalWithoutMouseMeansNoDriver) {
  // vt100 knows neither colours nor the mouse.
  StartProbe("", "TERM=vt100");
  EXPECT_EQ(Row(11), "no mouse");
  EXPECT_EQ(Row(14), "display 01");
  EXPECT_EQ(Modes(), "alt=0 cursor=0 sgr=0 any=0 wrap=0 keypad=1");
  Keys("Up");
  EXPECT_TRUE(WaitForRow(10, "key 00 48")) << Row(10);
}

TEST_F(TerminalInTmux, ColoursOf256And16ColourTerminals) {
  StartProbe();
  EXPECT_EQ(Row(14), "display 08");
  Keys("q");
  ASSERT_TRUE(WaitForText("EXIT=0"));
  KillServer();
  StartProbe("", "TERM=screen-256color");
  EXPECT_NE(Row(2, true).find("\x1b[38;5;227m\x1b[48;5;19mÁrvíztűrő"), std::string::npos) << Row(2, true);
  Keys("q");
  ASSERT_TRUE(WaitForText("EXIT=0"));
  KillServer();
  StartProbe("", "TERM=screen");
  EXPECT_NE(Row(2, true).find("\x1b[1m\x1b[33m\x1b[44mÁrvíztűrő"), std::string::npos) << Row(2, true);
}

TEST_F(TerminalInTmux, KeysReachTheProgramAsPcKeys) {
  StartProbe();
  const std::pair<std::string, std::string> keys[] = {
      {"Up", "key 00 48"},     {"Down", "key 00 50"},  {"Left", "key 00 4B"},   {"Right", "key 00 4D"},
      {"Home", "key 00 47"},   {"End", "key 00 4F"},   {"PPage", "key 00 49"},  {"NPage", "key 00 51"},
      {"F1", "key 00 3B"},     {"F2", "key 00 3C"},    {"F10", "key 00 44"},    {"Enter", "key 0D 00"},
      {"Escape", "key 1B 00"}, {"Space", "key 20 00"}, {"BSpace", "key 08 00"}, {"Tab", "key 09 00"},
      {"a", "key 61 00"},      {"C-Up", "key 00 48"},
  };
  for (const auto& [name, shown] : keys) {
    Keys(name);
    EXPECT_TRUE(WaitForRow(10, shown)) << name << ": " << Row(10);
    Keys("x");  // something else between two equal answers
    ASSERT_TRUE(WaitForRow(10, "key 78 00"));
  }
  Literal("ő");
  EXPECT_TRUE(WaitForRow(10, "key 93 00")) << Row(10);
  Literal("€");  // no byte of the code page: no key
  Literal("Á");
  EXPECT_TRUE(WaitForRow(10, "key 8F 00")) << Row(10);
}

TEST_F(TerminalInTmux, MouseInDriverUnits) {
  StartProbe();
  EXPECT_EQ(Row(11), "mouse 320 96 0");
  Literal(Mouse(0, 11, 6));
  EXPECT_TRUE(WaitForRow(11, "mouse 80 40 1")) << Row(11);
  EXPECT_NE(Row(6, true).find("\x1b[48;2;170;170;170m"), std::string::npos) << Row(6, true);
  Literal(Mouse(32, 12, 6));
  EXPECT_TRUE(WaitForRow(11, "mouse 88 40 1")) << Row(11);
  Literal(Mouse(0, 12, 6, 'm') + Mouse(2, 12, 6));
  EXPECT_TRUE(WaitForRow(11, "mouse 88 40 2")) << Row(11);
  Literal(Mouse(2, 12, 6, 'm'));
  EXPECT_TRUE(WaitForRow(11, "mouse 88 40 0")) << Row(11);
  // In the margin of a larger window, beyond the 80 x 25 screen: the driver's range holds
  // it at the screen's edge.
  Literal("\x1b[<35;95;29M");
  EXPECT_TRUE(WaitForRow(11, "mouse 639 199 0")) << Row(11);
}

TEST_F(TerminalInTmux, APressAndItsReleaseInOneReadAreBothSeen) {
  StartProbe();
  // One write, so one read: the press reaches the program before its release.
  Literal(Mouse(0, 11, 6) + Mouse(0, 11, 6, 'm'));
  EXPECT_TRUE(WaitForRow(15, "presses 1")) << Capture();
  EXPECT_TRUE(WaitForRow(11, "mouse 80 40 0")) << Row(11);
  // Two taps and a key behind them, in one read: all of it, in order.
  Literal(Mouse(0, 12, 6) + Mouse(0, 12, 6, 'm') + Mouse(0, 13, 6) + Mouse(0, 13, 6, 'm') + "x");
  EXPECT_TRUE(WaitForRow(15, "presses 3")) << Capture();
  EXPECT_TRUE(WaitForRow(10, "key 78 00")) << Row(10);
  EXPECT_TRUE(WaitForRow(11, "mouse 96 40 0")) << Row(11);
  // A program that waits in ReadKey reads no buttons: a tap before the key holds nothing up.
  Keys("k");
  ASSERT_TRUE(WaitForRow(18, "waiting")) << Capture();
  Literal(Mouse(0, 14, 6) + Mouse(0, 14, 6, 'm') + "z");
  EXPECT_TRUE(WaitForRow(10, "key 7A 00")) << Capture();
}

TEST_F(TerminalInTmux, LongWorkShowsWhatItHasWrittenBeforeItEnds) {
  StartProbe();
  Keys("l");
  ASSERT_TRUE(WaitForRow(16, "working")) << Capture();
  EXPECT_EQ(Row(17), "") << "shown only after the work";
  EXPECT_TRUE(WaitForRow(17, "worked")) << Capture();
}

TEST_F(TerminalInTmux, SmallWindowShowsANoticeUntilItGrows) {
  StartProbe();
  Tmux("resize-window -t probe -x 70 -y 20");
  EXPECT_TRUE(WaitForText("Please make it at least 80 x 25")) << Capture();
  EXPECT_EQ(Capture().find("Árvíztűrő"), std::string::npos);
  Keys("Up");  // input still counts while the notice shows
  Tmux("resize-window -t probe -x 100 -y 30");
  EXPECT_TRUE(WaitForRow(2, "│ Árvíztűrő tükörfúrógép ŐŰ    │")) << Capture();
  EXPECT_EQ(Row(10), "key 00 48");
  EXPECT_EQ(Capture().find("Please make it"), std::string::npos);
}

TEST_F(TerminalInTmux, ProgramRunGetsTheTerminalAsTheShellHadIt) {
  StartProbe();
  Keys("s");
  ASSERT_TRUE(WaitForModes(kShellModes)) << Modes();
  Keys(Quote("echo INSIDE_SHELL; exit") + " Enter");
  EXPECT_TRUE(WaitForRow(12, "shell 00")) << Capture();
  EXPECT_TRUE(WaitForModes(kOurModes)) << Modes();
  EXPECT_EQ(Row(1), "┌──────────────────────────────┐");
}

TEST_F(TerminalInTmux, QuittingLeavesTheTerminalAsItWasWithTheScreenThatStays) {
  StartProbe();
  Keys("q");
  ASSERT_TRUE(WaitForText("EXIT=0")) << Capture();
  EXPECT_EQ(Modes(), kShellModes);
  const auto lines = Lines(Capture());
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "BEFORE");
  EXPECT_EQ(lines[1], "Viszontlátásra!");
  EXPECT_EQ(lines[2], "EXIT=0");
  // Line editing and echo are back.
  EXPECT_EQ(lines[3], "icanon");
  EXPECT_EQ(lines[4], "echo");
}

TEST_F(TerminalInTmux, InterruptRestoresTheTerminalToo) {
  // The shell traps SIGINT (so that it lives to report), which leaves the probe the default.
  StartProbe("trap 'echo INT' INT; ");
  Keys("C-c");
  ASSERT_TRUE(WaitForText("EXIT=130")) << Capture();
  EXPECT_EQ(Modes(), kShellModes);
  const auto lines = Lines(Capture());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "BEFORE");
  EXPECT_EQ(lines[1], "┌──────────────────────────────┐");  // what the screen showed stays
  EXPECT_NE(Capture().find("icanon\necho"), std::string::npos) << Capture();
}

// txtread itself over the sample issue: quick taps (press and release in one read) go
// through the start screens and open the first entry of the main menu.
TEST_F(TerminalInTmux, TxtreadTakesQuickTaps) {
  const std::string folder = qvtest::MakeTempDir("terminal-taps");
  qvtest::CopySampleIssue(folder);
  const std::string command = "cd " + Quote(folder) + " && env -u QV_HOST -u QV_SCRIPT -u NO_COLOR " +
                              "TERM=xterm-256color " + Quote(qvtest::BinDir() + "/txtread") +
                              "; echo EXIT=$?; sleep 600";
  Tmux("new-session -d -x 80 -y 25 -s probe " + Quote(command));
  const char* kTap = "\x1b[<0;40;12M\x1b[<0;40;12m";
  for (const char* screen : {"B O R Z A N G O K", "K É S Z Í T Ő I", "Í G Y   M O Z O G J"}) {
    ASSERT_TRUE(WaitForText(screen)) << Capture();
    Literal(kTap);
  }
  ASSERT_TRUE(WaitForText("Rovatot a nyilakkal")) << Capture();
  // To item 1, Híradó, then a tap on it.
  Literal("\x1b[<35;10;9M");
  Literal("\x1b[<0;10;9M\x1b[<0;10;9m");
  EXPECT_TRUE(WaitForText("≈ HÍRADÓ ≈")) << Capture();
  Keys("Escape");
  EXPECT_TRUE(WaitForText("Rovatot a nyilakkal")) << Capture();
  Keys("Escape");
  EXPECT_TRUE(WaitForText("V I S Z L Á T")) << Capture();
  Keys("Escape");
  EXPECT_TRUE(WaitForText("EXIT=0")) << Capture();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

TEST(TerminalHost, NoTerminalIsExit69WithOneLine) {
  // Standard output is the pipe to this test, standard input /dev/null.
  const std::string out =
      Shell(std::string("env -u QV_HOST ") + QV_TERMINAL_PROBE + " </dev/null 2>&1; echo status=$?");
  EXPECT_EQ(out, "txtread: standard input and output must be a terminal\nstatus=69\n");
}
