// The graphical screen's layout: the software pointer with its save-under, the title bar, the list area.
#include "gfx/screen_layout.h"

#include <string>
#include <string_view>

#include "archive/numbers.h"
#include "gfx/display.h"
#include "gfx/text_draw.h"
#include "input/mouse.h"

namespace {

constexpr int kSpriteSize = 16;
constexpr uint8_t kOutline = 231, kFill = 255;

// Rows from the top, columns from the left: '.' transparent, 'o' outline, '#' fill.
constexpr std::string_view kSpriteRows[kSpriteSize] = {
    "oo..............",  // 1
    "o#o.............",  // 2
    "o##o............",  // 3
    "o###o...........",  // 4
    "o####o..........",  // 5
    "o#####o.........",  // 6
    "o######o........",  // 7
    "o#######o.......",  // 8
    "o########o......",  // 9
    "o#####ooooo.....",  // 10
    "o##o##o.........",  // 11
    "o#o.o##o........",  // 12
    "oo..o##o........",  // 13
    "o....o##o.......",  // 14
    ".....o##o.......",  // 15
    "......ooo.......",  // 16
};

constexpr uint8_t SpriteByte(char c) { return c == 'o' ? kOutline : c == '#' ? kFill : 0; }

struct Sprite {
  uint8_t at[kSpriteSize + 1][kSpriteSize + 1];  // [sy][sx], both from 1
};

constexpr Sprite MakeSprite() {
  Sprite s{};
  for (int sy = 1; sy <= kSpriteSize; ++sy) {
    for (int sx = 1; sx <= kSpriteSize; ++sx) s.at[sy][sx] = SpriteByte(kSpriteRows[sy - 1][sx - 1]);
  }
  return s;
}

constexpr Sprite PointerSprite = MakeSprite();

struct PointerState {
  uint8_t visible = 0;
  uint16_t px = 0, py = 0;                                   // the mouse position of the last poll
  uint16_t ox = 0, oy = 0;                                   // where the sprite was drawn
  uint8_t saveUnder[kSpriteSize + 1][kSpriteSize + 1] = {};  // [sy][sx]
};
PointerState Pointer;

std::string TitleOf(const CatalogueEntry& e) {
  return std::string(reinterpret_cast<const char*>(e.title), e.titleLength);
}

// Title-bar texts are centred over the bar's left part: (640 - 8 * length) div 2 - 80.
uint16_t TitleX(uint32_t length) {
  return static_cast<uint16_t>(static_cast<uint16_t>(640 - 8 * length) / 2 - 80);
}

}  // namespace

void ShowPointer() {
  if (!MousePresent || Pointer.visible) return;
  Pointer.visible = 1;
  // The square is saved whole, also where it runs off the screen: the offsets read there
  // are the ones that HidePointer writes back, so nothing changes at those places.
  for (int sy = 1; sy <= kSpriteSize; ++sy) {
    for (int sx = 1; sx <= kSpriteSize; ++sx) {
      Pointer.saveUnder[sy][sx] =
          GetPixel(static_cast<uint16_t>(Pointer.px + sx), static_cast<uint16_t>(Pointer.py + sy));
    }
  }
  for (int sy = 1; sy <= kSpriteSize; ++sy) {
    for (int sx = 1; sx <= kSpriteSize; ++sx) {
      const uint8_t b = PointerSprite.at[sy][sx];
      if (b != 0 && Pointer.px + sx < 640 && Pointer.py + sy < 480) {
        PutPixel(static_cast<uint16_t>(Pointer.px + sx), static_cast<uint16_t>(Pointer.py + sy), b);
      }
    }
  }
}

void HidePointer() {
  if (!MousePresent || !Pointer.visible) return;
  Pointer.visible = 0;
  for (int sy = 1; sy <= kSpriteSize; ++sy) {
    for (int sx = 1; sx <= kSpriteSize; ++sx) {
      if (PointerSprite.at[sy][sx] != 0) {
        PutPixel(static_cast<uint16_t>(Pointer.ox + sx), static_cast<uint16_t>(Pointer.oy + sy),
                 Pointer.saveUnder[sy][sx]);
      }
    }
  }
}

void TrackPointer() {
  if (!MousePresent) return;
  Pointer.py = PointerY();
  Pointer.px = PointerX();
  if ((Pointer.px != Pointer.ox || Pointer.py != Pointer.oy) && Pointer.visible) {
    HidePointer();
    ShowPointer();
  }
  Pointer.ox = Pointer.px;
  Pointer.oy = Pointer.py;
}

void PlacePointer(uint16_t x, uint16_t y) {
  Pointer.px = Pointer.ox = x;
  Pointer.py = Pointer.oy = y;
}

void DrawListSelection(const ListSelection& s) {
  HidePointer();
  if (s.previous != nullptr) DrawText(s.previous->x, s.previous->y, 48, 0, TitleOf(*s.previous));
  if (s.current != nullptr) DrawText(s.current->x, s.current->y, 255, 142, TitleOf(*s.current));
  BlankBar(29, 93, 51, 0, 0);
  static const CatalogueEntry kNoTitle{};
  const CatalogueEntry& entry = s.title != nullptr ? *s.title : kNoTitle;
  DrawText(TitleX(entry.titleLength), 93, 48, 0, TitleOf(entry));
  ShowPointer();
}

void DrawHelpTitle() {
  HidePointer();
  BlankBar(29, 93, 51, 0, 1);
  const std::string heading = "Hogyan haszn\xA0ld a Zorbikant!";  // "Hogyan használd a Zorbikant!"
  DrawText(TitleX(static_cast<uint32_t>(heading.size())), 93, 48, 0, heading);
  ShowPointer();
}

void BeginMenuTitle(const std::string& title) {
  HidePointer();
  BlankBar(29, 93, 51, 0, 1);
  DrawText(static_cast<uint16_t>((640 - 8 * static_cast<int>(title.size())) / 2 - 80), 93, 48, 0, title);
}

void EndMenuTitle() { ShowPointer(); }

void ShowLoadingMessage() {
  // Centred: x = (640 - 8 * 9) div 2.
  DrawText(284, 240, 255, 0, "T\x94lt\x94k...");
}

void ClearTextArea() { ClearListArea(); }

void DrawEntryTitle(uint16_t x, uint16_t y, uint8_t ink, uint8_t paper, const std::string& title) {
  DrawText(x, y, ink, paper, title);
}

// The pointer stays hidden while a page is drawn glyph by glyph.
void BeginPageText() { HidePointer(); }
void EndPageText() { ShowPointer(); }

void DrawPageCounter(uint8_t page, uint8_t count) {
  HidePointer();
  DrawText(535, 93, 48, 0, ZeroPad2(page) + " / " + ZeroPad2(count));
  ShowPointer();
}

void ClearListArea() {
  HidePointer();
  for (int i = 1; i <= 17; ++i) BlankBar(14, static_cast<uint16_t>(114 + 16 * i), 76, 0, 0);
  ShowPointer();
}
