// The text screen: colour or monochrome, the colour translation, and the drawing
// operations of the text-mode reader (cells, areas, strings, the frame, the title line).
#include "text/text_screen.h"

#include "archive/numbers.h"
#include "input/mouse.h"
#include "platform/dos.h"

uint8_t ColourDisplay = 1;
uint16_t VideoSegment = dos::kColourSegment;

namespace {

constexpr uint8_t kColumns = 80;
constexpr uint8_t kRows = 25;

// Box-drawing and symbol bytes of the code page.
constexpr char kHorizontal = '\xC4';   // ─
constexpr char kVertical = '\xB3';     // │
constexpr char kTopLeft = '\xDA';      // ┌
constexpr char kTopRight = '\xBF';     // ┐
constexpr char kBottomLeft = '\xC0';   // └
constexpr char kBottomRight = '\xD9';  // ┘
constexpr char kTeeRight = '\xC3';     // ├
constexpr char kTeeLeft = '\xB4';      // ┤
constexpr char kTeeDown = '\xC2';      // ┬
constexpr char kTeeUp = '\xC1';        // ┴

std::string Run(char c, int count) { return std::string(static_cast<size_t>(count), c); }
std::string Ch(char c) { return std::string(1, c); }

// Strings are Pascal strings: at most 255 bytes.
std::string Capped(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

void ConWriteString(const std::string& s) {
  dos::ConWrite(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

// The heading of the help text, 28 characters: "Hogyan használd a Zorbikant!"
constexpr char kHelpHeading[] = "Hogyan haszn\xA0ld a Zorbikant!";  // \xA0 á
static_assert(sizeof kHelpHeading - 1 == 28);

// Row 2 is written as three strings back to back; the issue number is the middle one.
// "│                         ∙ ZORBIKAN #"
constexpr char kRow2Head[] = "\xB3                         \xF9 ZORBIKAN #";
constexpr char kRow2Number[] = "10";
// " ≈ Borzangok ∙               │    /    │"
constexpr char kRow2Tail[] = " \xF7 Borzangok \xF9               \xB3    /    \xB3";
static_assert(sizeof kRow2Head - 1 + sizeof kRow2Number - 1 + sizeof kRow2Tail - 1 == 80);

// The block-letter labels of the button bar, one string per box of the bar.
// clang-format off
// "│   ▄   │   ▄   │  ▄█▄  │ ▄▄▄ ▄▄▄ ▄ ▄ ▄▄▄ │ ▄▄  ▄▄▄ ▄▄▄ │                      │"
constexpr char kRow22[] =
    "\xB3   \xDC   "
    "\xB3   \xDC   "
    "\xB3  \xDC\xDB\xDC  "
    "\xB3 \xDC\xDC\xDC \xDC\xDC\xDC \xDC \xDC \xDC\xDC\xDC "
    "\xB3 \xDC\xDC  \xDC\xDC\xDC \xDC\xDC\xDC "
    "\xB3                      \xB3";
// "│ ▄████ │ ████▄ │ ▀███▀ │ █▄▄ █▄█ █ █ █▄  │ █ █ █ █ █▄▄ │                      │"
constexpr char kRow23[] =
    "\xB3 \xDC\xDB\xDB\xDB\xDB "
    "\xB3 \xDB\xDB\xDB\xDB\xDC "
    "\xB3 \xDF\xDB\xDB\xDB\xDF "
    "\xB3 \xDB\xDC\xDC \xDB\xDC\xDB \xDB \xDB \xDB\xDC  "
    "\xB3 \xDB \xDB \xDB \xDB \xDB\xDC\xDC "
    "\xB3                      \xB3";
// "│  ▀█▀▀ │ ▀▀█▀  │  ███  │ ▄▄█ █ █ ▀█▀ █▄▄ │ █▄▀ █▄█ ▄▄█ │                      │"
constexpr char kRow24[] =
    "\xB3  \xDF\xDB\xDF\xDF "
    "\xB3 \xDF\xDF\xDB\xDF  "
    "\xB3  \xDB\xDB\xDB  "
    "\xB3 \xDC\xDC\xDB \xDB \xDB \xDF\xDB\xDF \xDB\xDC\xDC "
    "\xB3 \xDB\xDC\xDF \xDB\xDC\xDB \xDC\xDC\xDB "
    "\xB3                      \xB3";
// clang-format on
static_assert(sizeof kRow22 - 1 == 80 && sizeof kRow23 - 1 == 80 && sizeof kRow24 - 1 == 80);

std::string TitleOf(const CatalogueEntry& e) {
  const uint8_t length = e.titleLength <= sizeof e.title ? e.titleLength : sizeof e.title;
  return std::string(reinterpret_cast<const char*>(e.title), length);
}

}  // namespace

std::string UpperCopy(const std::string& s) {
  std::string out = s.substr(0, 255);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void SelectDisplay() {
  ColourDisplay = 1;
  VideoSegment = dos::kColourSegment;
  bool answered = false;
  const uint8_t code = dos::ReadDisplayCombination(&answered);
  const bool monoAdapter = answered && code == 1;
  bool mono = UpperCopy(dos::ParamStr(1)).find("MONO") != std::string::npos;
  if (!mono) mono = UpperCopy(dos::ParamStr(2)).find("MONO") != std::string::npos || monoAdapter;
  if (mono) {
    // The switch alone leaves the cell memory where the colour adapter has it.
    VideoSegment = dos::kColourSegment;
    ColourDisplay = 0;
  }
  if (dos::StartVideoMode() == 7) {
    VideoSegment = dos::kMonoSegment;
    ColourDisplay = 0;
  }
}

void SetTextColour(uint8_t colour) {
  if (!ColourDisplay) {
    switch (colour) {
      case 1:
      case 8:
        colour = 0;
        break;
      case 10:
      case 11:
      case 14:
        colour = 7;
        break;
      case 139:
        colour = 135;
        break;
      default:
        break;
    }
  }
  dos::ConTextColor(colour);
}

void SetBackColour(uint8_t colour) {
  if (!ColourDisplay) {
    if (colour == 1)
      colour = 0;
    else if (colour == 3)
      colour = 7;
  }
  dos::ConTextBackground(colour);
}

void PutCell(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background, uint8_t character) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  uint8_t* memory = dos::TextMemory(VideoSegment);
  if (memory == nullptr) return;
  const uint8_t attribute = ColourDisplay ? static_cast<uint8_t>(foreground + 16 * background) : 7;
  const uint32_t at = (row - 1u) * 160u + (column - 1u) * 2u;
  memory[at] = character;
  memory[at + 1] = attribute;
}

void ClearArea(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  MouseHide();
  dos::ConWindow(x1, y1, x2, y2);
  SetBackColour(1);
  dos::ConClrScr();
  dos::ConWindow(1, 1, kColumns, kRows);
  MouseShow();
}

void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background, const std::string& text) {
  MouseHide();
  dos::ConGotoXY(column, row);
  SetTextColour(foreground);
  SetBackColour(background);
  ConWriteString(Capped(text));
  MouseShow();
}

void DrawFrame() {
  dos::ConClrScr();
  SetBackColour(1);
  SetTextColour(11);
  dos::ConWindow(1, 1, kColumns, kRows);
  MouseHide();
  // Each of rows 1 to 24 fills its row and wraps the cursor onto the next one.
  ConWriteString(Ch(kTopLeft) + Run(kHorizontal, 68) + Ch(kTeeDown) + Run(kHorizontal, 9) + Ch(kTopRight));
  ConWriteString(kRow2Head);
  ConWriteString(kRow2Number);
  ConWriteString(kRow2Tail);
  ConWriteString(Ch(kBottomLeft) + Run(kHorizontal, 68) + Ch(kTeeUp) + Run(kHorizontal, 9) +
                 Ch(kBottomRight));
  ConWriteString(Ch(kTopLeft) + Run(kHorizontal, 78) + Ch(kTopRight));
  ConWriteString(Ch(kTeeRight) + Run(kHorizontal, 19) + Ch(kTeeLeft) + Run(' ', 37) + Ch(kTeeRight) +
                 Run(kHorizontal, 20) + Ch(kTeeLeft));
  ConWriteString(Ch(kTeeRight) + Run(kHorizontal, 78) + Ch(kTeeLeft));
  for (int row = 7; row <= 19; ++row) ConWriteString(Ch(kVertical) + Run(' ', 78) + Ch(kVertical));
  ConWriteString(Ch(kBottomLeft) + Run(kHorizontal, 78) + Ch(kBottomRight));
  ConWriteString(Ch(kTopLeft) + Run(kHorizontal, 7) + Ch(kTeeDown) + Run(kHorizontal, 7) + Ch(kTeeDown) +
                 Run(kHorizontal, 7) + Ch(kTeeDown) + Run(kHorizontal, 17) + Ch(kTeeDown) +
                 Run(kHorizontal, 13) + Ch(kTeeDown) + Run(kHorizontal, 22) + Ch(kTopRight));
  ConWriteString(kRow22);
  ConWriteString(kRow23);
  ConWriteString(kRow24);
  // The bottom row stops one cell short: writing its last cell would scroll the screen.
  ConWriteString(Ch(kBottomLeft) + Run(kHorizontal, 7) + Ch(kTeeUp) + Run(kHorizontal, 7) + Ch(kTeeUp) +
                 Run(kHorizontal, 7) + Ch(kTeeUp) + Run(kHorizontal, 17) + Ch(kTeeUp) + Run(kHorizontal, 13) +
                 Ch(kTeeUp) + Run(kHorizontal, 22));
  MouseShow();
  PutCell(kColumns, kRows, 11, 1, static_cast<uint8_t>(kBottomRight));
}

void DrawListSelection(const ListSelection& s) {
  if (const CatalogueEntry* before = s.previous) {
    WriteAt(static_cast<uint8_t>(before->x), static_cast<uint8_t>(before->y), 11, 1, TitleOf(*before));
  }
  const std::string title = s.title ? TitleOf(*s.title) : std::string();
  if (const CatalogueEntry* now = s.current) {
    WriteAt(static_cast<uint8_t>(now->x), static_cast<uint8_t>(now->y), 0, 3, TitleOf(*now));
  }
  WriteAt(25, 5, 11, 1, title);
}

// The title line is written with the whole screen as the window; the page's window is set
// again afterwards.
void BeginMenuTitle(const std::string& title) {
  dos::ConWindow(1, 1, kColumns, kRows);
  WriteAt(23, 5, 11, 1, std::string(35, ' '));
  WriteAt(static_cast<uint8_t>((80 - static_cast<int>(title.size())) / 2), 5, 11, 1, title);
}

void EndMenuTitle() { dos::ConWindow(3, 7, 79, 19); }

void ShowLoadingMessage() {
  MouseHide();
  dos::ConGotoXY(37, 12);
  dos::ConWrite("T\x94lt\x94k...");
  MouseShow();
}

void ClearTextArea() { ClearArea(3, 7, 79, 19); }

void DrawEntryTitle(uint8_t x, uint8_t y, uint8_t ink, uint8_t paper, const std::string& title) {
  WriteAt(x, y, ink, paper, title);
}

// A page is written through the window inside the frame, with the driver's pointer hidden.
void BeginPageText() {
  dos::ConWindow(3, 7, 79, 19);
  MouseHide();
}
void EndPageText() { MouseShow(); }

void PutPageByte(uint8_t b) { dos::ConWrite(b); }

void FullScreenWindow() { dos::ConWindow(1, 1, kColumns, kRows); }

void DrawPageCounter(uint8_t page, uint8_t count) {
  WriteAt(73, 2, 14, 1, ZeroPad2(page));
  WriteAt(76, 2, 14, 1, ZeroPad2(count));
}

void DrawHelpTitle() {
  MouseHide();
  dos::ConWindow(1, 1, kColumns, kRows);
  constexpr uint8_t length = sizeof kHelpHeading - 1;
  WriteAt((kColumns - length) / 2 + 1, 5, 11, 1, kHelpHeading);
  dos::ConWindow(3, 7, 79, 19);
  MouseShow();
}
