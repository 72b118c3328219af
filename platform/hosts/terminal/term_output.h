// The text screen as the terminal shows it: composing a frame from the machine (pointer,
// blink, the DAC's colours) and the bytes that turn one shown frame into the next.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/locale_text.h"
#include "platform/machine/machine.h"

namespace vt {

// How colours reach the terminal: none (bold, dim and reverse stand in), the 8 ANSI
// colours (bold brightens), the 16 ANSI colours, the 256-colour palette, 24-bit.
enum class ColourDepth : uint8_t { kMono, kAnsi8, kAnsi16, k256, kTrue };

// The depth for the environment's COLORTERM and NO_COLOR (nullptr when unset) and the
// terminfo colour count (negative when the terminal description has none).
ColourDepth ChooseColourDepth(const char* colorterm, const char* noColor, int terminfoColours);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One cell as shown: the code-page byte and the colours it appears in, already resolved
// through the DAC (so a palette change is a change of the cell).
struct Cell {
  uint8_t ch = ' ';
  Rgb fg, bg;
  friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Frame {
  std::array<Cell, kColumns * kRows> cells{};
  bool cursorVisible = false;
  uint8_t cursorColumn = 1, cursorRow = 1;  // from 1
};

// The frame that the machine's text screen shows now: the cells of plat::PresentedText
// (with the driver's text pointer), the DAC's current colours, blinking characters
// hidden in the off phase (blinkOn false). hasBlink, when given, says whether a visible
// blinking cell is on the screen (then the blink phase is a deadline worth waking for).
Frame ComposeFrame(const plat::Machine& m, bool blinkOn, bool* hasBlink = nullptr);

// How the frame reaches one terminal. The default is an ECMA-48 (ANSI) terminal in UTF-8
// with the screen at its top-left.
struct Output {
  ColourDepth depth = ColourDepth::kAnsi16;
  int left = 0, top = 0;  // the screen's top-left cell in the terminal, counted from 0

  // Moves and the cursor's modes: in our own ANSI forms (CUP, DECTCEM, the synchronized
  // update 2026) for a terminal whose description places the cursor the ANSI way; else the
  // description's own strings (cup through move, civis, cnorm; either may be empty).
  bool ansi = true;
  std::function<std::string(int row, int column)> move;  // from 1, in the terminal
  std::string hideCursor, showCursor;

  // Colours and attributes: ANSI SGR numbers, merged into one sequence; or, where the
  // description sets colours otherwise, reset (sgr0), then the attributes, then
  // colour(index, background) with an index of the depth's palette (16 ANSI colours, or
  // 256), each a string of the description.
  bool ansiColours = true;
  std::string reset, bold, dim, reverse;
  std::function<std::string(int index, bool background)> colour;
  // The attributes that the terminal has (monochrome brightness, bold for the bright
  // colours of an 8-colour terminal).
  bool hasBold = true, hasDim = true, hasReverse = true;

  // Characters: the code page in the user's character set (nullptr: UTF-8); and, for the
  // box drawing that the set lacks, the terminal's alternate character set: the byte that
  // shows code-page byte b there (0: not drawn that way) and the strings that switch to it
  // and back.
  const lt::GlyphTable* glyphs = nullptr;
  std::array<char, 256> alternate{};
  std::string enterAlternate, leaveAlternate;

  // The terminal wraps after its last column and cannot be told not to: the bottom-right
  // cell, when it is the terminal's own, is left alone so that the screen never scrolls.
  bool skipLastCell = false;
};

// The bytes that bring a terminal showing `previous` (nullptr: unknown, draw everything)
// to `next`: for each changed cell its position when the cursor is not already there, its
// SGR when its colours differ from the last one sent (a blank needs only its background),
// and the character in the user's set. Nothing for an unchanged frame. On an ANSI terminal
// the update is bracketed in synchronized-update mode 2026 with the cursor hidden while
// drawing, so no half-drawn screen is ever seen.
std::string RenderFrame(const Frame* previous, const Frame& next, const Output& out);
// The same on the default ANSI terminal in UTF-8 at the top-left, at a depth.
std::string RenderFrame(const Frame* previous, const Frame& next, ColourDepth depth);

// The screen that stays, without allocating, for a signal handler: the model's
// plat::ScreenThatStaysInto. PrepareGlyphs, once beforehand, makes this and the
// renderer's glyph tables.
using plat::ScreenThatStaysInto;
inline constexpr size_t kStayingTextCapacity = plat::kStayingCapacity;
void PrepareGlyphs();

// The nearest colour of the 256-colour palette's cube and grey ramp (16..255; the first
// 16 follow the user's theme and are avoided), and of the 16 ANSI colours (in ANSI
// order: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8..15
// bright), with the VGA's own colours as the ANSI reference.
uint8_t Nearest256(Rgb c);
uint8_t NearestAnsi(Rgb c, int count);

// The SGR sequence (ESC [ ... m) that sets these colours at a depth.
std::string SgrFor(Rgb fg, Rgb bg, ColourDepth depth);
// The bytes that set these colours on a terminal (the SGR above on an ANSI terminal with
// all its attributes).
std::string SgrFor(Rgb fg, Rgb bg, const Output& out);

// Drops the padding of a terminfo string ($<5>, $<2*/>): no terminal emulator needs it, and
// a terminal with XON/XOFF flow control does without.
std::string WithoutPadding(const std::string& s);

}  // namespace vt
