// qvfontsheet: draws the compiled-in font as a PNG sheet, and optionally a text sample, to look at.
//
//   qvfontsheet [--scale N] SHEET.png [SAMPLE.png]
//
// The sheet shows the 256 glyphs in 16 rows of 16, each pixel scaled N times (2 unless told),
// on a 1-pixel grid, with the high and low hex digit of each byte along the edges. The sample
// sets Hungarian text, box frames and block pictures cell against cell, as the readers do, so
// that accents and joins show.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fonts/font.h"
#include "platform/codepage.h"
#include "platform/png_write.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

struct Image {
  int width, height;
  std::vector<Rgb> pixels;
  Image(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  void Put(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = c;
  }
};

bool GlyphInk(uint8_t code, int row, int col) {
  return (FontTable[code * FontGlyphBytes + row] >> (7 - col)) & 1;
}

// Draws a glyph opaque at (x, y), each font pixel as a scale x scale square.
void DrawGlyphAt(Image& img, int x, int y, uint8_t code, int scale, Rgb ink, Rgb paper) {
  for (int row = 0; row < FontGlyphRows; ++row)
    for (int col = 0; col < 8; ++col)
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          img.Put(x + col * scale + dx, y + row * scale + dy, GlyphInk(code, row, col) ? ink : paper);
}

bool WritePng(const char* path, const Image& img) {
  static_assert(sizeof(Rgb) == 3, "the pixels are RGB rows as they lie");
  plat::PngFault fault;
  plat::PngFileOptions options;
  options.libpngReports = true;
  if (plat::WritePngRgbFile(path, img.width, img.height, reinterpret_cast<const uint8_t*>(img.pixels.data()), options,
                            &fault))
    return true;
  switch (fault.step) {
    case plat::PngStep::kCreate:
      std::fprintf(stderr, "qvfontsheet: cannot create %s: %s\n", path, fault.reason.c_str());
      break;
    case plat::PngStep::kFinish:
      std::fprintf(stderr, "qvfontsheet: cannot write %s: %s\n", path, fault.reason.c_str());
      break;
    default:
      std::fprintf(stderr, "qvfontsheet: cannot write %s\n", path);
      break;
  }
  return false;
}

Image Sheet(int scale) {
  const int kCellW = 8 * scale, kCellH = 16 * scale;
  const int kMargin = 10 * scale;  // room for the hex digits
  constexpr Rgb kPaper{255, 255, 255}, kInk{0, 0, 0}, kGrid{160, 160, 200}, kLabel{0, 0, 170};
  const int w = kMargin + 16 * (kCellW + 1) + 1, h = kMargin + 16 * (kCellH + 1) + 1;
  Image img(w, h, kPaper);
  for (int i = 0; i <= 16; ++i) {
    for (int y = kMargin; y < h; ++y) img.Put(kMargin + i * (kCellW + 1), y, kGrid);
    for (int x = kMargin; x < w; ++x) img.Put(x, kMargin + i * (kCellH + 1), kGrid);
  }
  const char* hex = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    // Digits sit on rows 3-11 of their glyph: lift the top ones so that their ink ends at the grid.
    DrawGlyphAt(img, kMargin + 1 + i * (kCellW + 1), -2 * scale, uint8_t(hex[i]), scale, kLabel, kPaper);
    DrawGlyphAt(img, 0, kMargin + 1 + i * (kCellH + 1), uint8_t(hex[i]), scale, kLabel, kPaper);
  }
  for (int code = 0; code < 256; ++code)
    DrawGlyphAt(img, kMargin + 1 + (code % 16) * (kCellW + 1), kMargin + 1 + (code / 16) * (kCellH + 1),
                uint8_t(code), scale, kInk, kPaper);
  return img;
}

// Light cyan on blue, the text reader's frame colours.
Image Sample(int scale) {
  static const char* const kLines[] = {
      "┌───────────────────────────────────────────────┬───────┐",
      "│ Árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP │ ▄▄▄ ▄ │",
      "├───────────────────────────────────────────────┤ █▄█ █ │",
      "│ á é í ó ö ő ú ü ű  Á É Í Ó Ö Ő Ú Ü Ű  § ∙ ≈ · │ ▄▄█ █ │",
      "│ The quick brown fox jumps over the lazy dog.  ├───────┤",
      "│ THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!  │ ·∙■*■ │",
      "│ 0123456789 (){}[]<>/\\|@#$%&*+-=_~^`'\":;,.?    │ 12:34 │",
      "└───────────────────────────────────────────────┴───────┘",
      "╔══════╦══════╗ ╒══════╤══════╕ ╓──────╥──────╖ ░░▒▒▓▓██",
      "║ Jó   ║ napot║ │ szia │ hahó │ ║ égő  ║ fűz  ║ ░░▒▒▓▓██",
      "╠══════╬══════╣ ╞══════╪══════╡ ╟──────╫──────╢ ▀▀▄▄▌▐█ ",
      "║ fönn ║ lenn ║ │ ÉSZAK│ DÉL  │ ║ Kelet║ Nyug.║ ▄▄▀▀▐▌ █",
      "╚══════╩══════╝ ╘══════╧══════╛ ╙──────╨──────╜ ▄█▀ ▐█▌ ",
      "┌───────┬───────┬───────┬─────────────────┬─────────────┐",
      "│   ▄   │   ▄   │  ▄█▄  │ ▄▄▄ ▄▄▄ ▄ ▄ ▄▄▄ │ ▄▄  ▄▄▄ ▄▄▄ │",
      "│ ▄████ │ ████▄ │ ▀███▀ │ █▄▄ █▄█ █ █ █▄  │ █ █ █ █ █▄▄ │",
      "│  ▀█▀▀ │ ▀▀█▀  │  ███  │ ▄▄█ █ █ ▀█▀ █▄▄ │ █▄▀ █▄█ ▄▄█ │",
      "└───────┴───────┴───────┴─────────────────┴─────────────┘",
      "αßΓπΣσµτΦΘΩδ∞φε∩ ≡±≥≤÷≈°√ⁿ² ⌠ ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶▬↨↑↓→←∟",
      "ÇüéâäàåçêëèïîÄÆæ¢£₧ƒñÑª¿⌐¬  ⌡ ½¼¡«» ↔▲▼⌂ ─┼─╫─╪─┬┴┬┴ ║│║",
  };
  const int kBorder = 4 * scale;
  constexpr Rgb kPaper{0, 0, 170}, kInk{85, 255, 255};
  std::vector<std::string> lines;
  size_t columns = 0;
  for (const char* l : kLines) {
    std::string bytes, error;
    if (!cp::FromUtf8(l, &bytes, &error)) {
      std::fprintf(stderr, "qvfontsheet: sample line \"%s\": %s\n", l, error.c_str());
      bytes.assign(1, '?');
    }
    lines.push_back(bytes);
    if (bytes.size() > columns) columns = bytes.size();
  }
  Image img(int(columns) * 8 * scale + 2 * kBorder, int(lines.size()) * 16 * scale + 2 * kBorder, kPaper);
  for (size_t r = 0; r < lines.size(); ++r)
    for (size_t c = 0; c < lines[r].size(); ++c)
      DrawGlyphAt(img, kBorder + int(c) * 8 * scale, kBorder + int(r) * 16 * scale, uint8_t(lines[r][c]),
                  scale, kInk, kPaper);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  int scale = 2;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--scale") == 0) {
    char* end = nullptr;
    const long n = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || n < 1 || n > 16) {
      std::fprintf(stderr, "qvfontsheet: --scale wants a whole number from 1 to 16, not \"%s\"\n", argv[2]);
      return 2;
    }
    scale = int(n);
    first = 3;
  }
  const int files = argc - first;
  if (files < 1 || files > 2) {
    std::fprintf(stderr, "usage: qvfontsheet [--scale N] SHEET.png [SAMPLE.png]\n");
    return 2;
  }
  if (!WritePng(argv[first], Sheet(scale))) return 1;
  if (files == 2 && !WritePng(argv[first + 1], Sample(scale))) return 1;
  return 0;
}
