// PNG files: RGB files (the window's screen, the tools' pictures), numbered names that never
// replace a file, and indexed images in memory.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Writes width x height pixels of 8-bit RGB (rows of width * 3 bytes, top row first) as
// a PNG file at path, replacing it. Answers false with the reason on failure.
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error);

// The step at which writing a PNG file failed, for callers that word each failure their own way.
enum class PngStep {
  kNone,
  kCreate,  // the file could not be created
  kStart,   // libpng could not set up
  kEncode,  // libpng failed while encoding or writing
  kFinish,  // flushing or closing the file failed
};

struct PngFault {
  PngStep step = PngStep::kNone;
  std::string reason;  // the system's or libpng's words, when there are any
};

struct PngFileOptions {
  // libpng's own reports on stderr ("libpng error: ...") instead of kept in the fault.
  bool libpngReports = false;
};

// The file WritePngRgb writes, byte for byte, with the failing step told apart.
bool WritePngRgbFile(const std::string& path, int width, int height, const uint8_t* rgb, const PngFileOptions& options,
                     PngFault* fault);

// An 8-bit indexed PNG in memory, as libpng's simplified writer makes it: width x height
// palette indices (rows of width bytes, top row first) and a palette of entries RGB triples.
// Answers false with libpng's message when encoding fails.
bool EncodePngIndexed(int width, int height, const uint8_t* indices, const uint8_t* paletteRgb, int entries,
                      std::string* png, std::string* error);

// Saves the pixels in folder as PREFIX-001.png, PREFIX-002.png, ...: under the first of
// these names that is free at the moment the file gets it. The file is written under a
// hidden temporary name first and takes its name only when complete, so a failure leaves
// nothing behind and an existing file is never replaced. Answers the name in *saved.
bool SaveNumberedPng(const std::string& folder, const std::string& prefix, int width, int height,
                     const uint8_t* rgb, std::string* saved, std::string* error);

}  // namespace plat
