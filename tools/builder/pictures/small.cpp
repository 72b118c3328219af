// Pictures in the reader's screen palette: catalogue pictures 13 to 18 and the article pictures 34 to 39.
#include <algorithm>
#include <cmath>

#include "tools/builder/pictures/recipes.h"

namespace qvbuild {

using namespace art;

namespace {

// The screen palette's ramps (see ScreenPalette): sixteen shades each, darkest first.
constexpr uint8_t kGrey = 0, kSteel = 16, kBlue = 32, kCyanLight = 48, kGold = 64, kGreen = 80, kRed = 96,
                  kNavy = 128, kViolet = 144, kMagenta = 160, kEarth = 192, kSky = 240;

// Clamping keeps a shade that runs over inside its own ramp: R(kGold, 20) gives 64 + 15 = 79,
// where an unclamped 84 would be a green. The highest result, kSky with shade 15, is 255 and still
// fits the byte.
uint8_t R(uint8_t ramp, int shade) { return uint8_t(ramp + std::clamp(shade, 0, 15)); }

// Pictures drawn on the reader's black page get a thin steel frame.
void SteelFrame(Canvas& c) {
  // The frames overwrite the outermost pixels and the ones just inside them, so the callers draw
  // them after everything else.
  c.Frame(0, 0, c.width() - 1, c.height() - 1, R(kSteel, 9));
  c.Frame(1, 1, c.width() - 2, c.height() - 2, R(kSteel, 4));
}

// The squared height of the unit sphere above (dx, dy): positive inside the disc, 0 on its rim,
// negative outside. Callers test the sign before they take the root for nz; at dx = 0.6, dy = 0
// the result is 0.64 and nz is 0.8.
double Sphere(double dx, double dy) { return 1 - dx * dx - dy * dy; }
// Light from the upper left on a unit sphere point; 0 .. 1.
double SphereLightIn(double nx, double ny, double nz) { return Clamp01(-0.45 * nx - 0.5 * ny + 0.74 * nz); }

// A wood grain desk top.
uint8_t Wood(int x, int y, int d) {
  // The noise shifts the row before the sine is taken, which bends the otherwise level grain
  // lines. It varies five times more slowly along x than along y (60 against 12), so the lines
  // stay long and run across the desk.
  const double grain = Sin((y + 12 * Fbm(x / 60.0, y / 12.0, 4, 3401)) / 3.2) * 0.5 + 0.5;
  const double v = 0.3 + 0.25 * grain + 0.2 * (Fbm(x / 8.0, y / 2.0, 3, 3402) - 0.5);
  return R(kEarth, Shade(Clamp01(v), d, 16, x, y, 3403));
}

// A marble slab in violet.
uint8_t Marble(int x, int y, int d, uint8_t ramp) {
  // The noise is added to the phase, not to the brightness, so it twists the slanted bands into
  // veins. The result lies between 0 and 1.
  const double v = 0.5 + 0.5 * Sin(x / 14.0 + y / 30.0 + 8 * Fbm(x / 50.0, y / 50.0, 5, 3501));
  // Squaring v pulls the middle tones down and leaves the bright veins narrow: v = 0.5 adds 0.15
  // here, where v = 1 adds 0.6.
  return R(ramp, Shade(Clamp01(0.2 + 0.6 * v * v + 0.1 * Fbm(x / 6.0, y / 6.0, 3, 3502)), d, 16, x, y, 3503));
}

// A pixel of night sky: about one in 160 is a star, the rest a navy haze. It uses seed, seed + 1
// and seed + 2, so callers should keep those numbers apart from seeds meant to be independent.
uint8_t Starfield(int x, int y, int d, uint32_t seed) {
  const uint32_t h = Hash(uint32_t(x), uint32_t(y), seed);
  // The brightness comes from the hash's high bits because the low ones are spent: a multiple of
  // 160 is also a multiple of 32, so h % 8 would be 0 for every star. With the high bits the stars
  // get shades 8 to 15.
  if (h % 160 == 0) return R(kGrey, 8 + int(h >> 20) % 8);
  // Noise below 0.35 clamps to 0 on the next line and leaves the sky at its darkest, so the haze
  // comes in patches.
  const double neb = Fbm(x / 30.0, y / 30.0, 4, seed + 1);
  return R(kNavy, Shade(Clamp01((neb - 0.35) * 1.2), d, 12, x, y, seed + 2));
}

}  // namespace

// ----- 13: sunrise over Lake Balaton ------------------------------------------------------------------------
void DrawPicture13(Canvas& c, Palette& p, const KnobSet& k) {
  // The ramp constants are indices into this palette, so the colours below are right only with it
  // loaded.
  ScreenPalette(p);
  // The knob sets count from 0, so picture 13 has entry 12. The other draw functions here likewise
  // take their picture number less one.
  const Knobs& kn = k[12];
  const int w = c.width(), h = c.height(), shore = 78;
  // The sun reaches down to row 81 but is drawn only above row 78, so the horizon cuts it off. The
  // hills, drawn later, cover more of its foot.
  const double sx = 168, sy = 66, sr = 15;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      if (y < shore) {
        const double t = y / double(shore);
        const double dx = x - sx, dy = y - sy, r = Sqrt(dx * dx + dy * dy);
        if (r < sr) {
          // The comparison adds 1 to the shade: within 11 pixels of the centre it is 15, in the
          // outer ring 14.
          c.Put(x, y, R(kGold, 14 + (r < sr - 4)));
          continue;
        }
        // The glow is 1 at the sun's rim and has dropped to about 0.37 thirty pixels further out.
        const double glow = Exp(-(r - sr) / 30.0);
        // The glow also moves the border between violet and red. Far from the sun it lies at t =
        // 0.5, row 39; close to the rim it would rise to t = 0.1, about row 8, so the red climbs
        // above the sun.
        c.Put(x, y, t < 0.5 - 0.4 * glow ? R(kViolet, Shade(0.3 + t, d, 16, x, y, 1301))
                                         : R(kRed, Shade(Clamp01(0.4 + 0.6 * t + 0.4 * glow), d, 16, x, y, 1302)));
        // a few long clouds
        const double cl = Fbm(x / 60.0, y / 5.0, 3, 1303);
        // A cloud replaces the sky pixel just written. The denser the noise, the lighter the
        // cloud: 0.1 above the threshold gives shade 5 + 3 = 8.
        if (cl > 0.62 && y < 50) c.Put(x, y, R(kMagenta, 5 + int((cl - 0.62) * 30)));
      } else {
        const double t = (y - shore) / double(h - shore);
        // The light path is a bell curve around the sun's column. Its divisor grows from 60 at the
        // shore to nearly 960 at the bottom edge, so the path widens from about 8 to 31 pixels on
        // each side as it nears the viewer.
        const double path = Exp(-((x - sx) * (x - sx)) / (60.0 + 900.0 * t));
        const double wave = Fbm(x / 18.0, y / 1.5, 2, 1304);
        // Multiplying by the wave noise breaks the path into glints. In the middle, where path is
        // 1, a wave above 0.22 is enough; where path has fallen to 0.44 the wave must exceed 0.5.
        if (path * wave > 0.22)
          c.Put(x, y, R(kGold, 9 + int(path * 6)));
        else
          c.Put(x, y, R(kBlue, Shade(Clamp01(0.55 - 0.45 * t + 0.15 * (wave - 0.5)), d, 16, x, y, 1305)));
      }
    }
  // The hills of the northern shore: the table mountain and its neighbours.
  for (int x = 0; x < w; ++x) {
    double top = shore - 6 - 6 * Profile(x / 30.0, 3, 1306);
    // Rows count downwards, so min keeps the higher of the two outlines. The mountain is flat
    // between columns 48 and 92 and falls 1.2 rows per column outside them: at x = 38 it is 12
    // rows lower.
    if (x > 30 && x < 110) top = std::min(top, shore - 26 + 4 * Profile(x / 12.0, 2, 1307) + (x < 48 ? (48 - x) * 1.2 : 0) + (x > 92 ? (x - 92) * 1.2 : 0));
    for (int y = int(top); y < shore; ++y) c.Put(x, y, R(kViolet, 2 + (y - int(top)) / 10));
  }
  // a sailing boat on the light path
  c.Polygon({{190, 96}, {190, 70}, {206, 96}}, R(kGrey, 14));
  // The boat comes after the water and hill loops, which would otherwise paint over it.
  c.Polygon({{188, 96}, {188, 76}, {178, 96}}, R(kGrey, 11));
  c.FillRect(176, 97, 210, 99, R(kEarth, 2));
  SteelFrame(c);
}

// ----- 14: the magic cube ------------------------------------------------------------------------------------------
void DrawPicture14(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[13];
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Dividing by width and height separately gives the bright spot the picture's own
      // proportions. In a corner the distance is about 0.71, so 0.75 - 0.85 falls below 0 and
      // clamps to the darkest shade.
      const double dx = (x - w / 2.0) / w, dy = (y - h / 2.0) / h;
      c.Put(x, y, R(kNavy, Shade(Clamp01(0.75 - Sqrt(dx * dx + dy * dy) * 1.2), c.Knob(kn, x, y), 15, x, y, 1401)));
    }
  // Isometric cube: top, left and right faces of 3 x 3 stickers.
  const double cx = 112, cy = 70, s = 19;
  // The cosine and sine of 30 degrees times s: a sticker edge on the top face thus has the same
  // length s as the upright edges of the side faces.
  const double ax = s * 0.866, ay = s * 0.5;
  // The arrays are read as colours[i * 3 + j]. On the side faces i is the column and j the row
  // downwards, so they list columns and not rows: left[2] is the bottom sticker of the leftmost
  // column.
  const uint8_t top[9] = {kGold, kRed, kGreen, kBlue, kGold, kGold, kGrey, kRed, kBlue};
  const uint8_t left[9] = {kRed, kRed, kGrey, kGreen, kRed, kBlue, kRed, kGold, kRed};
  const uint8_t right[9] = {kGreen, kBlue, kGreen, kGreen, kGreen, kGrey, kGold, kGreen, kRed};
  // Draws one face as nine parallelograms, each given by a corner and two edge vectors. The three
  // faces meet at (cx, cy), the cube's front corner, so moving that point moves the whole cube.
  auto face = [&](int which, const uint8_t* colours, int light) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // corner of sticker (i, j) and its two edge vectors
        double ox, oy, ux, uy, vx, vy;
        if (which == 0) {
          // On the top face i runs down to the right and j down to the left, starting from the
          // back corner at row 70 - 57 = 13. Sticker (2, 2) ends exactly at (cx, cy).
          ox = cx + (i - j) * ax; oy = cy - 3 * ay * 2 + (i + j) * ay; ux = ax; uy = ay; vx = -ax; vy = ay;
        } else if (which == 1) {
          ox = cx - 3 * ax + i * ax; oy = cy - 3 * ay + i * ay + j * s; ux = ax; uy = ay; vx = 0; vy = s;
        } else {
          // The right face climbs as i grows, hence the minus signs; the left face descends
          // towards the same front corner.
          ox = cx + i * ax; oy = cy + 0 - i * ay + j * s; ux = ax; uy = -ay; vx = 0; vy = s;
        }
        // The dark cell is drawn at full size first. The smaller sticker on top leaves its margin
        // showing as the gap between stickers.
        c.Polygon({{ox, oy}, {ox + ux, oy + uy}, {ox + ux + vx, oy + uy + vy}, {ox + vx, oy + vy}}, R(kGrey, 1));
        const double in = 0.14;
        const double ax0 = ox + ux * in + vx * in, ay0 = oy + uy * in + vy * in;
        // The inset is taken off at both ends, so each edge keeps 1 - 2 * 0.14 = 0.72 of its
        // length: about 13.7 of the 19 pixels.
        const double ux1 = ux * (1 - 2 * in), uy1 = uy * (1 - 2 * in), vx1 = vx * (1 - 2 * in), vy1 = vy * (1 - 2 * in);
        const uint8_t col = colours[i * 3 + j];
        const int shade = col == kGrey ? light + 1 : light;
        c.Polygon({{ax0, ay0}, {ax0 + ux1, ay0 + uy1}, {ax0 + ux1 + vx1, ay0 + uy1 + vy1}, {ax0 + vx1, ay0 + vy1}},
                  R(col, shade));
      }
  };
  // The light comes from the upper left: the top is brightest, the left face is next and the right
  // one lies in shade.
  face(0, top, 14);
  face(1, left, 11);
  face(2, right, 8);
  const char* label = "BŰVÖS KOCKA";
  DrawShadowText(c, (w - TextWidth(label)) / 2, h - 22, label, R(kGold, 15), R(kNavy, 1));
  SteelFrame(c);
}

// ----- 15: a hot-air balloon ----------------------------------------------------------------------------------------------
void DrawPicture15(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[14];
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      c.Put(x, y, R(kSky, Shade(0.15 + 0.6 * y / h, d, 12, x, y, 1501)));
      // Clouds gather around row 110, because the distance from it counts against the noise. At
      // row 20 the penalty is 0.08 * 90 / 30 = 0.24, so the noise there would have to exceed 0.79
      // instead of 0.55.
      const double cl = Fbm(x / 40.0, y / 14.0, 4, 1502) - 0.08 * std::fabs(y - 110.0) / 30.0;
      if (cl > 0.55) c.Put(x, y, R(kGrey, 11 + Shade(Clamp01((cl - 0.55) * 5), d, 5, x, y, 1503)));
    }
  // The envelope: a sphere stretched into a drop, striped in red and gold.
  const double bx = 96, by = 58, br = 40;
  for (int y = 14; y < 112; ++y)
    for (int x = 50; x < 142; ++x) {
      const double dy = (y - by) / br;
      // From 0.3 radii below the centre, row 70, the envelope tapers. At the lowest row drawn, dy
      // = 1.25, the factor is 1 - 0.95 * 0.8 = 0.24.
      const double narrowing = dy > 0.3 ? 1 - (dy - 0.3) * 0.8 : 1.0;
      const double dx = (x - bx) / (br * narrowing);
      // The lower part is stretched by feeding the sphere a slower dy: 1.25 becomes 0.3 + 0.95 *
      // 0.6 = 0.87. With the true value q would turn negative at dy = 1 and the drop would end
      // there.
      const double q = Sphere(dx, dy > 0.3 ? 0.3 + (dy - 0.3) * 0.6 : dy);
      // The second test cuts the drop off below row 108, which gives the balloon its open, flat
      // mouth.
      if (q <= 0 || dy > 1.25) continue;
      const double nz = Sqrt(q);
      const double light = Clamp01(0.25 + 0.75 * Clamp01(-0.5 * dx - 0.3 * dy + 0.8 * nz));
      // The stripes are equal steps of the angle around the upright axis, not of x, so they grow
      // narrower towards the sides. The angle maps to 0 .. 1 and then to eight gores; odd ones are
      // red, even ones gold.
      const int gore = int(std::floor((Atan2(dx, nz) / kPi + 0.5) * 8));
      c.Put(x, y, ((gore & 1) ? R(kRed, Shade(light, c.Knob(kn, x, y), 16, x, y, 1504)) : R(kGold, Shade(light * 0.9, c.Knob(kn, x, y), 16, x, y, 1505))));
    }
  c.Line(84, 105, 89, 122, R(kEarth, 3));
  c.Line(108, 105, 103, 122, R(kEarth, 3));
  c.FillRect(88, 122, 104, 133, R(kEarth, 7));
  c.Frame(88, 122, 104, 133, R(kEarth, 3));
  SteelFrame(c);
}

// ----- 16: a chessboard and its knight --------------------------------------------------------------------------------------
void DrawPicture16(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[15];
  const int w = c.width(), h = c.height(), horizon = 44;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      if (y < horizon) {
        c.Put(x, y, R(kViolet, Shade(0.1 + 0.3 * y / horizon, d, 16, x, y, 1601)));
        continue;
      }
      // Depth falls from 10 at the horizon row to 2 eighty rows below it. The added 20 keeps the
      // divisor away from 0 in the first row.
      const double z = 200.0 / (y - horizon + 20);
      // The sideways scale grows with depth, so the squares shrink towards the horizon: 3.4 pixels
      // wide at z = 10, 17 at z = 2. The + 4 puts the middle of the eight columns in the middle of
      // the picture.
      const double fx = (x - w / 2.0) * z / 34.0 + 4, fz = z * 1.6;
      const bool dark = (int(std::floor(fx)) + int(std::floor(fz))) & 1;
      // The far edge at fz = 10.4 means z = 6.5, so the board begins at row 55. No near edge is
      // tested, and the board runs on to the bottom of the picture.
      const bool on = fx >= 0 && fx < 8 && fz < 2.4 + 8;
      const double fade = Clamp01((y - horizon) / 60.0);
      c.Put(x, y, !on ? R(kViolet, 1) : dark ? R(kEarth, Shade(0.2 + 0.3 * fade, d, 16, x, y, 1602)) : R(kEarth, Shade(0.55 + 0.4 * fade, d, 16, x, y, 1603)));
    }
  // The knight: a horse's head on a round base, lit from the left.
  const std::vector<std::array<double, 2>> knight = {
      {80, 140}, {78, 126}, {84, 116}, {80, 104}, {70, 98}, {66, 90}, {70, 82}, {82, 70}, {86, 60},
      {92, 66}, {104, 66}, {118, 76}, {124, 96}, {122, 116}, {116, 126}, {114, 140}};
  // The shadow is the same outline moved three pixels right. It has to be drawn first, so that
  // just a strip of it shows beside the knight.
  std::vector<std::array<double, 2>> shadow = knight;
  for (auto& pt : shadow) pt[0] += 3;
  c.Polygon(shadow, R(kGrey, 1));
  c.Polygon(knight, R(kGrey, 4));
  for (int y = 60; y < 141; ++y)
    for (int x = 60; x < 126; ++x)
      if (c.At(x, y) == R(kGrey, 4) && (c.At(x - 3, y) != R(kGrey, 4))) c.Put(x, y, R(kGrey, 9));
  c.Disc(90, 82, 2, R(kGold, 12));
  c.FillRect(70, 140, 124, 147, R(kGrey, 5));
  c.HLine(70, 124, 140, R(kGrey, 9));
  SteelFrame(c);
}

// ----- 17: a home computer -----------------------------------------------------------------------------------------------------
void DrawPicture17(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[16];
  const int w = c.width(), h = c.height();
  const int desk = 170, floor = 204;  // the last piece, from row 204 on, is the floor alone
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      // Nothing later in this function draws below row 178, and there is no steel frame here, so
      // these rows keep a single flat colour.
      if (y >= floor) c.Put(x, y, R(kGrey, 1));
      else if (y >= desk) c.Put(x, y, Wood(x, y, d));
      else c.Put(x, y, R(kSteel, Shade(0.2 + 0.15 * Fbm(x / 30.0, y / 30.0, 3, 1701) + 0.1 * y / desk, d, 16, x, y, 1702)));
    }
  // The monitor with the machine's greeting, the keyboard in front.
  c.FillRect(96, 14, 224, 118, R(kGrey, 12));
  c.Frame(96, 14, 224, 118, R(kGrey, 7));
  c.FillRect(106, 22, 214, 102, R(kBlue, 4));
  // Darkening the even rows gives the screen its scan lines. The text follows afterwards, since
  // this loop overwrites whatever stands in those rows.
  for (int y = 22; y <= 102; ++y)
    for (int x = 106; x <= 214; ++x)
      if ((y & 1) == 0) c.Put(x, y, R(kBlue, 3));
  DrawText(c, 110, 24, "**ZORBIKAN**", R(kSky, 9), -1);
  DrawText(c, 110, 42, "READY.", R(kSky, 9), -1);
  DrawText(c, 110, 58, "LOAD\"*\",8,1", R(kSky, 9), -1);
  c.FillRect(110, 76, 117, 89, R(kSky, 9));
  c.FillRect(150, 110, 170, 126, R(kGrey, 9));
  c.FillRect(128, 126, 192, 132, R(kGrey, 10));
  c.Polygon({{70, 150}, {250, 150}, {262, 178}, {58, 178}}, R(kEarth, 11));
  for (int row = 0; row < 4; ++row)
    for (int key = 0; key < 15; ++key) {
      // Each key row starts 2.5 pixels further left than the one behind it, following the case as
      // it widens towards the viewer: the first row starts at 76, the fourth at 68.5. Truncating
      // the 11.5 pixel pitch makes the steps alternate between 11 and 12.
      const double x0 = 76 + key * 11.5 - row * 2.5 + row * 0.0, y0 = 153 + row * 6;
      c.FillRect(int(x0), int(y0), int(x0) + 8, int(y0) + 4, R(kEarth, 5));
      c.HLine(int(x0), int(x0) + 8, int(y0), R(kEarth, 9));
    }
  c.FillRect(110, 176, 210, 178, R(kEarth, 5));
  c.FillRect(230, 140, 236, 145, R(kRed, 14));
}

// ----- 18: the Danube by night ------------------------------------------------------------------------------------------------------
void DrawPicture18(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[17];
  const int w = c.width(), h = c.height(), bank = 118, quay = 172;
  // The brightness of the lit front for each pixel, -1 where nothing is lit. The river loop reads
  // its reflection from here, so the building must be complete before the river is drawn.
  std::vector<double> lamp(size_t(w) * h, -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      // The rows from bank to quay are left alone here; the river loop fills them later.
      if (y < bank) {
        const double t = y / double(bank);
        c.Put(x, y, R(kNavy, Shade(Clamp01(0.15 + 0.7 * t + 0.15 * (Fbm(x / 40.0, y / 10.0, 4, 1801) - 0.5)), d, 14, x, y, 1802)));
        if (Hash(uint32_t(x), uint32_t(y), 1803) % 260 == 0 && t < 0.6) c.Put(x, y, R(kGrey, 13));
      } else if (y >= quay) {
        c.Put(x, y, R(kGrey, 1));
      }
    }
  // The parliament: a long gothic front, towers and the dome, lit gold.
  auto lit = [&](int x, int y, double v) {
    c.Put(x, y, R(kGold, Shade(Clamp01(v), c.Knob(kn, x, y), 16, x, y, 1804)));
    // The value is stored unclamped; the river dims it first and clamps afterwards. The index is
    // not checked, so the picture has to be at least 348 wide and 118 high for the columns and
    // rows used below.
    lamp[size_t(y) * w + x] = v;
  };
  for (int x = 36; x < 348; ++x) {
    // the roof line: pinnacles along the front, two towers, the ribbed dome with its spire
    int top = 86;
    if ((x - 36) % 12 < 2) top = 74;
    // Both towers are 15 columns wide and pointed: their outer columns reach row 62, the middle
    // one 62 - 21 = 41. They stand 46 columns to either side of the dome's axis at 192.
    for (int tower : {146, 238})
      if (std::abs(x - tower) <= 7) top = std::min(top, 62 - (7 - std::abs(x - tower)) * 3);
    const double dc = (x - 192) / 18.0;
    // Half an ellipse, rising from row 66 at its edges to row 44 on the axis. The spire's three
    // columns then go up to row 26.
    if (std::fabs(dc) < 1) top = std::min(top, int(66 - 22 * Sqrt(1 - dc * dc)));
    if (std::abs(x - 192) <= 1) top = std::min(top, 26);
    for (int y = top; y < bank; ++y) {
      const bool dome = std::fabs(dc) < 1 && y < 66;
      // The ribs fall at -16, -10, -4, 2, 8 and 14 columns from the axis.
      const bool rib = dome && (x - 192 + 40) % 6 == 0;
      const bool window = !dome && y > 90 && (y - 90) % 9 < 5 && (x - 36) % 6 < 2;
      const bool arcade = y > 104 && (x - 36) % 10 < 5;
      double v = 0.3 + 0.35 * (y - top) / 60.0 + 0.1 * (Fbm(x / 3.0, y / 3.0, 2, 1805) - 0.5);
      if (window || arcade) v += 0.35;
      if (rib) v += 0.25;
      // The dome is rounded by shading: 0.15 brighter on its axis, 0.15 darker at its edges.
      if (dome) v += 0.15 - 0.3 * std::fabs(dc);
      lit(x, y, v);
    }
  }
  // The river mirrors the lit front and the lamps, in long trembling streaks.
  for (int y = bank; y < quay; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      const int shift = int(4 * Sin(y * 1.3 + 3 * Fbm(x / 20.0, y / 2.0, 2, 1806)));
      // Mirrors the row at the bank: river row 130 looks at row 236 - 130 = 106. Row 118 would see
      // itself and is clamped to 117. The last river row, 171, sees row 65, so the dome and spire
      // above that are not reflected. The sideways shift is clamped to the picture's width.
      const int sx = std::clamp(x + shift, 0, w - 1), sy = std::clamp(2 * bank - y, 0, bank - 1);
      const double v = lamp[size_t(sy) * w + sx];
      const double t = (y - bank) / double(quay - bank);
      // The threshold rises from 0.35 at the bank towards 0.55 at the quay, so the streaks thin
      // out as they come closer.
      if (v >= 0 && Fbm(x / 30.0, y / 1.5, 2, 1807) > 0.35 + 0.2 * t)
        c.Put(x, y, R(kGold, Shade(Clamp01(v * (0.8 - 0.4 * t)), d, 16, x, y, 1808)));
      else
        c.Put(x, y, R(kNavy, Shade(Clamp01(0.3 - 0.2 * t + 0.2 * (Fbm(x / 12.0, y / 2.0, 3, 1809) - 0.5)), d, 14, x, y, 1810)));
    }
  // The embankment lamps in a row.
  for (int x = 8; x < w; x += 22) {
    // The posts stand in front of the water and must follow the river loop.
    c.VLine(x, quay - 14, quay, R(kGrey, 5));
    c.Disc(x + 0.5, quay - 15, 2, R(kGold, 15));
  }
  SteelFrame(c);
}

// ----- 34: a floppy disk -----------------------------------------------------------------------------------------------------------
void DrawPicture34(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[33];
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Put(x, y, Wood(x, y, c.Knob(kn, x, y)));
  // A 3.5" disk, slightly turned: shadow, shell, shutter, label.
  c.Polygon({{78, 18}, {186, 14}, {192, 122}, {84, 126}}, R(kEarth, 1));
  // The shell is the shadow's outline moved six pixels up and left. Its flat grey 3 also marks the
  // pixels that the next loop is to texture.
  c.Polygon({{72, 12}, {180, 8}, {186, 116}, {78, 120}}, R(kGrey, 3));
  // Only pixels still in the marker grey are textured, so the slanted edges stay intact and the
  // desk, in the earth ramp, is untouched. The shutter and the label come later and keep their
  // flat colours.
  for (int y = 8; y < 121; ++y)
    for (int x = 72; x < 187; ++x)
      if (c.At(x, y) == R(kGrey, 3)) c.Put(x, y, R(kGrey, Shade(0.2 + 0.1 * Fbm(x / 3.0, y / 3.0, 2, 3404), c.Knob(kn, x, y), 6, x, y, 3405)));
  c.Polygon({{102, 10}, {152, 8}, {154, 46}, {104, 48}}, R(kSteel, 11));
  c.Polygon({{128, 15}, {142, 14}, {143, 40}, {129, 41}}, R(kSteel, 4));
  c.Polygon({{88, 62}, {170, 58}, {174, 114}, {92, 118}}, R(kGrey, 15));
  // The ruled lines climb three rows to the right, in keeping with the tilt of the label.
  for (int i = 0; i < 3; ++i) c.Line(98, 104 + i * 4 - 0, 166, 101 + i * 4, R(kSky, 6));
  DrawText(c, 98, 66, "ZORBIKAN", R(kRed, 11), -1);
  DrawText(c, 104, 86, "#10", R(kNavy, 10), -1);
  SteelFrame(c);
}

// ----- 35: a joystick ------------------------------------------------------------------------------------------------------------------
void DrawPicture35(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[34];
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Put(x, y, Marble(x, y, c.Knob(kn, x, y), kViolet));
  // base, stick, ball and fire button
  for (int y = 78; y < 118; ++y)
    for (int x = 50; x < 190; ++x) {
      // The base is an ellipse around (120, 96), 70 pixels wide and 20 high on each side of the
      // centre.
      const double dx = (x - 120) / 70.0, dy = (y - 96) / 20.0;
      if (dx * dx + dy * dy > 1) continue;
      c.Put(x, y, R(kGrey, Shade(Clamp01(0.15 + 0.25 * (1 - dy) - 0.1 * dx), c.Knob(kn, x, y), 8, x, y, 3504)));
    }
  // The stick starts at row 40, inside the ball that reaches down to row 49. Drawing the ball
  // afterwards hides the stick's upper end.
  c.Polygon({{112, 40}, {122, 40}, {126, 94}, {114, 94}}, R(kSteel, 7));
  c.VLine(115, 40, 92, R(kSteel, 12));
  for (int y = 14; y < 52; ++y)
    for (int x = 98; x < 138; ++x) {
      const double dx = (x - 117) / 17.0, dy = (y - 32) / 17.0, q = Sphere(dx, dy);
      if (q > 0) c.Put(x, y, R(kRed, Shade(SphereLightIn(dx, dy, Sqrt(q)), c.Knob(kn, x, y), 16, x, y, 3505)));
    }
  c.Disc(160, 92, 8, R(kRed, 4));
  // The smaller, brighter disc sits up and to the left of the dark one, which leaves a dark
  // crescent at the lower right as the button's side.
  c.Disc(159, 90, 7, R(kRed, 12));
  SteelFrame(c);
}

// ----- 36: a music note over a speaker -------------------------------------------------------------------------------------------------
void DrawPicture36(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[35];
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // the speaker's grille cloth: a fine weave
      const double weave = ((x + y) % 3 == 0 ? 0.1 : 0) + ((x - y + 300) % 3 == 0 ? 0.08 : 0);
      c.Put(x, y, R(kSteel, Shade(Clamp01(0.12 + weave + 0.1 * Fbm(x / 10.0, y / 10.0, 3, 3601)), c.Knob(kn, x, y), 10, x, y, 3602)));
    }
  // the cone with its rings
  for (int y = 8; y < 90; ++y)
    for (int x = 40; x < 122; ++x) {
      const double dx = x - 81.0, dy = y - 49.0, r = Sqrt(dx * dx + dy * dy);
      if (r > 38) continue;
      const double ring = 0.5 + 0.5 * Sin(r * 0.9);
      // The cone gets lighter towards its rim and, through the last term, towards the upper left.
      const double v = 0.2 + 0.35 * (r / 38) + 0.15 * ring - 0.12 * (dx + dy) / 40.0;
      c.Put(x, y, R(kGrey, Shade(Clamp01(v), c.Knob(kn, x, y), 12, x, y, 3603)));
    }
  c.Disc(81, 49, 9, R(kGrey, 1));
  c.Disc(79, 47, 4, R(kGrey, 6));
  // a pair of quavers in gold, with a shadow
  for (int s = 1; s >= 0; --s) {
    const uint8_t col = s ? R(kGrey, 0) : R(kGold, 13);
    c.Disc(108 + s * 2, 70 + s * 2, 7, col);
    c.Disc(140 + s * 2, 62 + s * 2, 7, col);
    c.FillRect(113 + s * 2, 22 + s * 2, 115 + s * 2, 70 + s * 2, col);
    c.FillRect(145 + s * 2, 14 + s * 2, 147 + s * 2, 62 + s * 2, col);
    c.Polygon({{113.0 + s * 2, 22.0 + s * 2}, {148.0 + s * 2, 14.0 + s * 2}, {148.0 + s * 2, 22.0 + s * 2}, {113.0 + s * 2, 30.0 + s * 2}}, col);
  }
  SteelFrame(c);
}

// ----- 37: a rocket ---------------------------------------------------------------------------------------------------------------------
void DrawPicture37(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[36];
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.Put(x, y, Starfield(x, y, c.Knob(kn, x, y), 3701));
  // flame, body, window, fins; the rocket climbs to the upper right
  auto rot = [](double x, double y) { return std::array<double, 2>{96 + x * 0.8 + y * 0.6, 56 - x * 0.6 + y * 0.8}; };
  // The flame is 900 single points, t being the way from the tail to the tip. Its width grows from
  // 4 to 14 as t goes to 1, and the colour changes from bright gold through darker gold to red of
  // shade 9 down to 7.
  for (int i = 0; i < 900; ++i) {
    const double t = Hash01(uint32_t(i), 3702), s = (Hash01(uint32_t(i), 3703) - 0.5) * (4 + 10 * t);
    const auto pt = rot(s, 26 + 38 * t);
    c.Put(int(pt[0]), int(pt[1]), t < 0.3 ? R(kGold, 15) : t < 0.6 ? R(kGold, 10) : R(kRed, 12 - int(t * 6)));
  }
  // The side fins reach one pixel into the body, which is drawn over them and closes the joint.
  c.Polygon({rot(-10, 14), rot(-20, 30), rot(-9, 26)}, R(kRed, 9));
  c.Polygon({rot(10, 14), rot(20, 30), rot(9, 26)}, R(kRed, 7));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - 96.0, dy = y - 56.0;
      // This undoes rot: it turns a pixel's offset back into the rocket's own axes with the same
      // 0.8 and 0.6, so the two must change together. The nose at v = -36 lies at about (74, 27),
      // the tail end at v = 26 at about (112, 77).
      const double u = dx * 0.8 - dy * 0.6, v = dx * 0.6 + dy * 0.8;  // u across, v along (down is the tail)
      // The nose is half an ellipse: half width 10 at v = -10, 8.7 at v = -23 and 0 at v = -36.
      // Beyond the tip the bracket would be negative, and as the tip is tested only on the next
      // line, the clamp protects the root.
      const double half = v < -10 ? 10 * Sqrt(Clamp01(1 - ((-10 - v) / 26.0) * ((-10 - v) / 26.0))) : 10;
      if (v < -36 || v > 26 || std::fabs(u) > half) continue;
      // The light falls across the body from 0.85 at its left side to 0.15 at its right.
      const double lit = Clamp01(0.85 - (u + half) / (2 * half) * 0.7);
      c.Put(x, y, R(kGrey, Shade(lit, c.Knob(kn, x, y), 16, x, y, 3704)));
    }
  const auto win = rot(0, -8);
  c.Disc(win[0], win[1], 5, R(kSteel, 4));
  c.Disc(win[0], win[1], 3.5, R(kSky, 5));
  c.Polygon({rot(-3, 14), rot(3, 14), rot(2, 30), rot(-2, 30)}, R(kRed, 8));
  SteelFrame(c);
}

// ----- 38: the globe ---------------------------------------------------------------------------------------------------------------------
void DrawPicture38(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[37];
  const int w = c.width(), h = c.height();
  const double gx = 112, gy = 64, gr = 54;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = c.Knob(kn, x, y);
      // The half pixel takes the sample at the pixel's centre.
      const double dx = (x + 0.5 - gx) / gr, dy = (y + 0.5 - gy) / gr, q = Sphere(dx, dy);
      if (q <= 0) {
        c.Put(x, y, Starfield(x, y, d, 3801));
        continue;
      }
      const double nz = Sqrt(q);
      const double light = Clamp01(0.15 + 0.9 * SphereLightIn(dx, dy, nz));
      // Turns the surface point into degrees. Adding 20 turns the globe, so longitudes from -70 to
      // 110 are in view; dy is negated because rows count downwards while latitude counts up.
      const double lon = Atan2(dx, nz) / kPi * 180.0 + 20, lat = Atan2(-dy, Sqrt(dx * dx + nz * nz)) / kPi * 180.0;
      // A pixel is on the grid when it lies within 0.8 degrees of a multiple of 30. The 360 keeps
      // fmod's result positive: -70 becomes 290, remainder 20, 5 from the middle and no line.
      // Without it the remainder would be -10, 25 from the middle, and count as a line.
      const bool grid = std::fabs(std::fmod(lon + 360.0, 30.0) - 15.0) > 14.2 || std::fabs(std::fmod(lat + 360.0, 30.0) - 15.0) > 14.2;
      // The noise is taken in degrees, not pixels, so the coasts bend with the sphere. The offsets
      // 5 and 3 keep both coordinates from going below 0.
      const double land = Fbm(lon / 40.0 + 5, lat / 30.0 + 3, 5, 3802);
      uint8_t col;
      if (grid)
        col = R(kGold, Shade(light, d, 16, x, y, 3803));
      else if (land > 0.56)
        col = R(kGreen, Shade(light * (0.6 + (land - 0.56)), d, 16, x, y, 3804));
      else
        col = R(kBlue, Shade(light * 0.95, d, 16, x, y, 3805));
      c.Put(x, y, col);
    }
  DrawShadowText(c, 178, 104, "FÖLD", R(kCyanLight, 0), R(kGrey, 1));
  SteelFrame(c);
}

// ----- 39: a computer mouse ----------------------------------------------------------------------------------------------------------------
void DrawPicture39(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  const Knobs& kn = k[38];
  const int w = c.width(), h = c.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // the mouse pad: a woven cloth in blue with a chequer printed on it
      const int d = c.Knob(kn, x, y);
      const bool square = ((x / 16) + (y / 16)) & 1;
      const double v = (square ? 0.35 : 0.5) + 0.2 * (Fbm(x / 3.0, y / 3.0, 3, 3901) - 0.5);
      c.Put(x, y, R(square ? kNavy : kBlue, Shade(Clamp01(v), d, 14, x, y, 3902)));
    }
  // the cord, then the body, the buttons and their gap
  for (int i = 0; i < 60; ++i) {
    const double t = i / 60.0;
    // Overlapping small discs form the cord, from (88, 22) up to the top edge. The body is drawn
    // later and hides the lower end.
    c.Disc(88 + 30 * Sin(t * 4), 22 - 22 * t, 1.2, R(kGrey, 3));
  }
  for (int y = 20; y < 104; ++y)
    for (int x = 54; x < 124; ++x) {
      const double dx = (x - 88.0) / 34.0, dy = (y - 62.0) / 42.0, q = Sphere(dx, dy);
      if (q <= 0) continue;
      const double light = Clamp01(0.35 + 0.65 * SphereLightIn(dx, dy, Sqrt(q)));
      c.Put(x, y, R(kGrey, Shade(light, c.Knob(kn, x, y), 16, x, y, 3903)));
    }
  c.VLine(88, 22, 50, R(kGrey, 5));
  // The seam is drawn only on mouse pixels of shade 6 or more. The pad's navy and blue lie outside
  // that range, and darker mouse pixels are left alone, since shade 5 would lighten them.
  for (int x = 58; x < 120; ++x)
    if (c.At(x, 50) >= kGrey + 6 && c.At(x, 50) < kGrey + 16) c.Put(x, 50, R(kGrey, 5));
  SteelFrame(c);
}

}  // namespace qvbuild
