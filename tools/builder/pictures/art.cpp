// Drawing kit of the picture builder: canvas operations, noise, dithering and text in the font.
#include "tools/builder/pictures/art.h"

#include <algorithm>
#include <cmath>

#include "fonts/font.h"

namespace qvbuild::art {

void Ramp(Palette& pal, int first, int count, Rgb from, Rgb to) {
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0.0 : double(i) / (count - 1);
    pal[size_t(first + i)] = MakeRgb(int(from.r + (to.r - from.r) * t + 0.5),
                                     int(from.g + (to.g - from.g) * t + 0.5),
                                     int(from.b + (to.b - from.b) * t + 0.5));
  }
}

void Ramp3(Palette& pal, int first, int count, Rgb from, Rgb mid, Rgb to) {
  const int half = count / 2;
  Ramp(pal, first, half + 1, from, mid);
  Ramp(pal, first + half, count - half, mid, to);
}

Canvas::Canvas(int width, int height, uint8_t fill)
    : w_(width), h_(height), px_(size_t(width) * size_t(height), fill) {}

void Canvas::FillRect(int x0, int y0, int x1, int y1, uint8_t c) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w_ - 1);
  y1 = std::min(y1, h_ - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) px_[size_t(y) * w_ + x] = c;
}

void Canvas::Frame(int x0, int y0, int x1, int y1, uint8_t c) {
  HLine(x0, x1, y0, c);
  HLine(x0, x1, y1, c);
  VLine(x0, y0, y1, c);
  VLine(x1, y0, y1, c);
}

void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t c) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Put(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Disc(double cx, double cy, double r, uint8_t c) {
  const int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
  const int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) Put(x, y, c);
    }
}

void Canvas::Polygon(const std::vector<std::array<double, 2>>& pts, uint8_t c) {
  if (pts.size() < 3) return;
  double ymin = pts[0][1], ymax = pts[0][1];
  for (const auto& p : pts) {
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  std::vector<double> xs;
  for (int y = std::max(0, int(std::floor(ymin))); y <= std::min(h_ - 1, int(std::ceil(ymax))); ++y) {
    const double sy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto& a = pts[i];
      const auto& b = pts[(i + 1) % pts.size()];
      if ((a[1] <= sy && b[1] > sy) || (b[1] <= sy && a[1] > sy))
        xs.push_back(a[0] + (sy - a[1]) / (b[1] - a[1]) * (b[0] - a[0]));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int xa = int(std::ceil(xs[i] - 0.5)), xb = int(std::floor(xs[i + 1] - 0.5));
      if (xb >= xa) HLine(xa, xb, y, c);
    }
  }
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

double Hash01(uint32_t a, uint32_t b, uint32_t c) { return (Hash(a, b, c) >> 8) * (1.0 / 16777216.0); }

namespace {

// sin on [-pi/2, pi/2] by its Taylor series to x^17: the error stays below 1e-12 there.
double SinKernel(double x) {
  const double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n <= 8; ++n) {
    term = -term * x2 / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

}  // namespace

double Sin(double x) {
  const double twoPi = 2.0 * kPi;
  x -= twoPi * std::floor(x / twoPi + 0.5);  // now in [-pi, pi]
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  return SinKernel(x);
}

double Cos(double x) { return Sin(x + kPi / 2); }

double Atan2(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const bool swap = ay > ax;
  double t = swap ? ax / ay : ay / ax;  // in [0, 1]
  // atan on [0, 1]: reduce around 0.5 with atan(t) = atan(c) + atan((t - c) / (1 + t c)).
  const double c = 0.5, atanC = 0.46364760900080611621;
  const double u = (t - c) / (1.0 + t * c);  // |u| <= 0.4
  double term = u, sum = u;
  const double u2 = u * u;
  for (int n = 1; n <= 20; ++n) {
    term = -term * u2;
    sum += term / double(2 * n + 1);
  }
  double a = atanC + sum;
  if (swap) a = kPi / 2 - a;
  if (x < 0) a = kPi - a;
  return y < 0 ? -a : a;
}

double Exp(double x) {
  if (x < -700) return 0.0;
  if (x > 700) x = 700;
  const double ln2 = 0.69314718055994530942;
  const double k = std::floor(x / ln2 + 0.5);
  const double r = x - k * ln2;  // |r| <= ln2 / 2
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 18; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, int(k));
}

double Sqrt(double x) { return x <= 0 ? 0.0 : std::sqrt(x); }

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
double Mix(double a, double b, double t) { return a + (b - a) * t; }
double SmoothStep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

double ValueNoise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const double a = Hash01(uint32_t(ix), uint32_t(iy), seed), b = Hash01(uint32_t(ix + 1), uint32_t(iy), seed);
  const double c = Hash01(uint32_t(ix), uint32_t(iy + 1), seed), d = Hash01(uint32_t(ix + 1), uint32_t(iy + 1), seed);
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

double Fbm(double x, double y, int octaves, uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, y, seed + uint32_t(o) * 101u);
    norm += amp;
    x = x * 2.03 + 17.1;
    y = y * 2.03 + 5.7;
    amp *= 0.5;
  }
  return sum / norm;
}

double Bayer(int x, int y) {
  static const uint8_t kMatrix[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
      {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  return (kMatrix[y & 7][x & 7] + 0.5) / 64.0;
}

int Quantise(double v, int levels, double dither, int x, int y) {
  const double s = Clamp01(v) * (levels - 1) + 0.5 + dither * (Bayer(x, y) - 0.5);
  const int q = int(std::floor(s));
  return std::clamp(q, 0, levels - 1);
}

std::string ToFontBytes(std::string_view utf8) {
  struct Letter {
    char32_t c;
    uint8_t b;
  };
  static const Letter kLetters[] = {
      {U'á', 0xA0}, {U'é', 0x82}, {U'í', 0xA1}, {U'ó', 0xA2}, {U'ö', 0x94}, {U'ő', 0x93},
      {U'ú', 0xA3}, {U'ü', 0x81}, {U'ű', 0x96}, {U'Á', 0x8F}, {U'É', 0x90}, {U'Í', 0x8D},
      {U'Ó', 0x95}, {U'Ö', 0x99}, {U'Ő', 0xA7}, {U'Ú', 0x97}, {U'Ü', 0x9A}, {U'Ű', 0x98},
      {U'§', 0x9D}, {U'█', 0xDB}, {U'•', 0xF9}, {U'←', 0x1B}, {U'→', 0x1A}, {U'↑', 0x18},
      {U'↓', 0x19}, {U'►', 0x10}, {U'◄', 0x11}, {U'▲', 0x1E}, {U'▼', 0x1F}, {U'♪', 0x0D},
      {U'☺', 0x01}, {U'♥', 0x03}, {U'☼', 0x0F}, {U'≈', 0xF7}, {U'°', 0xF8}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t b0 = uint8_t(utf8[i]);
    char32_t c = b0;
    size_t n = 1;
    if (b0 >= 0xF0 && i + 3 < utf8.size()) {
      c = char32_t(b0 & 0x07) << 18 | char32_t(utf8[i + 1] & 0x3F) << 12 | char32_t(utf8[i + 2] & 0x3F) << 6 |
          char32_t(utf8[i + 3] & 0x3F);
      n = 4;
    } else if (b0 >= 0xE0 && i + 2 < utf8.size()) {
      c = char32_t(b0 & 0x0F) << 12 | char32_t(utf8[i + 1] & 0x3F) << 6 | char32_t(utf8[i + 2] & 0x3F);
      n = 3;
    } else if (b0 >= 0xC0 && i + 1 < utf8.size()) {
      c = char32_t(b0 & 0x1F) << 6 | char32_t(utf8[i + 1] & 0x3F);
      n = 2;
    }
    i += n;
    if (c < 0x80) {
      out.push_back(char(c));
      continue;
    }
    char mapped = '?';
    for (const Letter& l : kLetters)
      if (l.c == c) mapped = char(l.b);
    out.push_back(mapped);
  }
  return out;
}

bool GlyphBit(uint8_t code, int gx, int gy) {
  if (gx < 0 || gx > 7 || gy < 0 || gy > 15) return false;
  return (FontTable[size_t(code) * 32 + size_t(gy)] >> (7 - gx)) & 1;
}

void DrawText(Canvas& c, int x, int y, std::string_view utf8, uint8_t ink, int paper, int scale) {
  const std::string bytes = ToFontBytes(utf8);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t code = uint8_t(bytes[i]);
    for (int gy = 0; gy < 16; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const bool on = GlyphBit(code, gx, gy);
        if (!on && paper < 0) continue;
        const uint8_t colour = on ? ink : uint8_t(paper);
        const int px = x + int(i) * 8 * scale + gx * scale, py = y + gy * scale;
        c.FillRect(px, py, px + scale - 1, py + scale - 1, colour);
      }
  }
}

void DrawShadowText(Canvas& c, int x, int y, std::string_view utf8, uint8_t ink, uint8_t shadow,
                    int scale) {
  DrawText(c, x + scale, y + scale, utf8, shadow, -1, scale);
  DrawText(c, x, y, utf8, ink, -1, scale);
}

int TextWidth(std::string_view utf8, int scale) { return int(ToFontBytes(utf8).size()) * 8 * scale; }

}  // namespace qvbuild::art

namespace qvbuild::art {

int Shade(double v, int knob, int levels, int x, int y, uint32_t seed) {
  knob = std::clamp(knob, 0, kMaxDetail);
  // Knobs 0 .. 12: from a quarter of the shades up to all of them, posterised.
  const int minLevels = std::max(2, levels / 4);
  const int used = knob >= 12 ? levels : minLevels + (levels - minLevels) * knob / 12;
  const double dither = knob <= 12 ? 0.0 : knob >= 24 ? 1.0 : (knob - 12) / 12.0;
  const double grain = knob <= 24 ? 0.0 : (knob - 24) / 24.0 * 2.0 / levels;
  double s = v;
  if (grain > 0) s += grain * (Hash01(uint32_t(x), uint32_t(y), seed) - 0.5) * 2.0;
  const int q = Quantise(s, used, dither, x, y);
  return used == levels ? q : (q * (levels - 1) + (used - 1) / 2) / (used - 1);
}

}  // namespace qvbuild::art

namespace qvbuild::art {

void Gradient(Palette& pal, int first, int count, const std::vector<Rgb>& stops) {
  if (stops.empty() || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0.0 : double(i) / (count - 1) * double(stops.size() - 1);
    const size_t s = std::min(stops.size() - 1, size_t(t));
    const size_t e = std::min(stops.size() - 1, s + 1);
    const double f = t - double(s);
    const Rgb a = stops[s], b = stops[e];
    pal[size_t(first + i)] = MakeRgb(int(a.r + (b.r - a.r) * f + 0.5), int(a.g + (b.g - a.g) * f + 0.5),
                                     int(a.b + (b.b - a.b) * f + 0.5));
  }
}

double Profile(double x, int octaves, uint32_t seed) { return Fbm(x, 0.37, octaves, seed); }

}  // namespace qvbuild::art

namespace qvbuild::art {

double Peaks(double x, double span, int count, uint32_t seed, int* slope) {
  double best = 0;
  int side = 1;
  for (int i = 0; i < count; ++i) {
    const double px = (i + 0.2 + 0.6 * Hash01(uint32_t(i), seed)) * span / count;
    const double ph = 0.45 + 0.55 * Hash01(uint32_t(i), seed + 1);
    const double pw = span / count * (0.7 + 0.9 * Hash01(uint32_t(i), seed + 2));
    const double hgt = ph * (1 - std::fabs(x - px) / pw);
    if (hgt > best) {
      best = hgt;
      side = x < px ? 1 : -1;
    }
  }
  const double detail = 0.22 * (Fbm(x / (span / count / 5.0), 0.5, 5, seed + 3) - 0.5);
  if (slope != nullptr) *slope = side;
  return Clamp01(best + detail);
}

}  // namespace qvbuild::art

namespace qvbuild::art {

int Banded(double v, int knob, int entries, int minSteps, int x, int y) {
  knob = std::clamp(knob, 0, kMaxDetail);
  const double steps = std::min(double(entries), minSteps * Exp(knob / 8.0 * 0.69314718055994530942));
  const int n = std::max(2, int(steps + 0.5));
  if (n >= entries) {
    const double over = std::min(1.0, (minSteps * Exp(knob / 8.0 * 0.69314718055994530942) - entries) / entries);
    return Quantise(v, entries, over, x, y);
  }
  const int q = Quantise(v, n, 0.0, x, y);
  return q * (entries - 1) / (n - 1);
}

}  // namespace qvbuild::art
