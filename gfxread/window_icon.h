// The window's icon, cut from the title picture at build time (gfxread/CMakeLists.txt):
// kWindowIconSize x kWindowIconSize pixels of red, green, blue and alpha, rows from the top.
#pragma once

#include <cstdint>

constexpr int kWindowIconSize = QV_WINDOW_ICON_SIZE;
extern const uint8_t kWindowIconRgba[kWindowIconSize * kWindowIconSize * 4];
