// The sample issue's 39 pictures as drawing recipes, and the fitting of their pieces to the directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/builder/pictures/art.h"
#include "tools/builder/pictures/build_pictures.h"

namespace qvbuild {

// The knobs of all 39 pictures (knobs[k - 1] is picture k's): the button images are cut from
// the reader's screen and need its knobs as well as their own.
using KnobSet = std::vector<art::Knobs>;
using DrawFunction = void (*)(art::Canvas& canvas, art::Palette& palette, const KnobSet& knobs);

struct PictureRecipe {
  uint8_t number;
  uint16_t width, height;
  DrawFunction draw;
  const char* subject;  // what the picture shows, for the README and the tools' reports
};

// The recipe of picture k (1 .. 39), or nullptr.
const PictureRecipe* FindRecipe(uint8_t k);

// Draws a picture with the given knobs.
PictureInfo RenderPicture(const PictureRecipe& recipe, const KnobSet& knobs);

// The 800-byte header piece of a picture: width and height high byte first at 8 and 10, the
// palette from byte 32; the bytes the reader never reads are 0.
std::vector<uint8_t> MakeHeaderPiece(const PictureInfo& picture);

// Piece j of picture k as it is packed: 0 is the header, 1 .. 10 the data pieces.
struct PieceFit {
  uint8_t picture = 0;
  int piece = 0;
  uint32_t packed = 0;    // bytes the packer made
  uint32_t budget = 0;    // bytes the directory gives it
  uint32_t unpacked = 0;  // bytes it unpacks to
  uint32_t expected = 0;  // bytes the reader expects it to unpack to
  std::vector<uint8_t> bytes;  // the packed stream, padded with zeros to the budget when it fits
  bool Fits() const { return packed <= budget && unpacked == expected; }
};

// Packs every piece of one drawn picture against its directory row. The pieces are returned
// whether they fit or not; a picture whose size needs another number of pieces than its row
// has answers false with the reason in *error.
bool FitPicture(uint8_t k, const PictureInfo& picture, std::vector<PieceFit>* pieces, std::string* error);

// "picture K piece J: packed N bytes, budget B, unpacked U of E"
std::string DescribeFit(const PieceFit& fit);

// The frozen knobs of every picture, read from pictures/knobs.txt under the source directory.
bool ReadKnobs(const std::string& sourceDir, KnobSet* knobs, std::string* error);

// Picture 20's palette, which every picture drawn at a place on the reader's screen shares.
void ScreenPalette(art::Palette& palette);

}  // namespace qvbuild
