// Fuzz target: one picture of the picture file replaced by arbitrary bytes (its header and data
// pieces), shown by ShowPicture at a place or at (0, 0) and exported by SavePictureAsPcx.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "gfx/display.h"
#include "gfx/picture_directory.h"
#include "gfx/picture_store.h"
#include "gfx/pictures.h"
#include "platform/dos.h"
#include "tests/fuzz/fuzz_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kTarget = "fuzz_picture";
constexpr size_t kPrefix = 6;  // k, x (2 bytes), y (2 bytes), flags
constexpr uint32_t kHeaderSize = 800, kPaletteAt = 32;
// Trusted data may ask for any size; the export of a picture of this many pixels or more
// takes too long for a fuzzing step, so such headers are only shown.
constexpr uint32_t kMostExportPixels = 1u << 20;
constexpr uint32_t kMostExportRows = 4096;

using qvfuzz::Bytes;

uint32_t PictureBytes(uint8_t k) {
  uint32_t sum = 0;
  for (int w = kHeaderPieceWord; w <= kPictureWords; ++w) sum += PictureDirectory[k - 1][w - 1];
  return sum;
}

struct Header {
  std::array<uint8_t, kHeaderSize> bytes{};
  bool complete = false;
  uint32_t width() const { return uint32_t{bytes[8]} << 8 | bytes[9]; }
  uint32_t height() const { return uint32_t{bytes[10]} << 8 | bytes[11]; }
};

// The header piece as the picture code unpacks it, into a buffer of zeros.
Header UnpackHeader(std::span<const uint8_t> piece) {
  Header h;
  Bytes packed(piece.begin(), piece.end());
  const UnpackResult r = UnpackChunk(packed.data(), static_cast<uint32_t>(packed.size()), h.bytes.data(), kHeaderSize);
  h.complete = r.complete && r.produced == kHeaderSize;
  return h;
}

void CheckPcx(const std::string& name, const Header& h) {
  const std::string file = qvfuzz::ReadWholeFile(name);
  const uint32_t w = h.width(), rows = h.height();
  QV_FUZZ_CHECK(kTarget, file.size() >= 128 + 769, "PCX file too short: " + std::to_string(file.size()));
  const auto* b = reinterpret_cast<const uint8_t*>(file.data());
  auto word = [&](size_t at) { return static_cast<uint32_t>(b[at] | b[at + 1] << 8); };
  QV_FUZZ_CHECK(kTarget, b[0] == 10 && b[1] == 5 && b[2] == 1 && b[3] == 8 && b[65] == 1 && word(68) == 1,
                "PCX header constants");
  QV_FUZZ_CHECK(kTarget, word(4) == 0 && word(6) == 0 && word(8) == ((w - 1) & 0xFFFF) && word(10) == ((rows - 1) & 0xFFFF),
                "PCX header size fields");
  QV_FUZZ_CHECK(kTarget, word(66) == w, "PCX bytes per line");
  size_t at = 128;
  const size_t end = file.size() - 769;
  for (uint32_t row = 0; row < rows; ++row) {
    uint32_t x = 0;
    while (x < w) {
      QV_FUZZ_CHECK(kTarget, at < end, "PCX data ends inside row " + std::to_string(row));
      uint32_t count = 1;
      if (b[at] >= 192) {
        count = b[at] - 192u;
        QV_FUZZ_CHECK(kTarget, count >= 1 && at + 1 < end, "PCX run without a value");
        ++at;
      }
      x += count;
      ++at;
      QV_FUZZ_CHECK(kTarget, x <= w, "a PCX run crosses the end of row " + std::to_string(row));
    }
  }
  QV_FUZZ_CHECK(kTarget, at == end, "PCX data does not end at the palette");
  QV_FUZZ_CHECK(kTarget, b[end] == 12, "PCX palette mark");
  QV_FUZZ_CHECK(kTarget, std::memcmp(b + end + 1, h.bytes.data() + kPaletteAt, 768) == 0,
                "the PCX palette is not the header's");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::BootReaderMachine();
  qvfuzz::ScratchFolder("picture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefix) return 0;
  plat::Machine& m = qvfuzz::BootReaderMachine();
  const uint8_t k = data[0];
  const uint16_t x = static_cast<uint16_t>(data[1] | data[2] << 8);
  const uint16_t y = static_cast<uint16_t>(data[3] | data[4] << 8);
  const bool exportIt = (data[5] & 1) != 0;
  const bool known = k >= 1 && k <= kPictureCount;
  const int fd = qvfuzz::PictureFileDescriptor();

  // Picture k's bytes in the file: the input after the prefix, padded with zeros.
  Bytes picture;
  if (known) {
    picture.assign(data + kPrefix, data + std::min<size_t>(size, kPrefix + PictureBytes(k)));
    picture.resize(PictureBytes(k), 0);
    qvfuzz::WriteAt(fd, PictureOffset(k), picture);
  }
  const uint32_t headerPiece = known ? PictureDirectory[k - 1][kHeaderPieceWord - 1] : 0;
  const Header header = UnpackHeader({picture.data(), std::min<size_t>(headerPiece, picture.size())});

  SetGraphicsMode();
  const plat::Dac dacBefore = m.dac;
  const std::vector<uint8_t> before = m.frame;
  ShowPicture(k, x, y);
  qvfuzz::CheckMachine(kTarget, m, "ShowPicture");
  size_t changed = 0;
  for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) changed += m.frame[i] != before[i];
  if (!known) {
    QV_FUZZ_CHECK(kTarget, changed == 0, "a number that names no picture drew something");
  } else if (x != 0 || y != 0) {
    QV_FUZZ_CHECK(kTarget, std::memcmp(&m.dac.rgb, &dacBefore.rgb, sizeof m.dac.rgb) == 0,
                  "a picture at a place changed the palette");
    if (header.complete)
      QV_FUZZ_CHECK(kTarget, changed <= header.width() * header.height(), "more pixels changed than the picture has");
  } else if (header.complete) {
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c)
        QV_FUZZ_CHECK(kTarget, m.dac.rgb[i][c] == header.bytes[kPaletteAt + 3 * i + c] >> 2,
                      "palette entry " + std::to_string(i) + " is not the header's");
    const uint32_t w = header.width(), h = header.height();
    const bool fullScreen = w == 640 && h == 480;
    if (!fullScreen && w >= 1 && w <= 640 && h >= 1 && h <= 480) {
      // A centred picture leaves the blanked screen around it as it was.
      const uint32_t x0 = (641 - w) / 2, y0 = (481 - h) / 2;
      for (uint32_t py = 0; py < 480; ++py)
        for (uint32_t px = 0; px < 640; ++px) {
          const bool inside = px >= x0 && px < x0 + w && py >= y0 && py < y0 + h;
          if (!inside)
            QV_FUZZ_CHECK(kTarget, m.frame[py * 640 + px] == 0, "a centred picture drew outside its place");
        }
    }
  }

  if (exportIt) {
    const std::string name = known ? "qv10-0" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".pcx" : "";
    // The export reads the header into the pixel buffer: zeros there make its size the one
    // computed above even where the header piece unpacks short.
    std::memset(PixelPieceBuffer, 0, kPieceBufferSize);
    const uint64_t pixels = uint64_t{header.width()} * header.height();
    if (!known || (pixels < kMostExportPixels && header.height() <= kMostExportRows)) {
      // The export writes into the current folder; the fuzzer's own paths stay as given.
      const std::filesystem::path back = std::filesystem::current_path();
      std::filesystem::current_path(qvfuzz::ScratchFolder("picture"));
      SavePictureAsPcx(k);
      if (known) {
        CheckPcx(name, header);
        std::filesystem::remove(name);
        QV_FUZZ_CHECK(kTarget, !std::filesystem::exists("." + name + ".tmp"), "the export left its temporary file");
      }
      QV_FUZZ_CHECK(kTarget, std::filesystem::is_empty(std::filesystem::current_path()),
                    "the export left a file behind");
      std::filesystem::current_path(back);
    }
  }

  if (known) {
    const std::string& original = qvfuzz::OriginalPictureFile();
    qvfuzz::WriteAt(fd, PictureOffset(k), qvfuzz::AsBytes(std::string_view(original).substr(PictureOffset(k), PictureBytes(k))));
  }
  return 0;
}
