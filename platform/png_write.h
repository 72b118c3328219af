// PNG files of the window's screen: one writer, and numbered names that never replace a file.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Writes width x height pixels of 8-bit RGB (rows of width * 3 bytes, top row first) as
// a PNG file at path, replacing it. Answers false with the reason on failure.
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error);

// Saves the pixels in folder as PREFIX-001.png, PREFIX-002.png, ...: under the first of
// these names that is free at the moment the file gets it. The file is written under a
// hidden temporary name first and takes its name only when complete, so a failure leaves
// nothing behind and an existing file is never replaced. Answers the name in *saved.
bool SaveNumberedPng(const std::string& folder, const std::string& prefix, int width, int height,
                     const uint8_t* rgb, std::string* saved, std::string* error);

}  // namespace plat
