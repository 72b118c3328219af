// The icons' pixel work: a picture's palette indices as RGB, and a square of it resampled.
#pragma once

#include <cstdint>
#include <vector>

namespace qvicons {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height RGB triples, top row first
};

// The pixels (width x height palette indices) in the colours of palette (256 RGB triples).
Image ToRgb(int width, int height, const uint8_t* indices, const uint8_t* palette);

// The side x side square of image at (x, y), as a size x size image: each pixel is the
// average of the part of the square it covers, each source pixel weighted by the area of
// it that falls inside (so a smaller icon blends, a larger one repeats pixels). The square
// must lie inside the image.
Image ScaleSquare(const Image& image, int x, int y, int side, int size);

}  // namespace qvicons
