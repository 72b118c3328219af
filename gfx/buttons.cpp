// The button bar's images: loaded once from the picture file, written into bank 4 per button state.
#include "gfx/buttons.h"

#include "archive/archive.h"
#include "archive/unpack.h"
#include "gfx/display.h"
#include "gfx/picture_directory.h"
#include "gfx/picture_store.h"
#include "gfx/screen_layout.h"
#include "platform/dos.h"

namespace {

constexpr uint16_t kIconCount = 12;
constexpr uint8_t kFirstIconPicture = 22;  // icon n is picture 21 + n
constexpr uint32_t kIconBytes = 6200;
constexpr uint32_t kHeaderSize = 800;
constexpr uint16_t kBarBank = 4;
// The run time's report for a failed allocation (heap overflow).
constexpr int kHeapOverflow = 203;

struct IconEntry {
  uint16_t widthLess1, heightLess1;
  uint8_t* pixels;  // width x height palette indices, row by row
};
// The table of icons 1 .. 12 (entry n - 1), in the pool like the images themselves.
IconEntry* IconTable = nullptr;

uint8_t IconHeader[kHeaderSize];

void* TakeFromPool(uint32_t size) {
  void* block = dos::HeapAlloc(size);
  if (block == nullptr) FatalIoStop(kHeapOverflow);
  return block;
}

uint32_t PieceSize(uint8_t k, uint8_t j) {
  const uint32_t size = PictureDirectory[k - 1][j - 1];
  return size < kPieceBufferSize ? size : kPieceBufferSize;
}

// Each state of a button is an image at a place of its own in bar coordinates.
struct ButtonImage {
  uint16_t icon, bx, by;
};
constexpr ButtonImage kPrevEnabled{1, 28, 15}, kPrevDisabled{2, 30, 15};     // an earlier page / the first
constexpr ButtonImage kBackEnabled{6, 108, 16}, kBackDisabled{5, 109, 13};   // list, pager, help / main menu
constexpr ButtonImage kNextEnabled{10, 154, 13}, kNextDisabled{9, 159, 14};  // a later page / the last
constexpr ButtonImage kHelpEnabled{8, 269, 13}, kHelpDisabled{7, 270, 12};   // help not shown / shown
constexpr ButtonImage kSaveOn{11, 401, 13}, kSaveOff{12, 401, 14};           // saveMode 1 / anything else

void DrawButton(const ButtonImage& b) {
  HidePointer();
  DrawIcon(b.icon, b.bx, b.by);
  ShowPointer();
}

}  // namespace

void LoadIcons() {
  IconTable = static_cast<IconEntry*>(TakeFromPool(sizeof(IconEntry) * kIconCount));
  for (uint16_t n = 1; n <= kIconCount; ++n) {
    IconEntry& icon = IconTable[n - 1];
    icon.pixels = static_cast<uint8_t*>(TakeFromPool(kIconBytes));
    const uint8_t k = static_cast<uint8_t>(kFirstIconPicture + n - 1);
    const uint32_t headerSize = PieceSize(k, kHeaderPieceWord);
    ReadExactly(PictureStore, PictureOffset(k), PackedPieceBuffer, headerSize);
    UnpackChunk(PackedPieceBuffer, headerSize, IconHeader, kHeaderSize);
    icon.widthLess1 = static_cast<uint16_t>((IconHeader[8] << 8 | IconHeader[9]) - 1);
    icon.heightLess1 = static_cast<uint16_t>((IconHeader[10] << 8 | IconHeader[11]) - 1);
    const uint32_t dataSize = PieceSize(k, kFirstDataWord);
    ReadNext(PictureStore, PackedPieceBuffer, dataSize);
    UnpackChunk(PackedPieceBuffer, dataSize, icon.pixels, kIconBytes);
  }
}

void DrawIcon(uint16_t icon, uint16_t bx, uint16_t by) {
  if (IconTable == nullptr || icon < 1 || icon > kIconCount) return;
  const IconEntry& e = IconTable[icon - 1];
  if (Display.currentBank != kBarBank) SelectBank(kBarBank);
  uint8_t* window = dos::VideoWindow();
  uint32_t next = 0;
  for (uint32_t row = by; row <= uint32_t{by} + e.heightLess1; ++row) {
    for (uint32_t column = bx; column <= uint32_t{bx} + e.widthLess1; ++column) {
      // An image larger than its block has nothing more to show.
      if (next == kIconBytes) return;
      // Window offsets are 16-bit: a place below the bar wraps inside the window.
      const uint16_t offset = static_cast<uint16_t>((row - 1) * 640 + column + 255);
      window[offset] = e.pixels[next++];
    }
  }
}

void DrawPrevButton(bool enabled) { DrawButton(enabled ? kPrevEnabled : kPrevDisabled); }
void DrawBackButton(bool enabled) { DrawButton(enabled ? kBackEnabled : kBackDisabled); }
void DrawNextButton(bool enabled) { DrawButton(enabled ? kNextEnabled : kNextDisabled); }
void DrawHelpButton(bool enabled) { DrawButton(enabled ? kHelpEnabled : kHelpDisabled); }
void DrawSaveButton(uint8_t saveMode) { DrawButton(saveMode == 1 ? kSaveOn : kSaveOff); }
