// The picture side of the issue builder: draws the sample issue's 39 pictures and lays out
// "qv#10.pic" to the compiled-in picture directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qvbuild {

struct PictureInfo {
  uint16_t width = 0, height = 0;
  std::array<uint8_t, 768> palette{};  // 8-bit red, green, blue per entry
  std::vector<uint8_t> pixels;         // width * height palette indices, row by row
};

// Draws every picture from the sources under sourceDir (the repo's issue/ folder), packs
// the header and data pieces, pads each piece to its size in the directory and returns
// the whole file. On failure answers false with a message naming the picture and piece,
// its packed size, its budget and its unpacked size.
bool BuildPictureFile(const std::string& sourceDir, std::vector<uint8_t>* file,
                      std::vector<PictureInfo>* pictures, std::string* error);

// Writes picture k (1-based index into pictures) as an 8-bit RGB PNG.
bool WritePicturePng(const PictureInfo& picture, const std::string& path, std::string* error);

// Where the reader draws a button image: icon n (picture 21 + n) with its top-left corner at
// screen (x, y). Icon 4 is loaded but never drawn and has no place.
struct ButtonPlace {
  uint8_t icon;
  uint16_t x, y;
};
extern const std::array<ButtonPlace, 11> kButtonPlaces;

// The two images of each button, which replace each other when its state changes.
extern const std::array<std::array<uint8_t, 2>, 5> kButtonPairs;

// The picture file's own rules for the 39 drawn pictures (pictures[k - 1] is picture k): every
// picture's size needs exactly the data pieces of its directory row; the three full-screen
// pictures are 640 x 480; icons hold at most 6,200 pixels; and where the two images of a button
// are drawn at their places, every pixel of one image's rectangle that the other's does not
// cover equals picture 20 there, so switching the state leaves nothing of the other image behind.
// Answers false with every fault found, one per line.
bool LintPictures(const std::vector<PictureInfo>& pictures, std::string* error);

}  // namespace qvbuild
