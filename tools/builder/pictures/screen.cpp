// Picture 20, the reader's screen, with its palette, and the twelve button images cut from it.
#include <algorithm>
#include <cmath>

#include "tools/builder/pictures/catalog.h"
#include "tools/builder/pictures/recipes.h"

namespace qvbuild {

using namespace art;

// The screen palette: sixteen blocks of sixteen shades, darkest first except where the reader's
// fixed colours sit. Four blocks repeat earlier ones, which keeps the header piece inside its
// packed budget; the pictures use the twelve distinct ramps.
void ScreenPalette(Palette& p) {
  p.fill(Rgb{});
  Ramp(p, 0, 16, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255));            // greys; 0 black
  Ramp(p, 16, 16, MakeRgb(8, 10, 16), MakeRgb(200, 215, 235));         // steel
  Ramp(p, 32, 16, MakeRgb(0, 0, 24), MakeRgb(120, 150, 255));          // deep blue
  Ramp(p, 48, 16, MakeRgb(150, 235, 255), MakeRgb(0, 40, 60));         // cyan, lightest first: 48 text
  Ramp(p, 64, 8, MakeRgb(48, 24, 0), MakeRgb(255, 224, 40));           // gold up to 71, the yellow
  Ramp(p, 71, 9, MakeRgb(255, 224, 40), MakeRgb(255, 250, 210));       //   of headings, then cream
  Ramp(p, 80, 16, MakeRgb(0, 24, 0), MakeRgb(150, 255, 140));          // green up to 95, light green
  Ramp(p, 96, 16, MakeRgb(24, 0, 0), MakeRgb(255, 140, 120));          // red
  Ramp(p, 128, 15, MakeRgb(0, 0, 16), MakeRgb(40, 90, 210));           // navy up to 142, the
  p[143] = MakeRgb(90, 140, 240);                                      //   highlight's paper
  Ramp(p, 144, 16, MakeRgb(16, 0, 32), MakeRgb(210, 160, 255));        // violet
  Ramp(p, 160, 16, MakeRgb(32, 0, 24), MakeRgb(255, 150, 220));        // magenta
  Ramp(p, 192, 16, MakeRgb(24, 12, 4), MakeRgb(240, 200, 160));        // earth
  Ramp(p, 240, 16, MakeRgb(60, 100, 180), MakeRgb(255, 255, 255));     // sky up to 255, white
  std::copy(p.begin() + 64, p.begin() + 80, p.begin() + 112);          // gold again
  std::copy(p.begin() + 48, p.begin() + 64, p.begin() + 176);          // cyan again
  std::copy(p.begin() + 80, p.begin() + 96, p.begin() + 208);          // green again
  std::copy(p.begin() + 0, p.begin() + 16, p.begin() + 224);           // greys again; 231 the
}                                                                      //   pointer's outline

namespace {

constexpr uint8_t kGrey = 0, kSteel = 16, kBlue = 32, kCyan = 48, kGold = 64, kGreen = 80, kRed = 96,
                  kNavy = 128, kViolet = 144, kEarth = 192, kSky = 240;
constexpr uint8_t kWhite = 255, kBlack = 0, kTitleInk = 48, kHeadingInk = 71;

// The state each button shows.
struct BarState {
  bool prevEnabled = true, backEnabled = true, nextEnabled = true;
  bool helpShown = false, saveOn = false, quitPressed = false;
};

struct Rect {
  int x0, y0, x1, y1;  // inclusive
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The buttons: the union of their two images' rectangles (whose texture follows the button's
// own knob, so an image depends on nothing else), the part both images cover (the only place
// where the states differ) and the knob's picture (the button's first image).
struct Button {
  Rect zone, common;
  uint8_t knobPicture;
};
enum { kPrev, kBack, kNext, kHelp, kSave, kQuit, kButtons };
const Button kBar[kButtons] = {
    {{27, 424, 102, 471}, {29, 424, 102, 471}, 22},   // icons 1 and 2
    {{107, 422, 146, 472}, {108, 425, 146, 472}, 27}, // icons 6 and 5
    {{153, 422, 222, 471}, {158, 423, 222, 471}, 31}, // icons 10 and 9
    {{268, 421, 367, 477}, {269, 422, 367, 477}, 29}, // icons 8 and 7
    {{400, 422, 501, 473}, {400, 423, 501, 473}, 32}, // icons 11 and 12
    {{526, 421, 601, 472}, {526, 421, 601, 472}, 24}, // icons 3 and 4
};

// Every icon's rectangle on the screen (icon n at index n - 1).
const Rect kIconRects[12] = {
    {27, 424, 102, 471},  {29, 424, 102, 471},  {526, 421, 601, 472}, {526, 421, 601, 472},
    {108, 422, 146, 472}, {107, 425, 146, 472}, {269, 421, 367, 477}, {268, 422, 367, 477},
    {158, 423, 222, 471}, {153, 422, 222, 471}, {400, 422, 501, 473}, {400, 423, 501, 473},
};

// The detail knob in force at a screen pixel: a button's own inside its zone, else the piece's.
int DetailAt(const Canvas& c, const KnobSet& knobs, int x, int y) {
  for (const Button& b : kBar)
    if (b.zone.Contains(x, y)) return knobs[b.knobPicture - 1].piece[0];
  return c.Knob(knobs[19], x, y);
}

// Deep space behind everything: a blue and violet nebula with a scatter of stars.
uint8_t Cosmos(int x, int y, int detail) {
  const double n = Fbm(x / 96.0, y / 72.0, 5, 2001);
  const double m = Fbm(x / 260.0 + 3.0, y / 180.0, 3, 2002);
  double v = Clamp01((n - 0.28) * 1.6);
  v = v * v * 0.85;
  const uint32_t s = Hash(uint32_t(x), uint32_t(y), 2003);
  if (s % 389 == 0) return uint8_t(kGrey + 10 + (s >> 12) % 6);
  const uint8_t ramp = m < 0.47 ? kBlue : kViolet;
  return uint8_t(ramp + Shade(v, detail, 16, x, y, 2004));
}

// A bevelled steel ring, light on the top and left, dark on the bottom and right.
void Bevel(Canvas& c, Rect r, int width, uint8_t light, uint8_t dark) {
  for (int i = 0; i < width; ++i) {
    c.HLine(r.x0 + i, r.x1 - i, r.y0 + i, light);
    c.VLine(r.x0 + i, r.y0 + i, r.y1 - i, light);
    c.HLine(r.x0 + i, r.x1 - i, r.y1 - i, dark);
    c.VLine(r.x1 - i, r.y0 + i, r.y1 - i, dark);
  }
}

void TitleFrame(Canvas& c, Rect inner) {
  const Rect outer{inner.x0 - 4, inner.y0 - 4, inner.x1 + 4, inner.y1 + 4};
  c.Frame(outer.x0, outer.y0, outer.x1, outer.y1, kSteel + 2);
  Bevel(c, {outer.x0 + 1, outer.y0 + 1, outer.x1 - 1, outer.y1 - 1}, 2, kSteel + 13, kSteel + 5);
  c.Frame(inner.x0 - 1, inner.y0 - 1, inner.x1 + 1, inner.y1 + 1, kSteel + 3);
  c.FillRect(inner.x0, inner.y0, inner.x1, inner.y1, kBlack);
}

// The magazine's name in gold, each font pixel a square of `scale`, lit from the top.
void Logo(Canvas& c, int x, int y, const char* text, int scale) {
  const std::string bytes = ToFontBytes(text);
  for (size_t i = 0; i < bytes.size(); ++i)
    for (int gy = 0; gy < 16; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        if (!GlyphBit(uint8_t(bytes[i]), gx, gy)) continue;
        const int px = x + int(i) * 8 * scale + gx * scale, py = y + gy * scale;
        // a dark outline and shadow first
        c.FillRect(px - 1, py - 1, px + scale, py + scale + 2, kNavy + 1);
      }
  for (size_t i = 0; i < bytes.size(); ++i)
    for (int gy = 0; gy < 16; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        if (!GlyphBit(uint8_t(bytes[i]), gx, gy)) continue;
        const int px = x + int(i) * 8 * scale + gx * scale, py = y + gy * scale;
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx) {
            const double t = ((gy - 3) * scale + sy) / (9.0 * scale);  // 0 at the cap top
            const bool rim = sx == 0 && !GlyphBit(uint8_t(bytes[i]), gx - 1, gy);
            const int shade = rim ? 15 : std::clamp(int(15 - t * 10 + (sy == 0 ? 1 : 0)), 4, 15);
            c.Put(px + sx, py + sy, uint8_t(kGold + shade));
          }
      }
}

// A ringed planet, lit from the upper right, dithered in the earth and gold ramps.
void Planet(Canvas& c, double cx, double cy, double r) {
  for (int y = int(cy - r * 1.8); y <= int(cy + r * 1.8); ++y)
    for (int x = int(cx - r * 2.4); x <= int(cx + r * 2.4); ++x) {
      const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
      // the ring: an ellipse band tilted a little
      const double rx = dx * 0.97 + dy * 0.24, ry = (dy * 0.97 - dx * 0.24) * 4.2;
      const double rr = rx * rx + ry * ry;
      const bool ringFront = rr > 2.1 && rr < 4.4 && ry > 0;
      const bool ringBack = rr > 2.1 && rr < 4.4 && ry <= 0;
      const double d2 = dx * dx + dy * dy;
      if (ringBack && d2 > 1.0) {
        c.Put(x, y, uint8_t(kGold + Quantise(0.35 + 0.3 * (rr - 2.1) / 2.3, 16, 1.0, x, y)));
      }
      if (d2 <= 1.0 && !ringFront) {
        const double dz = Sqrt(1.0 - d2);
        const double light = Clamp01(0.12 + 0.88 * (dx * 0.55 - dy * 0.55 + dz * 0.63));
        const double bands = 0.5 + 0.5 * Sin(dy * 9.0 + 1.3 * Sin(dx * 3.0));
        const double v = Clamp01(light * (0.75 + 0.25 * bands));
        c.Put(x, y, uint8_t(kEarth + Quantise(v, 16, 1.0, x, y)));
      }
      if (ringFront) c.Put(x, y, uint8_t(kGold + Quantise(0.45 + 0.35 * (rr - 2.1) / 2.3, 16, 1.0, x, y)));
    }
}

// The button bar's panel: dark blue steel, brushed along the rows.
uint8_t Panel(int x, int y, int detail) {
  const double n = Fbm(x / 90.0, y / 1.3, 3, 2101);
  const double v = 0.16 + 0.26 * n;
  return uint8_t(kSteel + Shade(v, detail, 16, x, y, 2102));
}

// A button plate: raised steel with a bevel, or sunk and dull while the button is off.
void Plate(Canvas& c, const KnobSet& knobs, Rect r, bool lit, bool pressed) {
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) {
      const int detail = DetailAt(c, knobs, x, y);
      const double n = Fbm(x / 30.0, y / 2.5, 2, 2103);
      double v = lit ? 0.56 + 0.16 * n - 0.12 * double(y - r.y0) / (r.y1 - r.y0) : 0.34 + 0.05 * n;
      if (pressed) v -= 0.1;
      c.Put(x, y, uint8_t(kSteel + Shade(v, lit ? detail : detail / 3, 16, x, y, 2104)));
    }
  if (pressed) {
    Bevel(c, r, 2, kSteel + 3, kSteel + 10);
  } else {
    Bevel(c, r, 2, lit ? kSteel + 15 : kSteel + 8, lit ? kSteel + 4 : kSteel + 3);
  }
  c.Frame(r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1, kBlack);
}

// An arrow head pointing left (-1), right (1) or up (0), centred at (cx, cy).
void Arrow(Canvas& c, double cx, double cy, double size, int dir, uint8_t fill, uint8_t edge) {
  std::vector<std::array<double, 2>> pts;
  const double s = size;
  if (dir == 0) {
    pts = {{cx, cy - s}, {cx + s, cy + s * 0.1}, {cx + s * 0.4, cy + s * 0.1}, {cx + s * 0.4, cy + s},
           {cx - s * 0.4, cy + s}, {cx - s * 0.4, cy + s * 0.1}, {cx - s, cy + s * 0.1}};
  } else {
    const double d = dir;
    pts = {{cx + d * s, cy}, {cx - d * s * 0.1, cy - s}, {cx - d * s * 0.1, cy - s * 0.4},
           {cx - d * s, cy - s * 0.4}, {cx - d * s, cy + s * 0.4}, {cx - d * s * 0.1, cy + s * 0.4},
           {cx - d * s * 0.1, cy + s}};
  }
  std::vector<std::array<double, 2>> shadow = pts;
  for (auto& p : shadow) {
    p[0] += 1.5;
    p[1] += 1.5;
  }
  c.Polygon(shadow, edge);
  c.Polygon(pts, fill);
}

void CentredText(Canvas& c, int cx, int y, const char* text, uint8_t ink, uint8_t shadow, int scale = 1) {
  DrawShadowText(c, cx - TextWidth(text, scale) / 2, y, text, ink, shadow, scale);
}

void DrawPrev(Canvas& c, const KnobSet& k, bool on) {
  const Rect r{31, 426, 100, 469};
  Plate(c, k, r, on, false);
  Arrow(c, 58, 438, 9, -1, on ? uint8_t(kNavy + 6) : uint8_t(kSteel + 6), on ? uint8_t(kSteel + 15) : uint8_t(kSteel + 4));
  Arrow(c, 75, 438, 9, -1, on ? uint8_t(kNavy + 9) : uint8_t(kSteel + 6), on ? uint8_t(kSteel + 15) : uint8_t(kSteel + 4));
  CentredText(c, 66, 451, "ELŐZŐ", on ? uint8_t(kNavy + 3) : uint8_t(kSteel + 6), on ? uint8_t(kSteel + 14) : uint8_t(kSteel + 4));
}

void DrawBack(Canvas& c, const KnobSet& k, bool on) {
  const Rect r{110, 427, 145, 469};
  Plate(c, k, r, on, false);
  Arrow(c, 127.5, 446, 12, 0, on ? uint8_t(kGold + 12) : uint8_t(kSteel + 6), on ? uint8_t(kGold + 2) : uint8_t(kSteel + 4));
}

void DrawNext(Canvas& c, const KnobSet& k, bool on) {
  const Rect r{159, 426, 220, 469};
  Plate(c, k, r, on, false);
  Arrow(c, 181, 438, 9, 1, on ? uint8_t(kNavy + 9) : uint8_t(kSteel + 6), on ? uint8_t(kSteel + 15) : uint8_t(kSteel + 4));
  Arrow(c, 198, 438, 9, 1, on ? uint8_t(kNavy + 6) : uint8_t(kSteel + 6), on ? uint8_t(kSteel + 15) : uint8_t(kSteel + 4));
  CentredText(c, 190, 451, "TOVÁBB", on ? uint8_t(kNavy + 3) : uint8_t(kSteel + 6), on ? uint8_t(kSteel + 14) : uint8_t(kSteel + 4));
}

void DrawHelp(Canvas& c, const KnobSet& k, bool shown) {
  const Rect r{271, 425, 365, 474};
  Plate(c, k, r, true, shown);
  const int dy = shown ? 1 : 0;
  c.Disc(285 + dy, 449.5 + dy, 13, shown ? uint8_t(kGold + 13) : uint8_t(kNavy + 8));
  c.Disc(285 + dy, 449.5 + dy, 11.5, shown ? uint8_t(kGold + 9) : uint8_t(kNavy + 12));
  DrawShadowText(c, 277 + dy, 432 + dy, "?", shown ? uint8_t(kNavy + 2) : kWhite, kNavy + 2, 2);
  DrawShadowText(c, 300 + dy, 434 + dy, "SÚGÓ", shown ? uint8_t(kGold + 14) : uint8_t(kNavy + 3),
                 shown ? uint8_t(kNavy + 1) : uint8_t(kSteel + 14), 2);
}

void DrawSave(Canvas& c, const KnobSet& k, bool on) {
  const Rect r{402, 425, 499, 471};
  Plate(c, k, r, true, on);
  const int d = on ? 1 : 0;
  // a floppy disk: shell, shutter, label
  const int x0 = 409 + d, y0 = 433 + d;
  c.FillRect(x0, y0, x0 + 27, y0 + 27, kNavy + 4);
  c.Frame(x0, y0, x0 + 27, y0 + 27, kNavy + 1);
  c.FillRect(x0 + 7, y0 + 1, x0 + 20, y0 + 9, kGrey + 12);
  c.FillRect(x0 + 15, y0 + 2, x0 + 18, y0 + 8, kNavy + 2);
  c.FillRect(x0 + 4, y0 + 14, x0 + 23, y0 + 26, kGrey + 15);
  c.HLine(x0 + 6, x0 + 21, y0 + 18, kSteel + 9);
  c.HLine(x0 + 6, x0 + 21, y0 + 22, kSteel + 9);
  DrawShadowText(c, 443 + d, 438 + d, "MENTÉS", on ? uint8_t(kRed + 14) : uint8_t(kNavy + 3),
                 on ? uint8_t(kRed + 2) : uint8_t(kSteel + 14));
  // the lamp that says whether the save toggle is on
  c.Disc(467 + d, 461 + d, 4.5, kBlack);
  c.Disc(467 + d, 461 + d, 3.5, on ? uint8_t(kRed + 15) : uint8_t(kRed + 4));
  if (on) c.Put(466 + d, 459 + d, kWhite);
}

void DrawQuit(Canvas& c, const KnobSet& k, bool pressed) {
  const Rect r{528, 425, 599, 470};
  Plate(c, k, r, true, pressed);
  const int d = pressed ? 1 : 0;
  // an open door with an arrow walking out of it
  const int x0 = 534 + d, y0 = 432 + d;
  c.FillRect(x0, y0, x0 + 13, y0 + 30, kBlack);
  c.Frame(x0 - 1, y0 - 1, x0 + 14, y0 + 31, kEarth + 4);
  c.Polygon({{double(x0), double(y0)}, {x0 + 8.0, y0 + 4.0}, {x0 + 8.0, y0 + 34.0}, {double(x0), y0 + 31.0}},
            kEarth + 10);
  c.Put(x0 + 6, y0 + 17, kGold + 14);
  Arrow(c, x0 + 16, y0 + 15, 6, 1, pressed ? uint8_t(kRed + 15) : uint8_t(kGreen + 13), kBlack);
  DrawShadowText(c, 557 + d, 440 + d, "KILÉP", pressed ? uint8_t(kRed + 14) : uint8_t(kNavy + 3),
                 pressed ? uint8_t(kRed + 2) : uint8_t(kSteel + 14));
}

// Space with the header, the title bar and the framed page area: everything above the bar.
void RenderSpace(Canvas& c, const KnobSet& k) {
  for (int y = 0; y < 410; ++y)
    for (int x = 0; x < 640; ++x) c.Put(x, y, Cosmos(x, y, DetailAt(c, k, x, y)));
  Planet(c, 78, 46, 26);
  c.Disc(566, 30, 9, kSky + 2);
  c.Disc(569, 28, 8, kBlue + 1);
  Logo(c, 160, -10, "ZORBIKAN", 5);
  DrawShadowText(c, 232, 52, "#10 ≈ Borzangok", kTitleInk, kNavy + 1, 2);

  // The title bar and the page counter, black for the reader's text.
  TitleFrame(c, {30, 94, 437, 109});
  TitleFrame(c, {536, 94, 603, 109});
  c.FillRect(468, 92, 527, 111, kNavy + 1);
  c.Frame(468, 92, 527, 111, kSteel + 6);
  DrawText(c, 478, 94, "OLDAL", kHeadingInk, -1);

  // The catalogue and page area with its frame.
  const Rect area{15, 131, 622, 402};
  c.Frame(area.x0 - 4, area.y0 - 4, area.x1 + 4, area.y1 + 4, kSteel + 2);
  Bevel(c, {area.x0 - 3, area.y0 - 3, area.x1 + 3, area.y1 + 3}, 2, kSteel + 12, kSteel + 5);
  c.Frame(area.x0 - 1, area.y0 - 1, area.x1 + 1, area.y1 + 1, kCyan + 12);
  c.FillRect(area.x0, area.y0, area.x1, area.y1, kBlack);
}

// The whole screen with the buttons in the given states; or only its button bar, which is all
// that the button images are cut from.
void RenderScreen(Canvas& c, const KnobSet& k, const BarState& s, bool barOnly = false) {
  if (!barOnly) RenderSpace(c, k);
  for (int y = 410; y < 480; ++y)
    for (int x = 0; x < 640; ++x) c.Put(x, y, Panel(x, y, DetailAt(c, k, x, y)));
  c.HLine(0, 639, 410, kSteel + 12);
  c.HLine(0, 639, 411, kSteel + 8);
  c.HLine(0, 639, 479, kSteel + 1);
  DrawPrev(c, k, s.prevEnabled);
  DrawBack(c, k, s.backEnabled);
  DrawNext(c, k, s.nextEnabled);
  DrawHelp(c, k, s.helpShown);
  DrawSave(c, k, s.saveOn);
  DrawQuit(c, k, s.quitPressed);
}

}  // namespace

void DrawReaderScreen(Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  RenderScreen(c, k, BarState{});
}

void DrawButtonImage(int icon, Canvas& c, Palette& p, const KnobSet& k) {
  ScreenPalette(p);
  BarState s;
  switch (icon) {
    case 1: break;
    case 2: s.prevEnabled = false; break;
    case 3: s.quitPressed = true; break;
    case 4: break;  // the quit button as the screen shows it
    case 5: s.backEnabled = false; break;
    case 6: break;
    case 7: s.helpShown = true; break;
    case 8: break;
    case 9: s.nextEnabled = false; break;
    case 10: break;
    case 11: s.saveOn = true; break;
    case 12: break;
  }
  Canvas screen(640, 480);
  RenderScreen(screen, k, s, true);
  const Rect r = kIconRects[icon - 1];
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) c.Put(x - r.x0, y - r.y0, screen.At(x, y));
}

int ButtonImageWidth(int icon) { return kIconRects[icon - 1].x1 - kIconRects[icon - 1].x0 + 1; }
int ButtonImageHeight(int icon) { return kIconRects[icon - 1].y1 - kIconRects[icon - 1].y0 + 1; }

}  // namespace qvbuild
