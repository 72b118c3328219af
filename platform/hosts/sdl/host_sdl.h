// The SDL2 host: the 640 x 480 screen, and the text screens, in a window of the desktop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/hosts/host.h"

namespace plat {

// A program's window icon: width x height pixels of four bytes (red, green, blue, alpha),
// rows from the top; none while rgba is null. The pixels must outlive the host.
struct WindowIcon {
  int width = 0, height = 0;
  const uint8_t* rgba = nullptr;
};

// The host itself; one per process (it owns the window and SDL's video subsystem). The
// window shows the program's icon.
Host* MakeSdlHost(const WindowIcon& icon = {});

// The user closed the window in this run. The reader then ends as on quitting, without
// its pauses: from the moment of the request every delay returns at once.
bool QuitRequested();

// The pieces of the host that are plain tables and arithmetic, for the tests. Window
// sizes are in the window system's points, output sizes in the renderer's pixels (the
// two differ on a HiDPI screen).
namespace sdl {

constexpr int kScreenWidth = 640;
constexpr int kGraphicsHeight = 480;  // mode 101h
constexpr int kTextHeight = 400;      // mode 3: 25 rows of 16-pixel cells

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a screen of logicalW x logicalH lands in an output of outW x outH pixels: the
// largest whole-number scale when at least 1 fits, else the largest fractional scale with
// the shape kept; centred, with black borders around it.
Rect FitScreen(int outW, int outH, int logicalW, int logicalH);

// What maps the pointer: the window's size in points, the renderer's output in pixels,
// and the kind of screen shown.
struct PointerGeometry {
  int windowW = kScreenWidth, windowH = kGraphicsHeight;
  int outputW = kScreenWidth, outputH = kGraphicsHeight;
  bool graphics = true;
};

// The mouse driver's position for the system pointer at window point (wx, wy), before
// the driver's range clamps it. In the graphics mode each window point gives the unit
// under its centre: at 1x the window's columns give 0..639 and its rows 0..479; at 2x and
// above the screen's last column (row) gives 640 (480), as the last point of the screen's
// width is x = 640 (so the top-right corner is the screensaver's (640, 0)). Points on the
// borders count as the nearest edge, those past the right (bottom) edge as 640 (480).
// In text mode the units are the driver's: 8 a character cell, x 0..639, y 0..199.
void DriverPosition(const PointerGeometry& g, int wx, int wy, int* x, int* y);

// The window point that stands for a pointer that left the window, last seen at
// (lastWx, lastWy) and now at (outWx, outWy) in window points: across the right (bottom)
// edge from the window's last column (row) it is the point past that edge, as a mouse
// pushed against the driver's range stops at its end (640, 480); otherwise the last
// point stays.
void LeavingPoint(const PointerGeometry& g, int lastWx, int lastWy, int outWx, int outWy, int* wx, int* wy);

// The BIOS key (ASCII, scan code) for a key that SDL reports as pressed: the keys that
// type no character (Enter, Esc, arrows, the keypad with NumLock off, function keys,
// Backspace, Tab...). keycode is an SDL_Keycode, scancode an SDL_Scancode, modifiers
// SDL's SDL_Keymod bits. Answers false for keys that reach the program as typed
// characters (KeyForTypedCharacter) or not at all (F12, modifiers).
bool KeyForKeyDown(int32_t keycode, int32_t scancode, uint16_t modifiers, BiosKey* key);

// Typed characters (KeyboardEvent.key, SDL's text input) become keys through the model's
// KeyForTypedCharacter.

// A DAC entry (6-bit levels) as an ARGB8888 pixel, each level widened by Level8.
constexpr uint32_t Argb(const std::array<uint8_t, 3>& levels) {
  return 0xFF000000u | uint32_t{Level8(levels[0] & 63)} << 16 | uint32_t{Level8(levels[1] & 63)} << 8 |
         uint32_t{Level8(levels[2] & 63)};
}

// The visible 640 x 480 of video memory through the DAC, into rows of pitch pixels.
void ComposeGraphics(const Machine& m, uint32_t* pixels, int pitch);

// The cursor's pixel rows inside a 16-row cell for a BIOS cursor shape, or false when the
// shape hides it (bit 5 of the start line, or a start below the end). Shapes of the CGA's
// 8-line cell (end line below 8) are scaled as the VGA BIOS's cursor emulation does:
// 0607h covers rows 13 and 14.
bool CursorRows(uint16_t shape, int* first, int* last);

// The text screen as shown into 640 x 400 pixels: the cells of PresentedText (with the
// driver's pointer) in the FontTable glyphs, colours through the attribute palette and
// the DAC, blinking characters hidden while blinkOn is false, the cursor at the console's
// position while its shape is visible and cursorOn. Answers whether the picture depends
// on blinkOn (a blinking character) or on cursorOn (a visible cursor), in the flags.
// The host takes both phases from hosts/pacing.h.
struct TextDependence {
  bool blink = false, cursor = false;
};
TextDependence ComposeText(const Machine& m, bool blinkOn, bool cursorOn, uint32_t* pixels, int pitch);

// Everything that the composed screen is made of, as bytes: two captures are equal exactly
// when composing would give the same picture, so a host shows a screen only when it changed.
// With phases, the blink and cursor phases in effect are part of it (each 0 or 1, or 2 where
// the screen does not depend on it).
struct ShownPhases {
  uint8_t blink = 2, cursor = 2;
};
void CaptureShown(const Machine& m, const ShownPhases* phases, std::vector<uint8_t>* out);

// The screen that stays without allocating, for a signal handler: the model's
// plat::ScreenThatStaysInto.
using plat::ScreenThatStaysInto;
inline constexpr size_t kStayingCapacity = plat::kStayingCapacity;

}  // namespace sdl
}  // namespace plat
