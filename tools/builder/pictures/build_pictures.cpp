// Lays out "qv#10.pic": draws the 39 pictures, packs and pads every piece to the directory, checks the result.
#include "tools/builder/pictures/build_pictures.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "archive/unpack.h"
#include "gfx/picture_directory.h"
#include "platform/png_write.h"
#include "tools/builder/pictures/catalog.h"
#include "tools/common/build_jobs.h"
#include "tools/packer/packer.h"

namespace qvbuild {

// The table is searched by icon number, so the order of its rows is free, but each icon named in
// kButtonPairs needs a row here. The two images of a button may sit a few pixels apart: icon 1
// starts at x 27 and icon 2 at x 29, and LintPictures checks the strips this leaves uncovered.
const std::array<ButtonPlace, 11> kButtonPlaces = {{
    {1, 27, 424}, {2, 29, 424},    // previous page: enabled, first page
    {6, 107, 425}, {5, 108, 422},  // back: enabled, main menu
    {10, 153, 422}, {9, 158, 423}, // next page: enabled, last page
    {8, 268, 422}, {7, 269, 421},  // help: not shown, shown
    {11, 400, 422}, {12, 400, 423},// save: on, off
    {3, 526, 421},                 // quit, pressed while the reader ends
}};

// Either image of a pair may replace the other, so LintPictures tests both directions and the
// order inside a pair has no effect. Icon 3 has no partner and so no entry.
const std::array<std::array<uint8_t, 2>, 5> kButtonPairs = {{{1, 2}, {6, 5}, {10, 9}, {8, 7}, {11, 12}}};

namespace {

// The size is 32 leading bytes plus the 768 palette bytes, so the palette ends exactly at the end
// of the piece.
constexpr uint32_t kHeaderBytes = 800;
constexpr uint32_t kIconPixels = 6200;
constexpr uint8_t kScreenPicture = 20;

// Counts the nonzero sizes in row k of the directory. Both k and the word numbers are 1-based,
// hence the two subtractions; k must be at least 1, and FitPicture checks that before it calls
// this.
uint32_t DataPieceCount(uint8_t k) {
  uint32_t n = 0;
  for (uint8_t w = kFirstDataWord; w <= kPictureWords; ++w)
    if (PictureDirectory[k - 1][w - 1] != 0) ++n;
  return n;
}

// Packs one piece, proves the result by unpacking it again and only then pads it. A failed round
// trip is recorded as unpacked = 0, which makes Fits() false because no piece is empty.
PieceFit PackPiece(uint8_t k, int piece, const uint8_t* data, uint32_t size, uint32_t budget) {
  PieceFit fit;
  fit.picture = k;
  fit.piece = piece;
  fit.budget = budget;
  fit.expected = size;
  fit.bytes = qvpack::Pack(std::span<const uint8_t>(data, size));
  fit.packed = uint32_t(fit.bytes.size());
  // Unpack the stream from its own bytes only, into room for one byte more than the piece: a
  // stream that reads past its end code or unpacks to another length or other bytes shows here.
  std::vector<uint8_t> out(size + 1);
  const UnpackResult r = UnpackChunk(fit.bytes.data(), fit.packed, out.data(), uint32_t(out.size()));
  fit.unpacked = r.complete ? r.produced : 0;
  if (fit.unpacked == size && !std::equal(out.begin(), out.begin() + size, data)) fit.unpacked = 0;
  // Padding changes only the buffer; fit.packed keeps the packer's true length for the reports. A
  // stream over its budget is left at full length, since resizing would cut it off.
  if (fit.packed <= budget) fit.bytes.resize(budget, 0);
  return fit;
}

}  // namespace

// The sizes are stored high byte first whatever the host's byte order: a width of 640 is 0x0280,
// so byte 8 becomes 2 and byte 9 becomes 128.
std::vector<uint8_t> MakeHeaderPiece(const PictureInfo& picture) {
  std::vector<uint8_t> h(kHeaderBytes, 0);
  h[8] = uint8_t(picture.width >> 8);
  h[9] = uint8_t(picture.width);
  h[10] = uint8_t(picture.height >> 8);
  h[11] = uint8_t(picture.height);
  std::copy(picture.palette.begin(), picture.palette.end(), h.begin() + 32);
  return h;
}

// The recipe gets the whole knob set, not just its own entry, because some pictures depend on
// another picture's knobs. The palette starts out black, so entries a recipe leaves alone stay
// black. The pixels are moved out of the canvas, which is not used afterwards.
PictureInfo RenderPicture(const PictureRecipe& recipe, const KnobSet& knobs) {
  art::Canvas canvas(recipe.width, recipe.height);
  art::Palette palette{};
  recipe.draw(canvas, palette, knobs);
  PictureInfo info;
  info.width = recipe.width;
  info.height = recipe.height;
  for (size_t i = 0; i < 256; ++i) {
    info.palette[3 * i] = palette[i].r;
    info.palette[3 * i + 1] = palette[i].g;
    info.palette[3 * i + 2] = palette[i].b;
  }
  info.pixels = std::move(canvas.pixels());
  return info;
}

// True means only that the picture's size matches its directory row; whether each piece is within
// its budget is left to PieceFit::Fits(), which the caller must ask. Any earlier contents of
// *pieces are dropped, even on failure.
bool FitPicture(uint8_t k, const PictureInfo& picture, std::vector<PieceFit>* pieces, std::string* error) {
  pieces->clear();
  if (k == 0 || k > kPictureCount) {
    *error = "picture " + std::to_string(k) + ": no such row in the picture directory";
    return false;
  }
  const uint32_t total = uint32_t(picture.width) * picture.height;
  // Division rounded up: 640 x 480 is 307200 pixels, and (307200 + 32767) / 32768 gives 10 pieces.
  // A size that is an exact multiple, such as 512 x 384 = 6 x 32768, gets no extra piece.
  const uint32_t needed = (total + art::kPiecePixels - 1) / art::kPiecePixels;
  if (picture.pixels.size() != total || needed != DataPieceCount(k)) {
    *error = "picture " + std::to_string(k) + ": " + std::to_string(picture.width) + " x " +
             std::to_string(picture.height) + " needs " + std::to_string(needed) +
             " data pieces, the directory has " + std::to_string(DataPieceCount(k));
    return false;
  }
  const std::vector<uint8_t> header = MakeHeaderPiece(picture);
  pieces->push_back(PackPiece(k, 0, header.data(), kHeaderBytes, PictureDirectory[k - 1][kHeaderPieceWord - 1]));
  for (uint32_t j = 0; j < needed; ++j) {
    const uint32_t first = j * art::kPiecePixels;
    // The last piece takes what is left: for 307200 pixels the tenth starts at 294912 and holds
    // 12288. Budgets are read from consecutive words of the row, so the nonzero sizes in a row
    // must stand without gaps.
    const uint32_t size = std::min<uint32_t>(art::kPiecePixels, total - first);
    pieces->push_back(PackPiece(k, int(j + 1), picture.pixels.data() + first, size,
                                PictureDirectory[k - 1][kFirstDataWord - 1 + j]));
  }
  return true;
}

std::string DescribeFit(const PieceFit& fit) {
  return "picture " + std::to_string(fit.picture) + " piece " + std::to_string(fit.piece) + ": packed " +
         std::to_string(fit.packed) + " bytes, budget " + std::to_string(fit.budget) + ", unpacked " +
         std::to_string(fit.unpacked) + " of " + std::to_string(fit.expected);
}

// Each line holds a picture number, its header knob and one knob per data piece, in that order;
// the lines may come in any order. Every picture must appear exactly once, and the first fault
// stops the reading with the path and line number in the message.
bool ReadKnobs(const std::string& sourceDir, KnobSet* knobs, std::string* error) {
  const std::string path = sourceDir + "/pictures/knobs.txt";
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  knobs->assign(kPictureCount, art::Knobs{});
  std::vector<bool> seen(kPictureCount + 1, false);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream fields(line);
    int k;
    // A line without a leading number is passed over, which covers blank lines and those that held
    // only a comment.
    if (!(fields >> k)) continue;
    const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
    // The range is tested before seen[] is indexed, so the order of these conditions matters.
    if (k < 1 || k > kPictureCount || seen[size_t(k)]) {
      *error = where + "picture " + std::to_string(k) + " is not a new picture number 1 .. 39";
      return false;
    }
    seen[size_t(k)] = true;
    art::Knobs& kn = (*knobs)[size_t(k - 1)];
    const uint32_t pieces = DataPieceCount(uint8_t(k));
    if (!(fields >> kn.header)) {
      *error = where + "the header knob is missing";
      return false;
    }
    for (uint32_t j = 0; j < pieces; ++j)
      if (!(fields >> kn.piece[j])) {
        *error = where + "picture " + std::to_string(k) + " needs " + std::to_string(pieces) + " piece knobs";
        return false;
      }
    // Reading a string rather than a number catches any leftover field, also one that is not
    // numeric.
    std::string extra;
    if (fields >> extra) {
      *error = where + "more knobs than picture " + std::to_string(k) + " has pieces";
      return false;
    }
  }
  for (int k = 1; k <= kPictureCount; ++k)
    if (!seen[size_t(k)]) {
      *error = path + ": no line for picture " + std::to_string(k);
      return false;
    }
  return true;
}

// Works in stages: read the knobs, make sure all recipes exist, draw and pack in parallel, join
// the pieces in directory order, then check the total size and the drawing rules. On failure *file
// and *pictures may be partly filled and must not be used.
bool BuildPictureFile(const std::string& sourceDir, std::vector<uint8_t>* file,
                      std::vector<PictureInfo>* pictures, std::string* error) {
  KnobSet knobs;
  if (!ReadKnobs(sourceDir, &knobs, error)) return false;
  file->clear();
  file->reserve(PictureFileSize());
  pictures->clear();
  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    // This has to come first, since the sorting and the jobs below dereference FindRecipe's result
    // without a test.
    if (FindRecipe(k) == nullptr) {
      *error = "picture " + std::to_string(k) + ": no recipe";
      return false;
    }
  }
  // Every picture is drawn and packed on its own; the largest go first, so that no thread is
  // left with a full-screen picture while the others have finished.
  struct Built {
    PictureInfo picture;
    std::vector<PieceFit> pieces;
    bool fitted = false;
    std::string error;
  };
  // One slot per picture, allocated before the jobs start. Each job writes only to the slot of its
  // own picture, so the jobs need no lock and the vector must not be resized while they run.
  std::vector<Built> built(kPictureCount);
  std::vector<uint8_t> order(kPictureCount);
  for (uint8_t k = 1; k <= kPictureCount; ++k) order[k - 1] = k;
  // The order affects only the scheduling. The file is put together by picture number further
  // down, so its bytes do not depend on which job ends first.
  std::stable_sort(order.begin(), order.end(), [](uint8_t a, uint8_t b) {
    return uint32_t(FindRecipe(a)->width) * FindRecipe(a)->height > uint32_t(FindRecipe(b)->width) * FindRecipe(b)->height;
  });
  ForEachJob(order.size(), [&](size_t j) {
    const uint8_t k = order[j];
    Built& b = built[k - 1];
    b.picture = RenderPicture(*FindRecipe(k), knobs);
    b.fitted = FitPicture(k, b.picture, &b.pieces, &b.error);
  });
  std::string faults;
  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    Built& b = built[k - 1];
    pictures->push_back(std::move(b.picture));
    if (!b.fitted) {
      *error = b.error;
      return false;
    }
    for (const PieceFit& fit : b.pieces) {
      // Pieces that do not fit are collected rather than ending the loop, so one run reports them
      // all. An oversized piece shifts what follows it in the file, but the function then fails
      // before the file is accepted.
      if (!fit.Fits()) faults += DescribeFit(fit) + "\n";
      file->insert(file->end(), fit.bytes.begin(), fit.bytes.end());
    }
  }
  if (!faults.empty()) {
    faults.pop_back();
    *error = faults;
    return false;
  }
  // Every piece has been padded to its budget by now, so the sum must agree with the size the
  // directory gives for the whole file.
  if (file->size() != PictureFileSize()) {
    *error = "the picture file has " + std::to_string(file->size()) + " bytes, the directory " +
             std::to_string(PictureFileSize());
    return false;
  }
  return LintPictures(*pictures, error);
}

// Runs in two passes. The first checks the sizes of all pictures and the second compares button
// pixels; the second is skipped after any fault, because it indexes the pixel arrays by those
// sizes.
bool LintPictures(const std::vector<PictureInfo>& pictures, std::string* error) {
  std::string faults;
  auto fault = [&](const std::string& s) { faults += s + "\n"; };
  if (pictures.size() != kPictureCount) {
    *error = "there are " + std::to_string(pictures.size()) + " pictures, the directory has 39";
    return false;
  }
  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    const PictureInfo& p = pictures[k - 1];
    const uint32_t total = uint32_t(p.width) * p.height;
    const uint32_t needed = (total + art::kPiecePixels - 1) / art::kPiecePixels;
    if (needed != DataPieceCount(k) || p.pixels.size() != total)
      fault("picture " + std::to_string(k) + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) +
            " needs " + std::to_string(needed) + " data pieces, the directory has " +
            std::to_string(DataPieceCount(k)));
    if ((k == 19 || k == 20 || k == 21) && (p.width != 640 || p.height != 480))
      fault("picture " + std::to_string(k) + ": a full-screen picture must be 640 x 480");
    if (k >= 22 && k <= 33 && total > kIconPixels)
      fault("picture " + std::to_string(k) + " (icon " + std::to_string(k - 21) + "): " + std::to_string(total) +
            " pixels, an icon holds at most 6200");
  }
  if (faults.empty()) {
    const PictureInfo& screen = pictures[kScreenPicture - 1];
    auto place = [](uint8_t icon) {
      for (const ButtonPlace& b : kButtonPlaces)
        if (b.icon == icon) return b;
      return ButtonPlace{0, 0, 0};
    };
    // For each direction, image a is taken as drawn and then replaced by b. Icon n is picture 21 +
    // n, which is index 20 + n here. With icons 1 and 2, columns 27 and 28 lie left of icon 2, so
    // icon 1 must match picture 20 there.
    for (const auto& pair : kButtonPairs) {
      for (int side = 0; side < 2; ++side) {
        const ButtonPlace a = place(pair[size_t(side)]), b = place(pair[size_t(1 - side)]);
        const PictureInfo& ia = pictures[20 + a.icon];
        const PictureInfo& ib = pictures[20 + b.icon];
        uint32_t remains = 0, firstX = 0, firstY = 0;
        for (uint32_t y = 0; y < ia.height; ++y)
          for (uint32_t x = 0; x < ia.width; ++x) {
            const uint32_t sx = a.x + x, sy = a.y + y;
            const bool coveredByB = sx >= b.x && sx < uint32_t(b.x) + ib.width && sy >= b.y &&
                                    sy < uint32_t(b.y) + ib.height;
            if (coveredByB) continue;
            // The bounds are tested first, so a button reaching past the screen counts as a fault
            // instead of reading outside picture 20.
            if (sx >= 640 || sy >= 480 || ia.pixels[y * ia.width + x] != screen.pixels[sy * 640 + sx]) {
              if (remains++ == 0) {
                firstX = sx;
                firstY = sy;
              }
            }
          }
        if (remains != 0)
          fault("icon " + std::to_string(a.icon) + " leaves " + std::to_string(remains) +
                " pixels behind when icon " + std::to_string(b.icon) + " replaces it, the first at (" +
                std::to_string(firstX) + ", " + std::to_string(firstY) + ")");
      }
    }
  }
  if (faults.empty()) return true;
  faults.pop_back();
  *error = faults;
  return false;
}

// Expands each palette index to three bytes before writing. An index of 255 reads palette bytes
// 765 .. 767, the last three, so no pixel value can run past the palette.
bool WritePicturePng(const PictureInfo& picture, const std::string& path, std::string* error) {
  if (picture.pixels.size() != size_t(picture.width) * picture.height || picture.width == 0 || picture.height == 0) {
    *error = path + ": the picture has no pixels to write";
    return false;
  }
  std::vector<uint8_t> rgb(picture.pixels.size() * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint8_t c = picture.pixels[i];
    for (int j = 0; j < 3; ++j) rgb[3 * i + j] = picture.palette[3u * c + j];
  }
  plat::PngFault fault;
  plat::PngFileOptions options;
  options.libpngReports = true;
  if (plat::WritePngRgbFile(path, picture.width, picture.height, rgb.data(), options, &fault)) return true;
  switch (fault.step) {
    case plat::PngStep::kCreate:
      *error = path + ": cannot be created";
      break;
    case plat::PngStep::kStart:
      *error = path + ": libpng could not start";
      break;
    case plat::PngStep::kEncode:
      *error = path + ": writing the PNG failed";
      break;
    default:
      *error = path + ": writing failed";
      break;
  }
  return false;
}

}  // namespace qvbuild
