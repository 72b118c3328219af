// Tests of the SDL2 host: scaling, pointer and key tables, the pictures it composes, the
// screen that stays, and a probe program in a real X server (Xvfb) driven by xdotool.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fonts/font.h"
#include "platform/codepage.h"
#include "platform/hosts/sdl/host_sdl.h"
#include "platform/machine/machine.h"
#include "tests/platform/sdl/probe_screen.h"

extern char** environ;

namespace {

using plat::BiosKey;
using plat::sdl::Rect;

// ---------------------------------------------------------------------------
// Scaling: whole-number scales where they fit, the shape kept where they do not.

struct FitCase {
  const char* what;
  int outW, outH, logicalW, logicalH;
  Rect expected;
};

TEST(SdlFitScreen, WholeScalesWhereTheyFitAndTheShapeKeptBelow) {
  const FitCase cases[] = {
      {"exact 1x", 640, 480, 640, 480, {0, 0, 640, 480}},
      {"exact 2x", 1280, 960, 640, 480, {0, 0, 1280, 960}},
      {"one pixel short of 2x stays 1x, centred", 1279, 959, 640, 480, {319, 239, 640, 480}},
      {"wide screen: 2x with side borders", 1920, 1080, 640, 480, {320, 60, 1280, 960}},
      {"smaller than the screen: fractional, same shape", 400, 300, 640, 480, {0, 0, 400, 300}},
      {"narrow and small: the width limits", 320, 480, 640, 480, {0, 120, 320, 240}},
      {"flat and small: the height limits", 600, 200, 640, 480, {167, 0, 266, 200}},
      {"text screen in a 4:3 window", 640, 480, 640, 400, {0, 40, 640, 400}},
      {"text screen at 2x", 1280, 960, 640, 400, {0, 80, 1280, 800}},
      {"no output", 0, 0, 640, 480, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(plat::sdl::FitScreen(c.outW, c.outH, c.logicalW, c.logicalH), c.expected) << c.what;
  }
}

// ---------------------------------------------------------------------------
// The pointer in the driver's units.

struct PointerCase {
  const char* what;
  plat::sdl::PointerGeometry g;
  int wx, wy;
  int x, y;
};

TEST(SdlDriverPosition, EachPointGivesTheUnitUnderItAndPastTheEdgeGives640And480) {
  using G = plat::sdl::PointerGeometry;
  const G one{640, 480, 640, 480, true};
  const G two{1280, 960, 1280, 960, true};
  const G boxed{1000, 600, 1000, 600, true};  // 1x screen at (180, 60)
  const G small{400, 300, 400, 300, true};
  const G hidpi{640, 480, 1280, 960, true};        // 2 pixels a point
  const G hidpiBoxed{800, 600, 1600, 1200, true};  // 2x screen at (160, 120) px, (80, 60) points
  const PointerCase cases[] = {
      {"1x top-left", one, 0, 0, 0, 0},
      {"1x last column is 639", one, 639, 0, 639, 0},
      {"1x middle", one, 320, 240, 320, 240},
      {"1x column before the last", one, 638, 478, 638, 478},
      {"1x bottom-right", one, 639, 479, 639, 479},
      {"1x past the right edge is the screensaver corner", one, 640, 0, 640, 0},
      {"outside the window clamps", one, 700, 600, 640, 480},
      {"before the window clamps", one, -5, -5, 0, 0},
      {"2x last point is 640", two, 1279, 0, 640, 0},
      {"2x point before the last is 639", two, 1278, 0, 639, 0},
      {"2x both points of a pixel give that pixel", two, 641, 481, 320, 240},
      {"2x first pixel's second point", two, 1, 1, 0, 0},
      {"border top-left clamps to 0", boxed, 0, 0, 0, 0},
      {"border top-right clamps to 640", boxed, 999, 0, 640, 0},
      {"screen's first pixel", boxed, 180, 60, 0, 0},
      {"screen's last pixel", boxed, 819, 539, 639, 479},
      {"border past the screen's bottom-right", boxed, 820, 540, 640, 480},
      {"screen's middle", boxed, 500, 300, 320, 240},
      {"shrunk screen's right edge", small, 399, 0, 639, 0},
      {"shrunk screen's middle", small, 200, 150, 320, 240},
      {"HiDPI: points map, not pixels", hidpi, 639, 0, 639, 0},
      {"HiDPI past the right edge", hidpi, 640, 0, 640, 0},
      {"HiDPI middle", hidpi, 320, 240, 320, 240},
      {"HiDPI with borders, right edge", hidpiBoxed, 799, 0, 640, 0},
      {"HiDPI with borders, screen origin", hidpiBoxed, 80, 60, 0, 0},
      {"HiDPI with borders, screen end", hidpiBoxed, 719, 539, 639, 479},
  };
  for (const PointerCase& c : cases) {
    int x = -1, y = -1;
    plat::sdl::DriverPosition(c.g, c.wx, c.wy, &x, &y);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

// Every value of the driver's range from the window's points, and from the pointer
// leaving the window across an edge.
TEST(SdlDriverPosition, EveryValueIsReachableAtWholeAndFractionalSizes) {
  using G = plat::sdl::PointerGeometry;
  const struct {
    const char* what;
    G g;
    bool everyValue;    // the window has a point for each unit
    bool edgeInside;    // a point of the window gives 640 (480): the last one at 2x, a border
  } kSizes[] = {
      {"1x", {640, 480, 640, 480, true}, true, false},
      {"2x", {1280, 960, 1280, 960, true}, true, true},
      {"1.5 pixels a point (1x screen in 426.7 points, with borders)", {800, 600, 1200, 900, true}, false, true},
      {"shrunk to 0.625", {400, 300, 400, 300, true}, false, false},
  };
  for (const auto& size : kSizes) {
    std::set<int> xs, ys;
    for (int wx = 0; wx < size.g.windowW; ++wx) {
      int x = -1, y = -1;
      plat::sdl::DriverPosition(size.g, wx, size.g.windowH / 2, &x, &y);
      xs.insert(x);
    }
    for (int wy = 0; wy < size.g.windowH; ++wy) {
      int x = -1, y = -1;
      plat::sdl::DriverPosition(size.g, size.g.windowW / 2, wy, &x, &y);
      ys.insert(y);
    }
    EXPECT_EQ(xs.count(640) == 1, size.edgeInside) << size.what;
    EXPECT_EQ(ys.count(480) == 1, size.edgeInside) << size.what;
    // Leaving across the right and bottom edges from the last column and row.
    const G& g = size.g;
    int wx = -1, wy = -1, x = -1, y = -1;
    plat::sdl::LeavingPoint(g, g.windowW - 1, g.windowH - 1, g.windowW + 30, g.windowH + 7, &wx, &wy);
    plat::sdl::DriverPosition(g, wx, wy, &x, &y);
    EXPECT_EQ(x, 640) << size.what;
    EXPECT_EQ(y, 480) << size.what;
    xs.insert(x);
    ys.insert(y);
    // The screensaver's corner: out across the right edge from the top row.
    plat::sdl::LeavingPoint(g, g.windowW - 1, 0, g.windowW + 3, -2, &wx, &wy);
    plat::sdl::DriverPosition(g, wx, wy, &x, &y);
    EXPECT_EQ(x, 640) << size.what;
    EXPECT_EQ(y, 0) << size.what;
    EXPECT_EQ(*xs.begin(), 0) << size.what;
    EXPECT_EQ(*ys.begin(), 0) << size.what;
    EXPECT_TRUE(xs.count(639) && ys.count(479)) << size.what;
    if (size.everyValue) {
      EXPECT_EQ(xs.size(), 641u) << size.what;
      EXPECT_EQ(ys.size(), 481u) << size.what;
    }
  }
}

TEST(SdlDriverPosition, LeavingFromInsideTheWindowKeepsTheLastPoint) {
  using G = plat::sdl::PointerGeometry;
  const G one{640, 480, 640, 480, true};
  const struct {
    const char* what;
    int lastWx, lastWy, outWx, outWy;
    int wx, wy;
  } kCases[] = {
      {"right edge from the last column", 639, 100, 650, 100, 640, 100},
      {"bottom edge from the last row", 100, 479, 100, 500, 100, 480},
      {"out of the bottom-right corner", 639, 479, 700, 600, 640, 480},
      {"right edge from a column before the last", 600, 100, 650, 100, 600, 100},
      {"left edge", 0, 100, -10, 100, 0, 100},
      {"top edge from the last column", 639, 0, 639, -5, 639, 0},
      {"still inside (focus moved away)", 639, 479, 639, 479, 639, 479},
  };
  for (const auto& c : kCases) {
    int wx = -1, wy = -1;
    plat::sdl::LeavingPoint(one, c.lastWx, c.lastWy, c.outWx, c.outWy, &wx, &wy);
    EXPECT_EQ(wx, c.wx) << c.what;
    EXPECT_EQ(wy, c.wy) << c.what;
  }
}

TEST(SdlDriverPosition, TextModeUsesEightUnitsACell) {
  using G = plat::sdl::PointerGeometry;
  const G one{640, 480, 640, 480, false};    // 640 x 400 at (0, 40)
  const G two{1280, 960, 1280, 960, false};  // 1280 x 800 at (0, 80)
  const PointerCase cases[] = {
      {"top border", one, 0, 0, 0, 0},
      {"first cell", one, 0, 40, 0, 0},
      {"second column, second row", one, 8, 56, 8, 8},
      {"last cell's last pixel", one, 639, 439, 639, 199},
      {"bottom border", one, 639, 479, 639, 199},
      {"2x second cell", two, 16, 112, 8, 8},
      {"2x last cell", two, 1279, 879, 639, 199},
  };
  for (const PointerCase& c : cases) {
    int x = -1, y = -1;
    plat::sdl::DriverPosition(c.g, c.wx, c.wy, &x, &y);
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Keys.

struct KeyCase {
  const char* what;
  SDL_Keycode keycode;
  SDL_Scancode scancode;
  uint16_t mod;
  std::optional<std::pair<int, int>> key;  // nothing: not a key of its own
};

TEST(SdlKeys, KeysThatTypeNoCharacterGiveTheirBiosCodes) {
  const auto K = [](int a, int s) { return std::optional<std::pair<int, int>>({a, s}); };
  const std::optional<std::pair<int, int>> none;
  const KeyCase cases[] = {
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, K(13, 0x1C)},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, K(13, 0x1C)},
      {"keypad Enter with NumLock", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, K(13, 0x1C)},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, K(27, 0x01)},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, K(0, 0x48)},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, K(0, 0x50)},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, K(0, 0x4B)},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, K(0, 0x4D)},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, K(0, 0x47)},
      {"Home with NumLock on", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NUM, K(0, 0x47)},
      {"End", SDLK_END, SDL_SCANCODE_END, 0, K(0, 0x4F)},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, K(0, 0x49)},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, K(0, 0x51)},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, K(0, 0x3B)},
      {"F2", SDLK_F2, SDL_SCANCODE_F2, 0, K(0, 0x3C)},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, K(0, 0x44)},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, K(8, 0x0E)},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, K(9, 0x0F)},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, K(0, 0x0F)},
      {"keypad 7 without NumLock is Home", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, K(0, 0x47)},
      {"keypad 8 without NumLock is Up", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, K(0, 0x48)},
      {"keypad 9 without NumLock is PgUp", SDLK_KP_9, SDL_SCANCODE_KP_9, 0, K(0, 0x49)},
      {"keypad 4 without NumLock is Left", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, K(0, 0x4B)},
      {"keypad 6 without NumLock is Right", SDLK_KP_6, SDL_SCANCODE_KP_6, 0, K(0, 0x4D)},
      {"keypad 1 without NumLock is End", SDLK_KP_1, SDL_SCANCODE_KP_1, 0, K(0, 0x4F)},
      {"keypad 2 without NumLock is Down", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, K(0, 0x50)},
      {"keypad 3 without NumLock is PgDn", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, K(0, 0x51)},
      {"keypad 7 with NumLock types a digit", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, none},
      {"keypad 3 with NumLock types a digit", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NUM, none},
      {"F12 stays the window's", SDLK_F12, SDL_SCANCODE_F12, 0, none},
      {"a letter comes as text", SDLK_a, SDL_SCANCODE_A, 0, none},
      {"Space comes as text", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, none},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, none},
  };
  for (const KeyCase& c : cases) {
    BiosKey key{0xEE, 0xEE};
    const bool got = plat::sdl::KeyForKeyDown(c.keycode, c.scancode, c.mod, &key);
    ASSERT_EQ(got, c.key.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(key.ascii, c.key->first) << c.what;
      EXPECT_EQ(key.scan, c.key->second) << c.what;
    }
  }
}

struct CharacterCase {
  const char* what;
  char32_t c;
  std::optional<std::pair<int, int>> key;
};

TEST(SdlKeys, TypedCharactersGoThroughTheCodePage) {
  const auto K = [](int a, int s) { return std::optional<std::pair<int, int>>({a, s}); };
  const std::optional<std::pair<int, int>> none;
  const CharacterCase cases[] = {
      {"a", U'a', K(0x61, 0x1E)},
      {"A has the same key", U'A', K(0x41, 0x1E)},
      {"Space", U' ', K(0x20, 0x39)},
      {"7", U'7', K(0x37, 0x08)},
      {"~", U'~', K(0x7E, 0x29)},
      {"á", U'á', K(0xA0, 0)},
      {"ő", U'ő', K(0x93, 0)},
      {"ű", U'ű', K(0x96, 0)},
      {"Ő", U'Ő', K(0xA7, 0)},
      {"Ű", U'Ű', K(0x98, 0)},
      {"not in the code page", U'€', none},
      {"a control character", U'\n', none},
      {"DEL", U'\x7F', none},
      {"a symbol that the code page keeps on a control byte", U'☺', none},
  };
  for (const CharacterCase& c : cases) {
    BiosKey key{0xEE, 0xEE};
    const bool got = plat::KeyForTypedCharacter(c.c, &key);
    ASSERT_EQ(got, c.key.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(key.ascii, c.key->first) << c.what;
      EXPECT_EQ(key.scan, c.key->second) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------
// Colours and pictures.

TEST(SdlPalette, SixBitLevelsWidenByRepeatingTheirTopBits) {
  struct Case {
    std::array<uint8_t, 3> levels;
    uint32_t argb;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0xFF000000u}, {{63, 63, 63}, 0xFFFFFFFFu},       {{0x2A, 0x15, 0x00}, 0xFFAA5500u},
      {{1, 2, 3}, 0xFF04080Cu}, {{0x10, 0x20, 0x30}, 0xFF4182C3u},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::sdl::Argb(c.levels), c.argb);
}

class SdlCompose : public ::testing::Test {
 protected:
  void SetUp() override { plat::InitMachine(m, plat::Settings{}); }
  uint32_t Colour(uint8_t textColour) const {
    const auto rgb = plat::TextColourRgb(m, textColour);
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  void Put(int column, int row, uint8_t ch, uint8_t attr) {
    m.text[static_cast<size_t>(row * 80 + column) * 2] = ch;
    m.text[static_cast<size_t>(row * 80 + column) * 2 + 1] = attr;
  }
  // The 8 x 16 pixels of one cell of a composed text screen.
  std::vector<uint32_t> Cell(int column, int row) const {
    std::vector<uint32_t> out;
    for (int line = 0; line < 16; ++line)
      for (int x = 0; x < 8; ++x)
        out.push_back(pixels[static_cast<size_t>((row * 16 + line) * kPitch + column * 8 + x)]);
    return out;
  }
  plat::sdl::TextDependence Compose(bool blinkOn, bool cursorOn) {
    return plat::sdl::ComposeText(m, blinkOn, cursorOn, pixels.data(), kPitch);
  }

  static constexpr int kPitch = 704;  // wider than the screen: the padding must stay
  static constexpr uint32_t kUntouched = 0x12345678u;
  plat::Machine m;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(static_cast<size_t>(kPitch) * 480, kUntouched);
};

TEST_F(SdlCompose, GraphicsShowsTheVisibleFrameThroughTheDac) {
  plat::SetGraphicsMode(m, false);
  m.dac.rgb[1] = {63, 0, 0};
  m.dac.rgb[2] = {0, 0x2A, 0x15};
  m.frame[0] = 1;
  m.frame[639] = 2;
  m.frame[640] = 14;           // the default table's yellow
  m.frame[640 * 480 - 1] = 1;  // the last visible pixel
  m.frame[640 * 480] = 2;      // video memory past the screen
  plat::sdl::ComposeGraphics(m, pixels.data(), kPitch);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[639], 0xFF00AA55u);
  EXPECT_EQ(pixels[kPitch], 0xFFFFFF55u);
  EXPECT_EQ(pixels[kPitch + 1], 0xFF000000u);
  EXPECT_EQ(pixels[479 * kPitch + 639], 0xFFFF0000u);
  for (int y = 0; y < 480; ++y)
    for (int x = 640; x < kPitch; ++x) ASSERT_EQ(pixels[static_cast<size_t>(y * kPitch + x)], kUntouched);
  // A palette write shows on every pixel of that index at the next composition.
  m.dac.rgb[1] = {0, 0, 63};
  plat::sdl::ComposeGraphics(m, pixels.data(), kPitch);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  EXPECT_EQ(pixels[479 * kPitch + 639], 0xFF0000FFu);
}

TEST_F(SdlCompose, TextCellsAreFontGlyphsInTheirColours) {
  plat::SetTextMode(m, 3);
  m.cursorShape = 0x2607;
  Put(0, 0, 'A', 0x1E);
  Compose(true, true);
  const std::vector<uint32_t> cell = Cell(0, 0);
  const uint32_t yellow = 0xFFFFFF55u, blue = 0xFF0000AAu;
  int ink = 0;
  for (int line = 0; line < 16; ++line) {
    const uint8_t bits = FontTable['A' * FontGlyphBytes + line];
    for (int x = 0; x < 8; ++x) {
      const bool set = (bits >> (7 - x)) & 1;
      ink += set;
      ASSERT_EQ(cell[static_cast<size_t>(line * 8 + x)], set ? yellow : blue)
          << "line " << line << " x " << x;
    }
  }
  EXPECT_GT(ink, 10);
  // The rest of the screen is mode 3's blank: light grey on black shows black.
  for (uint32_t p : Cell(79, 24)) ASSERT_EQ(p, 0xFF000000u);
  // Only 640 x 400 is drawn.
  EXPECT_EQ(pixels[static_cast<size_t>(400 * kPitch)], kUntouched);
  EXPECT_EQ(pixels[static_cast<size_t>(399 * kPitch + 640)], kUntouched);
}

TEST_F(SdlCompose, TextColoursFollowTheDacThroughTheAttributePalette) {
  plat::SetTextMode(m, 3);
  m.cursorShape = 0x2607;
  Put(0, 0, 0xDB, 0x07);  // full block in light grey: DAC entry 7
  Put(1, 0, 0xDB, 0x0F);  // white: entry 63
  Put(2, 0, 0xDB, 0x06);  // brown: entry 20
  plat::PortWrite(m, 0x3C8, 7);
  for (int i = 0; i < 3; ++i) plat::PortWrite(m, 0x3C9, 20);
  Compose(true, true);
  for (uint32_t p : Cell(0, 0)) ASSERT_EQ(p, 0xFF515151u);
  for (uint32_t p : Cell(1, 0)) ASSERT_EQ(p, 0xFFFFFFFFu);
  for (uint32_t p : Cell(2, 0)) ASSERT_EQ(p, 0xFFAA5500u);
}

TEST_F(SdlCompose, BlinkingCharactersHideInTheOffPhase) {
  plat::SetTextMode(m, 3);
  m.cursorShape = 0x2607;
  Put(0, 0, 'A', 0x1E);
  EXPECT_FALSE(Compose(false, true).blink);
  Put(0, 0, 'A', 0x9E);
  EXPECT_TRUE(Compose(false, true).blink);
  for (uint32_t p : Cell(0, 0)) ASSERT_EQ(p, 0xFF0000AAu);
  Compose(true, true);
  const std::vector<uint32_t> on = Cell(0, 0);
  EXPECT_NE(std::count(on.begin(), on.end(), 0xFFFFFF55u), 0);
}

TEST_F(SdlCompose, CursorShowsAtTheConsolePositionWhileItsShapeIsVisible) {
  plat::SetTextMode(m, 3);
  m.console.cx = 3;
  m.console.cy = 2;
  Put(2, 1, ' ', 0x07);
  const uint32_t grey = Colour(7), black = 0xFF000000u;
  const auto expectRows = [&](int first, int last, const char* what) {
    const std::vector<uint32_t> cell = Cell(2, 1);
    for (int line = 0; line < 16; ++line)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(cell[static_cast<size_t>(line * 8 + x)], line >= first && line <= last ? grey : black)
            << what << " line " << line;
  };
  m.cursorShape = 0x0607;  // the mode set's cursor
  EXPECT_TRUE(Compose(true, true).cursor);
  expectRows(13, 14, "0607h");
  EXPECT_TRUE(Compose(true, false).cursor);
  expectRows(99, 99, "0607h in the off phase");
  m.cursorShape = 0x0506;
  Compose(true, true);
  expectRows(11, 12, "0506h");
  m.cursorShape = 0x2607;
  EXPECT_FALSE(Compose(true, true).cursor);
  expectRows(99, 99, "2607h hides it");
}

TEST(SdlCursorRows, ShapesOfBothCellHeights) {
  struct Case {
    uint16_t shape;
    bool visible;
    int first, last;
  };
  const Case cases[] = {
      {0x0607, true, 13, 14}, {0x0506, true, 11, 12}, {0x0007, true, 1, 14},  {0x0707, true, 15, 15},
      {0x0D0E, true, 13, 14}, {0x000F, true, 0, 15},  {0x0E1F, true, 14, 15}, {0x2607, false, 0, 0},
      {0x0706, false, 0, 0},  {0x2000, false, 0, 0},
  };
  for (const Case& c : cases) {
    int first = -1, last = -1;
    ASSERT_EQ(plat::sdl::CursorRows(c.shape, &first, &last), c.visible) << std::hex << c.shape;
    if (c.visible) {
      EXPECT_EQ(first, c.first) << std::hex << c.shape;
      EXPECT_EQ(last, c.last) << std::hex << c.shape;
    }
  }
}

TEST_F(SdlCompose, TheDriversTextPointerIsComposedNotWritten) {
  plat::SetTextMode(m, 3);
  m.cursorShape = 0x2607;
  plat::MouseReset(m);  // (320, 96): column 41, row 13
  plat::MouseShow(m);
  const auto before = m.text;
  Compose(true, true);
  for (uint32_t p : Cell(40, 12)) ASSERT_EQ(p, Colour(7));  // 07h AND 77h XOR 77h = 70h
  for (uint32_t p : Cell(39, 12)) ASSERT_EQ(p, 0xFF000000u);
  EXPECT_EQ(m.text, before);
}

// ---------------------------------------------------------------------------
// The screen that stays, without allocating.

TEST(SdlScreenThatStays, SameTextAsTheModelForEveryKindOfScreen) {
  plat::Machine m;
  plat::InitMachine(m, plat::Settings{});
  const std::vector<std::pair<const char*, std::function<void()>>> screens = {
      {"blank mode 3", [&] { plat::SetTextMode(m, 3); }},
      {"the probe's lines", [&] { probe::WriteText(m.text.data()); }},
      {"zero bytes, one character low down",
       [&] {
         m.text.fill(0);
         m.text[(10 * 80 + 5) * 2] = 'x';
       }},
      {"every cell a three-byte character",
       [&] {
         for (size_t i = 0; i < m.text.size(); i += 2) m.text[i] = 0xC4;  // ─
       }},
      {"trailing blanks and zeros dropped",
       [&] {
         plat::SetTextMode(m, 3);
         m.text[0] = 0x93;  // ő
         m.text[2] = 0;
         m.text[(24 * 80 + 79) * 2] = 0x98;  // Ű in the last cell
       }},
  };
  for (const auto& [what, make] : screens) {
    make();
    std::vector<char> out(plat::sdl::kStayingCapacity + 16, '\x7F');
    const size_t n = plat::sdl::ScreenThatStaysInto(m, out.data(), plat::sdl::kStayingCapacity);
    EXPECT_EQ(std::string(out.data(), n), plat::ScreenThatStays(m)) << what;
    for (size_t i = plat::sdl::kStayingCapacity; i < out.size(); ++i) ASSERT_EQ(out[i], '\x7F') << what;
  }
}

TEST(SdlScreenThatStays, ASmallBufferGetsWholeCharactersAndNothingPastIt) {
  plat::Machine m;
  plat::InitMachine(m, plat::Settings{});
  plat::SetTextMode(m, 3);
  for (int i = 0; i < 10; ++i) m.text[static_cast<size_t>(i) * 2] = 0xC4;  // ─, three bytes each
  const std::string full = plat::ScreenThatStays(m);
  // capacity -> bytes written: whole characters only, the line's end when it fits.
  const std::pair<size_t, size_t> cases[] = {{0, 0},  {1, 0},   {2, 0},   {3, 3},   {4, 3},
                                             {10, 9}, {29, 27}, {30, 30}, {31, 31}, {40, 31}};
  ASSERT_EQ(full.size(), 31u);
  for (const auto& [capacity, bytes] : cases) {
    std::vector<char> out(capacity + 8, '\x7F');
    const size_t n = plat::sdl::ScreenThatStaysInto(m, out.data(), capacity);
    EXPECT_EQ(n, bytes) << capacity;
    EXPECT_EQ(std::string(out.data(), n), full.substr(0, n)) << capacity;
    for (size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], '\x7F') << capacity;
  }
}

// ---------------------------------------------------------------------------
// The probe in a real X server.

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The environment of this process with some variables set and some removed.
std::vector<std::string> Environment(const std::map<std::string, std::string>& set,
                                     const std::vector<std::string>& unset) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (set.count(name) || std::find(unset.begin(), unset.end(), name) != unset.end()) continue;
    env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// A child process whose standard output (and optionally error) the test reads.
struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string outText, errText;
  size_t seen = 0;  // WaitFor finds lines after the previous one it found
  std::string dir;  // the child's current folder

  // The child runs in a folder of its own, so that whatever it saves (F12 screenshots) stays
  // out of the build tree.
  void Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::string dirTemplate = testing::TempDir() + "qv-sdl-probe-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    dir = dirTemplate;
    int o[2], e[2];
    ASSERT_EQ(pipe2(o, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(e, O_CLOEXEC), 0);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing outlives a test that was killed
      dup2(o[1], STDOUT_FILENO);
      dup2(e[1], STDERR_FILENO);
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, STDIN_FILENO);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    close(o[1]);
    close(e[1]);
    out = o[0];
    err = e[0];
    fcntl(out, F_SETFL, O_NONBLOCK);
    fcntl(err, F_SETFL, O_NONBLOCK);
  }

  void Read(int timeoutMs) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) <= 0) return;
    char buffer[4096];
    ssize_t n;
    while (out >= 0 && (n = read(out, buffer, sizeof buffer)) > 0)
      outText.append(buffer, static_cast<size_t>(n));
    while (err >= 0 && (n = read(err, buffer, sizeof buffer)) > 0)
      errText.append(buffer, static_cast<size_t>(n));
  }

  // Waits for a line of standard output that starts with text, after the last one found.
  bool WaitFor(const std::string& text, int timeoutMs = 10000) {
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
      size_t at = seen;
      while ((at = outText.find(text, at)) != std::string::npos) {
        if (at == 0 || outText[at - 1] == '\n') {
          seen = at + text.size();
          return true;
        }
        ++at;
      }
      if (NowMs() >= end) return false;
      Read(50);
    }
  }

  // The exit code (128 + n after signal n), or -1 when it has not ended in time.
  int Wait(int timeoutMs = 10000) {
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        for (int i = 0; i < 5; ++i) Read(20);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (NowMs() >= end) return -1;
      Read(20);
    }
  }

  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
    if (err >= 0) close(err);
  }
};

// Runs a command to its end; answers its standard output (empty on failure).
std::string RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     int* code = nullptr) {
  Child c;
  c.Start(argv, env);
  const int exitCode = c.Wait(20000);
  if (code) *code = exitCode;
  return exitCode == 0 ? c.outText : std::string();
}

std::string ProbeAsanOptions() {
  // The X and GL client libraries keep memory to the end of the process; that is theirs.
  const char* given = std::getenv("ASAN_OPTIONS");
  return std::string(given && *given ? given : "") + (given && *given ? ":" : "") + "detect_leaks=0";
}

TEST(SdlNoDisplay, OpeningTheWindowFailsWith69AndOneLineNamingTheCause) {
  Child c;
  c.Start({QV_SDL_PROBE}, Environment({{"SDL_VIDEODRIVER", "x11"}, {"ASAN_OPTIONS", ProbeAsanOptions()}},
                                      {"DISPLAY", "WAYLAND_DISPLAY", "QV_HOST"}));
  EXPECT_EQ(c.Wait(), 69);
  // The console before the first mode set is standard output, and stays so.
  EXPECT_EQ(c.outText, "start\n");
  ASSERT_FALSE(c.errText.empty());
  EXPECT_EQ(c.errText.find('\n'), c.errText.size() - 1) << c.errText;
  EXPECT_NE(c.errText.find("gfxread: no display"), std::string::npos) << c.errText;
  EXPECT_NE(c.errText.find("DISPLAY"), std::string::npos) << c.errText;
}

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return 0xFF000000u | uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

// Reads a binary PPM (P6, maxval 255).
bool ParsePpm(const std::string& bytes, Image* image) {
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> image->w >> image->h >> maxval;
  if (magic != "P6" || maxval != 255 || image->w <= 0 || image->h <= 0) return false;
  in.get();
  const size_t n = static_cast<size_t>(image->w) * image->h * 3;
  image->rgb.resize(n);
  in.read(reinterpret_cast<char*>(image->rgb.data()), static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

// One X server for the tests of this file.
class SdlWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb")) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const int64_t end = NowMs() + 15000;
    while (NowMs() < end && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 200) <= 0) continue;
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
  }

  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }

  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    haveXdotool_ = OnPath("xdotool");
  }

  std::vector<std::string> Env() const {
    return Environment({{"DISPLAY", display_}, {"ASAN_OPTIONS", ProbeAsanOptions()}},
                       {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "QV_HOST", "XAUTHORITY"});
  }

  std::string Xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "/usr/bin/env");
    args.insert(args.begin() + 1, "xdotool");
    return RunToEnd(args, Env());
  }

  // Starts the probe and finds its window by its title.
  void StartProbe() {
    probe_.Start({QV_SDL_PROBE}, Env());
    ASSERT_TRUE(probe_.WaitFor("ready")) << probe_.outText << probe_.errText;
    if (!haveXdotool_) {
      // Without xdotool the window is where SDL centres it on the 1024 x 768 screen.
      x_ = (1024 - 640) / 2;
      y_ = (768 - 480) / 2;
      return;
    }
    std::string id;
    for (int i = 0; i < 50 && id.empty(); ++i) {
      id = Xdotool({"search", "--name", "^ZORBIKAN #10$"});
      if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(id.empty()) << "no window titled ZORBIKAN #10";
    window_ = id.substr(0, id.find('\n'));
    const std::string geometry = Xdotool({"getwindowgeometry", "--shell", window_});
    std::istringstream lines(geometry);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("X=", 0) == 0) x_ = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) y_ = std::stoi(line.substr(2));
      if (line.rfind("WIDTH=", 0) == 0) w_ = std::stoi(line.substr(6));
      if (line.rfind("HEIGHT=", 0) == 0) h_ = std::stoi(line.substr(7));
    }
    ASSERT_EQ(w_, 640) << geometry;
    ASSERT_EQ(h_, 480) << geometry;
    Xdotool({"windowfocus", window_});
  }

  void Move(int wx, int wy) { Xdotool({"mousemove", std::to_string(x_ + wx), std::to_string(y_ + wy)}); }
  void Key(const std::string& name) { Xdotool({"key", name}); }

  Image Shot() const {
    Image image;
    const std::string ppm = RunToEnd(
        {"/usr/bin/env", "import", "-display", display_, "-window", "root", "-depth", "8", "ppm:-"}, Env());
    if (!ParsePpm(ppm, &image)) image = Image{};
    return image;
  }

  // Takes screenshots until check finds the screen right (it explains what is wrong).
  void ExpectScreen(const std::function<std::string(const Image&)>& check, const char* what) {
    std::string problem = "no screenshot";
    const int64_t end = NowMs() + 8000;
    while (NowMs() < end) {
      const Image image = Shot();
      if (image.w >= x_ + 640 && image.h >= y_ + 480) {
        problem = check(image);
        if (problem.empty()) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ADD_FAILURE() << what << ": " << problem;
  }

  // The probe's bands, with entry 1 in the given levels.
  std::string CheckBands(const Image& image, const uint8_t* firstLevels) const {
    for (int band = 0; band < probe::kBands; ++band) {
      uint32_t expected;
      if (band == 0) {
        expected = plat::sdl::Argb({firstLevels[0], firstLevels[1], firstLevels[2]});
      } else if (band < 4) {
        expected = plat::sdl::Argb(
            {probe::kBandLevels[band][0], probe::kBandLevels[band][1], probe::kBandLevels[band][2]});
      } else {
        expected = 0xFFFFFF55u;  // entry 14 of the default table
      }
      for (int y = 0; y < 480; ++y)
        for (int x = band * probe::kBandWidth; x < (band + 1) * probe::kBandWidth; ++x)
          if (image.At(x_ + x, y_ + y) != expected) {
            char s[128];
            std::snprintf(s, sizeof s, "band %d at (%d, %d) shows %08X, not %08X", band, x, y,
                          image.At(x_ + x, y_ + y), expected);
            return s;
          }
    }
    return {};
  }

  static inline pid_t server_ = -1;
  static inline std::string display_;
  bool haveXdotool_ = false;
  Child probe_;
  std::string window_;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

TEST_F(SdlWindow, ShowsThePatternTakesKeysAndClicksAndLeavesTheFarewell) {
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  ExpectScreen([&](const Image& i) { return CheckBands(i, probe::kBandLevels[0]); },
               "the pattern in mode 101h");
  if (!haveXdotool_) GTEST_SKIP() << "xdotool is not installed: keys and clicks not tested";

  Move(320, 240);
  EXPECT_TRUE(probe_.WaitFor("move 320 240")) << probe_.outText;
  const std::pair<const char*, const char*> keys[] = {
      {"a", "key 61 1E"},     {"Return", "key 0D 1C"},    {"Escape", "key 1B 01"},
      {"Up", "key 00 48"},    {"Next", "key 00 51"},      {"F1", "key 00 3B"},
      {"F10", "key 00 44"},   {"KP_Home", "key 00 47"},   {"KP_Enter", "key 0D 1C"},
      {"space", "key 20 39"}, {"BackSpace", "key 08 0E"},
  };
  for (const auto& [name, line] : keys) {
    Key(name);
    EXPECT_TRUE(probe_.WaitFor(line)) << name << "\n" << probe_.outText.substr(probe_.seen);
  }
  // F12 is the window's: the key after it is the next thing the probe reads.
  Key("F12");
  Key("b");
  EXPECT_TRUE(probe_.WaitFor("key 62 30")) << probe_.outText.substr(probe_.seen);
  EXPECT_EQ(probe_.outText.substr(probe_.seen).find("key 00 86"), std::string::npos);
  // xdotool types a letter outside the keymap by remapping a spare key code for a moment; a
  // window that reads the key before the new mapping has reached it sees the old symbol, so
  // the letter gets up to three tries.
  bool typed = false;
  for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
    Xdotool({"type", "ő"});
    typed = probe_.WaitFor("key 93 00", 4000);
  }
  EXPECT_TRUE(typed) << probe_.outText.substr(probe_.seen);

  // At 1x the last column and row are 639 and 479; out across the right edge from the top
  // row is the screensaver's corner (640, 0), out across the bottom edge reaches 480.
  Move(639, 0);
  EXPECT_TRUE(probe_.WaitFor("move 639 0")) << probe_.outText.substr(probe_.seen);
  Xdotool({"click", "1"});
  EXPECT_TRUE(probe_.WaitFor("click 639 0 1")) << probe_.outText.substr(probe_.seen);
  Move(660, 0);
  EXPECT_TRUE(probe_.WaitFor("move 640 0")) << probe_.outText.substr(probe_.seen);
  Move(100, 479);
  EXPECT_TRUE(probe_.WaitFor("move 100 479")) << probe_.outText.substr(probe_.seen);
  Xdotool({"click", "3"});
  EXPECT_TRUE(probe_.WaitFor("click 100 479 2")) << probe_.outText.substr(probe_.seen);
  Move(100, 500);
  EXPECT_TRUE(probe_.WaitFor("move 100 480")) << probe_.outText.substr(probe_.seen);
  // Leaving the window over its top-left corner stops the pointer there, and it stays
  // while the system pointer wanders outside.
  Move(320, 240);
  EXPECT_TRUE(probe_.WaitFor("move 320 240")) << probe_.outText.substr(probe_.seen);
  Xdotool({"mousemove", std::to_string(x_ - 50), std::to_string(y_ - 50)});
  Key("c");
  EXPECT_TRUE(probe_.WaitFor("key 63 2E")) << probe_.outText.substr(probe_.seen);
  Xdotool({"mousemove", "1000", "760"});
  Xdotool({"mousemove", "5", "700"});
  Key("d");
  EXPECT_TRUE(probe_.WaitFor("key 64 20")) << probe_.outText.substr(probe_.seen);
  const std::string outside = probe_.outText.substr(0, probe_.seen);
  const size_t lastMove = outside.rfind("move ");
  ASSERT_NE(lastMove, std::string::npos);
  EXPECT_EQ(outside.substr(lastMove, outside.find('\n', lastMove) - lastMove), "move 0 0") << outside;
  EXPECT_GT(outside.find("key 63 2E"), lastMove) << "the pointer moved while outside:\n" << outside;
  Move(320, 240);

  // A palette write alone changes the picture.
  Key("p");
  ASSERT_TRUE(probe_.WaitFor("palette"));
  ExpectScreen([&](const Image& i) { return CheckBands(i, probe::kChangedLevels); }, "entry 1 changed");

  // The text screen: 640 x 400 in the middle of the 640 x 480 window, as composed.
  Key("t");
  ASSERT_TRUE(probe_.WaitFor("text"));
  plat::Machine m;
  plat::InitMachine(m, plat::Settings{});
  plat::SetTextMode(m, 3);
  m.cursorShape = 0x2607;
  plat::PortWrite(m, 0x3C8, 7);
  for (int i = 0; i < 3; ++i) plat::PortWrite(m, 0x3C9, probe::kGreyLevel);
  probe::WriteText(m.text.data());
  std::vector<uint32_t> expected(640 * 400);
  plat::sdl::ComposeText(m, true, true, expected.data(), 640);
  ExpectScreen(
      [&](const Image& i) -> std::string {
        for (int y = 0; y < 480; ++y)
          for (int x = 0; x < 640; ++x) {
            const uint32_t want =
                (y < 40 || y >= 440) ? 0xFF000000u : expected[static_cast<size_t>((y - 40) * 640 + x)];
            if (i.At(x_ + x, y_ + y) != want) {
              char s[128];
              std::snprintf(s, sizeof s, "(%d, %d) shows %08X, not %08X", x, y, i.At(x_ + x, y_ + y), want);
              return s;
            }
          }
        return {};
      },
      "the text screen");

  Key("q");
  EXPECT_EQ(probe_.Wait(), 0) << probe_.errText;
  EXPECT_TRUE(probe_.WaitFor("Viszontlátásra!\n", 100)) << probe_.outText;
}

TEST_F(SdlWindow, AClickWhileTheProgramWaitsForAKeyHoldsNothingUp) {
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  if (!haveXdotool_) GTEST_SKIP() << "xdotool is not installed";
  Move(320, 240);
  ASSERT_TRUE(probe_.WaitFor("move 320 240")) << probe_.outText;
  Key("k");
  ASSERT_TRUE(probe_.WaitFor("waiting")) << probe_.outText;
  Xdotool({"click", "1"});
  Key("z");
  EXPECT_TRUE(probe_.WaitFor("read 7A")) << probe_.outText.substr(probe_.seen);
  Key("q");
  EXPECT_EQ(probe_.Wait(), 0);
}

TEST_F(SdlWindow, LongWorkShowsWhatItHasDrawnBeforeItEnds) {
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  ExpectScreen([&](const Image& i) { return CheckBands(i, probe::kBandLevels[0]); },
               "the pattern in mode 101h");
  if (!haveXdotool_) GTEST_SKIP() << "xdotool is not installed";
  Key("l");
  // The first band turns yellow while the probe still reads, without a query.
  const uint8_t yellow[3] = {0x3F, 0x3F, 0x15};
  ExpectScreen([&](const Image& i) { return CheckBands(i, yellow); }, "the yellow first band");
  probe_.Read(50);
  EXPECT_EQ(probe_.outText.find("worked"), std::string::npos) << "shown only after the work";
  EXPECT_TRUE(probe_.WaitFor("worked", 10000)) << probe_.outText;
  Key("q");
  EXPECT_EQ(probe_.Wait(), 0);
}

// The wheel's notches (X buttons 4 and 5) reach the driver's counter, away from the user as
// negative; a burst of them comes whole, ahead of the key typed after it, and presses no button.
TEST_F(SdlWindow, WheelNotchesReachTheDriverInOrder) {
  if (!haveXdotool_) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  Move(320, 240);
  ASSERT_TRUE(probe_.WaitFor("move 320 240")) << probe_.outText;
  Xdotool({"click", "5"});
  EXPECT_TRUE(probe_.WaitFor("wheel 1\n")) << probe_.outText.substr(probe_.seen);
  Xdotool({"click", "4"});
  EXPECT_TRUE(probe_.WaitFor("wheel -1\n")) << probe_.outText.substr(probe_.seen);
  Xdotool({"click", "--repeat", "5", "--delay", "1", "5"});
  Key("x");
  ASSERT_TRUE(probe_.WaitFor("key 78 2D")) << probe_.outText.substr(probe_.seen);
  // What came between the last answer and the key: notches only, five in all.
  std::istringstream burst(probe_.outText.substr(0, probe_.seen));
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(burst, line)) lines.push_back(line);
  int notches = 0;
  for (auto it = lines.rbegin() + 1; it != lines.rend() && it->rfind("wheel -1", 0) != 0; ++it) {
    ASSERT_EQ(it->rfind("wheel ", 0), 0u) << "not a notch: " << *it;
    notches += std::stoi(it->substr(6));
  }
  EXPECT_EQ(notches, 5) << probe_.outText;
  Key("q");
  EXPECT_EQ(probe_.Wait(), 0) << probe_.errText;
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheRunWithZero) {
  if (!haveXdotool_) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  Move(320, 240);
  Key("w");
  EXPECT_TRUE(probe_.WaitFor("closing")) << probe_.outText;
  EXPECT_EQ(probe_.Wait(), 0) << probe_.errText;
}

TEST_F(SdlWindow, TheShellRunsWhileTheWindowAnswersAndWhatIsTypedThereGoesNowhere) {
  if (!haveXdotool_) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_NO_FATAL_FAILURE(StartProbe());
  Move(320, 240);
  Key("s");
  ASSERT_TRUE(probe_.WaitFor("key 73 1F"));
  // The blank text screen of the shell, shown while the program runs.
  ExpectScreen(
      [&](const Image& i) -> std::string {
        for (int y = 0; y < 480; y += 7)
          for (int x = 0; x < 640; x += 5)
            if (x >= 16 || y >= 56)  // the cursor may blink in the first cell
              if (i.At(x_ + x, y_ + y) != 0xFF000000u)
                return "not blank at " + std::to_string(x) + ", " + std::to_string(y);
        return {};
      },
      "the shell's text screen");
  Key("a");
  ASSERT_TRUE(probe_.WaitFor("shell 00", 15000)) << probe_.outText;
  ExpectScreen([&](const Image& i) { return CheckBands(i, probe::kBandLevels[0]); },
               "the pattern after the shell");
  Key("x");
  EXPECT_TRUE(probe_.WaitFor("key ")) << probe_.outText;
  EXPECT_EQ(probe_.outText.substr(probe_.seen, 5), "78 2D") << probe_.outText;
  Key("q");
  EXPECT_EQ(probe_.Wait(), 0) << probe_.errText;
}

}  // namespace
