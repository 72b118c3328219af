// The intro's two full-screen pictures and the sparkle screensaver of the top-right corner.
#include "gfx/intro.h"

#include "gfx/display.h"
#include "gfx/pictures.h"
#include "input/mouse.h"
#include "platform/dos.h"

namespace {

constexpr int kSparkleCount = 50;
constexpr uint16_t kLastAge = 10;

struct Sparkle {
  uint16_t x, y;  // centre: 5 .. 638, 5 .. 478
  uint16_t age;   // 1 .. 10, also the colour it is drawn in
};
Sparkle Sparkles[kSparkleCount + 1];  // 1 .. 50

void PlaceSparkle(Sparkle& s) {
  s.x = static_cast<uint16_t>(5 + dos::Random(634));
  s.y = static_cast<uint16_t>(5 + dos::Random(474));
}

// The 3 x 3 square and an arm of one pixel on each side. Arms past the right edge run
// on into the next row, and the lowest arm of a star on row 478 lies below the screen.
void DrawSparkle(const Sparkle& s, uint8_t colour) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx)
      PutPixel(static_cast<uint16_t>(s.x + dx), static_cast<uint16_t>(s.y + dy), colour);
  }
  PutPixel(s.x, static_cast<uint16_t>(s.y - 2), colour);
  PutPixel(static_cast<uint16_t>(s.x - 2), s.y, colour);
  PutPixel(static_cast<uint16_t>(s.x + 2), s.y, colour);
  PutPixel(s.x, static_cast<uint16_t>(s.y + 2), colour);
}

bool PointerInCorner() { return PointerX() == 640 && PointerY() == 0; }

}  // namespace

void PlayIntro() {
  SetGraphicsMode();
  MousePresent = MouseReset();
  ShowFullScreenPicture(19);
  WaitAnyInput(19);
  ShowFullScreenPicture(21);
  WaitAnyInput(21);
}

void ShowScreensaver() {
  dos::Randomize();
  for (int i = 1; i <= kSparkleCount; ++i) {
    PlaceSparkle(Sparkles[i]);
    Sparkles[i].age = static_cast<uint16_t>(1 + dos::Random(9));
  }
  // The stars shine in the default palette that the mode set loads: ages 1 .. 10 are
  // blue, green, cyan, red, magenta, brown, light grey, dark grey, light blue, light green.
  SetGraphicsMode();
  do {
    for (int i = 1; i <= kSparkleCount; ++i) {
      Sparkle& s = Sparkles[i];
      DrawSparkle(s, static_cast<uint8_t>(s.age));
      ++s.age;
      dos::Delay(10);
      if (s.age == kLastAge + 1) {
        s.age = 0;
        DrawSparkle(s, 0);
        PlaceSparkle(s);
        s.age = 1;
      }
    }
    // Only after a whole pass: the corner and the keyboard are looked at twice a second.
  } while (PointerInCorner() && !dos::KeyPressed() && !dos::QuitRequested());
  // The waiting key is left for the reader; the pointer steps out of the corner so that
  // the stars do not come back at once.
  if (dos::KeyPressed()) SetPointer(639, 1);
}
