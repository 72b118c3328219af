// qvtool's picture files: the reader's PCX export and an indexed PNG in the picture's own palette.
#include "tools/qvtool/image.h"

#include <cstdint>
#include <vector>

#include "platform/png_write.h"

namespace qvtool {
namespace {

constexpr int kMaxRun = 63;

void PutWord(std::string* out, size_t at, int value) {
  (*out)[at] = static_cast<char>(value & 0xFF);
  (*out)[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void EncodeLine(const uint8_t* line, int width, std::string* out) {
  for (int x = 0; x < width;) {
    const uint8_t v = line[x];
    int count = 1;
    while (x + count < width && count < kMaxRun && line[x + count] == v) ++count;
    if (count > 1 || v >= 0xC0) out->push_back(static_cast<char>(0xC0 + count));
    out->push_back(static_cast<char>(v));
    x += count;
  }
}

}  // namespace

std::string EncodePcx(const Picture& picture) {
  std::string out(128, '\0');
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoded
  out[3] = 8;   // bits per pixel
  PutWord(&out, 8, picture.width - 1);
  PutWord(&out, 10, picture.height - 1);
  out[65] = 1;  // colour planes
  PutWord(&out, 66, picture.width);
  PutWord(&out, 68, 1);  // palette type
  for (int y = 0; y < picture.height; ++y)
    EncodeLine(picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width),
               picture.width, &out);
  out.push_back(12);
  out.append(picture.palette.begin(), picture.palette.end());
  return out;
}

bool EncodePng(const Picture& picture, std::string* png, std::string* error) {
  return plat::EncodePngIndexed(picture.width, picture.height, picture.pixels.data(), picture.palette.data(), 256, png,
                                error);
}

}  // namespace qvtool
