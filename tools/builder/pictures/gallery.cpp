// The catalogue's pictures 1 to 12, each in a palette of its own sized to its header piece's budget.
#include <algorithm>
#include <cmath>

#include "tools/builder/pictures/recipes.h"

namespace qvbuild {

using namespace art;

namespace {

// Light from the upper left on a unit sphere point; 0 .. 1.
double SphereLight(double nx, double ny, double nz) { return Clamp01(-0.45 * nx - 0.5 * ny + 0.74 * nz); }

}  // namespace

// ----- 1: night lake under the mountains ---------------------------------------------------------
// Four small ramps (the header's 214 bytes): sky, rock and snow, forest, moonlight.
namespace {

// First entries of the ramps, which must not overlap: sky takes 0 .. 13, rock 14 .. 29, forest 30
// .. 41 and moonlight 42 .. 49. A change to a ramp's length has to be carried through to the later
// bases and to the Shade calls.
constexpr uint8_t kSky1 = 0, kRock1 = 14, kForest1 = 30, kMoon1 = 42;
constexpr int kLake1 = 262;

// The scene above the water at (x, y), drawn with detail d; the lake mirrors it with its own.
uint8_t NightScene(int x, int y, int d) {
  const double mx = 380, my = 96, mr = 17;
  // Nothing is lost by the early return: the moon's top edge is at row 79 and the highest possible
  // ridge at row 106, both below this strip.
  if (y < 64) return kSky1;  // the night above: one colour
  // The layers are tested from front to back and the first hit returns, so the forest hides the
  // mountains and these hide the moon. The treeline stays between rows 232 and 251, which leaves
  // trees along the whole waterline at row 262.
  const double forest = 232 + 14 * Profile(x / 50.0 + 5, 4, 108) + 5 * Fbm(x / 2.5, 0.5, 2, 109);
  if (y >= forest)
    return uint8_t(kForest1 + Shade(0.15 + 0.35 * (y - forest) / 30.0 + 0.25 * (Fbm(x / 3.0, y / 3.0, 2, 110) - 0.5), d, 12, x, y, 111));
  // Peaks reports the slope through side. Falling flanks, which face right, get the brighter base
  // light of 0.75 against 0.35.
  int side = 1;
  const double ridge = Peaks(x, 512, 5, 104, &side);
  const double top = 236 - 130 * ridge;
  if (y >= top) {
    // The snow cap reaches further down on higher peaks: 18 rows at ridge 0 and 58 at ridge 1,
    // before the noise adds up to 16. The edge is softened over 12 rows and frayed by noise.
    const double cap = 18 + 40 * ridge + 16 * Fbm(x / 12.0, 0.5, 3, 105);
    const double snow = Clamp01((top + cap - y) / 12.0 + 0.7 * (Fbm(x / 6.0, y / 9.0, 3, 106) - 0.5));
    const double gully = Fbm(x / 5.0, y / 14.0, 3, 113) - 0.5;
    const double lit = (side < 0 ? 0.75 : 0.35) + 0.35 * gully;
    const double v = Clamp01(0.12 + (lit * 0.6 + 0.4 * snow) * (0.55 + 0.45 * snow) - 0.25 * Clamp01((y - top) / 120.0) +
                             0.12 * (Fbm(x / 4.0, y / 3.0, 3, 107) - 0.5));
    return uint8_t(kRock1 + Shade(v, d, 16, x, y, 112));
  }
  const double t = Clamp01((y - 64) / 150.0);
  const double dx = x + 0.5 - mx, dy = y + 0.5 - my, r = Sqrt(dx * dx + dy * dy);
  if (r <= mr)
    return uint8_t(kMoon1 + Shade(0.55 + 0.45 * Clamp01(1 - (dx + dy) / (2 * mr)) - 0.15 * Fbm(x / 5.0, y / 5.0, 2, 102), d, 8, x, y, 103));
  // The halo starts at 0.28 on the moon's rim and falls by a factor of e every 28 pixels, so there
  // is no hard outer edge.
  const double glow = 0.28 * Exp(-(r - mr) / 28.0);
  return uint8_t(kSky1 + Shade(t * 0.8 + glow, d, 14, x, y, 101));
}

}  // namespace

void DrawPicture1(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[0];
  p.fill(Rgb{});
  Gradient(p, kSky1, 14, {MakeRgb(4, 8, 28), MakeRgb(20, 40, 90), MakeRgb(70, 110, 150)});
  Gradient(p, kRock1, 16, {MakeRgb(12, 16, 34), MakeRgb(70, 84, 120), MakeRgb(230, 236, 250)});
  Gradient(p, kForest1, 12, {MakeRgb(0, 4, 6), MakeRgb(16, 40, 36)});
  Gradient(p, kMoon1, 8, {MakeRgb(150, 150, 120), MakeRgb(255, 250, 220)});
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      if (y < kLake1) {
        c.Put(x, y, NightScene(x, y, d));
      } else if (y >= 330) {
        // the near shore, dark
        const double shore = Clamp01((y - 330) / 50.0);
        // Half the knob is used here, so the dark shore takes less detail than the rest of its
        // piece. The shade falls from row 330 to row 380 and then stays at its noise floor.
        c.Put(x, y, uint8_t(kForest1 + Shade(0.25 * (1 - shore) + 0.1 * Fbm(x / 20.0, y / 6.0, 2, 112), d / 2, 12, x, y, 113)));
      } else {
        // the lake mirrors the scene, broken by ripples and streaks of light
        const double ripple = 3.0 * Sin(y * 0.9 + 2 * Fbm(x / 30.0, y / 2.0, 2, 114));
        // The sideways shift grows with the distance from the waterline: nothing at row 262, and
        // up to about 7 pixels near row 330. Clamping keeps the sampled column on the canvas.
        const int sx = std::clamp(x + int(ripple * (y - kLake1) / 30.0), 0, w - 1);
        // Row 262 mirrors row 261, and row 329 mirrors row 194. The scene is computed again with
        // the knob of the water pixel and not copied from above, so a piece with water still
        // depends on its own knob alone.
        const int sy = std::clamp(2 * kLake1 - y - 1, 0, kLake1 - 1);
        uint8_t col = NightScene(sx, sy, d);
        if (col >= kMoon1) col = uint8_t(col - 2);
        const bool streak = Fbm(x / 60.0, y / 1.5, 2, 115) > 0.64;
        c.Put(x, y, streak ? uint8_t(kSky1 + 3) : col);
      }
    }
}

// ----- 2: a seven-colour sunset poster ------------------------------------------------------------
void DrawPicture2(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[1];
  enum : uint8_t { kNight, kPurple, kMagenta, kOrange, kYellow, kCyan, kBlue };
  p.fill(Rgb{});
  p[kNight] = MakeRgb(16, 4, 36);
  p[kPurple] = MakeRgb(80, 20, 110);
  p[kMagenta] = MakeRgb(220, 40, 140);
  p[kOrange] = MakeRgb(255, 130, 40);
  p[kYellow] = MakeRgb(255, 230, 80);
  p[kCyan] = MakeRgb(40, 230, 255);
  p[kBlue] = MakeRgb(24, 30, 90);
  const int w = c.width(), h = c.height();
  const int horizon = 262;
  const double sx = 240, sy = 178, sr = 112;
  // A four-colour ramp with ordered dither of the knob's width between neighbours.
  auto band = [&](double v, int x, int y) {
    const uint8_t ramp[4] = {kNight, kPurple, kMagenta, kOrange};
    // The knob sets how wide the dithered zone between two colours is. With f = 0.6, knob 0 gives
    // an edge of 1 and the upper colour everywhere; knob 48 gives 0.6, so about 60 % of the pixels
    // take it. The floor of 0.02 prevents a division by zero.
    const double width = c.Knob(kn, x, y) / double(kMaxDetail);
    const double s = Clamp01(v) * 3.0;
    // Capped at 2 because v = 1 gives s = 3, and lo + 1 must remain inside the four-colour ramp.
    const int lo = std::min(2, int(s));
    const double f = s - lo;
    const double edge = Clamp01((f - 0.5) / std::max(0.02, width) + 0.5);
    return ramp[lo + (edge > Bayer(x, y) ? 1 : 0)];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (y < horizon) {
        c.Put(x, y, band(y / double(horizon) * 1.05, x, y));
        const double dx = x + 0.5 - sx, dy = y + 0.5 - sy;
        if (dx * dx + dy * dy <= sr * sr) {
          // the sun, yellow to magenta, cut by bars that widen towards the horizon
          const double t = (y - (sy - sr)) / (2 * sr);
          // The bars repeat every 14 rows and start at 30 % of the sun's height. At t = 0.6 the
          // gap is 3.9, so four rows of the 14 are cut. A cut pixel keeps the sky colour put there
          // just before.
          const double gap = t > 0.3 ? (t - 0.3) * 13 : 0;
          const bool cut = gap > 0 && std::fmod(y - (sy - sr), 14.0) < gap;
          if (!cut) {
            const double width = c.Knob(kn, x, y) / double(kMaxDetail);
            const double s = t * 2.0;
            const int lo = std::min(1, int(s));
            const double edge = Clamp01((s - lo - 0.5) / std::max(0.02, width) + 0.5);
            const uint8_t ramp[3] = {kYellow, kOrange, kMagenta};
            c.Put(x, y, ramp[lo + (edge > Bayer(x, y) ? 1 : 0)]);
          }
        }
      } else {
        // the floor: a grid running to the horizon
        const double z = 30.0 / (y - horizon + 6);
        const double gx = (x - w / 2.0) * z / 8.0;
        // The first test marks pixels near a whole gx, the lines running into the distance; the
        // second marks a row each time z passes a multiple of 0.1. Such rows crowd together
        // towards the horizon, which gives the floor its depth.
        const bool line = std::fabs(gx - std::floor(gx + 0.5)) < 0.09 * z + 0.02 ||
                          std::fmod(z * 40.0 + 0.0, 4.0) < 0.35;
        c.Put(x, y, line ? kCyan : kNight);
      }
    }
  // Mountains in front of the sun, with a cyan rim.
  for (int x = 0; x < w; ++x) {
    // The height stays below 70 rows. Where it is under 1, top equals the horizon and the column
    // draws nothing; the line drawn last covers the horizon row.
    const double m = 40 * Profile(x / 70.0, 3, 201) + 30 * std::fabs(Sin(x / 90.0 + 1));
    const int top = horizon - int(m);
    for (int y = top; y < horizon; ++y) c.Put(x, y, y == top ? kCyan : kBlue);
  }
  c.HLine(0, w - 1, horizon, kCyan);
}

// ----- 3: a city skyline at dusk, in seven colours ---------------------------------------------------
void DrawPicture3(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[2];
  enum : uint8_t { kBlack, kNavy, kViolet, kRose, kAmber, kLamp, kHaze };
  p.fill(Rgb{});
  p[kNavy] = MakeRgb(14, 20, 60);
  p[kViolet] = MakeRgb(70, 40, 110);
  p[kRose] = MakeRgb(190, 80, 110);
  p[kAmber] = MakeRgb(250, 160, 70);
  p[kLamp] = MakeRgb(255, 236, 120);
  p[kHaze] = MakeRgb(40, 36, 80);
  const int w = c.width();
  const int street = 300, bottom = 350;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < w; ++x) {
      if (y >= bottom) {
        c.Put(x, y, kBlack);
        continue;
      }
      const uint8_t ramp[4] = {kNavy, kViolet, kRose, kAmber};
      const double v = Clamp01((y - 20) / double(street - 20)) * 3.0;
      const int lo = std::min(2, int(v));
      // The dither zone never gets narrower than a tenth of a step, so knob 0 needs no separate
      // guard against division by zero.
      const double width = 0.1 + 0.9 * c.Knob(kn, x, y) / double(kMaxDetail);
      const double edge = Clamp01((v - lo - 0.5) / width + 0.5);
      c.Put(x, y, ramp[lo + (edge > Bayer(x, y) ? 1 : 0)]);
    }
  // Far towers in haze, near blocks in black with lit windows.
  uint32_t seed = 301;
  for (int x = 0; x < w;) {
    const int bw = 18 + int(Hash(seed++) % 30), bh = 60 + int(Hash(seed++) % 120);
    c.FillRect(x, street - bh, x + bw - 1, street, kHaze);
    if (Hash(seed++) % 3 == 0) c.FillRect(x + bw / 2 - 1, street - bh - 14, x + bw / 2, street - bh, kHaze);
    x += bw + int(Hash(seed++) % 6);
  }
  // Each window keeps a number in [0, 1); it is lit when the number is below the share of lit
  // windows that the knob of the piece gives, both up in the block and down in its reflection.
  std::vector<double> window(size_t(w) * c.height(), -1.0);
  // The share of lit windows runs from 0.08 at knob 0 to 0.58 at knob 48.
  auto share = [&](int x, int y) { return 0.08 + 0.5 * c.Knob(kn, x, y) / double(kMaxDetail); };
  // Starting at -10 lets the left edge cut through the first block. The loop ends because each
  // block is at least 26 pixels wide.
  for (int x = -10; x < w;) {
    const int bw = 26 + int(Hash(seed++) % 40), bh = 30 + int(Hash(seed++) % 90);
    const int top = street - bh;
    c.FillRect(x, top, x + bw - 1, street, kBlack);
    for (int wy = top + 6; wy < street - 6; wy += 7)
      for (int wx = x + 4; wx < x + bw - 4; wx += 6) {
        // Adding 10 keeps the hashed column positive, since wx can be as low as -6. The number
        // belongs to the window, but it is compared at each pixel with the share of that pixel's
        // own piece.
        const double n = Hash01(uint32_t(wx + 10), uint32_t(wy), 302);
        for (int yy = wy; yy <= wy + 3; ++yy)
          for (int xx = wx; xx <= wx + 2; ++xx)
            if (c.Inside(xx, yy)) {
              window[size_t(yy) * w + xx] = n;
              c.Put(xx, yy, n < share(xx, yy) ? kLamp : kBlack);
            }
      }
    x += bw + int(Hash(seed++) % 4);
  }
  // The river: dark water with the lamps' reflections trembling in it.
  for (int y = street + 1; y < bottom; ++y)
    for (int x = 0; x < w; ++x) {
      // Two rows up for each row down, so the reflection is squeezed to half height: row 301 reads
      // row 298 and row 349 reads row 202.
      const int sy = std::max(0, street - (y - street) * 2);
      const double n = window[size_t(sy) * w + x];
      // The share is taken at the water pixel, so the knob of the piece above does not leak into
      // this one. Dropping about 30 % of the lit pixels by hash makes the reflection tremble.
      const bool lit = n >= 0 && n < share(x, y) && Hash01(uint32_t(x), uint32_t(y), 303) < 0.7;
      c.Put(x, y, lit ? kAmber : ((y - street) % 9 == 0 && Hash(uint32_t(x / 12), uint32_t(y), 304) % 3 == 0) ? kHaze : kNavy);
    }
  c.HLine(0, w - 1, street, kHaze);
}

// ----- 4: the plasma -------------------------------------------------------------------------------------
void DrawPicture4(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[3];
  p.fill(Rgb{});
  // A cycle of 192 colours, then its first 64 again so that the cycle runs on.
  Gradient(p, 0, 193,
           {MakeRgb(10, 0, 60), MakeRgb(0, 90, 220), MakeRgb(0, 230, 200), MakeRgb(240, 250, 90), MakeRgb(255, 120, 0),
            MakeRgb(200, 0, 80), MakeRgb(60, 0, 110), MakeRgb(10, 0, 60)});
  std::copy(p.begin(), p.begin() + 63, p.begin() + 193);
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Four sine waves give a sum in -4 .. 4, which the next line maps to 0 .. 1. The last wave
      // runs in rings around (160, 100), the middle of the canvas.
      const double v = Sin(x / 21.0) + Sin(y / 13.0) + Sin((x + y) / 27.0) + Sin(Sqrt(double((x - 160) * (x - 160) + (y - 100) * (y - 100))) / 11.0);
      const double t = (v + 4.0) / 8.0;
      const int levels = 12 + c.Knob(kn, x, y) * 4;
      // The range passes through the colour cycle twice. Knob 0 has 12 levels, so 24 steps over
      // the range and a jump of 16 entries from one to the next; higher knobs make the jumps
      // smaller.
      const double q = std::floor(t * 2.0 * levels) / (2.0 * levels);
      c.Put(x, y, uint8_t(int(q * 2.0 * 192.0) % 192));
    }
  // a caption box
  const char* caption = "≈ PLAZMA ≈";
  const int tw = TextWidth(caption, 2);
  c.FillRect((w - tw) / 2 - 8, 160, (w + tw) / 2 + 8, 193, 0);
  c.Frame((w - tw) / 2 - 8, 160, (w + tw) / 2 + 8, 193, 100);
  DrawText(c, (w - tw) / 2, 162, caption, 60, -1, 2);
}

// ----- 5: the Mandelbrot set -----------------------------------------------------------------------------
void DrawPicture5(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[4];
  p.fill(Rgb{});
  Gradient(p, 1, 176,
           {MakeRgb(0, 0, 40), MakeRgb(20, 60, 180), MakeRgb(120, 220, 255), MakeRgb(255, 255, 255), MakeRgb(255, 200, 60),
            MakeRgb(200, 60, 0), MakeRgb(60, 0, 40), MakeRgb(0, 0, 40)});
  p[200] = MakeRgb(200, 200, 220);
  const int w = c.width(), h = c.height();
  const int fractalRows = 250;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (y >= fractalRows) {
        c.Put(x, y, 0);
        continue;
      }
      // Both axes use the scale 3.5 / w, so the set is not stretched. The half-row offset puts
      // rows 124 and 125 equally far from the real axis and makes the picture symmetrical about
      // it.
      const double cr = -2.45 + x * (3.5 / w), ci = (y - fractalRows / 2.0 + 0.5) * (3.5 / w);
      double zr = 0, zi = 0;
      int n = 0;
      // Points that stay inside radius 16 for 200 rounds count as part of the set and get entry 0.
      // The radius is far larger than the set needs, because the smoothing below works better with
      // it.
      for (; n < 200 && zr * zr + zi * zi < 256.0; ++n) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
      }
      if (n == 200) {
        c.Put(x, y, 0);
        continue;
      }
      // smooth count without logarithms: interpolate on the escape radius
      const double m = zr * zr + zi * zi;
      // Just past the radius m is 256, frac is 0 and s is n + 1. A point that barely missed it
      // goes one round further to m near 65536, where frac is 1 and s is again the same, so the
      // bands join smoothly. The clamp catches the slight excess that adding c can cause.
      const double frac = Clamp01((m - 256.0) / (65536.0 - 256.0));
      const double s = n + 1 - frac;
      const double levels = 2 + c.Knob(kn, x, y) * 0.5;
      const double q = std::floor(Sqrt(s) * levels) / levels;
      // Results lie in 1 .. 176, which leaves entry 0 to the set itself. One unit of the square
      // root spans 44 entries, so the colours repeat every 4 units.
      c.Put(x, y, uint8_t(1 + int((q - 1.0) * 44.0) % 176));
    }
  DrawText(c, (w - TextWidth("MANDELBROT-HALMAZ")) / 2, 270, "MANDELBROT-HALMAZ", 200, -1, 1);
}

// ----- 6: marbled paper in fiery colours ------------------------------------------------------------------
void DrawPicture6(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[5];
  p.fill(Rgb{});
  Gradient(p, 0, 208,
           {MakeRgb(10, 0, 0), MakeRgb(90, 0, 10), MakeRgb(200, 30, 0), MakeRgb(255, 140, 0), MakeRgb(255, 240, 120),
            MakeRgb(255, 255, 240), MakeRgb(120, 200, 255), MakeRgb(20, 40, 120), MakeRgb(0, 0, 20)});
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // veins: stripes bent by turbulence, combed a second time across
      const double turb = Fbm(x / 70.0, y / 70.0, 5, 601);
      const double comb = 0.6 * Sin(y / 9.0 + 3.0 * Fbm(x / 40.0, y / 40.0, 3, 602));
      // Slanted sine stripes whose phase is pushed by up to 11 radians of turbulence, nearly two
      // full stripes; that bends them into veins. The comb term adds a weaker wave running across.
      const double veins = Sin((x * 0.8 + y * 0.45) / 12.0 + turb * 11.0 + comb);
      // The swing is at most 0.48 around 0.5, so t stays within about 0.02 .. 0.98 and the veins
      // are not flattened at either end of the ramp.
      const double t = Clamp01(0.5 + 0.48 * veins * (0.75 + 0.25 * Fbm(x / 16.0, y / 16.0, 3, 603)));
      c.Put(x, y, uint8_t(Banded(t, c.Knob(kn, x, y), 208, 12, x, y)));
    }
}

// ----- 7: an alien shore under a ringed giant ----------------------------------------------------------------
void DrawPicture7(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[6];
  // The bases are 48, 64, 32 and 48 entries apart while the ramps fill only 40, 56, 24, 40 and 40
  // of them; the entries between stay black.
  constexpr uint8_t kSky = 0, kGiant = 48, kRing = 112, kSea = 144, kRock = 192;
  p.fill(Rgb{});
  Gradient(p, kSky, 40, {MakeRgb(10, 0, 30), MakeRgb(60, 10, 80), MakeRgb(200, 80, 120), MakeRgb(255, 190, 140)});
  Gradient(p, kGiant, 56, {MakeRgb(20, 30, 20), MakeRgb(60, 130, 90), MakeRgb(200, 230, 150), MakeRgb(250, 255, 220)});
  Gradient(p, kRing, 24, {MakeRgb(60, 50, 40), MakeRgb(220, 200, 160)});
  Gradient(p, kSea, 40, {MakeRgb(0, 10, 30), MakeRgb(30, 60, 110), MakeRgb(180, 120, 160), MakeRgb(255, 210, 180)});
  Gradient(p, kRock, 40, {MakeRgb(0, 0, 0), MakeRgb(50, 30, 40), MakeRgb(140, 90, 80)});
  const int w = c.width(), h = c.height(), sea = 132;
  const double gx = 200, gy = 70, gr = 56;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      if (y < sea) {
        const double t = y / double(sea);
        c.Put(x, y, uint8_t(kSky + Shade(t * t + 0.05 * Fbm(x / 30.0, y / 8.0, 3, 701), d, 40, x, y, 702)));
        if (Hash(uint32_t(x), uint32_t(y), 703) % 500 == 0 && t < 0.5) c.Put(x, y, kGiant + 55);
        const double dx = (x + 0.5 - gx) / gr, dy = (y + 0.5 - gy) / gr;
        // Tilts the point and stretches its vertical axis by 5, which turns a flat ellipse into a
        // circle. The ring is then the zone between rr 1.6 and 3.6, about 1.26 to 1.9 globe radii
        // from the centre.
        const double rx = dx * 0.95 + dy * 0.3, ry = (dy * 0.95 - dx * 0.3) * 5.0, rr = rx * rx + ry * ry;
        const bool ring = rr > 1.6 && rr < 3.6;
        const double d2 = dx * dx + dy * dy;
        // The order here gives the overlap: first the far half of the ring, only outside the
        // globe, then the globe except where the near half crosses it, then the near half on top.
        if (ring && ry < 0 && d2 > 1) c.Put(x, y, uint8_t(kRing + Shade(0.3 + 0.5 * (rr - 1.6) / 2.0, d, 24, x, y, 704)));
        if (d2 <= 1 && !(ring && ry >= 0)) {
          const double nz = Sqrt(1 - d2);
          const double light = SphereLight(dx, dy, nz);
          const double bands = 0.5 + 0.5 * Sin(dy * 11 + 2.5 * Fbm(dx * 3 + 5, dy * 8, 3, 705));
          c.Put(x, y, uint8_t(kGiant + Shade(Clamp01(light * (0.6 + 0.4 * bands)), d, 56, x, y, 706)));
        }
        if (ring && ry >= 0) c.Put(x, y, uint8_t(kRing + Shade(0.45 + 0.5 * (rr - 1.6) / 2.0, d, 24, x, y, 707)));
      } else {
        // the sea: reflected sky brightening towards the giant's glitter path
        const double t = (y - sea) / double(h - sea);
        // The glitter path falls to 1/e about 45 pixels from the giant's centre line at the
        // horizon and about 148 pixels at the bottom, so it widens towards the viewer.
        const double path = Exp(-((x - gx) * (x - gx)) / (2000.0 + 20000.0 * t));
        const double wave = Fbm(x / 14.0, y / 2.0, 3, 708);
        c.Put(x, y, uint8_t(kSea + Shade(Clamp01(0.55 - 0.4 * t + 0.35 * path * wave + 0.15 * (wave - 0.5)), d, 40, x, y, 709)));
      }
    }
  // Rocks on the shore in front.
  for (int x = 0; x < w; ++x) {
    // The squared term lowers the rocks away from column 150. At column 0 it adds 45 rows, which
    // puts top below the last row, so the loop there draws nothing and the sea shows.
    const int top = 168 + int(30 * Profile(x / 40.0, 4, 710)) + int(0.002 * (x - 150) * (x - 150));
    for (int y = std::max(top, 100); y < h; ++y)
      c.Put(x, y, uint8_t(kRock + Shade(Clamp01(0.45 - (y - top) / 80.0 + 0.3 * (Fbm(x / 6.0, y / 6.0, 4, 711) - 0.5)), c.Knob(kn, x, y), 40, x, y, 712)));
  }
}

// ----- 8: Earth rising over the Moon ---------------------------------------------------------------------------
void DrawPicture8(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[7];
  constexpr uint8_t kStar = 1, kOcean = 16, kLand = 64, kCloud = 112, kMoon = 160;
  p.fill(Rgb{});
  Gradient(p, kStar, 8, {MakeRgb(80, 80, 100), MakeRgb(255, 255, 255)});
  Gradient(p, kOcean, 48, {MakeRgb(0, 4, 20), MakeRgb(10, 50, 140), MakeRgb(80, 160, 240)});
  Gradient(p, kLand, 48, {MakeRgb(10, 10, 0), MakeRgb(90, 110, 40), MakeRgb(200, 170, 100)});
  Gradient(p, kCloud, 48, {MakeRgb(20, 24, 40), MakeRgb(160, 170, 190), MakeRgb(255, 255, 255)});
  Gradient(p, kMoon, 64, {MakeRgb(0, 0, 0), MakeRgb(60, 58, 56), MakeRgb(150, 146, 140), MakeRgb(235, 232, 224)});
  const int w = c.width(), h = c.height();
  const double ex = 236, ey = 150, er = 74;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      const uint32_t s = Hash(uint32_t(x), uint32_t(y), 801);
      // One pixel in about 700 is a star. Its brightness comes from higher bits of the same hash,
      // so it needs no second call.
      c.Put(x, y, s % 700 == 0 ? uint8_t(kStar + (s >> 10) % 8) : 0);
      const double dx = (x + 0.5 - ex) / er, dy = (y + 0.5 - ey) / er, d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      const double nz = Sqrt(1 - d2);
      // The light comes from the right, slightly from above. The 0.1 added outside the inner clamp
      // keeps the night side from going fully black.
      const double light = Clamp01(0.1 + 1.1 * Clamp01(0.8 * dx - 0.35 * dy + 0.45 * nz));
      // sphere-mapped continents and clouds
      const double u = dx / (nz + 1.2), v = dy / (nz + 1.2);
      const double landN = Fbm(u * 6 + 3, v * 6 + 1, 5, 802), cloudN = Fbm(u * 9 + 7, v * 16, 4, 803);
      // Clouds are tested before land, so they cover both land and ocean. Their noise runs faster
      // vertically than horizontally, which draws them out into bands.
      if (cloudN > 0.58)
        c.Put(x, y, uint8_t(kCloud + Shade(light * Clamp01(0.5 + (cloudN - 0.58) * 3), d, 48, x, y, 804)));
      else if (landN > 0.55)
        c.Put(x, y, uint8_t(kLand + Shade(light * (0.5 + (landN - 0.55) * 2), d, 48, x, y, 805)));
      else
        c.Put(x, y, uint8_t(kOcean + Shade(light * 0.95, d, 48, x, y, 806)));
    }
  // The Moon's horizon and its craters; the near ground is in shadow.
  for (int x = 0; x < w; ++x) {
    // The ground is drawn over the sky and the Earth, so this loop has to follow the one above.
    const double top = 196 + 22 * Profile(x / 90.0, 4, 807) + 0.0004 * (x - 190) * (x - 190);
    for (int y = int(top); y < h; ++y) {
      const double depth = (y - top) / 70.0;
      double v = 0.75 - 0.5 * depth;
      // craters: rims lit on the far side, bowls dark on the near side
      for (int i = 0; i < 14; ++i) {
        // A crater's centre is measured from the horizon height of the current column, so craters
        // follow the rolling ground. Those nearer the viewer have a larger cy - top and so grow
        // larger.
        const double cx = Hash01(uint32_t(i), 808) * w, cy = top + 4 + Hash01(uint32_t(i), 809) * 50;
        const double cr = 6 + Hash01(uint32_t(i), 810) * 22 * (1 + (cy - top) / 40.0);
        const double ddx = (x - cx) / cr, ddy = (y - cy) / (cr * 0.35), dd = ddx * ddx + ddy * ddy;
        // The upper half of a bowl is darkened by 0.25 and the lower half lifted by 0.12, with a
        // thin brighter ring outside. Overlapping craters add up; the sum is clamped only when it
        // is shaded.
        if (dd < 1) v += ddy < 0 ? -0.25 : 0.12;
        else if (dd < 1.3) v += 0.1;
      }
      v += 0.15 * (Fbm(x / 5.0, y / 3.0, 3, 811) - 0.5);
      // The fade begins 21 rows below the horizon and is complete after about 43, where v is 0
      // whatever the craters and noise added.
      v *= 1 - SmoothStep(0.3, 0.62, depth);
      c.Put(x, y, uint8_t(kMoon + Shade(Clamp01(v), c.Knob(kn, x, y), 64, x, y, 812)));
    }
  }
}

// ----- 9: northern lights over snowy peaks ------------------------------------------------------------------------
void DrawPicture9(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[8];
  // The order of the ramps carries meaning: everything below kSnow is sky or aurora, and the snow
  // field at the end relies on that comparison.
  constexpr uint8_t kNight = 0, kAurora = 16, kViolet = 32, kSnow = 48, kRock = 64, kField = 80;
  p.fill(Rgb{});
  Gradient(p, kNight, 16, {MakeRgb(0, 2, 12), MakeRgb(8, 30, 50)});
  Gradient(p, kAurora, 16, {MakeRgb(0, 40, 30), MakeRgb(40, 220, 120), MakeRgb(210, 255, 220)});
  Gradient(p, kViolet, 16, {MakeRgb(20, 0, 40), MakeRgb(160, 60, 200)});
  Gradient(p, kSnow, 16, {MakeRgb(40, 60, 90), MakeRgb(170, 200, 230), MakeRgb(250, 252, 255)});
  Gradient(p, kRock, 16, {MakeRgb(4, 6, 12), MakeRgb(50, 56, 70)});
  Gradient(p, kField, 16, {MakeRgb(30, 50, 80), MakeRgb(120, 160, 200), MakeRgb(220, 235, 250)});
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      c.Put(x, y, uint8_t(kNight + Shade(y / 170.0, d, 16, x, y, 901)));
      if (Hash(uint32_t(x), uint32_t(y), 902) % 300 == 0) c.Put(x, y, kSnow + 12 + Hash(uint32_t(x), 7) % 4);
      // two curtains: a bright lower edge with rays rising from it and fading out
      for (int curtain = 0; curtain < 2; ++curtain) {
        const double edge = 78 + 22 * Sin(x / 64.0 + curtain * 2.1) + 11 * Sin(x / 23.0 + 1 + curtain) +
                            8 * Fbm(x / 30.0, curtain + 0.5, 3, 903);
        const double up = edge - y;
        if (up < -3 || up > 75) continue;
        const double rays = 0.35 + 0.9 * Fbm(x / 3.5, curtain * 7 + 0.3, 3, 904);
        // Below the edge the light fades out over 3 rows; above it, it decays exponentially, more
        // slowly in the second curtain. The rays vary along x only, so they stand upright.
        const double a = (up < 0 ? (3 + up) / 3 : Exp(-up / (18.0 + 10 * curtain))) * rays;
        // Weak light is drawn on only part of the pixels, so the sky shows through. For a = 0.3
        // the threshold is 0.12 + 0.42 times the Bayer value, which passes about 43 % of them; at
        // 0.12 or less nothing is drawn.
        if (a > 0.12 + 0.6 * Bayer(x, y) * (1 - a)) {
          const bool high = up > 26 + 10 * Fbm(x / 12.0, 3.3, 2, 905);
          c.Put(x, y, uint8_t((high ? kViolet : kAurora) + Shade(Clamp01(a), d, 16, x, y, 906)));
        }
      }
    }
  for (int x = 0; x < w; ++x) {
    int side = 1;
    const double top = 196 - 96 * Peaks(x, 352, 6, 907, &side);
    for (int y = int(top); y < 200; ++y) {
      // Snow thins out by 1 for every 60 rows below the ridge, so the lower slopes turn to bare
      // rock. Rising flanks get a bonus of 0.1 and falling ones lose as much, besides being
      // darker.
      const double snow = Fbm(x / 5.0, y / 4.0, 4, 908) + 0.55 - (y - top) / 60.0 + (side > 0 ? 0.1 : -0.1);
      if (snow > 0.5)
        c.Put(x, y, uint8_t(kSnow + Shade(Clamp01((side > 0 ? 0.78 : 0.45) + 0.3 * (snow - 0.5)), c.Knob(kn, x, y), 16, x, y, 909)));
      else
        c.Put(x, y, uint8_t(kRock + Shade(Clamp01(side > 0 ? 0.6 : 0.3), c.Knob(kn, x, y), 16, x, y, 910)));
    }
  }
  for (int y = 188; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // In rows 188 .. 199 the field replaces the foot of the mountains but leaves sky and aurora
      // showing between them. From row 200 on it fills the full width.
      if (y < 200 && c.At(x, y) < kSnow) continue;
      const double v = 0.35 + 0.5 * (y - 188) / 70.0 + 0.08 * Fbm(x / 40.0, y / 6.0, 2, 911);
      c.Put(x, y, uint8_t(kField + Shade(Clamp01(v), c.Knob(kn, x, y), 16, x, y, 912)));
    }
}

// ----- 10: chrome spheres over a chequered floor --------------------------------------------------------------------
void DrawPicture10(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[9];
  constexpr uint8_t kSky = 0, kChrome = 64, kRed = 128, kWhite = 192;
  p.fill(Rgb{});
  Gradient(p, kSky, 64, {MakeRgb(20, 40, 120), MakeRgb(90, 150, 230), MakeRgb(250, 220, 200)});
  Gradient(p, kChrome, 64, {MakeRgb(0, 0, 10), MakeRgb(60, 70, 110), MakeRgb(190, 210, 240), MakeRgb(255, 255, 255)});
  Gradient(p, kRed, 64, {MakeRgb(20, 0, 0), MakeRgb(150, 10, 20), MakeRgb(255, 90, 80)});
  Gradient(p, kWhite, 64, {MakeRgb(30, 30, 40), MakeRgb(160, 160, 170), MakeRgb(255, 255, 250)});
  const int w = c.width(), h = c.height(), horizon = 118;
  struct Ball {
    double x, y, r;
  };
  const Ball balls[] = {{78, 150, 46}, {170, 128, 36}, {226, 178, 26}};
  auto floorColour = [&](double fx, double fz, double bright, int x, int y) {
    // floor is needed left of the centre: -0.3 becomes square -1, while a plain cast would turn
    // both -0.3 and 0.3 into 0 and merge two squares. The lowest bit of the sum gives the right
    // parity for negative sums too.
    const bool red = (int(std::floor(fx)) + int(std::floor(fz))) & 1;
    return uint8_t((red ? kRed : kWhite) + Shade(Clamp01(bright), c.Knob(kn, x, y), 64, x, y, 1001));
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (y < horizon) {
        c.Put(x, y, uint8_t(kSky + Shade(y / double(horizon), c.Knob(kn, x, y), 64, x, y, 1002)));
      } else {
        // The added 1 keeps the divisor above zero on the horizon row.
        const double z = 60.0 / (y - horizon + 1);
        const double fx = (x - w / 2.0) * z / 30.0, fz = z * 2.0;
        double shadow = 1.0;
        for (const Ball& b : balls) {
          // Each shadow is a flat ellipse shifted 14 pixels right of its ball, in keeping with
          // light from the upper left. Overlapping shadows do not add up; the factor stays 0.45.
          const double sx = b.x + 14, sy = b.y + b.r * 0.9;
          const double ddx = (x - sx) / (b.r * 1.1), ddy = (y - sy) / (b.r * 0.3);
          if (ddx * ddx + ddy * ddy < 1) shadow = 0.45;
        }
        c.Put(x, y, floorColour(fx, fz, (0.35 + 0.6 * (y - horizon) / double(h - horizon)) * shadow, x, y));
      }
    }
  // The balls go on after the whole floor, so they cover the shadows beneath them.
  for (const Ball& b : balls)
    for (int y = int(b.y - b.r); y <= int(b.y + b.r); ++y)
      for (int x = int(b.x - b.r); x <= int(b.x + b.r); ++x) {
        const double dx = (x + 0.5 - b.x) / b.r, dy = (y + 0.5 - b.y) / b.r, d2 = dx * dx + dy * dy;
        if (d2 > 1) continue;
        const double nz = Sqrt(1 - d2);
        // reflect the view ray: the upper half sees the sky, the lower half the floor
        const double ry = 2 * nz * dy;
        // Only light above 0.9 counts, stretched to 0 .. 1, which leaves a small bright spot.
        const double specular = Clamp01((SphereLight(dx, dy, nz) - 0.9) * 10);
        if (ry < 0.05) {
          c.Put(x, y, uint8_t(kChrome + Shade(Clamp01(0.35 + 0.6 * (0.05 - ry) + specular), c.Knob(kn, x, y), 64, x, y, 1003)));
        } else {
          // ry is at least 0.05 in this branch, so the distance is at most 40 and the division
          // cannot fail. With dx = 0 and dy = 0.5, ry is 0.87 and fz about 2.3; the square sum is
          // 2, which is even, so the pixel takes the chrome ramp.
          const double fz = 2.0 / ry, fx = dx * fz * 1.5;
          const bool red = (int(std::floor(fx)) + int(std::floor(fz))) & 1;
          const double bright = Clamp01(0.3 + 0.5 * nz + specular);
          c.Put(x, y, uint8_t((red ? kRed : kChrome) + Shade(bright, c.Knob(kn, x, y), 64, x, y, 1004)));
        }
      }
}

// ----- 11: the tunnel ---------------------------------------------------------------------------------------------------
void DrawPicture11(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[10];
  constexpr uint8_t kBrickA = 0, kBrickB = 32, kMortar = 64, kLight = 96;
  p.fill(Rgb{});
  Gradient(p, kBrickA, 32, {MakeRgb(0, 0, 0), MakeRgb(60, 20, 90), MakeRgb(200, 110, 255)});
  Gradient(p, kBrickB, 32, {MakeRgb(0, 0, 0), MakeRgb(10, 50, 90), MakeRgb(80, 220, 255)});
  Gradient(p, kMortar, 32, {MakeRgb(0, 0, 0), MakeRgb(60, 60, 70)});
  Gradient(p, kLight, 16, {MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)});
  const int w = c.width(), h = c.height();
  const double cx = 170, cy = 92;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The added 0.01 keeps the radius above zero for the division below.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, r = Sqrt(dx * dx + dy * dy) + 0.01;
      const double a = Atan2(dy, dx) / kPi;  // -1 .. 1
      const double depth = 900.0 / r;
      // Depth is the inverse of the radius, so the rows of bricks get narrower towards the middle.
      // There are 32 bricks around, an even whole number, so the pattern and its colours meet
      // where the angle jumps from 1 to -1. Odd rows move by half a brick, and the depth term
      // twists the walls.
      const double v = depth / 3.0, u = (a + 1) * 16.0 + depth * 0.06 + (int(std::floor(v)) & 1) * 0.5;
      const double fu = u - std::floor(u), fv = v - std::floor(v);
      const bool odd = (int(std::floor(u)) + int(std::floor(v))) & 1;
      const double shade = Clamp01(r / 150.0);
      const int d = c.Knob(kn, x, y);
      if (r < 10) {
        // r is below 10 here, so the entries run from 111 at the centre down to 102, inside the 16
        // entries of the light ramp.
        c.Put(x, y, uint8_t(kLight + 15 - int(r)));
      } else if (fu < 0.08 || fv < 0.1) {
        c.Put(x, y, uint8_t(kMortar + Shade(shade, d, 32, x, y, 1101)));
      } else {
        // The grain is sampled in wall coordinates instead of screen ones, so it shrinks with
        // distance like the bricks.
        const double grain = 0.1 * (Fbm(u * 3, v * 3, 2, 1102) - 0.5);
        c.Put(x, y, uint8_t((odd ? kBrickA : kBrickB) + Shade(Clamp01(shade * (0.8 + 0.3 * fv) + grain), d, 32, x, y, 1103)));
      }
    }
}

// ----- 12: storm clouds over a calm sea -----------------------------------------------------------------------------------
void DrawPicture12(Canvas& c, Palette& p, const KnobSet& k) {
  const Knobs& kn = k[11];
  // The three ramps fill the palette without a gap: 0 .. 143, 144 .. 207 and 208 .. 255.
  // Lengthening one means shortening another.
  constexpr uint8_t kCloud = 0, kSea = 144, kGleam = 208;
  p.fill(Rgb{});
  Gradient(p, kCloud, 144, {MakeRgb(10, 12, 24), MakeRgb(50, 56, 80), MakeRgb(130, 120, 140), MakeRgb(240, 200, 160), MakeRgb(255, 250, 235)});
  Gradient(p, kSea, 64, {MakeRgb(2, 8, 20), MakeRgb(20, 50, 80), MakeRgb(90, 110, 130)});
  Gradient(p, kGleam, 48, {MakeRgb(90, 100, 120), MakeRgb(255, 230, 170)});
  const int w = c.width(), h = c.height(), horizon = 121;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      if (y < horizon) {
        const double n = Fbm(x / 50.0, y / 26.0, 7, 1201);
        const double sun = Exp(-((x - 190.0) * (x - 190.0) + (y - 100.0) * (y - 100.0)) / 1800.0);
        // The sun's share is weighted by 1.2 - n, so thin cloud lets more of its light through
        // than thick cloud. The last term brightens the sky towards the horizon.
        const double v = Clamp01(0.15 + 0.9 * (n - 0.3) + 0.6 * sun * (1.2 - n) + 0.3 * (y / double(horizon)));
        c.Put(x, y, uint8_t(kCloud + Shade(v, d, 144, x, y, 1202)));
      } else {
        const double t = (y - horizon) / double(h - horizon);
        // Centred on the same column 190 as the sun above. It falls to 1/e after about 17 pixels
        // at the horizon and 57 at the bottom, and glints appear only where it exceeds 0.4.
        const double path = Exp(-((x - 190.0) * (x - 190.0)) / (300.0 + 3000.0 * t));
        const bool glint = path > 0.4 && Fbm(x / 8.0, y / 1.2, 2, 1203) > 0.66;
        // The sea uses 32 levels doubled, which picks every second entry of its 64-entry ramp; the
        // result is at most 62 above the base.
        if (glint)
          c.Put(x, y, uint8_t(kGleam + Shade(path, d, 48, x, y, 1204)));
        else
          c.Put(x, y, uint8_t(kSea + 2 * Shade(Clamp01(0.7 - 0.6 * t), d, 32, x, y, 1205)));
      }
    }
}

}  // namespace qvbuild
