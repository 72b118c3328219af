// The text-mode reader's widgets: buttons, the big-digit clock, the star screensaver,
// the start screens and the waits.
#include "text/widgets.h"

#include <cstring>

#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "archive/numbers.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "text/text_screen.h"

namespace {

// The three rows of a button's block letters, drawn from row 22 at its column.
struct ButtonArt {
  uint8_t column;
  const char* rows[3];
};

// "  ▄  " / "▄████" / " ▀█▀▀": a left arrow.
constexpr ButtonArt kPrevArt = {3, {"  \xDC  ", "\xDC\xDB\xDB\xDB\xDB", " \xDF\xDB\xDF\xDF"}};
// "  ▄  " / "████▄" / "▀▀█▀ ": a right arrow.
constexpr ButtonArt kNextArt = {11, {"  \xDC  ", "\xDB\xDB\xDB\xDB\xDC", "\xDF\xDF\xDB\xDF "}};
// "  ▄█▄  " / " ▀███▀ " / "  ███  ": an upward arrow.
constexpr ButtonArt kBackArt = {18, {"  \xDC\xDB\xDC  ", " \xDF\xDB\xDB\xDB\xDF ", "  \xDB\xDB\xDB  "}};
// "▄▄▄ ▄▄▄ ▄ ▄ ▄▄▄" / "█▄▄ █▄█ █ █ █▄ " / "▄▄█ █ █ ▀█▀ █▄▄": SAVE.
constexpr ButtonArt kSaveArt = {
    27,
    {"\xDC\xDC\xDC \xDC\xDC\xDC \xDC \xDC \xDC\xDC\xDC", "\xDB\xDC\xDC \xDB\xDC\xDB \xDB \xDB \xDB\xDC ",
     "\xDC\xDC\xDB \xDB \xDB \xDF\xDB\xDF \xDB\xDC\xDC"}};

constexpr uint8_t kEnabledColour = 11;  // light cyan
constexpr uint8_t kDisabledColour = 8;  // dark grey
constexpr uint8_t kSavingColour = 139;  // light cyan, blinking

// BigDigitTable: three rows of three cells for each digit.
constexpr const char* kBigDigitTable[10][3] = {
    {"\xDC\xDC\xDC", "\xDB \xDB", "\xDB\xDC\xDB"},     // 0  ▄▄▄ █ █ █▄█
    {"  \xDC", "  \xDB", "  \xDB"},                    // 1    ▄   █   █
    {"\xDC\xDC\xDC", "\xDC\xDC\xDB", "\xDB\xDC\xDC"},  // 2  ▄▄▄ ▄▄█ █▄▄
    {"\xDC\xDC\xDC", " \xDC\xDB", "\xDC\xDC\xDB"},     // 3  ▄▄▄  ▄█ ▄▄█
    {"\xDC \xDC", "\xDB\xDC\xDB", "  \xDB"},           // 4  ▄ ▄ █▄█   █
    {"\xDC\xDC\xDC", "\xDB\xDC\xDC", "\xDC\xDC\xDB"},  // 5  ▄▄▄ █▄▄ ▄▄█
    {"\xDC\xDC\xDC", "\xDB\xDC\xDC", "\xDB\xDC\xDB"},  // 6  ▄▄▄ █▄▄ █▄█
    {"\xDC\xDC\xDC", "  \xDB", "  \xDB"},              // 7  ▄▄▄   █   █
    {"\xDC\xDC\xDC", "\xDB\xDC\xDB", "\xDB\xDC\xDB"},  // 8  ▄▄▄ █▄█ █▄█
    {"\xDC\xDC\xDC", "\xDB\xDC\xDB", "\xDC\xDC\xDB"},  // 9  ▄▄▄ █▄█ ▄▄█
};

constexpr char kSeparatorDot = '\xDF';  // ▀

// The clock as last read from the DOS clock, and what it last drew.
struct ClockState {
  uint16_t hour, minute, second, hundredths;
  uint16_t lastSecond;  // 255 at start, so that the first tick blinks
  uint16_t lastMinute;  // 255 at start and after a full redraw: the digits are drawn
  uint8_t separatorColour;
};
ClockState Clock = {0, 0, 0, 0, 255, 255, 0};

// StarGlyphs, by phase 1 .. 10: a star grows from nothing to a * and shrinks again.
// space, · (FAh), ∙ (F9h), ■ (FEh), *, ■, ∙, ∙, ·, space
uint8_t StarGlyphs[11];
constexpr uint8_t kStarGlyphValues[11] = {0, 0x20, 0xFA, 0xF9, 0xFE, 0x2A, 0xFE, 0xF9, 0xF9, 0xFA, 0x20};

struct StarRecord {
  uint8_t column, row, endPhase, phase;
};
constexpr int kStarCount = 20;

// The screen-image chunk that CopyScreenImage copies (the one loaded last for it).
uint16_t screenImageChunk = 1;

void ConWriteString(const char* s) { dos::ConWrite(s); }

void DrawButton(const ButtonArt& art, uint8_t colour, bool wholeScreen) {
  if (wholeScreen) dos::ConWindow(1, 1, 80, 25);
  SetTextColour(colour);
  MouseHide();
  for (uint8_t i = 0; i < 3; ++i) {
    dos::ConGotoXY(art.column, static_cast<uint8_t>(22 + i));
    ConWriteString(art.rows[i]);
  }
  MouseShow();
  SetTextColour(kEnabledColour);
}

uint8_t RandomBelow(uint32_t n) { return static_cast<uint8_t>(dos::Random(n)); }

}  // namespace

void DrawPrevButton(bool enabled) { DrawButton(kPrevArt, enabled ? kEnabledColour : kDisabledColour, true); }
void DrawNextButton(bool enabled) { DrawButton(kNextArt, enabled ? kEnabledColour : kDisabledColour, true); }
void DrawBackButton(bool enabled) { DrawButton(kBackArt, enabled ? kEnabledColour : kDisabledColour, true); }

// Drawn in whatever console window is active, as the save toggle may flip mid-page.
void DrawSaveButton(uint8_t saveMode) { DrawButton(kSaveArt, saveMode ? kSavingColour : kEnabledColour, false); }

void DrawBigNumber(uint8_t column, uint8_t row, const std::string& text) {
  MouseHide();
  SetTextColour(11);
  for (size_t i = 0; i < text.size() && i < 255; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      const uint8_t left = static_cast<uint8_t>(column + 4 * i);
      for (uint8_t r = 0; r < 3; ++r) {
        dos::ConGotoXY(left, static_cast<uint8_t>(row + r));
        ConWriteString(kBigDigitTable[c - '0'][r]);
      }
    }
    // One show per character: the driver's counter never rises above shown, so the
    // surplus leaves a later single hide effective.
    MouseShow();
  }
}

void ClockTick() {
  SetTextColour(11);
  const dos::TimeOfDay now = dos::GetTime();
  Clock.hour = now.hour;
  Clock.minute = now.minute;
  Clock.second = now.second;
  Clock.hundredths = now.hundredths;
  if (Clock.second != Clock.lastSecond) BlinkSeparator();
  // Only the minute is compared: an hour that changes alone shows with the next minute.
  if (Clock.minute != Clock.lastMinute) {
    DrawBigNumber(60, 22, ZeroPad2(Clock.hour));
    DrawBigNumber(70, 22, ZeroPad2(Clock.minute));
    Clock.lastMinute = Clock.minute;
  }
}

void BlinkSeparator() {
  MouseHide();
  Clock.lastSecond = Clock.second;
  Clock.separatorColour = Clock.separatorColour == 11 ? 1 : 11;
  SetTextColour(Clock.separatorColour);
  dos::ConGotoXY(68, 23);
  dos::ConWrite(static_cast<uint8_t>(kSeparatorDot));
  dos::ConGotoXY(68, 24);
  dos::ConWrite(static_cast<uint8_t>(kSeparatorDot));
  MouseShow();
}

void RequestClockRedraw() { Clock.lastMinute = 255; }

void ShowScreensaver() {
  SetBackColour(0);
  SetTextColour(7);
  MouseHide();
  dos::ConWindow(1, 1, 80, 25);
  dos::ConClrScr();
  MouseShow();

  std::memcpy(StarGlyphs, kStarGlyphValues, sizeof StarGlyphs);
  dos::Randomize();
  StarRecord stars[kStarCount + 1] = {};
  for (int i = 1; i <= kStarCount; ++i) {
    StarRecord& s = stars[i];
    s.column = static_cast<uint8_t>(RandomBelow(78) + 1);
    s.row = static_cast<uint8_t>(RandomBelow(24) + 1);
    s.phase = static_cast<uint8_t>(RandomBelow(10) + 1);
    s.endPhase = s.phase;
  }

  do {
    for (int i = 1; i <= kStarCount; ++i) {
      StarRecord& s = stars[i];
      // Stars stay off column 80, where the pointer rests, so it need not be hidden.
      dos::ConWindow(1, 1, 80, 25);
      dos::ConTextColor(7);  // not translated: the stars are light grey on any display
      dos::ConGotoXY(s.column, s.row);
      dos::ConWrite(StarGlyphs[s.phase]);

      s.phase = static_cast<uint8_t>(s.phase + 1);
      if (s.phase == 11) s.phase = 1;
      if (s.phase == s.endPhase) {
        dos::ConGotoXY(s.column, s.row);
        dos::ConWrite(static_cast<uint8_t>(' '));
        s.phase = static_cast<uint8_t>(RandomBelow(10) + 1);
        s.column = static_cast<uint8_t>(RandomBelow(79) + 1);
        s.row = static_cast<uint8_t>(RandomBelow(24) + 1);
      }
      dos::Delay(10);
    }
  } while (PointerColumn() == 80 && PointerRow() == 1 && !dos::KeyPressed());

  // Out of the corner, so that the key's own step does not start the saver again.
  if (dos::KeyPressed()) SetPointerCell(79, 1);
  RequestClockRedraw();
}

void ShowStartScreens() {
  MouseHide();
  if (!ColourDisplay) {
    uint8_t* memory = dos::TextMemory(VideoSegment);
    for (uint32_t at = 1; at < dos::kTextMemorySize; at += 2) memory[at] = 15;
  }
  for (uint16_t chunk = kFirstStartScreenChunk; chunk <= kLastStartScreenChunk; ++chunk) {
    LoadChunk(chunk);
    screenImageChunk = chunk;
    CopyScreenImage();
    WaitAnyInput();
  }
  MouseShow();
}

void CopyScreenImage() {
  uint8_t* memory = dos::TextMemory(VideoSegment);
  uint32_t size = screenImageChunk <= kChunkCount ? UnpackedSize[screenImageChunk] : 0;
  // A screen image never reaches past the screen, nor past the text buffer.
  if (size > dos::kTextMemorySize) size = dos::kTextMemorySize;
  // In monochrome only the characters are copied: the white-on-black attributes stay.
  const uint32_t step = ColourDisplay ? 1 : 2;
  for (uint32_t at = 0; at < size; at += step) memory[at] = TextBuffer[at];
}

void WaitAnyInput() {
  while (!dos::KeyPressed() && !LeftButtonDown() && !RightButtonDown()) {
  }
  while (LeftButtonDown()) {
  }
  while (RightButtonDown()) {
  }
  DropWheelNotches();
  if (dos::KeyPressed()) {
    if (dos::ReadKey() == 0) dos::ReadKey();
  }
}
