// Where the screen lands in the window, and the driver's position for a window point.
#include <algorithm>
#include <cmath>

#include "platform/hosts/sdl/host_sdl.h"

namespace plat::sdl {
namespace {

// One driver axis: the pointer at p on a screen that starts at start and is size points
// long. Graphics (graphics): each point gives the unit under its centre, 0 .. extent - 1,
// and a point past the screen's end gives extent; where a unit spans two points or more
// the screen's last point gives extent too. Text: positions run 0 .. extent - 1 as on the
// hardware.
int Axis(int p, double start, double size, int extent, bool graphics) {
  if (size <= 1.0) return 0;
  if (!graphics) {
    const double rel = std::clamp(p - start, 0.0, size - 1.0);
    // The small lift keeps a point that lands exactly on a unit from rounding below it.
    return std::clamp(static_cast<int>(std::floor(rel * extent / size + 1e-9)), 0, extent - 1);
  }
  const double rel = p - start;
  if (rel >= size) return extent;  // past the screen's end: the border, or beyond the window
  if (rel >= size - 1.0 && size >= 2.0 * extent) return extent;
  const double centre = std::max(rel, 0.0) + 0.5;
  return std::clamp(static_cast<int>(std::floor(centre * extent / size + 1e-9)), 0, extent - 1);
}

}  // namespace

Rect FitScreen(int outW, int outH, int logicalW, int logicalH) {
  if (outW <= 0 || outH <= 0 || logicalW <= 0 || logicalH <= 0) return {};
  const int scale = std::min(outW / logicalW, outH / logicalH);
  int w, h;
  if (scale >= 1) {
    w = logicalW * scale;
    h = logicalH * scale;
  } else if (int64_t{outW} * logicalH <= int64_t{outH} * logicalW) {
    w = outW;  // the width limits
    h = static_cast<int>(int64_t{outW} * logicalH / logicalW);
  } else {
    h = outH;
    w = static_cast<int>(int64_t{outH} * logicalW / logicalH);
  }
  return {(outW - w) / 2, (outH - h) / 2, w, h};
}

void DriverPosition(const PointerGeometry& g, int wx, int wy, int* x, int* y) {
  const Rect dst = FitScreen(g.outputW, g.outputH, kScreenWidth, g.graphics ? kGraphicsHeight : kTextHeight);
  // The screen's place in window points (pointer events come in points).
  const double sx = g.outputW > 0 && g.windowW > 0 ? static_cast<double>(g.windowW) / g.outputW : 1.0;
  const double sy = g.outputH > 0 && g.windowH > 0 ? static_cast<double>(g.windowH) / g.outputH : 1.0;
  const double left = dst.x * sx, top = dst.y * sy, width = dst.w * sx, height = dst.h * sy;
  if (g.graphics) {
    *x = Axis(wx, left, width, kScreenWidth, true);
    *y = Axis(wy, top, height, kGraphicsHeight, true);
  } else {
    *x = Axis(wx, left, width, kScreenWidth, false);
    *y = Axis(wy, top, height, 200, false);
  }
}

void LeavingPoint(const PointerGeometry& g, int lastWx, int lastWy, int outWx, int outWy, int* wx, int* wy) {
  *wx = lastWx;
  *wy = lastWy;
  if (outWx >= g.windowW && lastWx >= g.windowW - 1) *wx = g.windowW;
  if (outWy >= g.windowH && lastWy >= g.windowH - 1) *wy = g.windowH;
}

}  // namespace plat::sdl
