// Tests of the machine model's emulated rules: console, colours, mouse driver, VBE window, DAC, pool, keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/hosts/host.h"
#include "platform/machine/machine.h"

namespace {

using plat::Machine;

class CountingHost : public plat::Host {
 public:
  const char* Name() const override { return "counting"; }
  bool Open(Machine&, std::string*) override { return true; }
  void Query(Machine&, plat::QueryKind) override {}
  void WaitForKey(Machine&) override {}
  void Delay(Machine&, uint32_t) override {}
  uint32_t MillisecondsOfDay(Machine&) override { return 0; }
  int RunProgram(Machine&, const std::string&, const std::string&) override { return 0; }
  void Bell(Machine&) override { ++bells; }
  void Close(Machine&) override {}
  int bells = 0;
};

Machine TextMachine(plat::Settings s = {}) {
  Machine m;
  plat::InitMachine(m, s);
  plat::SetTextMode(m, 3);
  return m;
}

uint8_t Char(const Machine& m, int column, int row) { return m.text[((row - 1) * 80 + column - 1) * 2]; }
uint8_t Attr(const Machine& m, int column, int row) { return m.text[((row - 1) * 80 + column - 1) * 2 + 1]; }

std::string Row(const Machine& m, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(Char(m, c, row));
  return s;
}

// ---------------------------------------------------------------------------
// Console.

// Writes inside the window (3,2)-(7,4) of a screen filled with '.', after clearing it.
struct ConsoleCase {
  const char* name;
  uint8_t column, row;  // where writing starts, relative to the window
  std::string bytes;
  std::string rows[5];  // screen rows 1-5, columns 2-8 (the window and a border)
  uint8_t whereX, whereY;
};

const ConsoleCase kConsoleCases[] = {
    {"wrap at the right edge", 1, 1, "ABCDEFG",
     {".......", ".ABCDE.", ".FG   .", ".     .", "......."}, 3, 2},
    {"last cell of the bottom row scrolls", 1, 3, "12345",
     {".......", ".     .", ".12345.", ".     .", "......."}, 1, 3},
    {"wrap in the bottom row scrolls then goes on", 4, 3, "XYZ",
     {".......", ".     .", ".   XY.", ".Z    .", "......."}, 2, 3},
    {"CR to the left edge", 1, 1, "AB\rC", {".......", ".CB   .", ".     .", ".     .", "......."}, 2, 1},
    {"LF keeps the column", 1, 1, "AB\nC", {".......", ".AB   .", ".  C  .", ".     .", "......."}, 4, 2},
    {"LF at the bottom scrolls", 2, 3, "X\n", {".......", ".     .", ". X   .", ".     .", "......."}, 3, 3},
    {"BS steps back without erasing", 1, 1, "AB\b\bC",
     {".......", ".CB   .", ".     .", ".     .", "......."}, 2, 1},
    {"BS at the left edge stays", 1, 2, "\bA", {".......", ".     .", ".A    .", ".     .", "......."}, 2, 2},
    {"BS does not go to the row above", 1, 2, "\b\b", {".......", ".     .", ".     .", ".     .", "......."}, 1, 2},
    {"other controls are glyphs", 1, 1, std::string("\x00\x09\x1B", 3),
     {".......", std::string(".\0\x09\x1B  .", 7), ".     .", ".     .", "......."}, 4, 1},
};

class MachineConsoleWrite : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(MachineConsoleWrite, WritesInsideTheWindow) {
  const ConsoleCase& c = GetParam();
  Machine m = TextMachine();
  for (size_t i = 0; i < m.text.size(); i += 2) {
    m.text[i] = '.';
    m.text[i + 1] = 0x4E;
  }
  m.console.attr = 0x1F;
  plat::ConsoleWindow(m, 3, 2, 7, 4);
  plat::ConsoleClear(m);
  plat::ConsoleGoto(m, c.column, c.row);
  for (char ch : c.bytes) plat::ConsolePut(m, static_cast<uint8_t>(ch));
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(Row(m, row, 2, 8), c.rows[row - 1]) << "row " << row;
  }
  EXPECT_EQ(m.console.cx - m.console.x1 + 1, c.whereX);
  EXPECT_EQ(m.console.cy - m.console.y1 + 1, c.whereY);
  // Inside the window every cell carries the console attribute, outside none changed.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool inside = col >= 3 && col <= 7 && row >= 2 && row <= 4;
      ASSERT_EQ(Attr(m, col, row), inside ? 0x1F : 0x4E) << col << "," << row;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MachineConsoleWrite, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& p) {
                           std::string n = p.param.name;
                           for (char& ch : n) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

TEST(MachineConsole, FullScreenLastCellScrollsTheWholeScreen) {
  Machine m = TextMachine();
  plat::ConsoleGoto(m, 1, 1);
  plat::ConsolePut(m, 'T');
  plat::ConsoleGoto(m, 80, 25);
  plat::ConsolePut(m, 'E');
  EXPECT_EQ(Char(m, 80, 24), 'E');
  EXPECT_EQ(Char(m, 1, 1), ' ') << "row 1 scrolled away";
  EXPECT_EQ(m.console.cx, 1);
  EXPECT_EQ(m.console.cy, 25);
}

TEST(MachineConsole, GotoAndWindowOutsideTheScreenAreIgnored) {
  Machine m = TextMachine();
  plat::ConsoleWindow(m, 3, 7, 79, 19);
  plat::ConsoleGoto(m, 2, 3);
  EXPECT_EQ(m.console.cx, 4);
  EXPECT_EQ(m.console.cy, 9);
  const struct {
    uint8_t column, row;
  } kOutside[] = {{0, 1}, {1, 0}, {78, 1}, {1, 14}, {255, 255}};
  for (const auto& g : kOutside) {
    plat::ConsoleGoto(m, g.column, g.row);
    EXPECT_EQ(m.console.cx, 4);
    EXPECT_EQ(m.console.cy, 9);
  }
  const struct {
    uint8_t x1, y1, x2, y2;
  } kBadWindows[] = {{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 10, 80, 9}};
  for (const auto& w : kBadWindows) {
    plat::ConsoleWindow(m, w.x1, w.y1, w.x2, w.y2);
    EXPECT_EQ(m.console.x1, 3);
    EXPECT_EQ(m.console.y2, 19);
  }
  plat::ConsoleWindow(m, 1, 1, 80, 25);
  EXPECT_EQ(m.console.cx, 1);
  EXPECT_EQ(m.console.cy, 1);
}

TEST(MachineConsole, BellRingsTheHostAndWritesNothing) {
  Machine m = TextMachine();
  CountingHost host;
  m.host = &host;
  plat::ConsolePut(m, 'A');
  plat::ConsolePut(m, 7);
  plat::ConsolePut(m, 'B');
  EXPECT_EQ(host.bells, 1);
  EXPECT_EQ(Row(m, 1, 1, 3), "AB ");
}

TEST(MachineConsole, ColourRules) {
  const struct {
    uint8_t attr, colour, foreground, background;
  } kCases[] = {
      {0x1F, 14, 0x1E, 0x6F},  // background 14 -> 6
      {0x9F, 7, 0x17, 0xFF},   // a colour below 16 clears the blink bit
      {0x17, 139, 0x9B, 0x37}, // 139: light cyan blinking
      {0x17, 16, 0x90, 0x07},  // 16 -> black blinking
      {0x17, 31, 0x9F, 0x77},
      {0x70, 255, 0xFF, 0x70},
      {0x8E, 3, 0x03, 0xBE},   // background keeps blink and foreground
      {0x07, 9, 0x09, 0x17},   // background 9 -> 1
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(plat::ForegroundRule(c.attr, c.colour), c.foreground) << int(c.attr) << " " << int(c.colour);
    EXPECT_EQ(plat::BackgroundRule(c.attr, c.colour), c.background) << int(c.attr) << " " << int(c.colour);
  }
}

TEST(MachineConsole, StandardOutputBeforeAnyMode) {
  const struct {
    uint8_t byte;
    const char* text;
  } kCases[] = {{13, ""}, {10, "\n"}, {7, "\a"}, {8, "\b"}, {'A', "A"}, {0x82, "é"}, {0x93, "ő"},
                {0xC4, "─"}, {0x00, " "}, {0x01, "☺"}};
  for (const auto& c : kCases) EXPECT_EQ(plat::ConsoleStreamText(c.byte), c.text) << int(c.byte);
}

TEST(MachineConsole, ScreenThatStaysEndsAtTheLastRowWithText) {
  Machine m = TextMachine();
  EXPECT_EQ(plat::ScreenThatStays(m), "");
  for (char ch : std::string("Viszl\xA0t!   ")) plat::ConsolePut(m, static_cast<uint8_t>(ch));
  plat::ConsoleGoto(m, 5, 3);
  plat::ConsolePut(m, 0xDB);
  m.text[(5 * 80 + 10) * 2] = 0;  // a zero byte shows as a blank
  EXPECT_EQ(plat::ScreenThatStays(m), "Viszlát!\n\n    █\n");
}

TEST(MachineConsole, ShotLinesCoverTheWholeScreen) {
  Machine m = TextMachine();
  plat::ConsolePut(m, 0xA7);
  m.text[1] = 0xAB;
  const std::string text = plat::TextScreenLines(m);
  const std::string attrs = plat::AttributeLines(m);
  EXPECT_EQ(text.substr(0, 3), "Ő ");
  EXPECT_EQ(text.size(), 25u * (80 + 1) + 1);  // Ő takes two bytes
  EXPECT_EQ(attrs.size(), 25u * 161);
  EXPECT_EQ(attrs.substr(0, 6), "AB0707");
  std::string grey;
  for (int i = 0; i < 80; ++i) grey += "07";
  EXPECT_EQ(attrs.substr(161 * 24), grey + "\n");
  for (size_t line = 0; line < 25; ++line) EXPECT_EQ(attrs[line * 161 + 160], '\n');
}

TEST(MachineConsole, VisibleTextPointerShowsInTheShotNotInMemory) {
  Machine m = TextMachine();
  m.text[(12 * 80 + 40) * 2 + 1] = 0x1B;  // the cell at column 41, row 13
  plat::MouseReset(m);                     // puts the pointer there, hidden
  EXPECT_EQ(plat::AttributeLines(m).substr(12 * 161 + 80, 2), "1B");
  plat::MouseShow(m);
  EXPECT_EQ(plat::AttributeLines(m).substr(12 * 161 + 80, 2), "64") << "(1Bh AND 77h) XOR 77h";
  EXPECT_EQ(m.text[(12 * 80 + 40) * 2 + 1], 0x1B);
  plat::MouseSetPosition(m, 639, 199);
  EXPECT_EQ(plat::PresentedText(m)[3999], 0x70) << "07h in the bottom-right cell";
  plat::SetGraphicsMode(m, false);
  EXPECT_EQ(plat::PresentedText(m)[3999], 0x07) << "no text pointer in the graphics mode";
}

// ---------------------------------------------------------------------------
// Video BIOS, VBE and DAC.

TEST(MachineVideo, TextModeSetClearsAndLoadsTheTextPalette) {
  Machine m;
  plat::InitMachine(m, {});
  m.text.fill(0x41);
  m.console.attr = 0x1E;
  plat::ConsoleWindow(m, 3, 7, 79, 19);
  m.dac.rgb[7] = {1, 2, 3};
  plat::SetTextMode(m, 3);
  for (size_t i = 0; i < m.text.size(); i += 2) {
    ASSERT_EQ(m.text[i], ' ');
    ASSERT_EQ(m.text[i + 1], 0x07);
  }
  EXPECT_EQ(m.console.x1, 1);
  EXPECT_EQ(m.console.y2, 25);
  EXPECT_EQ(m.console.attr, 7);
  EXPECT_EQ(m.mode, plat::VideoMode::kText);
  // light grey, brown, dark grey, white through the attribute palette
  const struct {
    uint8_t colour;
    std::array<uint8_t, 3> rgb;
  } kCases[] = {{7, {0xAA, 0xAA, 0xAA}}, {6, {0xAA, 0x55, 0x00}}, {8, {0x55, 0x55, 0x55}},
                {15, {0xFF, 0xFF, 0xFF}}, {1, {0x00, 0x00, 0xAA}}, {12, {0xFF, 0x55, 0x55}}};
  for (const auto& c : kCases) EXPECT_EQ(plat::TextColourRgb(m, c.colour), c.rgb) << int(c.colour);
}

TEST(MachineVideo, LightGreyIsDacEntrySevenAndNothingElse) {
  Machine m = TextMachine();
  std::array<std::array<uint8_t, 3>, 16> before;
  for (int c = 0; c < 16; ++c) before[c] = plat::TextColourRgb(m, static_cast<uint8_t>(c));
  plat::PortWrite(m, 0x3C8, 7);
  for (int i = 0; i < 3; ++i) plat::PortWrite(m, 0x3C9, 10);
  for (int c = 0; c < 16; ++c) {
    const auto expected = c == 7 ? std::array<uint8_t, 3>{0x28, 0x28, 0x28} : before[c];
    EXPECT_EQ(plat::TextColourRgb(m, static_cast<uint8_t>(c)), expected) << c;
  }
}

TEST(MachineVideo, GraphicsModeDefaultPalette) {
  Machine m;
  plat::InitMachine(m, {});
  plat::SetGraphicsMode(m, false);
  const struct {
    int entry;
    std::array<uint8_t, 3> rgb;
  } kCases[] = {
      {0, {0, 0, 0}},          {1, {0, 0, 0x2A}},        {6, {0x2A, 0x15, 0}},     {7, {0x2A, 0x2A, 0x2A}},
      {8, {0x15, 0x15, 0x15}}, {15, {0x3F, 0x3F, 0x3F}}, {16, {0, 0, 0}},          {23, {0x18, 0x18, 0x18}},
      {31, {0x3F, 0x3F, 0x3F}}, {32, {0, 0, 0x3F}},      {36, {0x3F, 0, 0x3F}},    {40, {0x3F, 0, 0}},
      {44, {0x3F, 0x3F, 0}},   {48, {0, 0x3F, 0}},       {52, {0, 0x3F, 0x3F}},    {55, {0, 0x10, 0x3F}},
      {56, {0x1F, 0x1F, 0x3F}}, {104, {0, 0, 0x1C}},     {200, {0x08, 0x08, 0x10}}, {247, {0x0B, 0x0C, 0x10}},
      {248, {0, 0, 0}},        {255, {0, 0, 0}},
  };
  for (const auto& c : kCases) EXPECT_EQ(m.dac.rgb[c.entry], c.rgb) << c.entry;
}

TEST(MachineVideo, ModeSetClearsMemoryAndWindow) {
  Machine m;
  plat::InitMachine(m, {});
  std::fill(m.frame.begin(), m.frame.end(), 0x55);
  m.windowStart = 3 * 65536;
  plat::SetGraphicsMode(m, false);
  EXPECT_TRUE(std::all_of(m.frame.begin(), m.frame.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(plat::WindowBytes(m), m.frame.data());
  std::fill(m.frame.begin(), m.frame.begin() + 10, 0x55);
  plat::SetGraphicsMode(m, true);  // bit 15: memory kept
  EXPECT_EQ(m.frame[9], 0x55);
}

struct WindowCase {
  uint8_t granularity;
  uint16_t position;
  uint32_t windowOffset;  // a byte of the window
  int64_t memoryOffset;   // where it lands in video memory, -1 when beyond it
};

TEST(MachineVideo, WindowMapsBanksByGranularity) {
  const WindowCase kCases[] = {
      {64, 0, 0, 0},          {64, 1, 5, 65536 + 5},    {64, 4, 0xFFFF, 327679},
      {64, 5, 0, -1},         {64, 0xFFFF, 100, -1},    {4, 16, 5, 65536 + 5},
      {4, 4, 0, 16384},       {4, 64, 0xFFFF, 327679},  {4, 76, 16383, 327679},
      {4, 76, 16384, -1},     {4, 80, 0, -1},           {4, 0xFFFF, 0xFFFF, -1},
  };
  for (const auto& c : kCases) {
    plat::Settings s;
    s.granularityKb = c.granularity;
    Machine m;
    plat::InitMachine(m, s);
    plat::SetGraphicsMode(m, false);
    plat::SetWindowPosition(m, c.position);
    uint8_t* window = plat::WindowBytes(m);
    window[c.windowOffset] = 0xA5;
    const auto visible = std::vector<uint8_t>(m.frame.begin(), m.frame.begin() + 327680);
    const auto changed = std::count(visible.begin(), visible.end(), 0xA5);
    if (c.memoryOffset >= 0) {
      EXPECT_EQ(changed, 1);
      EXPECT_EQ(m.frame[static_cast<size_t>(c.memoryOffset)], 0xA5)
          << int(c.granularity) << " " << c.position << " " << c.windowOffset;
    } else {
      EXPECT_EQ(changed, 0) << "a write beyond memory changed video memory";
      // and it reads 0 again after the next move of the window
      plat::SetWindowPosition(m, c.position);
      EXPECT_EQ(plat::WindowBytes(m)[c.windowOffset], 0);
    }
  }
}

TEST(MachineVideo, ModeInformationBlock) {
  for (uint8_t g : {4, 64}) {
    plat::Settings s;
    s.granularityKb = g;
    Machine m;
    plat::InitMachine(m, s);
    uint8_t block[256];
    std::fill(std::begin(block), std::end(block), 0xEE);
    plat::FillModeInfo(m, 0x101, block);
    EXPECT_EQ(block[4], g);
    EXPECT_EQ(block[18] | block[19] << 8, 640);
    EXPECT_EQ(block[20] | block[21] << 8, 480);
    EXPECT_EQ(block[25], 8);
    EXPECT_EQ(block[8] | block[9] << 8, 0xA000);
    EXPECT_EQ(block[255], 0);
  }
}

TEST(MachineDac, WritesTakeThreeComponentsThenMoveOn) {
  Machine m = TextMachine();
  plat::PortWrite(m, 0x3C8, 254);
  const uint8_t values[] = {1, 2, 3, 0xFF, 0x40, 0x3F, 7, 8, 9, 10};
  for (uint8_t v : values) plat::PortWrite(m, 0x3C9, v);
  EXPECT_EQ(m.dac.rgb[254], (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(m.dac.rgb[255], (std::array<uint8_t, 3>{0x3F, 0x00, 0x3F})) << "6-bit levels";
  EXPECT_EQ(m.dac.rgb[0], (std::array<uint8_t, 3>{7, 8, 9})) << "the index wraps";
  EXPECT_EQ(m.dac.rgb[1][0], 10);
  EXPECT_EQ(plat::PortRead(m, 0x3C8), 1);
  // a new index starts a new entry, whatever component was due
  plat::PortWrite(m, 0x3C8, 20);
  plat::PortWrite(m, 0x3C9, 33);
  EXPECT_EQ(m.dac.rgb[20][0], 33);

  plat::PortWrite(m, 0x3C7, 254);
  EXPECT_EQ(plat::PortRead(m, 0x3C7), 3);
  std::vector<uint8_t> read;
  for (int i = 0; i < 9; ++i) read.push_back(plat::PortRead(m, 0x3C9));
  EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3, 0x3F, 0, 0x3F, 7, 8, 9}));
  EXPECT_EQ(plat::PortRead(m, 0x3DA), 0xFF);
}

TEST(MachineDac, WorkPointsInsideARunOfWritesAreNotSettled) {
  // Each step: DAC writes (the write index, whole entries, single components), then a
  // work point.
  const struct {
    const char* what;
    bool index;
    int entries, components;
    bool settled;
  } kSteps[] = {
      {"nothing written yet", false, 0, 0, true},
      {"a whole palette", true, 256, 0, false},
      {"no write since the last point", false, 0, 0, true},
      {"one entry of a palette set as it is read", true, 1, 0, false},
      {"the next entry", false, 1, 0, false},
      {"two components of an entry", false, 0, 2, false},
      {"the point after, the entry still half written", false, 0, 0, false},
      {"its third component", false, 0, 1, false},
      {"quiet again", false, 0, 0, true},
      {"quiet stays settled", false, 0, 0, true},
  };
  Machine m = TextMachine();
  for (const auto& step : kSteps) {
    if (step.index) plat::PortWrite(m, 0x3C8, 5);
    for (int i = 0; i < step.entries * 3 + step.components; ++i) plat::PortWrite(m, 0x3C9, 1);
    EXPECT_EQ(plat::DacSettledAtWorkPoint(m), step.settled) << step.what;
  }
}

// ---------------------------------------------------------------------------
// Mouse driver.

TEST(MachineMouse, ResetStatePerMode) {
  const struct {
    bool graphics;
    uint16_t x, y, maxY;
  } kCases[] = {{false, 320, 96, 199}, {true, 320, 240, 479}};
  for (const auto& c : kCases) {
    Machine m = TextMachine();
    if (c.graphics) plat::SetGraphicsMode(m, false);
    m.mouse.visibility = 0;
    m.mouse.x = 5;
    m.mouse.maxX = 10;
    EXPECT_EQ(plat::MouseReset(m), 0xFFFF);
    EXPECT_EQ(m.mouse.visibility, -1);
    EXPECT_EQ(m.mouse.x, c.x);
    EXPECT_EQ(m.mouse.y, c.y);
    EXPECT_EQ(m.mouse.minX, 0);
    EXPECT_EQ(m.mouse.maxX, 639);
    EXPECT_EQ(m.mouse.minY, 0);
    EXPECT_EQ(m.mouse.maxY, c.maxY);
  }
}

TEST(MachineMouse, ShowNeverRaisesTheCounterAboveZero) {
  Machine m = TextMachine();
  plat::MouseReset(m);
  const struct {
    char op;
    int counter;
    bool visible;
  } kSteps[] = {{'s', 0, true},   {'s', 0, true},  {'s', 0, true}, {'h', -1, false},
                {'h', -2, false}, {'s', -1, false}, {'s', 0, true}, {'h', -1, false}};
  for (const auto& step : kSteps) {
    if (step.op == 's') {
      plat::MouseShow(m);
    } else {
      plat::MouseHide(m);
    }
    EXPECT_EQ(m.mouse.visibility, step.counter);
    EXPECT_EQ(plat::MouseVisible(m), step.visible);
  }
}

TEST(MachineMouse, RangesClampThePosition) {
  Machine m = TextMachine();
  plat::SetGraphicsMode(m, false);
  plat::MouseReset(m);
  plat::MouseSetHorizontalRange(m, 0, 640);
  plat::MouseSetVerticalRange(m, 0, 480);
  const struct {
    int x, y;
    uint16_t ex, ey;
  } kMoves[] = {{640, 0, 640, 0}, {700, 500, 640, 480}, {-5, -1, 0, 0}, {100000, 3, 640, 3}};
  for (const auto& mv : kMoves) {
    plat::MouseSetPosition(m, mv.x, mv.y);
    EXPECT_EQ(m.mouse.x, mv.ex);
    EXPECT_EQ(m.mouse.y, mv.ey);
  }
  plat::MouseSetPosition(m, 600, 400);
  plat::MouseSetHorizontalRange(m, 100, 200);
  EXPECT_EQ(m.mouse.x, 200);
  plat::MouseSetVerticalRange(m, 300, 50);  // given the wrong way round
  EXPECT_EQ(m.mouse.minY, 50);
  EXPECT_EQ(m.mouse.maxY, 300);
  EXPECT_EQ(m.mouse.y, 300);
}

TEST(MachineMouse, AChangeOfTheButtonsHoldsTheInputUntilTheProgramReadsIt) {
  static_assert(plat::kTapHoldMouseQueries == 8 && plat::kTapHoldKeyQueries == 8, "the table counts 8 queries");
  // The host's steps, in microseconds: the hand sets the buttons, or the program queries.
  enum Op { kHand, kKeyQuery, kMouseQuery, kWaitForKey };
  const struct {
    const char* what;
    Op op;
    int64_t us;
    uint16_t buttons;  // kHand: what the hand holds
    bool answer;       // kHand: the buttons changed; queries: input waits at this query
    bool held;         // MouseTapHeld afterwards
  } kSteps[] = {
      {"a press changes the buttons", kHand, 0, 1, true, true},
      {"a keyboard query soon after still waits", kKeyQuery, 1000, 0, true, true},
      {"the program reads the position", kMouseQuery, 2000, 0, true, true},
      {"and more of the status, a draw between", kMouseQuery, 90000, 0, true, true},
      {"", kMouseQuery, 90001, 0, true, true},
      {"", kMouseQuery, 90002, 0, true, true},
      {"", kMouseQuery, 90003, 0, true, true},
      {"", kMouseQuery, 90004, 0, true, true},
      {"", kMouseQuery, 90005, 0, true, true},
      {"the last query of the hold still sees the press", kMouseQuery, 90006, 0, true, false},
      {"then input is taken", kKeyQuery, 90007, 0, false, false},
      {"the release", kHand, 100000, 0, true, true},
      {"the same buttons again change nothing", kHand, 100500, 0, false, true},
      {"a program that reads only keys", kKeyQuery, 100000 + plat::kTapHoldUs, 0, true, true},
      {"is held past the hold's time", kKeyQuery, 100001 + plat::kTapHoldUs, 0, true, true},
      {"for a few of its key queries", kKeyQuery, 100002 + plat::kTapHoldUs, 0, true, true},
      {"", kKeyQuery, 100003 + plat::kTapHoldUs, 0, true, true},
      {"", kKeyQuery, 100004 + plat::kTapHoldUs, 0, true, true},
      {"", kKeyQuery, 100005 + plat::kTapHoldUs, 0, true, true},
      {"", kKeyQuery, 100006 + plat::kTapHoldUs, 0, true, true},
      {"until the last of them", kKeyQuery, 100007 + plat::kTapHoldUs, 0, true, false},
      {"after which input flows", kKeyQuery, 100008 + plat::kTapHoldUs, 0, false, false},
      {"the right button", kHand, 200000, 2, true, true},
      {"a program that waits for a key ends the hold", kWaitForKey, 200100, 0, false, false},
      {"and its queries take input", kMouseQuery, 200200, 0, false, false},
  };
  Machine m = TextMachine();
  plat::MouseReset(m);
  for (const auto& step : kSteps) {
    switch (step.op) {
      case kHand:
        EXPECT_EQ(plat::MouseButtonsByHand(m, step.buttons, step.us), step.answer) << step.what;
        break;
      case kKeyQuery:
      case kMouseQuery:
        EXPECT_EQ(plat::MouseTapHoldAtQuery(m, step.op == kMouseQuery, step.us), step.answer) << step.what;
        break;
      case kWaitForKey:
        plat::MouseEndTapHold(m);
        break;
    }
    EXPECT_EQ(plat::MouseTapHeld(m), step.held) << step.what;
  }
  EXPECT_EQ(m.mouse.buttons, 2);
}

// The wheel's counter, as the hand turns it and the program reads it; a turn holds the
// input behind it as a change of the buttons does, until the program reads the counter.
TEST(MachineMouse, TheWheelCountsNotchesUntilTheProgramReadsThem) {
  enum Op { kHand, kRead, kMouseQuery, kKeyQuery, kButtons, kReset };
  const struct {
    const char* what;
    Op op;
    int value;     // kHand: notches turned; kRead: what the read answers; kButtons: buttons
    int counter;   // the driver's counter afterwards
    bool held;     // MouseTapHeld afterwards
  } kSteps[] = {
      {"nothing turned reads 0", kRead, 0, 0, false},
      {"a notch toward the user", kHand, 1, 1, true},
      {"the hold waits for the program", kKeyQuery, 0, 1, true},
      {"more notches add up", kHand, 4, 5, true},
      {"the program reads them all at once", kRead, 5, 0, false},
      {"and the counter starts again", kRead, 0, 0, false},
      {"away from the user is negative", kHand, -2, -2, true},
      {"a turn back takes from the counter", kHand, 1, -1, true},
      {"read", kRead, -1, 0, false},
      {"no notches change nothing", kHand, 0, 0, false},
      {"a turn unread", kHand, 3, 3, true},
      {"the hold runs out as a tap's does", kMouseQuery, 0, 3, true},
      {"", kMouseQuery, 0, 3, true},
      {"", kMouseQuery, 0, 3, true},
      {"", kMouseQuery, 0, 3, true},
      {"", kMouseQuery, 0, 3, true},
      {"", kMouseQuery, 0, 3, true},
      {"", kMouseQuery, 0, 3, true},
      {"while the notches stay counted", kMouseQuery, 0, 3, false},
      {"a change of the buttons holds", kButtons, 1, 3, true},
      {"which reading the wheel does not end", kRead, 3, 0, true},
      {"a reset clears the counter", kHand, 7, 7, true},
      {"", kReset, 0, 0, true},
      {"the counter stops at its limit", kHand, plat::kWheelLimit + 5, plat::kWheelLimit, true},
      {"", kHand, 1, plat::kWheelLimit, true},
      {"", kRead, plat::kWheelLimit, 0, false},
      {"", kHand, -plat::kWheelLimit - 1, -plat::kWheelLimit, true},
  };
  Machine m = TextMachine();
  plat::MouseReset(m);
  int64_t us = 0;
  for (const auto& step : kSteps) {
    us += 1000;
    switch (step.op) {
      case kHand: {
        const int before = m.mouse.wheel;
        EXPECT_EQ(plat::MouseWheelByHand(m, step.value, us), step.counter != before) << step.what;
        break;
      }
      case kRead:
        EXPECT_EQ(plat::MouseReadWheel(m), step.value) << step.what;
        break;
      case kKeyQuery:
      case kMouseQuery:
        plat::MouseTapHoldAtQuery(m, step.op == kMouseQuery, us);
        break;
      case kButtons:
        EXPECT_TRUE(plat::MouseButtonsByHand(m, static_cast<uint16_t>(step.value), us)) << step.what;
        break;
      case kReset:
        plat::MouseReset(m);
        break;
    }
    EXPECT_EQ(m.mouse.wheel, step.counter) << step.what;
    EXPECT_EQ(plat::MouseTapHeld(m), step.held) << step.what;
  }
}

TEST(MachineMouse, WithoutADriverTheHandChangesNothing) {
  plat::Settings s;
  s.mouse = false;
  Machine m = TextMachine(s);
  EXPECT_FALSE(plat::MouseButtonsByHand(m, 1, 0));
  EXPECT_FALSE(plat::MouseTapHeld(m));
  EXPECT_EQ(m.mouse.buttons, 0);
  EXPECT_FALSE(plat::MouseWheelByHand(m, 1, 0));
  EXPECT_FALSE(plat::MouseTapHeld(m));
  EXPECT_EQ(plat::MouseReadWheel(m), 0);
}

TEST(MachineMouse, NoDriverIgnoresEverything) {
  plat::Settings s;
  s.mouse = false;
  Machine m = TextMachine(s);
  EXPECT_EQ(plat::MouseReset(m), 0);
  plat::MouseShow(m);
  EXPECT_EQ(m.mouse.visibility, -1);
  EXPECT_FALSE(plat::MouseVisible(m));
  plat::MouseSetHorizontalRange(m, 10, 20);
  EXPECT_EQ(m.mouse.maxX, 639);
}

// ---------------------------------------------------------------------------
// Keyboard.

TEST(MachineKeyboard, BufferHoldsFifteenKeys) {
  Machine m = TextMachine();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(plat::PushKey(m, {static_cast<uint8_t>('a' + i), 0}));
  EXPECT_FALSE(plat::PushKey(m, {'z', 0x2C}));
  EXPECT_EQ(plat::TakeKeyByte(m), 'a');
  EXPECT_TRUE(plat::PushKey(m, {'z', 0x2C}));
  EXPECT_EQ(m.keys.back().ascii, 'z');
}

TEST(MachineKeyboard, ExtendedKeyReadsAsZeroThenScanCode) {
  Machine m = TextMachine();
  plat::PushKey(m, {0, 0x48});
  plat::PushKey(m, {13, 0x1C});
  EXPECT_EQ(plat::TakeKeyByte(m), 0);
  EXPECT_TRUE(plat::KeyWaiting(m)) << "the scan code is still to be read";
  EXPECT_EQ(plat::TakeKeyByte(m), 0x48);
  EXPECT_EQ(plat::TakeKeyByte(m), 13);
  EXPECT_FALSE(plat::KeyWaiting(m));
  EXPECT_EQ(plat::TakeKeyByte(m), -1);
}

// ---------------------------------------------------------------------------
// Pool.

TEST(MachinePool, FirstFitReusesTheFirstHoleLargeEnough) {
  plat::Pool pool;
  pool.Reset(10000, 0);
  uint8_t* a = static_cast<uint8_t*>(pool.Alloc(100));
  uint8_t* b = static_cast<uint8_t*>(pool.Alloc(200));
  uint8_t* c = static_cast<uint8_t*>(pool.Alloc(300));
  uint8_t* d = static_cast<uint8_t*>(pool.Alloc(50));
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ(b - a, 104) << "sizes round up to 8 bytes";
  EXPECT_EQ(d - c, 304);
  pool.Free(a, 100);
  pool.Free(c, 300);
  EXPECT_EQ(pool.Alloc(150), c) << "the first hole (104 bytes at a) is too small for 152";
  EXPECT_EQ(pool.Alloc(60), a) << "the first hole large enough, not the best one";
  EXPECT_EQ(pool.Alloc(100), c + 152);
  EXPECT_EQ(pool.TotalFree(), 10000u - 104 - 200 - 304 - 56 + 104 + 304 - 152 - 64 - 104);
  EXPECT_EQ(pool.LargestFree(), 10000u - 664);
}

TEST(MachinePool, FreedNeighboursCoalesce) {
  plat::Pool pool;
  pool.Reset(350000, 0);
  void* a = pool.Alloc(60000);
  void* b = pool.Alloc(30000);
  void* c = pool.Alloc(275);
  void* d = pool.Alloc(1000);
  EXPECT_EQ(pool.LargestFree(), 350000u - 60000 - 30000 - 280 - 1000);
  pool.Free(a, 60000);
  pool.Free(c, 275);
  EXPECT_EQ(pool.LargestFree(), 350000u - 91280);
  pool.Free(b, 30000);  // joins a and c
  EXPECT_EQ(pool.LargestFree(), 350000u - 91280);
  EXPECT_EQ(pool.TotalFree(), 350000u - 1000);
  pool.Free(d, 1000);  // joins both sides
  EXPECT_EQ(pool.LargestFree(), 350000u);
  EXPECT_NE(pool.Alloc(350000), nullptr);
  EXPECT_EQ(pool.Alloc(1), nullptr);
}

TEST(MachinePool, FragmentedPoolKeepsItsTotal) {
  const struct {
    uint32_t size, block;
  } kCases[] = {{350000, 50000}, {350000, 61999}, {200000, 199999}, {350000, 41000}, {1000, 7}};
  for (const auto& c : kCases) {
    plat::Pool pool;
    pool.Reset(c.size, c.block);
    EXPECT_LE(pool.LargestFree(), c.block);
    const uint32_t run = c.block / 8 * 8;
    if (run > 0) {
      EXPECT_GE(pool.TotalFree(), c.size - (c.size / run + 1) * 8) << c.block;
      EXPECT_NE(pool.Alloc(run), nullptr);
    } else {
      EXPECT_EQ(pool.TotalFree(), 0u);
    }
    EXPECT_EQ(pool.Alloc(c.block + 1), nullptr);
  }
}

TEST(MachinePool, OddSizedPoolGivesAllItsBytes) {
  plat::Pool pool;
  pool.Reset(299999, 0);
  EXPECT_EQ(pool.TotalFree(), 299999u);
  void* p = pool.Alloc(299999);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool.TotalFree(), 0u);
  pool.Free(p, 299999);
  EXPECT_EQ(pool.LargestFree(), 299999u);
}

TEST(MachinePool, BlocksAreAlignedAndZeroSizedOnesStillDistinct) {
  plat::Pool pool;
  pool.Reset(4096, 0);
  std::set<void*> seen;
  for (uint32_t size : {0u, 1u, 3u, 7u, 9u, 0u, 275u}) {
    void* p = pool.Alloc(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_TRUE(seen.insert(p).second);
  }
}

TEST(MachinePoolDeathTest, ForeignOrDoubleFreeStopsLoudly) {
  plat::Pool pool;
  pool.Reset(1024, 0);
  int outside = 0;
  EXPECT_DEATH(pool.Free(&outside, 4), "not from the pool");
  void* p = pool.Alloc(16);
  pool.Free(p, 16);
  EXPECT_DEATH(pool.Free(p, 16), "already free");
}

// ---------------------------------------------------------------------------
// Chance, time and settings.

TEST(MachineRandom, UniformBelowN) {
  Machine m = TextMachine();
  plat::SeedRandom(m, 12345);
  EXPECT_EQ(plat::NextRandom(m, 0), 0u);
  EXPECT_EQ(plat::NextRandom(m, 1), 0u);
  int counts[10] = {};
  for (int i = 0; i < 20000; ++i) {
    const uint32_t r = plat::NextRandom(m, 10);
    ASSERT_LT(r, 10u);
    ++counts[r];
  }
  for (int c : counts) EXPECT_NEAR(c, 2000, 250);
  // With n = 3 * 2^30 a plain modulo would give the lowest third half of all draws.
  int low = 0;
  for (int i = 0; i < 3000; ++i) low += plat::NextRandom(m, 0xC0000000u) < 0x40000000u;
  EXPECT_NEAR(low, 1000, 150);
}

TEST(MachineRandom, SameSeedSameSequence) {
  Machine a = TextMachine(), b = TextMachine();
  plat::SeedRandom(a, 43200000);
  plat::SeedRandom(b, 43200000);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(plat::NextRandom(a, 78), plat::NextRandom(b, 78));
}

TEST(MachineTime, DosClockFromMilliseconds) {
  const struct {
    uint32_t ms;
    dos::TimeOfDay t;
  } kCases[] = {{0, {0, 0, 0, 0}},
                {43200000, {12, 0, 0, 0}},
                {32705129, {9, 5, 5, 12}},
                {86399999, {23, 59, 59, 99}},
                {86400000 + 1500, {0, 0, 1, 50}}};
  for (const auto& c : kCases) {
    const dos::TimeOfDay t = plat::TimeFromMilliseconds(c.ms);
    EXPECT_EQ(t.hour, c.t.hour) << c.ms;
    EXPECT_EQ(t.minute, c.t.minute) << c.ms;
    EXPECT_EQ(t.second, c.t.second) << c.ms;
    EXPECT_EQ(t.hundredths, c.t.hundredths) << c.ms;
  }
}

class MachineSettings : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* v : {"QV_HEAP", "QV_HEAP_BLOCK", "QV_VESA", "QV_MOUSE", "QV_DISPLAY", "QV_START_MODE",
                          "QV_GRANULARITY", "QV_DISK_FREE"}) {
      unsetenv(v);
    }
  }
};

TEST_F(MachineSettings, ValuesFromTheEnvironment) {
  setenv("QV_HEAP", "299999", 1);
  setenv("QV_HEAP_BLOCK", "61999", 1);
  setenv("QV_VESA", "0", 1);
  setenv("QV_MOUSE", "0", 1);
  setenv("QV_DISPLAY", "mono", 1);
  setenv("QV_START_MODE", "7", 1);
  setenv("QV_GRANULARITY", "4", 1);
  setenv("QV_DISK_FREE", "100", 1);
  plat::Settings s;
  std::string error;
  ASSERT_TRUE(plat::ReadSettings(&s, &error)) << error;
  EXPECT_TRUE(s.heapGiven);
  EXPECT_EQ(s.heapSize, 299999u);
  EXPECT_EQ(s.heapBlock, 61999u);
  EXPECT_FALSE(s.vesa);
  EXPECT_FALSE(s.mouse);
  EXPECT_TRUE(s.monoDisplay);
  EXPECT_EQ(s.startMode, 7);
  EXPECT_EQ(s.granularityKb, 4);
  EXPECT_EQ(s.diskFree, 100);
}

TEST_F(MachineSettings, DefaultsWhenUnset) {
  plat::Settings s;
  std::string error;
  ASSERT_TRUE(plat::ReadSettings(&s, &error));
  EXPECT_FALSE(s.heapGiven);
  EXPECT_TRUE(s.vesa);
  EXPECT_TRUE(s.mouse);
  EXPECT_FALSE(s.monoDisplay);
  EXPECT_EQ(s.startMode, 3);
  EXPECT_EQ(s.granularityKb, 64);
  EXPECT_EQ(s.diskFree, -1);
}

TEST_F(MachineSettings, BadValuesNameTheVariable) {
  const struct {
    const char* name;
    const char* value;
  } kCases[] = {{"QV_HEAP", "12x"},        {"QV_HEAP", "-1"},          {"QV_HEAP", "999999999999"},
                {"QV_VESA", "no"},         {"QV_MOUSE", "2"},          {"QV_DISPLAY", "cga"},
                {"QV_START_MODE", "256"},  {"QV_GRANULARITY", "5"},    {"QV_GRANULARITY", "128"},
                {"QV_HEAP_BLOCK", " 5"}};
  for (const auto& c : kCases) {
    setenv(c.name, c.value, 1);
    plat::Settings s;
    std::string error;
    EXPECT_FALSE(plat::ReadSettings(&s, &error)) << c.name << "=" << c.value;
    EXPECT_EQ(error.rfind(c.name, 0), 0u) << error;
    unsetenv(c.name);
  }
}

}  // namespace
