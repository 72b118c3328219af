// qvpictures: writes "qv#10.pic" and a PNG of every picture, reports how each piece fits, and
// finds the detail knobs that fit each piece to its budget (for issue/pictures/knobs.txt).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/picture_directory.h"
#include "platform/png_write.h"
#include "tools/builder/pictures/build_pictures.h"
#include "tools/builder/pictures/catalog.h"

namespace {

using qvbuild::KnobSet;
using qvbuild::PieceFit;

// Returns 2 so that a wrong command line can be told from a failed run, which returns 1.
int Usage() {
  std::fprintf(stderr,
               "usage: qvpictures [SOURCE_DIR] OUT_DIR    write qv#10.pic and pic01.png .. pic39.png\n"
               "       qvpictures --report SOURCE_DIR     packed size and budget of every piece\n"
               "       qvpictures --tune SOURCE_DIR K...  knob lines that fit pictures K (all when none)\n"
               "       qvpictures --zoom SOURCE_DIR K X Y W H SCALE OUT.png\n"
               "                                          a part of picture K, enlarged, to look at\n"
               "       qvpictures --sheet SOURCE_DIR OUT.png K...\n"
               "                                          pictures K side by side on one sheet\n"
               "SOURCE_DIR is the issue's source folder (issue/ of the repository).\n");
  return 2;
}

// Renders picture k afresh with the given knobs and measures its pieces. A true result means only
// that the measuring worked; a piece may still be over its budget, so each caller judges the
// entries in fits. k must have a recipe, as the pointer from FindRecipe is dereferenced at once.
bool Fit(uint8_t k, const KnobSet& knobs, std::vector<PieceFit>* fits) {
  std::string error;
  const qvbuild::PictureInfo pic = qvbuild::RenderPicture(*qvbuild::FindRecipe(k), knobs);
  if (!qvbuild::FitPicture(k, pic, fits, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

// Bytes a piece keeps free below its budget, so that a knob chosen here still fits when the
// pictures are drawn on another machine whose arithmetic differs in the last bits.
uint32_t Margin(uint32_t budget) { return std::max<uint32_t>(4, budget / 200); }

// The exit status is 0 only when every piece of every picture fits, so a script can use the report
// as a check. A piece that does not fit is marked with "!" and counted, and the report goes on; a
// picture that cannot be measured ends it.
int Report(const std::string& sourceDir) {
  KnobSet knobs;
  std::string error;
  if (!qvbuild::ReadKnobs(sourceDir, &knobs, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int bad = 0;
  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    std::vector<PieceFit> fits;
    if (!Fit(k, knobs, &fits)) return 1;
    std::printf("%2d", k);
    for (const PieceFit& f : fits) {
      std::printf(" %5u/%-5u%s", f.packed, f.budget, f.Fits() ? "" : "!");
      if (!f.Fits()) ++bad;
    }
    std::printf("\n");
  }
  std::printf("%d pieces do not fit\n", bad);
  return bad == 0 ? 0 : 1;
}

void PrintLine(uint8_t k, const KnobSet& knobs) {
  const qvbuild::art::Knobs& kn = knobs[k - 1];
  std::printf("%-3d %3d ", k, kn.header);
  // A zero directory entry means that the picture has no such piece, so its knob is left out of
  // the line. Words count from 1 and the array from 0, hence w - 1.
  for (uint8_t w = kFirstDataWord; w <= kPictureWords; ++w)
    if (PictureDirectory[k - 1][w - 1] != 0) std::printf(" %3d", kn.piece[w - kFirstDataWord]);
  std::printf("\n");
}

// The largest knob per piece that fits with the margin, trying every knob for all pieces at once
// (a pixel depends only on its own piece's knob). The header knob likewise.
void TunePicture(uint8_t k, KnobSet* knobs) {
  qvbuild::art::Knobs& kn = (*knobs)[k - 1];
  // Starts from the knobs as read, so a piece for which no value fits keeps the knob it had.
  qvbuild::art::Knobs best = kn;
  std::vector<bool> found(11, false);
  // One rendering per value measures all pieces together. Values rise and a later fit overwrites
  // an earlier one, so the largest that fits wins even if some smaller value did not fit.
  for (int v = 0; v <= qvbuild::art::kMaxDetail; ++v) {
    kn.header = v;
    kn.piece.fill(v);
    std::vector<PieceFit> fits;
    if (!Fit(k, *knobs, &fits)) return;
    for (const PieceFit& f : fits) {
      // With a budget of 3000 the margin is 15, so a packed size up to 2985 passes; with 500 it is
      // the minimum, 4, so 496 passes. The margin is added to the size, not taken from the budget,
      // because the unsigned difference would wrap for a budget below 4.
      if (f.packed + Margin(f.budget) > f.budget || f.unpacked != f.expected) continue;
      // Slot 0 stands for the header and slots 1 to 10 for the data pieces, which is why piece n
      // is stored at n - 1 below.
      found[size_t(f.piece)] = true;
      if (f.piece == 0)
        best.header = v;
      else
        best.piece[size_t(f.piece - 1)] = v;
    }
  }
  kn = best;
  // The header is checked in any case, a data piece only if the directory has an entry for it.
  // Slot 1 belongs to word kFirstDataWord, whose index is one less.
  for (size_t j = 0; j < found.size(); ++j)
    if (!found[j] && (j == 0 || PictureDirectory[k - 1][kFirstDataWord - 2 + j] != 0))
      std::fprintf(stderr, "picture %d piece %zu: no knob fits\n", k, j);
}

// A button's two images share the knob of the first (its texture must match on both); the
// largest knob that fits both.
void TuneButton(uint8_t first, uint8_t second, KnobSet* knobs) {
  int chosen = -1;
  for (int v = 0; v <= qvbuild::art::kMaxDetail; ++v) {
    (*knobs)[first - 1].piece[0] = v;
    (*knobs)[second - 1].piece[0] = v;
    // One piece that is too large in either image rejects the value for both.
    bool ok = true;
    for (uint8_t k : {first, second}) {
      std::vector<PieceFit> fits;
      if (!Fit(k, *knobs, &fits)) return;
      for (const PieceFit& f : fits)
        if (f.packed + Margin(f.budget) > f.budget || f.unpacked != f.expected) ok = false;
    }
    if (ok) chosen = v;
  }
  // Icon numbers are picture numbers less 21, so picture 22 is icon 1. When nothing fits, chosen
  // is still -1 and both images get knob 0.
  if (chosen < 0) std::fprintf(stderr, "icons %d and %d: no knob fits\n", first - 21, second - 21);
  (*knobs)[first - 1].piece[0] = std::max(chosen, 0);
  (*knobs)[second - 1].piece[0] = std::max(chosen, 0);
}

int Tune(const std::string& sourceDir, std::vector<int> which) {
  KnobSet knobs;
  std::string error;
  if (!qvbuild::ReadKnobs(sourceDir, &knobs, &error)) {
    // Goes to stderr, like the other messages, so that stdout holds nothing but knob lines.
    std::fprintf(stderr, "%s (starting from zero knobs)\n", error.c_str());
    knobs.assign(kPictureCount, qvbuild::art::Knobs{});
  }
  if (which.empty())
    for (int k = 1; k <= kPictureCount; ++k) which.push_back(k);
  // Buttons before the screen: the screen's bar contains their zones.
  const uint8_t pairs[6][2] = {{22, 23}, {27, 26}, {31, 30}, {29, 28}, {32, 33}, {24, 25}};
  // Naming either image of a pair tunes both, and the break keeps the pair from being tuned twice
  // when both are named. The first number of each pair is the picture whose knob the drawing code
  // reads for that button.
  for (const auto& p : pairs)
    for (int k : which)
      if (k == p[0] || k == p[1]) {
        TuneButton(p[0], p[1], &knobs);
        break;
      }
  for (int k : which)
    if (k < 22 || k > 33) TunePicture(uint8_t(k), &knobs);
  // Prints all pictures, tuned or not, so the output is a full set of knob lines.
  for (int k = 1; k <= kPictureCount; ++k) PrintLine(uint8_t(k), knobs);
  return 0;
}

int Write(const std::string& sourceDir, const std::string& outDir) {
  std::vector<uint8_t> file;
  std::vector<qvbuild::PictureInfo> pictures;
  std::string error;
  const bool ok = qvbuild::BuildPictureFile(sourceDir, &file, &pictures, &error);
  if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
  // Runs even after a failed build, so the pictures that were returned can still be looked at; the
  // .pic file is written only after a good one.
  for (size_t i = 0; i < pictures.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/pic%02zu.png", i + 1);
    std::string pngError;
    if (!qvbuild::WritePicturePng(pictures[i], outDir + name, &pngError)) {
      std::fprintf(stderr, "%s\n", pngError.c_str());
      return 1;
    }
  }
  if (!ok) return 1;
  std::ofstream out(outDir + "/qv#10.pic", std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  // A failed open also leaves the stream in a failed state, so it is caught here too.
  if (!out) {
    std::fprintf(stderr, "%s/qv#10.pic: cannot be written\n", outDir.c_str());
    return 1;
  }
  return 0;
}

// Cuts a rectangle out of picture k and enlarges it by a whole factor.
int Zoom(const std::string& sourceDir, char** a) {
  KnobSet knobs;
  std::string error;
  if (!qvbuild::ReadKnobs(sourceDir, &knobs, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const int k = std::atoi(a[0]), x0 = std::atoi(a[1]), y0 = std::atoi(a[2]), w = std::atoi(a[3]),
            h = std::atoi(a[4]), scale = std::atoi(a[5]);
  const qvbuild::PictureRecipe* recipe = qvbuild::FindRecipe(uint8_t(k));
  if (recipe == nullptr || w <= 0 || h <= 0 || scale <= 0 || w * scale > 4096 || h * scale > 4096) return Usage();
  const qvbuild::PictureInfo pic = qvbuild::RenderPicture(*recipe, knobs);
  qvbuild::PictureInfo part;
  part.width = uint16_t(w * scale);
  part.height = uint16_t(h * scale);
  part.palette = pic.palette;
  part.pixels.resize(size_t(part.width) * part.height);
  for (int y = 0; y < part.height; ++y)
    for (int x = 0; x < part.width; ++x) {
      // With scale 4, output columns 0 to 3 all show source column x0. The rectangle may reach
      // past the picture; pixels out there get colour 0.
      const int sx = x0 + x / scale, sy = y0 + y / scale;
      const bool inside = sx >= 0 && sy >= 0 && sx < pic.width && sy < pic.height;
      part.pixels[size_t(y) * part.width + x] = inside ? pic.pixels[size_t(sy) * pic.width + sx] : 0;
    }
  if (!qvbuild::WritePicturePng(part, a[6], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

// An RGB picture, three bytes a pixel, as a PNG file.
bool WriteRgbPng(const char* out, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
  plat::PngFault fault;
  plat::PngFileOptions options;
  options.libpngReports = true;
  return plat::WritePngRgbFile(out, int(width), int(height), rgb.data(), options, &fault);
}

// Pictures side by side in rows of at most 1,280 pixels, each in its own palette.
int Sheet(const std::string& sourceDir, const char* out, const std::vector<int>& which) {
  KnobSet knobs;
  std::string error;
  if (!qvbuild::ReadKnobs(sourceDir, &knobs, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<qvbuild::PictureInfo> pics;
  for (int k : which) {
    const qvbuild::PictureRecipe* recipe = qvbuild::FindRecipe(uint8_t(k));
    if (recipe == nullptr) return Usage();
    pics.push_back(qvbuild::RenderPicture(*recipe, knobs));
  }
  // Lay out, then paint into one picture whose palette is filled as colours come.
  struct Place { int x, y; };
  std::vector<Place> places;
  int x = 0, y = 0, rowHeight = 0, width = 0;
  for (const auto& p : pics) {
    // Two pictures 640 wide do not share a row: after the first x is 644, and 644 + 640 is over
    // 1280. The test for x > 0 lets a picture wider than the limit start a row without leaving an
    // empty one above it.
    if (x + p.width > 1280 && x > 0) {
      x = 0;
      y += rowHeight + 4;
      rowHeight = 0;
    }
    places.push_back({x, y});
    x += p.width + 4;
    width = std::max(width, x);
    rowHeight = std::max<int>(rowHeight, p.height);
  }
  const int height = y + rowHeight;
  // Three bytes a pixel, since pictures with different palettes could need more than 256 colours
  // together. The value 40 shows as dark grey in the gaps.
  std::vector<uint8_t> rgb(size_t(width) * height * 3, 40);
  for (size_t i = 0; i < pics.size(); ++i)
    for (int py = 0; py < pics[i].height; ++py)
      for (int px = 0; px < pics[i].width; ++px) {
        const uint8_t c = pics[i].pixels[size_t(py) * pics[i].width + px];
        uint8_t* d = &rgb[(size_t(places[i].y + py) * width + places[i].x + px) * 3];
        for (int j = 0; j < 3; ++j) d[j] = pics[i].palette[3u * c + j];
      }
  if (!WriteRgbPng(out, uint32_t(width), uint32_t(height), rgb)) {
    std::fprintf(stderr, "%s: cannot be written\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--report") == 0) return Report(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "--tune") == 0) {
    std::vector<int> which;
    for (int i = 3; i < argc; ++i) which.push_back(std::atoi(argv[i]));
    return Tune(argv[2], which);
  }
  if (argc >= 5 && std::strcmp(argv[1], "--sheet") == 0) {
    std::vector<int> which;
    for (int i = 4; i < argc; ++i) which.push_back(std::atoi(argv[i]));
    return Sheet(argv[2], argv[3], which);
  }
  if (argc == 10 && std::strcmp(argv[1], "--zoom") == 0) return Zoom(argv[2], argv + 3);
  // The test for a dash sends a mistyped or incomplete option to the usage text instead of taking
  // it for a folder.
  if (argc == 3 && argv[1][0] != '-') return Write(argv[1], argv[2]);
  if (argc == 2 && argv[1][0] != '-') return Write(QV_ISSUE_SOURCE_DIR, argv[1]);
  return Usage();
}
