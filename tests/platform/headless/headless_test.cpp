// Tests of the headless host's parts: the script parser, the virtual clock and its commands, the shots.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hosts/headless/headless.h"

namespace {

namespace fs = std::filesystem;
using plat::Machine;
using plat::QueryKind;
using plat::headless::Engine;
using plat::headless::Op;
using plat::headless::Status;

// ---------------------------------------------------------------------------
// Parser.

TEST(HeadlessParse, KeysAsTheBiosGivesThem) {
  const struct {
    const char* name;
    uint8_t ascii, scan;
  } kCases[] = {
      {"Enter", 13, 0x1C}, {"Esc", 27, 0x01},   {"Up", 0, 0x48},    {"Down", 0, 0x50}, {"Left", 0, 0x4B},
      {"Right", 0, 0x4D},  {"Home", 0, 0x47},   {"End", 0, 0x4F},   {"PgUp", 0, 0x49}, {"PgDn", 0, 0x51},
      {"F1", 0, 0x3B},     {"F2", 0, 0x3C},     {"F10", 0, 0x44},   {"Space", 32, 0x39},
      {"esc", 27, 0x01},   {"PGDN", 0, 0x51},   {"a", 'a', 0x1E},   {"A", 'A', 0x1E},  {"7", '7', 0x08},
      {"#", '#', 0x04},    {"?", '?', 0x35},    {"ő", 0x93, 0},     {"É", 0x90, 0},    {"─", 0xC4, 0},
  };
  for (const auto& c : kCases) {
    plat::BiosKey k{1, 1};
    ASSERT_TRUE(plat::headless::ParseKey(c.name, &k)) << c.name;
    EXPECT_EQ(k.ascii, c.ascii) << c.name;
    EXPECT_EQ(k.scan, c.scan) << c.name;
  }
  for (const char* bad : {"Tab", "ab", "", "F3", "☺", "\x7F", "ô", "\xC3"}) {
    plat::BiosKey k{};
    EXPECT_FALSE(plat::headless::ParseKey(bad, &k)) << bad;
  }
}

TEST(HeadlessParse, AllCommands) {
  const std::string text =
      "\xEF\xBB\xBF# a comment\r\n"
      "\n"
      "key ő\r\n"
      "  move 41 13\n"
      "down left\n"
      "up Right\n"
      "click left\n"
      "wait 250\n"
      "shot menu-1.a\n"
      "key #";
  std::vector<plat::headless::Command> cmds;
  std::string error;
  ASSERT_TRUE(plat::headless::ParseScript(text, "s.txt", &cmds, &error)) << error;
  ASSERT_EQ(cmds.size(), 8u);
  EXPECT_EQ(cmds[0].op, Op::kKey);
  EXPECT_EQ(cmds[0].key.ascii, 0x93);
  EXPECT_EQ(cmds[0].line, 3);
  EXPECT_EQ(cmds[1].op, Op::kMove);
  EXPECT_EQ(cmds[1].x, 41);
  EXPECT_EQ(cmds[1].y, 13);
  EXPECT_EQ(cmds[2].op, Op::kDown);
  EXPECT_EQ(cmds[2].button, 1);
  EXPECT_EQ(cmds[3].op, Op::kUp);
  EXPECT_EQ(cmds[3].button, 2);
  EXPECT_EQ(cmds[4].op, Op::kClick);
  EXPECT_EQ(cmds[5].ms, 250u);
  EXPECT_EQ(cmds[6].name, "menu-1.a");
  EXPECT_EQ(cmds[7].key.ascii, '#');
  EXPECT_EQ(cmds[7].line, 10);
  // Each command's words, one space apart, name it in messages.
  EXPECT_EQ(cmds[0].text, "key ő");
  EXPECT_EQ(cmds[1].text, "move 41 13");
  EXPECT_EQ(cmds[6].text, "shot menu-1.a");
}

TEST(HeadlessParse, BadLinesNameFileAndLine) {
  const struct {
    const char* line;
    const char* message;
  } kCases[] = {
      {"jump 1", "unknown command 'jump'"},
      {"key", "key: expected one key name"},
      {"key a b", "key: expected one key name"},
      {"key Tab", "key: unknown key 'Tab'"},
      {"move 1", "move: expected two whole numbers"},
      {"move a b", "move: expected two whole numbers"},
      {"move 1 2 3", "move: expected two whole numbers"},
      {"move 1.5 2", "move: expected two whole numbers"},
      {"down middle", "down: expected left or right"},
      {"click", "click: expected left or right"},
      {"wait -1", "wait: expected milliseconds"},
      {"wait 86400001", "wait: expected milliseconds"},
      {"wait 5s", "wait: expected milliseconds"},
      {"shot ../x", "shot: expected one name"},
      {"shot a/b", "shot: expected one name"},
      {"shot", "shot: expected one name"},
      {"key a # trailing", "key: expected one key name"},
      {"wheel", "wheel: expected notches"},
      {"wheel 0", "wheel: expected notches"},
      {"wheel 1001", "wheel: expected notches"},
      {"wheel -1001", "wheel: expected notches"},
      {"wheel down", "wheel: expected notches"},
      {"wheel 1 2", "wheel: expected notches"},
  };
  for (const auto& c : kCases) {
    std::vector<plat::headless::Command> cmds;
    std::string error;
    const std::string text = std::string("key a\n# fine\n") + c.line + "\nkey b\n";
    EXPECT_FALSE(plat::headless::ParseScript(text, "dir/s.txt", &cmds, &error)) << c.line;
    EXPECT_EQ(error.rfind(std::string("dir/s.txt:3: ") + c.message, 0), 0u) << error;
  }
}

TEST(HeadlessParse, WheelNotchesEitherWay) {
  std::vector<plat::headless::Command> cmds;
  std::string error;
  ASSERT_TRUE(plat::headless::ParseScript("wheel 3\nWHEEL -1000\nwheel 1\n", "s.txt", &cmds, &error)) << error;
  ASSERT_EQ(cmds.size(), 3u);
  const int notches[] = {3, -1000, 1};
  for (size_t i = 0; i < cmds.size(); ++i) {
    EXPECT_EQ(cmds[i].op, Op::kWheel) << i;
    EXPECT_EQ(cmds[i].notches, notches[i]) << i;
  }
}

TEST(HeadlessParse, Clock) {
  const struct {
    const char* text;
    bool ok;
    uint32_t ms;
  } kCases[] = {{"12:00:00", true, 43200000}, {"0:0:0", true, 0},     {"23:59:59", true, 86399000},
                {"09:05:07", true, 32707000}, {"24:00:00", false, 0}, {"12:60:00", false, 0},
                {"12:00", false, 0},          {"12:00:00:00", false, 0}, {"", false, 0},
                {"1a:00:00", false, 0},       {"123:00:00", false, 0}};
  for (const auto& c : kCases) {
    uint32_t ms = 7;
    EXPECT_EQ(plat::headless::ParseClock(c.text, &ms), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ms, c.ms) << c.text;
    }
  }
}

// ---------------------------------------------------------------------------
// Engine: the clock and the commands.

class HeadlessEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::InitMachine(m, {});
    plat::SetTextMode(m, 3);
    plat::MouseReset(m);
    shots = fs::temp_directory_path() /
            ("qv_shots_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(shots);
  }
  void TearDown() override { fs::remove_all(shots); }

  void Load(const std::string& script, uint32_t start = 43200000) {
    std::vector<plat::headless::Command> cmds;
    std::string error;
    ASSERT_TRUE(plat::headless::ParseScript(script, "t", &cmds, &error)) << error;
    engine.Load(std::move(cmds), start, shots.string());
  }
  // Keyboard queries until a key waits; answers the clock then (0 when none came).
  uint64_t QueryUntilKey(uint64_t limit) {
    while (engine.Now() < limit) {
      if (engine.Query(m, QueryKind::kKeyboard) != Status::kRunning) return 0;
      if (plat::KeyWaiting(m)) return engine.Now();
    }
    return 0;
  }

  Machine m;
  Engine engine;
  fs::path shots;
};

TEST_F(HeadlessEngine, EveryQueryIsOneMillisecondAndDelaysTheirLength) {
  Load("");
  engine.Query(m, QueryKind::kKeyboard);
  engine.Query(m, QueryKind::kMouse);
  EXPECT_EQ(engine.Now(), 2u);
  engine.Delay(m, 50);
  EXPECT_EQ(engine.Now(), 52u);
  EXPECT_EQ(engine.MillisecondsOfDay(), 43200052u);
}

TEST_F(HeadlessEngine, ClockStartsAtTheGivenTimeAndWrapsAtMidnight) {
  Load("", 86399000);
  engine.Delay(m, 1500);
  EXPECT_EQ(engine.MillisecondsOfDay(), 500u);
}

TEST_F(HeadlessEngine, WaitHoldsTheNextCommandBack) {
  Load("wait 100\nkey a\nwait 0\nkey b");
  EXPECT_EQ(QueryUntilKey(1000), 101u) << "the wait began with the first query, at 1 ms";
  EXPECT_EQ(plat::TakeKeyByte(m), 'a');
  EXPECT_EQ(plat::TakeKeyByte(m), 'b') << "wait 0 holds nothing back";
}

TEST_F(HeadlessEngine, KeysWaitForRoomInTheBuffer) {
  std::string script;
  for (char c = 'a'; c <= 'q'; ++c) script += std::string("key ") + c + "\n";  // 17 keys
  Load(script);
  engine.Query(m, QueryKind::kMouse);
  EXPECT_EQ(m.keys.size(), 15u);
  EXPECT_EQ(plat::TakeKeyByte(m), 'a');
  engine.Delay(m, 5);
  EXPECT_EQ(m.keys.size(), 15u);
  EXPECT_EQ(m.keys.back().ascii, 'p');
  EXPECT_EQ(engine.CommandsDone(), 16u);
}

TEST_F(HeadlessEngine, ClickHoldsTheButtonForTwentyMilliseconds) {
  Load("click right\nkey a");
  engine.Query(m, QueryKind::kMouse);
  EXPECT_EQ(m.mouse.buttons, 2);
  while (engine.Now() < 20) engine.Query(m, QueryKind::kMouse);
  EXPECT_EQ(m.mouse.buttons, 2) << "at 20 ms";
  EXPECT_FALSE(plat::KeyWaiting(m));
  engine.Query(m, QueryKind::kMouse);
  EXPECT_EQ(m.mouse.buttons, 0) << "up at 21 ms, 20 after the down";
  EXPECT_TRUE(plat::KeyWaiting(m)) << "the next command follows the up";
}

TEST_F(HeadlessEngine, MoveInTheProgramsUnits) {
  Load("move 41 13\ndown left\nwait 10\nmove 81 26\nup left\nwait 10\nmove 1 1");
  engine.Query(m, QueryKind::kMouse);
  EXPECT_EQ(m.mouse.x, 320);
  EXPECT_EQ(m.mouse.y, 96);
  EXPECT_EQ(m.mouse.buttons, 1);
  engine.Delay(m, 10);
  EXPECT_EQ(m.mouse.x, 639) << "clamped to the range";
  EXPECT_EQ(m.mouse.y, 199);
  EXPECT_EQ(m.mouse.buttons, 0);
  plat::SetGraphicsMode(m, false);
  plat::MouseReset(m);
  plat::MouseSetHorizontalRange(m, 0, 640);
  Load("move 640 0\nwait 5\nmove 700 -3");
  engine.Query(m, QueryKind::kMouse);
  EXPECT_EQ(m.mouse.x, 640);
  EXPECT_EQ(m.mouse.y, 0);
  engine.Delay(m, 5);
  EXPECT_EQ(m.mouse.x, 640);
  EXPECT_EQ(m.mouse.y, 0);
}

TEST_F(HeadlessEngine, RunEndsTenSecondsAfterTheLastCommand) {
  const struct {
    const char* script;
    uint64_t end;
  } kCases[] = {{"", 10000}, {"key a", 10001}, {"wait 500", 10501}, {"click left", 10021},
                {"wait 3000\nmove 1 1", 13001}};
  for (const auto& c : kCases) {
    Load(c.script);
    plat::InitMachine(m, {});
    uint64_t ended = 0;
    while (engine.Now() < 20000) {
      if (engine.Query(m, QueryKind::kMouse) == Status::kInputEnded) {
        ended = engine.Now();
        break;
      }
    }
    EXPECT_EQ(ended, c.end) << c.script;
  }
}

TEST_F(HeadlessEngine, WaitForKeyRunsTheClockToTheNextKey) {
  Load("wait 3000\nkey x\nwait 50\nkey y");
  EXPECT_EQ(engine.WaitForKey(m), Status::kRunning);
  EXPECT_EQ(engine.Now(), 3001u);
  EXPECT_EQ(plat::TakeKeyByte(m), 'x');
  EXPECT_EQ(engine.WaitForKey(m), Status::kRunning);
  EXPECT_EQ(engine.Now(), 3051u);
  EXPECT_EQ(plat::TakeKeyByte(m), 'y');
  EXPECT_EQ(engine.WaitForKey(m), Status::kInputEnded);
  EXPECT_EQ(engine.Now(), 13051u);
}

TEST_F(HeadlessEngine, ShotWaitsForAKeyboardQueryWithAnEmptyBuffer) {
  Load("key a\nshot first\nkey b");
  const fs::path txt = shots / "first.txt";
  engine.Query(m, QueryKind::kKeyboard);
  EXPECT_FALSE(fs::exists(txt)) << "key a is still unread";
  plat::TakeKeyByte(m);
  plat::ConsolePut(m, 'A');
  engine.Query(m, QueryKind::kMouse);
  engine.Delay(m, 100);
  EXPECT_FALSE(fs::exists(txt)) << "only a keyboard query takes it";
  engine.Query(m, QueryKind::kKeyboard);
  ASSERT_TRUE(fs::exists(txt));
  EXPECT_TRUE(plat::KeyWaiting(m)) << "key b follows the shot at once";
  std::ifstream in(txt);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "A" + std::string(79, ' '));
  EXPECT_TRUE(fs::exists(shots / "first.attr"));
}

// A shot or mark whose turn has come while the program asks only the mouse (a button held
// down, a key left unread) is taken at the first mouse query one second after its turn.
TEST_F(HeadlessEngine, ShotOrMarkWithoutAKeyboardQueryIsTakenAtAMouseQueryOneSecondLater) {
  const struct {
    const char* script;
    bool keyboardToo;  // keyboard queries between the mouse queries (the key stays unread)
    bool file;         // a shot writes a file, a mark does not
  } kCases[] = {
      {"down left\nwait 500\nshot held\nup left", false, true},
      {"down left\nwait 500\nmark held\nup left", false, false},
      {"key a\ndown left\nwait 500\nshot held\nup left", true, true},
  };
  for (const auto& c : kCases) {
    Load(c.script);
    plat::InitMachine(m, {});
    plat::SetTextMode(m, 3);
    uint64_t released = 0;
    while (engine.Now() < 5000 && released == 0) {
      if (c.keyboardToo) {
        ASSERT_EQ(engine.Query(m, QueryKind::kKeyboard), Status::kRunning) << c.script;
      }
      if (engine.Now() == 1300) engine.Delay(m, 300);  // a delay passes the second: not taken
      ASSERT_EQ(engine.Query(m, QueryKind::kMouse), Status::kRunning) << c.script;
      if (m.mouse.buttons == 0) released = engine.Now();
    }
    // Its turn came at the end of the wait, at 501 ms (502 with the keyboard queries).
    EXPECT_EQ(released, c.keyboardToo ? 1502u : 1601u) << c.script;
    EXPECT_EQ(fs::exists(shots / "held.txt"), c.file) << c.script;
    EXPECT_EQ(engine.CommandsDone(), c.keyboardToo ? 5u : 4u) << c.script;
    fs::remove(shots / "held.txt");
    fs::remove(shots / "held.attr");
  }
}

// A command whose turn came 10 virtual seconds ago and that still cannot take effect ends the
// run, and the engine names it: a shot while the program only delays, a key with the buffer
// full while it only asks the mouse.
TEST_F(HeadlessEngine, CommandStillWaitingTenSecondsAfterItsTurnEndsTheRun) {
  std::string sixteenKeys;
  for (char c = 'a'; c <= 'p'; ++c) sixteenKeys += std::string("key ") + c + "\n";
  const struct {
    std::string script;
    bool delays;  // the program only delays by 100 ms, else only asks the mouse
    uint64_t end;
    int line;
    const char* text;
  } kCases[] = {
      {"wait 200\nshot s\nkey a", true, 10300, 2, "shot s"},
      {"mark m", true, 10000, 1, "mark m"},
      {sixteenKeys + "wait 0", false, 10001, 16, "key p"},
      {"key a\nkey b\nwait 9000\n" + sixteenKeys, false, 19001, 17, "key n"},
  };
  for (const auto& c : kCases) {
    Load(c.script);
    plat::InitMachine(m, {});
    plat::SetTextMode(m, 3);
    Status s = Status::kRunning;
    while (engine.Now() < 30000 && s == Status::kRunning) {
      s = c.delays ? engine.Delay(m, 100) : engine.Query(m, QueryKind::kMouse);
    }
    EXPECT_EQ(s, Status::kCommandStuck) << c.script;
    EXPECT_EQ(engine.Now(), c.end) << c.script;
    ASSERT_NE(engine.Waiting(), nullptr) << c.script;
    EXPECT_EQ(engine.Waiting()->line, c.line) << c.script;
    EXPECT_EQ(engine.Waiting()->text, c.text) << c.script;
  }
}

// A wheel command turns the driver's counter at once; what follows it waits until the
// program has read the counter, or until the driver's hold runs out for a program that
// does not read the wheel, and the notches then stay counted.
TEST_F(HeadlessEngine, WheelTurnsTheCounterAndHoldsWhatFollowsUntilTheProgramReadsIt) {
  Load("wheel 3\nkey a\nwheel -2\nshot s");
  engine.Query(m, QueryKind::kKeyboard);
  EXPECT_EQ(m.mouse.wheel, 3);
  for (int i = 0; i < 5; ++i) engine.Query(m, QueryKind::kKeyboard);
  EXPECT_FALSE(plat::KeyWaiting(m)) << "the key waits for the program to read the wheel";
  EXPECT_EQ(plat::MouseReadWheel(m), 3);
  engine.Query(m, QueryKind::kMouse);
  EXPECT_TRUE(plat::KeyWaiting(m)) << "the read lets the key come";
  EXPECT_EQ(m.mouse.wheel, -2) << "and the next turn with it";
  plat::TakeKeyByte(m);
  for (uint32_t i = 0; i < plat::kTapHoldMouseQueries; ++i) engine.Query(m, QueryKind::kMouse);
  engine.Query(m, QueryKind::kKeyboard);
  EXPECT_TRUE(fs::exists(shots / "s.txt")) << "a program that reads no wheel lets the shot come";
  EXPECT_EQ(m.mouse.wheel, -2);
}

TEST_F(HeadlessEngine, ShotThatCannotBeWrittenFails) {
  std::vector<plat::headless::Command> cmds;
  std::string error;
  ASSERT_TRUE(plat::headless::ParseScript("shot x", "t", &cmds, &error));
  engine.Load(std::move(cmds), 0, (shots / "missing").string());
  EXPECT_EQ(engine.Query(m, QueryKind::kKeyboard), Status::kFailed);
  EXPECT_NE(engine.Error().find("missing/x.txt"), std::string::npos) << engine.Error();
}

// ---------------------------------------------------------------------------
// Shots.

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(HeadlessEngine, TextShotFiles) {
  plat::ConsoleWindow(m, 3, 7, 79, 19);
  m.console.attr = 0x1B;
  for (char ch : std::string("Hogyan haszn\xA0ld")) plat::ConsolePut(m, static_cast<uint8_t>(ch));
  std::string error;
  ASSERT_TRUE(plat::headless::WriteShot(m, shots.string(), "t", &error)) << error;
  const std::string txt = ReadAll(shots / "t.txt");
  const std::string attr = ReadAll(shots / "t.attr");
  std::vector<std::string> lines;
  std::stringstream ts(txt);
  for (std::string l; std::getline(ts, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[6], "  Hogyan használd" + std::string(63, ' '));
  std::vector<std::string> alines;
  std::stringstream as(attr);
  for (std::string l; std::getline(as, l);) alines.push_back(l);
  ASSERT_EQ(alines.size(), 25u);
  for (const auto& l : alines) ASSERT_EQ(l.size(), 160u);
  EXPECT_EQ(alines[6].substr(0, 8), "07071B1B");
}

TEST_F(HeadlessEngine, GraphicsShotIsAPngInTheDacColours) {
  plat::SetGraphicsMode(m, false);
  m.frame[0] = 4;
  m.frame[479 * 640 + 639] = 200;
  m.frame[480 * 640] = 15;  // beyond the visible screen: not in the picture
  m.dac.rgb[4] = {63, 0, 1};
  std::string error;
  ASSERT_TRUE(plat::headless::WriteShot(m, shots.string(), "g", &error)) << error;
  EXPECT_FALSE(fs::exists(shots / "g.txt"));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (shots / "g.png").c_str())) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLOR, PNG_FORMAT_FLAG_COLOR);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  const auto px = [&](int x, int y) {
    const size_t at = (static_cast<size_t>(y) * 640 + x) * 3;
    return std::array<int, 3>{rgb[at], rgb[at + 1], rgb[at + 2]};
  };
  EXPECT_EQ(px(0, 0), (std::array<int, 3>{255, 0, 4}));
  EXPECT_EQ(px(1, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(px(639, 479), (std::array<int, 3>{0x20, 0x20, 0x41})) << "entry 200: 08 08 10";
  EXPECT_EQ(px(0, 479), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
