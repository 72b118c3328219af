// The icons' resampling: a square of a picture averaged (or repeated) to an icon's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/icons/scale.h"

namespace {

using qvicons::Image;

// A grey image: each value is one pixel's red, green and blue alike.
Image Grey(int width, int height, const std::vector<int>& values) {
  Image image{width, height, {}};
  for (int v : values)
    for (int c = 0; c < 3; ++c) image.rgb.push_back(uint8_t(v));
  return image;
}

struct ScaleCase {
  const char* what;
  Image source;
  int x, y, side, size;
  std::vector<int> expected;  // the grey values of the size x size result
};

class ScaleSquare : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleSquare, AveragesByCoveredArea) {
  const ScaleCase& c = GetParam();
  const Image out = qvicons::ScaleSquare(c.source, c.x, c.y, c.side, c.size);
  EXPECT_EQ(out.width, c.size);
  EXPECT_EQ(out.height, c.size);
  EXPECT_EQ(out.rgb, Grey(c.size, c.size, c.expected).rgb) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleSquare,
    ::testing::Values(
        ScaleCase{"halving averages each 2 x 2 block",
                  Grey(4, 4, {0, 40, 100, 100, 80, 120, 100, 100, 10, 10, 255, 0, 10, 10, 0, 255}), 0, 0, 4, 2,
                  {60, 100, 10, 128}},
        ScaleCase{"the square is taken at its corner",
                  Grey(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 1, 1, 2, 2, {5, 6, 8, 9}},
        ScaleCase{"doubling repeats each pixel", Grey(2, 2, {10, 20, 30, 40}), 0, 0, 2, 4,
                  {10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}},
        ScaleCase{"three to two weights the middle pixel by half",
                  Grey(3, 3, {0, 90, 180, 0, 90, 180, 0, 90, 180}), 0, 0, 3, 2, {30, 150, 30, 150}},
        ScaleCase{"a whole square to one pixel", Grey(5, 4, {0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0}),
                  1, 1, 2, 1, {9}}));

TEST(IconColours, PaletteIndicesBecomeTheirColours) {
  std::vector<uint8_t> palette(768, 0);
  palette[3 * 7 + 0] = 200, palette[3 * 7 + 1] = 100, palette[3 * 7 + 2] = 50;
  palette[3 * 255 + 2] = 255;
  const uint8_t indices[] = {7, 0, 255};
  const Image image = qvicons::ToRgb(3, 1, indices, palette.data());
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.rgb, (std::vector<uint8_t>{200, 100, 50, 0, 0, 0, 0, 0, 255}));
}

}  // namespace
