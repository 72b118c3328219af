// Pictures of the picture store on the screen (full screen, centred, at a place) and as PCX files.
#include "gfx/pictures.h"

#include <cstring>
#include <string>

#include "archive/archive.h"
#include "archive/numbers.h"
#include "archive/unpack.h"
#include "gfx/display.h"
#include "gfx/picture_directory.h"
#include "gfx/picture_store.h"
#include "gfx/screen_layout.h"
#include "input/mouse.h"
#include "platform/bios_keys.h"
#include "platform/dos.h"

namespace {

constexpr uint32_t kHeaderSize = 800;
constexpr uint32_t kPieceSize = 32768;  // pixels of every data piece but the last
constexpr uint32_t kPaletteAt = 32;     // the header's 256 entries of red, green, blue
constexpr uint16_t kHalfWindow = 0x8000;

// The header buffer in the program's data that ShowPicture and DrawPictureAt share.
uint8_t HeaderBuffer[kHeaderSize];
// ShowFullScreenPicture has one of its own, so the intro's calls leave ShowPicture's alone.
uint8_t FullScreenHeader[kHeaderSize];

// The picture being drawn by ShowPicture and DrawPictureAt.
struct PictureDrawing {
  uint16_t widthLess1, heightLess1;
  uint8_t nextPiece;  // directory word of the next data piece
};
PictureDrawing Drawing;

bool IsPicture(uint8_t k) { return k >= 1 && k <= kPictureCount; }

// Packed bytes of piece word j of picture k; a word past the row names no piece.
uint32_t PieceSize(uint8_t k, uint8_t j) {
  if (j < kHeaderPieceWord || j > kPictureWords) return 0;
  const uint32_t size = PictureDirectory[k - 1][j - 1];
  return size < kPieceBufferSize ? size : kPieceBufferSize;
}

uint16_t HeaderWord(const uint8_t* header, uint32_t at) {
  return static_cast<uint16_t>(header[at] << 8 | header[at + 1]);  // high byte first
}

// Reads piece j from where the picture file stands and unpacks at most capacity bytes.
void ReadPiece(uint8_t k, uint8_t j, uint8_t* destination, uint32_t capacity) {
  const uint32_t size = PieceSize(k, j);
  ReadNext(PictureStore, PackedPieceBuffer, size);
  UnpackChunk(PackedPieceBuffer, size, destination, capacity);
}

// Positions the picture file at picture k and unpacks its header piece.
void ReadHeader(uint8_t k, uint8_t* header) {
  const uint32_t size = PieceSize(k, kHeaderPieceWord);
  ReadExactly(PictureStore, PictureOffset(k), PackedPieceBuffer, size);
  UnpackChunk(PackedPieceBuffer, size, header, kHeaderSize);
}

void BlackPalette() {
  for (int i = 0; i < 256; ++i) SetPaletteEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

void LoadPalette(const uint8_t* header) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = header + kPaletteAt + 3 * i;
    SetPaletteEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
  }
}

// ---------------------------------------------------------------------------
// The export. It is saved as every file is (dos::SaveCreate): into a new file that takes
// the name only when it is complete, so a failed export leaves an earlier file as it was;
// a failure removes the new file and then stops the program.

struct PcxExport {
  dos::FileHandle file = dos::kNoFile;
  // The data pieces stream through the PixelPieceBuffer.
  uint8_t currentPiece;
  uint32_t pixelCounter;  // counts from 1
  uint32_t position;      // in the current piece
  bool piecesUsedUp;      // past the tenth piece: the picture has no more data
};
PcxExport Export;

[[noreturn]] void AbandonExport(int errorNumber) {
  if (Export.file != dos::kNoFile) dos::SaveAbandon(Export.file);
  Export.file = dos::kNoFile;
  FatalIoStop(errorNumber);
}

void ExportWrite(const uint8_t* bytes, uint32_t count) {
  uint32_t done = 0;
  const int error = dos::FileWrite(Export.file, bytes, count, &done);
  if (error != 0) AbandonExport(error);
  if (done < count) AbandonExport(dos::kShortWrite);
}

void ExportRead(uint8_t* buffer, uint32_t count) {
  uint32_t done = 0;
  const int error = dos::FileRead(PictureStore, buffer, count, &done);
  if (error != 0) AbandonExport(error);
  if (done < count) AbandonExport(dos::kShortRead);
}

void ExportReadPiece(uint8_t k, uint8_t j, uint32_t capacity) {
  const uint32_t size = PieceSize(k, j);
  ExportRead(PackedPieceBuffer, size);
  UnpackChunk(PackedPieceBuffer, size, PixelPieceBuffer, capacity);
}

uint8_t NextExportPixel(uint8_t k) {
  if (Export.position == kPieceSize) {
    Export.position = 0;
    const uint32_t piece = Export.pixelCounter / kPieceSize + kFirstDataWord;
    if (piece > kPictureWords) Export.piecesUsedUp = true;
    if (!Export.piecesUsedUp && piece != Export.currentPiece) {
      Export.currentPiece = static_cast<uint8_t>(piece);
      ExportReadPiece(k, Export.currentPiece, kPieceSize);
    }
  }
  const uint8_t b = Export.piecesUsedUp ? 0 : PixelPieceBuffer[Export.position];
  ++Export.position;
  ++Export.pixelCounter;
  return b;
}

// The output of one line: a 640-pixel line needs at most 1,280 bytes, so it goes out in
// one write; only wider lines are written in parts.
struct LineOutput {
  uint8_t bytes[1300];
  uint32_t used;
};
LineOutput Line;

// Runs of 2 to 63 equal pixels are 192 + count and the value; a single pixel is itself,
// unless it could be read as a count (192 and above).
void EmitRun(uint8_t value, uint32_t count) {
  if (Line.used + 2 > sizeof Line.bytes) {
    ExportWrite(Line.bytes, Line.used);
    Line.used = 0;
  }
  if (count >= 2 || value >= 192) Line.bytes[Line.used++] = static_cast<uint8_t>(192 + count);
  Line.bytes[Line.used++] = value;
}

// One line in PCX run-length form; runs stop at the end of the line.
void EncodeLine(uint8_t k, uint16_t width) {
  if (width == 0) return;
  Line.used = 0;
  uint8_t value = NextExportPixel(k);
  uint32_t count = 1;
  for (uint32_t x = 1; x < width; ++x) {
    const uint8_t next = NextExportPixel(k);
    if (next == value && count < 63) {
      ++count;
    } else {
      EmitRun(value, count);
      value = next;
      count = 1;
    }
  }
  EmitRun(value, count);
  ExportWrite(Line.bytes, Line.used);
}

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void WritePcxHeader(uint16_t width, uint16_t height) {
  uint8_t h[128] = {};
  h[0] = 10;  // manufacturer
  h[1] = 5;   // version
  h[2] = 1;   // run-length encoding
  h[3] = 8;   // bits per pixel
  PutWord(h + 8, static_cast<uint16_t>(width - 1));
  PutWord(h + 10, static_cast<uint16_t>(height - 1));
  h[65] = 1;               // colour planes
  PutWord(h + 66, width);  // bytes per line, with no padding byte for an odd width
  PutWord(h + 68, 1);      // palette type
  ExportWrite(h, sizeof h);
}

}  // namespace

void ShowPicture(uint8_t k, uint16_t x, uint16_t y) {
  if (!IsPicture(k)) return;
  HidePointer();
  ReadHeader(k, HeaderBuffer);
  Drawing.widthLess1 = static_cast<uint16_t>(HeaderWord(HeaderBuffer, 8) - 1);
  Drawing.heightLess1 = static_cast<uint16_t>(HeaderWord(HeaderBuffer, 10) - 1);
  Drawing.nextPiece = kFirstDataWord;
  if (x != 0 || y != 0) {
    // At a place on the screen the picture shares the screen's palette.
    DrawPictureAt(k, x, y);
  } else {
    BlackPalette();
    if (Drawing.widthLess1 == 639 && Drawing.heightLess1 == 479) {
      ShowFullScreenPicture(k);
    } else {
      // Setting the mode is how the screen is blanked; it brings the default palette back.
      SetGraphicsMode();
      BlackPalette();
      const uint16_t x0 = static_cast<uint16_t>(static_cast<uint16_t>(640 - Drawing.widthLess1) / 2);
      const uint16_t y0 = static_cast<uint16_t>(static_cast<uint16_t>(480 - Drawing.heightLess1) / 2);
      DrawPictureAt(k, x0, y0);
    }
    LoadPalette(HeaderBuffer);
  }
  SetPointerRange(0, 0, 640, 480);
}

void DrawPictureAt(uint8_t k, uint16_t x, uint16_t y) {
  if (!IsPicture(k)) return;
  SelectBank(0);
  ReadPiece(k, Drawing.nextPiece, PixelPieceBuffer, kPieceSize);
  uint32_t counter = 0;
  for (uint32_t row = 0; row <= Drawing.heightLess1; ++row) {
    for (uint32_t column = 0; column <= Drawing.widthLess1; ++column) {
      ++counter;
      // No clipping: a row past column 639 runs on into the next screen row.
      PutPixel(static_cast<uint16_t>(x + column), static_cast<uint16_t>(y + row),
               PixelPieceBuffer[counter - 1]);
      if (counter == kPieceSize) {
        counter = 0;
        ++Drawing.nextPiece;
        // Ten pieces are all a picture can have: a header that claims more has no more to draw.
        if (Drawing.nextPiece > kPictureWords) return;
        ReadPiece(k, Drawing.nextPiece, PixelPieceBuffer, kPieceSize);
      }
    }
  }
}

void ShowFullScreenPicture(uint8_t k) {
  if (!IsPicture(k)) return;
  // The picture is built in video memory while every colour is black, then shown at once.
  BlackPalette();
  ReadHeader(k, FullScreenHeader);
  uint8_t j = kFirstDataWord;
  for (uint16_t bank = 0; bank <= 4; ++bank) {
    SelectBank(bank);
    ReadPiece(k, j, PixelPieceBuffer, kPieceSize);
    std::memcpy(dos::VideoWindow(), PixelPieceBuffer, kPieceSize);
    ++j;
    ReadPiece(k, j, dos::VideoWindow() + kHalfWindow, kPieceSize);
    ++j;
  }
  LoadPalette(FullScreenHeader);
  SelectBank(0);
}

void WaitAnyInput(uint8_t k) {
  while (!dos::KeyPressed() && !LeftButtonDown() && !RightButtonDown() && !dos::QuitRequested()) {
  }
  while (LeftButtonDown()) {
  }
  while (RightButtonDown()) {
  }
  DropWheelNotches();
  if (!dos::KeyPressed()) return;
  if (dos::ReadKey() != 0) return;
  if (dos::ReadKey() == bios::scan::kF2) SavePictureAsPcx(k);
}

void SavePictureAsPcx(uint8_t k) {
  if (!IsPicture(k)) return;
  const std::string name = "qv10-0" + ZeroPad2(k) + ".pcx";
  // A name that could not be saved over stops the export before anything is touched.
  if (const int error = dos::SaveCreate(name.c_str(), &Export.file); error != 0) {
    Export.file = dos::kNoFile;
    FatalIoStop(error);
  }

  if (const int error = dos::FileSeek(PictureStore, PictureOffset(k)); error != 0) AbandonExport(error);
  ExportReadPiece(k, kHeaderPieceWord, kHeaderSize);
  const uint16_t width = HeaderWord(PixelPieceBuffer, 8);
  const uint16_t height = HeaderWord(PixelPieceBuffer, 10);
  WritePcxHeader(width, height);
  PcxPaletteBuffer[0] = 12;
  std::memcpy(PcxPaletteBuffer + 1, PixelPieceBuffer + kPaletteAt, kPcxPaletteBufferSize - 1);

  Export.currentPiece = kFirstDataWord;
  Export.pixelCounter = 1;
  Export.position = 0;
  Export.piecesUsedUp = false;
  ExportReadPiece(k, Export.currentPiece, kPieceSize);
  for (uint32_t row = 0; row < height; ++row) EncodeLine(k, width);
  ExportWrite(PcxPaletteBuffer, kPcxPaletteBufferSize);

  const int finishError = dos::SaveFinish(Export.file);
  Export.file = dos::kNoFile;
  if (finishError != 0) FatalIoStop(finishError);
}
