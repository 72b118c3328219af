// The intro screens: picture 19, the title under a blood moon, and picture 21, the makers' graveyard.
#include <algorithm>
#include <cmath>

#include "tools/builder/pictures/recipes.h"

namespace qvbuild {

using namespace art;

namespace {

// Font text with every ink pixel coloured by a function of its place, and an outline around it.
template <typename Ink>
void FancyText(Canvas& c, int x, int y, const char* text, int scale, int outline, uint8_t outlineColour, Ink ink) {
  // The loops step through the converted bytes rather than the characters of the source text, so
  // each byte takes one cell 8 * scale pixels wide.
  const std::string bytes = ToFontBytes(text);
  // The whole string's outline is laid down in pass 0 before any ink in pass 1. In a single pass
  // the outline of one pixel or letter would cut into ink already drawn beside it.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < bytes.size(); ++i)
      for (int gy = 0; gy < 16; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
          if (!GlyphBit(uint8_t(bytes[i]), gx, gy)) continue;
          const int px = x + int(i) * 8 * scale + gx * scale, py = y + gy * scale;
          if (pass == 0) {
            // The extra + 1 makes the outline one row deeper below the ink than above it.
            if (outline > 0) c.FillRect(px - outline, py - outline, px + scale - 1 + outline, py + scale - 1 + outline + 1, outlineColour);
            continue;
          }
          // The ink function receives the screen position and the row within the enlarged glyph,
          // which runs from 0 to 16 * scale - 1, so 0 to 95 at scale 6. The gradients below are
          // written for the scale their call passes and must be refitted if it changes.
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) c.Put(px + sx, py + sy, ink(px + sx, py + sy, gy * scale + sy));
        }
}

// ----- Picture 19 -------------------------------------------------------------------------------

constexpr uint8_t kSky19 = 1, kMoon19 = 64, kBlood = 96, kShade19 = 128, kFog19 = 160, kGrey19 = 192,
                  kGold19 = 224;
constexpr int kFlatRows19 = 103;  // the first two pieces and the start of the third: black
// The sky, hills and mist end here, and rows from here down start as index 0.
constexpr int kHorizon19 = 318;

// The ramps fill 1 to 255 without gaps: 63 sky entries, then six blocks of 32. Index 0 keeps the
// plain fill and serves as the silhouette colour. An offset added to a ramp's base must stay below
// the ramp's length, or it lands in the next ramp.
void Palette19(Palette& p) {
  p.fill(Rgb{});
  Gradient(p, kSky19, 63,
           {MakeRgb(4, 0, 14), MakeRgb(26, 6, 46), MakeRgb(62, 12, 72), MakeRgb(118, 26, 70), MakeRgb(178, 58, 48),
            MakeRgb(236, 128, 56)});
  Gradient(p, kMoon19, 32, {MakeRgb(110, 70, 50), MakeRgb(214, 180, 130), MakeRgb(255, 246, 214)});
  Gradient(p, kBlood, 32,
           {MakeRgb(26, 0, 0), MakeRgb(110, 0, 4), MakeRgb(206, 16, 10), MakeRgb(255, 104, 36), MakeRgb(255, 226, 150)});
  Gradient(p, kShade19, 32, {MakeRgb(0, 0, 0), MakeRgb(22, 8, 30), MakeRgb(64, 30, 76)});
  Gradient(p, kFog19, 32, {MakeRgb(30, 22, 48), MakeRgb(110, 96, 140), MakeRgb(210, 200, 230)});
  Gradient(p, kGrey19, 32, {MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)});
  Gradient(p, kGold19, 32, {MakeRgb(40, 18, 0), MakeRgb(200, 140, 20), MakeRgb(255, 220, 70), MakeRgb(255, 255, 210)});
}

// Both hill functions return the screen row of the ridge, so a larger Profile value means a higher
// hill.
double FarHill(int x) { return 262 - 58 * Profile(x / 170.0, 4, 1901); }
// The squared term is zero at x = 210, the middle of the castle, and lowers the ridge by about 37
// rows at the right edge, which leaves the castle on the high part.
double NearHill(int x) { return 300 - 44 * Profile(x / 95.0 + 7.0, 4, 1902) + 0.0008 * (x - 210) * (x - 210) * 0.25; }

// The outline spans 12 * s across and 5 * s down, so s = 1.9 gives a bat about 23 pixels wide.
void Bat(Canvas& c, double x, double y, double s, uint8_t colour) {
  c.Polygon({{x - 6 * s, y - 2 * s}, {x - 3 * s, y}, {x - 1 * s, y - 1 * s}, {x, y + 1.5 * s}, {x + 1 * s, y - 1 * s},
             {x + 3 * s, y}, {x + 6 * s, y - 2 * s}, {x + 4 * s, y + 2 * s}, {x + 1.5 * s, y + 1.5 * s},
             {x, y + 3 * s}, {x - 1.5 * s, y + 1.5 * s}, {x - 4 * s, y + 2 * s}},
            colour);
}

void Castle(Canvas& c, uint8_t body, uint8_t window) {
  struct Tower {
    int x0, x1, top;
    bool spire;
  };
  const Tower towers[] = {{118, 142, 196, true}, {150, 222, 236, false}, {176, 198, 206, false},
                          {230, 252, 178, true}, {260, 300, 244, false}};
  for (const Tower& t : towers) {
    // Towers run 10 rows below the horizon, so their feet merge with the black ground whatever the
    // height of the ridge.
    c.FillRect(t.x0, t.top, t.x1, kHorizon19 + 10, body);
    if (t.spire) {
      // The roof overhangs the walls by a few pixels. For the first tower it rises from row 196 to
      // a point at x = 130.5, row 150, and the mast goes on to row 138.
      c.Polygon({{t.x0 - 4.0, double(t.top)}, {(t.x0 + t.x1) / 2.0 + 0.5, t.top - 46.0}, {t.x1 + 5.0, double(t.top)}}, body);
      c.VLine((t.x0 + t.x1) / 2, t.top - 58, t.top - 46, body);
    } else {
      // Battlements are 5 pixels wide with gaps of 3. The loop limit drops a last one that would
      // stick out past the wall.
      for (int x = t.x0; x <= t.x1 - 3; x += 8) c.FillRect(x, t.top - 5, x + 4, t.top - 1, body);
    }
  }
  // lit windows: a few warm slits
  const int windows[][2] = {{128, 214}, {133, 240}, {186, 222}, {239, 196}, {242, 226}, {268, 260}, {288, 262}, {160, 250}};
  for (const auto& w : windows) {
    c.FillRect(w[0], w[1], w[0] + 2, w[1] + 5, window);
    // One pixel above the middle column gives the slit a pointed top.
    c.Put(w[0] + 1, w[1] - 1, window);
  }
}

}  // namespace

// Painting goes from back to front: sky, moon, clouds, hills, castle, bats, then lettering. Later
// steps simply overwrite, so the order matters; the title, for one, crosses the castle's spires.
void DrawIntroOne(Canvas& c, Palette& p, const KnobSet& k) {
  Palette19(p);
  // The knob sets are indexed by picture number less one.
  const Knobs& kn = k[18];
  const double mx = 532, my = 236, mr = 54;
  for (int y = kFlatRows19; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int detail = c.Knob(kn, x, y);
      if (y >= kHorizon19) {
        c.Put(x, y, 0);
        continue;
      }
      const double t = Clamp01(double(y - kFlatRows19) / (kHorizon19 - kFlatRows19));
      const double dx = x + 0.5 - mx, dy = y + 0.5 - my, d = Sqrt(dx * dx + dy * dy);
      // The glow is 0.3 at the moon's rim and falls to about 0.11 forty pixels further out.
      const double glow = d > mr ? 0.3 * Exp(-(d - mr) / 40.0) : 0.0;
      const double wisps = Fbm(x / 150.0, y / 22.0, 4, 1903);
      // Squaring t keeps the upper sky dark: halfway down it adds only 0.225. The wisps are also
      // scaled by t, so they fade out towards the top.
      const double v = Clamp01(t * t * 0.9 + glow + 0.2 * t * (wisps - 0.5));
      c.Put(x, y, uint8_t(kSky19 + Shade(v, detail, 63, x, y, 1904)));
      if (d <= mr) {
        // The disc is shaded as a ball, with (nx, ny, nz) as the surface normal. The max keeps
        // rounding at the rim from giving Sqrt a negative number.
        const double nx = dx / mr, ny = dy / mr, nz = Sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        // Light comes from the front and slightly from the upper left, and never falls below 0.35.
        const double light = 0.35 + 0.65 * Clamp01(-nx * 0.35 - ny * 0.25 + nz * 0.9);
        const double craters = Fbm(x / 18.0, y / 18.0, 4, 1905);
        const double mv = Clamp01(light * (0.78 + 0.4 * (craters - 0.5)) + (d > mr - 1.5 ? -0.2 : 0));
        c.Put(x, y, uint8_t(kMoon19 + Shade(mv, detail, 32, x, y, 1906)));
      }
      // thin dark clouds drifting over the moon and the sky
      const double cloud = Fbm(x / 130.0 + 11.0, y / 9.0, 3, 1907);
      // Thicker cloud takes a lighter shade: a value of 0.8 gives 6 + 2 = 8 steps into the ramp.
      if (cloud > 0.66 && y < 280) c.Put(x, y, uint8_t(kShade19 + 6 + int((cloud - 0.66) * 20)));
    }
  // The hills, the castle on the near one, and bats against the moon.
  for (int x = 0; x < 640; ++x) {
    const int far = int(FarHill(x)), near = int(NearHill(x));
    for (int y = far; y < kHorizon19; ++y) {
      const double haze = Clamp01((y - far) / 40.0);
      c.Put(x, y, uint8_t(kShade19 + 12 - Quantise(haze, 8, 1.0, x, y)));
    }
    // The ridge gets a two-pixel lighter rim above the black slope. The two extra rows let that
    // rim finish where the ridge lies right at the horizon.
    for (int y = near; y < kHorizon19 + 2; ++y) c.Put(x, y, uint8_t(y < near + 2 ? kShade19 + 4 : 0));
    // mist lying in the valley between the hills
    for (int y = far; y < near; ++y) {
      // Mist is thickest just above the near ridge and gone 40 rows higher. Twenty rows up, noise
      // of 0.65 gives 0.2 * 2.5 * 0.5 = 0.25. Where the near ridge is the higher one, the loop
      // doesn't run.
      const double mist = (Fbm(x / 70.0, y / 8.0, 3, 1909) - 0.45) * 2.5 * (1.0 - Clamp01((near - y) / 40.0));
      if (mist > 0) c.Put(x, y, uint8_t(kFog19 + Shade(Clamp01(mist * 0.7), c.Knob(kn, x, y), 32, x, y, 1910)));
    }
  }
  Castle(c, 0, kGold19 + 20);
  // The first three bats lie within the moon's disc, the last two in the sky beside it.
  Bat(c, 512, 222, 1.9, kShade19 + 1);
  Bat(c, 552, 246, 1.4, kShade19 + 1);
  Bat(c, 560, 206, 1.1, kShade19 + 1);
  Bat(c, 448, 214, 1.0, kShade19 + 1);
  Bat(c, 600, 180, 1.2, kShade19 + 1);

  // The title, dripping.
  FancyText(c, 128, 95, "ZORBIKAN", 6, 2, kShade19 + 1, [](int, int, int gy) {
    // At scale 6, t runs from 0 at glyph row 3 to 1 at row 12, taking the offset from 28 down to
    // 6.
    const double t = (gy - 18) / 54.0;
    // The clamp also matters to the drip search below, which recognises letters by their index
    // lying in the blood ramp.
    return uint8_t(kBlood + std::clamp(int(28 - t * 22), 4, 31));
  });
  // The range is exactly the title's width: 8 letters * 8 * 6 = 384 pixels from x = 128.
  for (int x = 128; x < 512; ++x) {
    // a drop runs down from the bottom edge of a letter where the hash says so
    int bottom = -1;
    // Searching upwards finds the lowest ink in the column. The outline uses a shade index, so it
    // is passed over, and bottom stays -1 in a gap between letters.
    for (int y = 175; y > 140; --y)
      if (c.At(x, y) >= kBlood && c.At(x, y) < kBlood + 32) {
        bottom = y;
        break;
      }
    // Dividing by 3 gives neighbouring columns the same hash, so drops are three pixels wide and
    // equally long.
    const uint32_t h = Hash(uint32_t(x / 3), 1908);
    if (bottom < 0 || h % 5 != 0) continue;
    // Lengths run from 4 to 19 pixels, taken from other bits than the h % 5 test.
    const int len = 4 + int(h >> 8) % 16;
    // The last pixel is brighter, as the bead at the end of the drop.
    for (int y = bottom + 1; y <= bottom + len; ++y) c.Put(x, y, uint8_t(kBlood + (y == bottom + len ? 18 : 8)));
  }
  FancyText(c, 200, 180, "#10 ≈ Borzangok", 2, 1, 0, [](int, int, int gy) {
    return uint8_t(kGold19 + std::clamp(int(30 - (gy - 4) * 0.9), 8, 31));
  });

  // The makers and the invitation to go on, on the black ground.
  FancyText(c, 104, 350, "TRAXUM & KIRPO TÍM", 3, 1, kShade19 + 2, [](int, int, int gy) {
    return uint8_t(kGrey19 + std::clamp(int(31 - (gy - 9) * 0.5), 12, 31));
  });
  DrawText(c, 216, 398, "a lemezújság tizedik száma", kFog19 + 20, -1, 1);
  DrawText(c, 220, 430, "Nyomj meg egy gombot!", kFog19 + 14, -1, 1);
}

// ----- Picture 21 -------------------------------------------------------------------------------

namespace {

constexpr uint8_t kSky21 = 16, kCloud21 = 32, kGhost = 48, kStone = 64, kGrass = 80, kShade21 = 96;
constexpr int kGround21 = 392;

// Six ramps of 16 entries cover 16 to 111, so offsets here must stay within 0 to 15.
void Palette21(Palette& p) {
  p.fill(Rgb{});
  Gradient(p, kSky21, 16, {MakeRgb(2, 6, 20), MakeRgb(10, 40, 60), MakeRgb(40, 110, 100)});
  Gradient(p, kCloud21, 16, {MakeRgb(10, 16, 28), MakeRgb(70, 86, 100), MakeRgb(190, 210, 200)});
  Gradient(p, kGhost, 16, {MakeRgb(0, 40, 10), MakeRgb(60, 200, 60), MakeRgb(230, 255, 200)});
  Gradient(p, kStone, 16, {MakeRgb(14, 16, 20), MakeRgb(100, 106, 110), MakeRgb(200, 204, 196)});
  Gradient(p, kGrass, 16, {MakeRgb(0, 14, 4), MakeRgb(30, 90, 20), MakeRgb(150, 190, 60)});
  Gradient(p, kShade21, 16, {MakeRgb(0, 0, 0), MakeRgb(30, 20, 40)});
}

// A bare tree: branches split into two, thinner each time.
void Branch(Canvas& c, double x, double y, double angle, double length, double width, int depth, uint32_t seed) {
  // Angles are in radians with rows growing downwards, hence the minus: 1.62 points almost
  // straight up, leaning a little left.
  const double x1 = x + Cos(angle) * length, y1 = y - Sin(angle) * length;
  // Discs sit less than a pixel apart, so the limb has no gaps, and the + 1 keeps the division
  // below from being by zero.
  const int steps = int(length) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    // The radius tapers to 60% at the far end, close to the 0.62 and 0.6 the children start with,
    // so the joints look smooth.
    c.Disc(Mix(x, x1, t), Mix(y, y1, t), std::max(0.6, width * (1 - 0.4 * t)), kShade21);
  }
  // The limb is drawn before this test, so depth 6 gives 127 limbs in all.
  if (depth == 0) return;
  const double spread = 0.35 + 0.3 * Hash01(seed, 1);
  Branch(c, x1, y1, angle + spread, length * (0.66 + 0.12 * Hash01(seed, 2)), width * 0.62, depth - 1, Hash(seed, 3));
  Branch(c, x1, y1, angle - spread * 0.9, length * (0.62 + 0.14 * Hash01(seed, 4)), width * 0.6, depth - 1, Hash(seed, 5));
}

// Draws either a cross or a slab with a round top, filling x0 to x0 + w - 1 and top to bottom
// inclusive.
void Tombstone(Canvas& c, const Knobs& kn, int x0, int top, int w, int bottom, bool cross, uint32_t seed) {
  for (int y = top; y <= bottom; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      bool inside;
      if (cross) {
        const int cx = x0 + w / 2;
        // With w = 34, top 344 and bottom 434, the upright is 9 pixels wide and the full-width bar
        // covers rows 362 to 370.
        inside = std::abs(x - cx) <= w / 8 || (y >= top + (bottom - top) / 5 && y <= top + (bottom - top) / 5 + w / 4);
      } else {
        const double r = w / 2.0, cy = top + r;
        const double dx = x + 0.5 - (x0 + r), dy = y + 0.5 - cy;
        // Above cy only the half disc of radius w / 2 counts; below it the full width does.
        inside = y >= cy || dx * dx + dy * dy <= r * r;
      }
      if (!inside) continue;
      // The stone darkens from left to right, with noise for roughness.
      const double lit = 0.55 - 0.35 * double(x - x0) / w + 0.2 * (Fbm(x / 5.0, y / 5.0, 3, seed) - 0.5);
      c.Put(x, y, uint8_t(kStone + Shade(lit, c.Knob(kn, x, y), 16, x, y, seed + 1)));
    }
}

}  // namespace

void DrawIntroTwo(Canvas& c, Palette& p, const KnobSet& k) {
  Palette21(p);
  const Knobs& kn = k[20];
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int detail = c.Knob(kn, x, y);
      const double t = Clamp01(y / double(kGround21));
      c.Put(x, y, uint8_t(kSky21 + Shade(t * 0.95, detail, 16, x, y, 2101)));
      const double mdx = x + 0.5 - 584, mdy = y + 0.5 - 84, md = Sqrt(mdx * mdx + mdy * mdy);
      if (md < 30) c.Put(x, y, uint8_t(kGhost + 12 + Quantise(1 - md / 60.0, 4, 1.0, x, y)));
      // storm clouds, heavy at the top and thinning towards the horizon
      const double n = Fbm(x / 110.0, y / 38.0, 5, 2102);
      // The threshold rises from 0.38 at the top to 0.88 at row 392. Noise of 0.6 therefore makes
      // cloud only down to about row 172. Clouds are painted after the moon and can cover it.
      const double cover = n - 0.38 - 0.5 * t;
      if (cover > 0) c.Put(x, y, uint8_t(kCloud21 + Shade(Clamp01(0.25 + cover * 2.2 + 0.25 * (1 - t)), detail, 16, x, y, 2103)));
    }

  // The makers.
  FancyText(c, 32, 140, "TRAXUM & KIRPO TÍM", 4, 2, kShade21, [](int, int, int gy) {
    return uint8_t(kGhost + std::clamp(int(15 - (gy - 12) * 0.22), 5, 15));
  });
  const char* wish = "jó borzongást kíván!";
  DrawShadowText(c, (640 - TextWidth(wish, 2)) / 2, 206, wish, kGhost + 13, kShade21, 2);

  // The graveyard: ground, a bare tree, stones and crosses, an iron fence, mist and grass.
  for (int x = 0; x < 640; ++x) {
    const int ground = kGround21 - int(18 * Profile(x / 140.0, 3, 2104));
    for (int y = ground; y < 480; ++y) c.Put(x, y, kShade21 + 1);
  }
  // Both trunks start below the highest-numbered ground row, 392, so they stand in the soil. The
  // stones come after trees and fence and hide what is behind them.
  Branch(c, 520, 400, 1.62, 70, 7, 6, 2105);
  Branch(c, 92, 404, 1.5, 48, 5, 5, 2106);
  for (int x = 0; x < 640; x += 14) {
    c.FillRect(x, 352, x + 1, 420, kShade21 + 2);
    c.Polygon({{x - 2.0, 352}, {x + 1.0, 344}, {x + 4.0, 352}}, kShade21 + 2);
  }
  c.FillRect(0, 362, 639, 363, kShade21 + 2);
  c.FillRect(0, 404, 639, 405, kShade21 + 2);
  Tombstone(c, kn, 150, 318, 44, 430, false, 2107);
  Tombstone(c, kn, 232, 344, 34, 434, true, 2108);
  Tombstone(c, kn, 300, 328, 50, 440, false, 2109);
  Tombstone(c, kn, 390, 352, 30, 438, true, 2110);
  Tombstone(c, kn, 436, 336, 40, 436, false, 2111);
  DrawText(c, 307, 362, "R.I.P", kStone + 2, -1, 1);
  for (int y = 380; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int detail = c.Knob(kn, x, y);
      const double mist = (Fbm(x / 90.0, y / 10.0, 3, 2112) - 0.5) * 3.0 * SmoothStep(380, 400, y) *
                          (1.0 - SmoothStep(425, 440, y));
      // Mist has a single colour; comparing it with the Bayer pattern turns its strength into the
      // density of the dots.
      if (mist > Bayer(x, y)) c.Put(x, y, uint8_t(kCloud21 + 6));
      if (y >= 436) {
        // blades of grass: noise stretched upwards, brighter at the tips
        const double g = Fbm(x / 2.0, y / 14.0, 3, 2113);
        const double v = Clamp01(0.2 + (g - 0.35) * 1.4 + (y - 436) / 160.0);
        // Rows 436 to 446 get grass only where the noise is high enough, which leaves a ragged
        // upper edge; below that the cover is complete.
        if (g > 0.3 || y > 446) c.Put(x, y, uint8_t(kGrass + Shade(v, detail, 16, x, y, 2114)));
      }
    }
}

}  // namespace qvbuild
