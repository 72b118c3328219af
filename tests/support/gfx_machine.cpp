// The gfx tests' host, the graphical machine's boot and the fixture picture file of the gfx tests.
#include "tests/support/gfx_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <span>
#include <stdexcept>

#include "archive/archive.h"
#include "gfx/display.h"
#include "gfx/picture_directory.h"
#include "gfx/picture_store.h"
#include "gfx/screen_layout.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "tests/support/run_program.h"
#include "tools/packer/packer.h"

namespace gfxtest {

TestHost& Host() {
  // Never destroyed: the platform's exit handling may close it after the tests have run.
  // It breaks the waits far out, and leaves the pointer where neither the screensaver's
  // corner nor a button is.
  static TestHost* host = new TestHost("gfx-test", {kGuardMs, 100, 100});
  return *host;
}

namespace {

std::string* g_folder = nullptr;

}  // namespace

const std::string& Folder() { return *g_folder; }

plat::Machine& BootGraphics(const std::string* pictureFile) {
  TestHost& host = Host();
  host.Reset();
  ::setenv("QV_HOST", "headless", 1);
  static char name[] = "gfxread";
  static char* argv[] = {name, nullptr};
  dos::Boot({"gfxread", 350000, 1, argv});
  plat::Machine& m = plat::M();
  m.host = &host;

  delete g_folder;
  g_folder = new std::string(qvtest::MakeTempDir("gfx"));
  qvtest::WriteFile(*g_folder + "/qv#10.pic", pictureFile ? *pictureFile : FixturePictureFile());
  if (::chdir(g_folder->c_str()) != 0) throw std::runtime_error("chdir failed");
  if (PictureStore != dos::kNoFile) dos::FileClose(PictureStore);
  if (dos::FileOpenRead("qv#10.pic", &PictureStore) != 0) throw std::runtime_error("no picture file");

  GraphicsUnitStartup();
  // A pointer left on the screen by an earlier test is taken off before the mode set
  // blanks the screen; the tests that want the pointer switch it on themselves.
  MousePresent = 1;
  HidePointer();
  PlacePointer(320, 240);
  MouseReset();
  MousePresent = 0;
  SetGraphicsMode();
  return m;
}

// ---------------------------------------------------------------------------
// Fixture pictures.

std::vector<uint8_t> PcxFixtureRow(int row) {
  struct Run {
    int count;
    uint8_t value;
  };
  // clang-format off
  static const std::vector<Run> kRows[kPcxFixtureRows - 1] = {
      {{100, 5}},             // 63 + 37 of one value
      {{1, 200}, {99, 5}},    // a single 200 needs a count
      {{1, 191}, {99, 7}},    // a single 191 does not
      {{2, 5}, {98, 9}},      // two of a value
      {{1, 192}, {99, 255}},  // the first value that reads as a count, alone
      {{90, 1}, {10, 3}},     // ends in the value
      {{10, 3}, {90, 4}},     // that the next row starts with
  };
  // clang-format on
  std::vector<uint8_t> r;
  if (row < kPcxFixtureRows - 1) {
    for (const Run& run : kRows[row]) r.insert(r.end(), run.count, run.value);
  } else {
    // The last row: 100 single pixels, all below 192.
    for (int x = 0; x < 100; ++x) r.push_back(static_cast<uint8_t>(x % 2 == 0 ? 0 : 1 + x % 190));
  }
  return r;
}

namespace {

Picture MakePicture(uint8_t k, uint16_t width, uint16_t height,
                    uint8_t (*pixel)(uint32_t, uint32_t, uint8_t)) {
  Picture p{k, width, height, {}, {}};
  // A cycle of 251 bytes: entries differ far apart and the header still packs small.
  for (int j = 0; j < 768; ++j) p.palette[j] = static_cast<uint8_t>(((j % 251) * 53 + 7 * k) & 255);
  p.pixels.resize(uint32_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) p.pixels[y * width + x] = pixel(x, y, k);
  }
  return p;
}

std::map<uint8_t, Picture> MakePictures() {
  std::map<uint8_t, Picture> all;
  auto add = [&](Picture p) { all.emplace(p.k, std::move(p)); };
  add(MakePicture(4, 320, 200,
                  [](uint32_t x, uint32_t y, uint8_t k) { return uint8_t((x + y / 16 + k) & 255); }));
  add(MakePicture(13, 100, kPcxFixtureRows,
                  [](uint32_t x, uint32_t y, uint8_t) { return PcxFixtureRow(int(y))[x]; }));
  add(MakePicture(14, 256, 128, [](uint32_t x, uint32_t y, uint8_t) { return uint8_t((x + y) & 255); }));
  add(MakePicture(17, 257, 256, [](uint32_t x, uint32_t y, uint8_t) { return uint8_t((x / 32 + y) & 255); }));
  // The first two pieces and the last of picture 19 have little room: one colour there.
  add(MakePicture(19, 640, 480, [](uint32_t x, uint32_t y, uint8_t k) {
    const uint32_t i = y * 640 + x;
    return i < 2 * 32768 || i >= 9 * 32768 ? k : uint8_t((x / 64 + y / 32 + k) & 255);
  }));
  add(MakePicture(20, 640, 480,
                  [](uint32_t x, uint32_t y, uint8_t k) { return uint8_t((x + y / 16 + k) & 255); }));
  add(MakePicture(21, 640, 480,
                  [](uint32_t x, uint32_t y, uint8_t k) { return uint8_t((x / 2 + y / 8 + k) & 255); }));
  for (uint8_t n = 1; n <= 12; ++n) {
    const uint8_t k = static_cast<uint8_t>(21 + n);
    // Icon 12 fills its 6,200-byte block exactly.
    const uint16_t w = n == 12 ? 100 : static_cast<uint16_t>(16 + 2 * n);
    const uint16_t h = n == 12 ? 62 : static_cast<uint16_t>(8 + n);
    add(MakePicture(k, w, h,
                    [](uint32_t x, uint32_t y, uint8_t kk) { return uint8_t((x + 3 * y + 7 * kk) | 1); }));
  }
  return all;
}

const std::map<uint8_t, Picture>& Pictures() {
  static const std::map<uint8_t, Picture> pictures = MakePictures();
  return pictures;
}

void AppendPiece(uint8_t k, uint8_t word, std::span<const uint8_t> bytes, std::string* file) {
  std::vector<uint8_t> packed = qvpack::Pack(bytes);
  const uint16_t budget = PictureDirectory[k - 1][word - 1];
  if (packed.size() > budget) {
    throw std::runtime_error("fixture picture " + std::to_string(k) + " piece word " + std::to_string(word) +
                             " packs to " + std::to_string(packed.size()) + " > " + std::to_string(budget));
  }
  packed.resize(budget, 0);
  file->append(packed.begin(), packed.end());
}

}  // namespace

const Picture& FixturePicture(uint8_t k) { return Pictures().at(k); }

const std::string& FixturePictureFile() {
  static const std::string file = [] {
    std::string out(PictureFileSize(), '\0');
    for (const auto& [k, p] : Pictures()) {
      std::string bytes;
      std::vector<uint8_t> header(800, 0);
      header[8] = static_cast<uint8_t>(p.width >> 8);
      header[9] = static_cast<uint8_t>(p.width & 255);
      header[10] = static_cast<uint8_t>(p.height >> 8);
      header[11] = static_cast<uint8_t>(p.height & 255);
      std::copy(p.palette.begin(), p.palette.end(), header.begin() + 32);
      AppendPiece(k, kHeaderPieceWord, header, &bytes);
      const uint32_t n = static_cast<uint32_t>(p.pixels.size());
      uint8_t word = kFirstDataWord;
      for (uint32_t at = 0; at < n; at += 32768, ++word) {
        const uint32_t size = std::min<uint32_t>(32768, n - at);
        AppendPiece(k, word, std::span<const uint8_t>(p.pixels.data() + at, size), &bytes);
      }
      if (word <= kPictureWords && PictureDirectory[k - 1][word - 1] != 0) {
        throw std::runtime_error("fixture picture " + std::to_string(k) + " has too few pieces");
      }
      out.replace(PictureOffset(k), bytes.size(), bytes);
    }
    return out;
  }();
  return file;
}

void FillVideo(plat::Machine& m, uint8_t value) {
  std::fill(m.frame.begin(), m.frame.begin() + dos::kVideoMemorySize, value);
}

bool DacHoldsPalette(const plat::Machine& m, const std::array<uint8_t, 768>& palette) {
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (m.dac.rgb[i][c] != (palette[3 * i + c] >> 2)) return false;
    }
  }
  return true;
}

int LitDacEntries(const plat::Machine& m) {
  int lit = 0;
  for (const auto& e : m.dac.rgb) lit += (e[0] | e[1] | e[2]) != 0;
  return lit;
}

}  // namespace gfxtest
