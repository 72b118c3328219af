// PNG files in the web build: there is no libpng for Emscripten here. The page encodes its
// screenshots itself (the browser's canvas.toBlob); what else would write a PNG file (the
// headless host's shots) is told that it cannot.
#include "platform/png_write.h"

namespace plat {
namespace {

constexpr char kNoEncoder[] = "no PNG encoder in the web build";

}  // namespace

bool WritePngRgb(const std::string&, int, int, const uint8_t*, std::string* error) {
  *error = kNoEncoder;
  return false;
}

bool WritePngRgbFile(const std::string&, int, int, const uint8_t*, const PngFileOptions&, PngFault* fault) {
  fault->step = PngStep::kStart;
  fault->reason = kNoEncoder;
  return false;
}

bool EncodePngIndexed(int, int, const uint8_t*, const uint8_t*, int, std::string*, std::string* error) {
  *error = kNoEncoder;
  return false;
}

bool SaveNumberedPng(const std::string&, const std::string&, int, int, const uint8_t*, std::string*,
                     std::string* error) {
  *error = kNoEncoder;
  return false;
}

}  // namespace plat
