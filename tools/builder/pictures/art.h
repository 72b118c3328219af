// Drawing kit of the picture builder: indexed canvas, palettes, deterministic noise, shapes, font text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvbuild::art {

constexpr int kPiecePixels = 32768;
constexpr int kMaxPieces = 10;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

// 256 entries as the DAC shows them: every component is a 6-bit level widened to 8 bits, so a
// PNG of the picture shows exactly what the reader's screen does.
using Palette = std::array<Rgb, 256>;

// An 8-bit component as the DAC keeps it (its top six bits), widened back to 8 bits.
constexpr uint8_t DacLevel(int v) {
  const int c = v < 0 ? 0 : v > 255 ? 255 : v;
  return uint8_t((c & 0xFC) | (c >> 6));
}
constexpr Rgb MakeRgb(int r, int g, int b) { return Rgb{DacLevel(r), DacLevel(g), DacLevel(b)}; }

// Entries first .. first + count - 1 run from `from` to `to` in equal steps.
void Ramp(Palette& pal, int first, int count, Rgb from, Rgb to);
// The same through a middle colour reached half way.
void Ramp3(Palette& pal, int first, int count, Rgb from, Rgb mid, Rgb to);

// Detail settings of one picture, frozen in issue/pictures/knobs.txt: one for the palette and
// one per data piece. The drawing of a pixel depends only on the knob of the piece it lies in,
// so every piece can be fitted to its budget on its own.
struct Knobs {
  int header = 0;
  std::array<int, kMaxPieces> piece{};
};

class Canvas {
 public:
  Canvas(int width, int height, uint8_t fill = 0);

  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<uint8_t>& pixels() const { return px_; }
  std::vector<uint8_t>& pixels() { return px_; }

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  void Put(int x, int y, uint8_t c) {
    if (Inside(x, y)) px_[size_t(y) * w_ + x] = c;
  }
  uint8_t At(int x, int y) const { return Inside(x, y) ? px_[size_t(y) * w_ + x] : 0; }

  // The data piece (0-based) that holds pixel (x, y), and that piece's knob.
  int PieceOf(int x, int y) const { return (y * w_ + x) / kPiecePixels; }
  int Knob(const Knobs& k, int x, int y) const { return k.piece[size_t(PieceOf(x, y))]; }

  // Inclusive corners, clipped to the canvas.
  void FillRect(int x0, int y0, int x1, int y1, uint8_t c);
  void Frame(int x0, int y0, int x1, int y1, uint8_t c);
  void HLine(int x0, int x1, int y, uint8_t c) { FillRect(x0, y, x1, y, c); }
  void VLine(int x, int y0, int y1, uint8_t c) { FillRect(x, y0, x, y1, c); }
  void Line(int x0, int y0, int x1, int y1, uint8_t c);
  void Disc(double cx, double cy, double r, uint8_t c);
  // A convex or concave polygon, filled by the even-odd rule at pixel centres.
  void Polygon(const std::vector<std::array<double, 2>>& pts, uint8_t c);

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

// Deterministic numbers: the same on every run and every machine (integer hashing and IEEE
// arithmetic only; no library transcendental functions, whose last bits vary between systems).
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
double Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);  // [0, 1)
double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);
double Exp(double x);
double Sqrt(double x);
constexpr double kPi = 3.14159265358979323846;

// Smooth value noise in [0, 1) on a lattice of the given cell size, and its fractal sum.
double ValueNoise(double x, double y, uint32_t seed);
double Fbm(double x, double y, int octaves, uint32_t seed);

// The 8 x 8 ordered-dither threshold at (x, y), in [0, 1).
double Bayer(int x, int y);

// Level 0 .. levels - 1 for a value in [0, 1], dithered by amount (0 posterises, 1 spreads a
// full level of ordered dither between neighbouring levels).
int Quantise(double v, int levels, double dither, int x, int y);

double Clamp01(double v);
double Mix(double a, double b, double t);
double SmoothStep(double e0, double e1, double x);

// Text in the magazine's font. The string is UTF-8 (Hungarian letters map to their font
// positions); scale multiplies each glyph pixel; paper < 0 leaves the background showing.
void DrawText(Canvas& c, int x, int y, std::string_view utf8, uint8_t ink, int paper = -1,
              int scale = 1);
// A text with a one-pixel-per-scale shadow down and to the right.
void DrawShadowText(Canvas& c, int x, int y, std::string_view utf8, uint8_t ink, uint8_t shadow,
                    int scale = 1);
// Width in pixels of a text at a scale.
int TextWidth(std::string_view utf8, int scale = 1);
// Code-page bytes of a UTF-8 text in the font's layout.
std::string ToFontBytes(std::string_view utf8);
// Whether glyph pixel (gx, gy) of the font's character byte is ink.
bool GlyphBit(uint8_t code, int gx, int gy);

}  // namespace qvbuild::art

namespace qvbuild::art {

// How a detail knob (0 .. kMaxDetail) renders a smooth value as one of `levels` shades: low knobs
// posterise to few shades, middle ones add shades and then ordered dither, high ones add grain.
// More detail costs more packed bytes, close to steadily.
constexpr int kMaxDetail = 48;
int Shade(double v, int knob, int levels, int x, int y, uint32_t seed);

}  // namespace qvbuild::art

namespace qvbuild::art {

// Multi-stop gradient over entries first .. first + count - 1: the stops are spread evenly.
void Gradient(Palette& pal, int first, int count, const std::vector<Rgb>& stops);

// A 1-D fractal profile in [0, 1) for skylines of hills and mountains.
double Profile(double x, int octaves, uint32_t seed);

}  // namespace qvbuild::art

namespace qvbuild::art {

// A mountain range over 0 .. span: `count` peaks of random height and steepness with fractal
// detail on their flanks; the height in [0, 1] at x and, in *slope, its derivative sign (+1
// rising, -1 falling), which tells the lit flank from the shaded one.
double Peaks(double x, double span, int count, uint32_t seed, int* slope = nullptr);

}  // namespace qvbuild::art

namespace qvbuild::art {

// A value in [0, 1] as one of `entries` shades, posterised to minSteps steps at knob 0 and
// doubling the steps every 8 knobs up to all of them; from there on ordered dither.
int Banded(double v, int knob, int entries, int minSteps, int x, int y);

}  // namespace qvbuild::art
