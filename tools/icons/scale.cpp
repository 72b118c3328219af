// Area-averaging resampling of a square of an RGB image.
#include "tools/icons/scale.h"

#include <algorithm>

namespace qvicons {

Image ToRgb(int width, int height, const uint8_t* indices, const uint8_t* palette) {
  Image out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (size_t i = 0; i < size_t(width) * height; ++i)
    for (int c = 0; c < 3; ++c) out.rgb[i * 3 + c] = palette[indices[i] * 3 + c];
  return out;
}

Image ScaleSquare(const Image& image, int x, int y, int side, int size) {
  Image out{size, size, std::vector<uint8_t>(size_t(size) * size * 3)};
  // In units of 1 / (side * size): destination pixel d spans [d * side, (d + 1) * side) and
  // source pixel s spans [s * size, (s + 1) * size), so every overlap is a whole number.
  const long long total = (long long)side * side;
  for (int dy = 0; dy < size; ++dy) {
    for (int dx = 0; dx < size; ++dx) {
      long long sum[3] = {0, 0, 0};
      for (int sy = dy * side / size; sy < side && (long long)sy * size < (long long)(dy + 1) * side; ++sy) {
        const long long hy = std::min<long long>((long long)(sy + 1) * size, (long long)(dy + 1) * side) -
                             std::max<long long>((long long)sy * size, (long long)dy * side);
        for (int sx = dx * side / size; sx < side && (long long)sx * size < (long long)(dx + 1) * side; ++sx) {
          const long long wx = std::min<long long>((long long)(sx + 1) * size, (long long)(dx + 1) * side) -
                               std::max<long long>((long long)sx * size, (long long)dx * side);
          const uint8_t* p = &image.rgb[(size_t(y + sy) * image.width + (x + sx)) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * hy * wx;
        }
      }
      for (int c = 0; c < 3; ++c) out.rgb[(size_t(dy) * size + dx) * 3 + c] = uint8_t((sum[c] + total / 2) / total);
    }
  }
  return out;
}

}  // namespace qvicons
