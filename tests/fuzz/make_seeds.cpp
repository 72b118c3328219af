// Writes the fuzz targets' seed corpora from the built sample issue: packed chunks, chunk texts,
// the menus and the pictures, one folder per target.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/unpack.h"
#include "gfx/picture_directory.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// A file that can't be opened yields an empty vector rather than an error, so main's size check
// catches missing and truncated files alike.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string b = s.str();
  return Bytes(b.begin(), b.end());
}

void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pads to three digits, so 7 with stem "chunk" gives "chunk_007"; a name over 63 characters would
// be cut.
std::string Numbered(const char* stem, unsigned n) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%03u", stem, n);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ISSUE_DIR OUT_DIR\n", argv[0]);
    return 2;
  }
  const fs::path issue = argv[1], out = argv[2];
  const Bytes archive = ReadAll(issue / "qv#10.txt");
  const Bytes pictures = ReadAll(issue / "qv#10.pic");
  // The slices below use plain iterator arithmetic with no bounds checks, so both files must reach
  // the end of their last entry before anything is cut from them.
  if (archive.size() < ChunkOffset(kChunkCount) + PackedSize[kChunkCount] || pictures.size() < PictureFileSize()) {
    std::fprintf(stderr, "%s: no complete sample issue in %s\n", argv[0], argv[1]);
    return 1;
  }
  // An ofstream doesn't create missing folders, so they must exist before the first Write. Folders
  // left from an earlier run are accepted.
  for (const char* t : {"unpack", "picture", "catalogue", "main_menu", "pager"}) fs::create_directories(out / t);

  // One extra slot lets texts be indexed by the chunk number, which starts at 1; texts[0] stays
  // empty.
  std::vector<Bytes> texts(kChunkCount + 1);
  for (uint16_t n = 1; n <= kChunkCount; ++n) {
    const Bytes packed(archive.begin() + ChunkOffset(n), archive.begin() + ChunkOffset(n) + PackedSize[n]);
    texts[n].assign(UnpackedSize[n], 0);
    UnpackChunk(packed.data(), PackedSize[n], texts[n].data(), UnpackedSize[n]);
    Write(out / "unpack", Numbered("chunk", n), packed);
    if (UnpackedSize[n] > 0) {
      // The leading byte is the zero-based chunk number, so chunk 1 gives 0, and the unpacked text
      // follows it.
      Bytes pagerSeed{static_cast<uint8_t>((n - 1) % kChunkCount)};
      pagerSeed.insert(pagerSeed.end(), texts[n].begin(), texts[n].end());
      Write(out / "pager", Numbered("chunk", n), pagerSeed);
    }
  }
  // Texts of a few hundred bytes for the round trip through the packer.
  for (uint16_t n : {4, 5, 10, 20, 60}) {
    const Bytes& t = texts[n];
    Write(out / "unpack", Numbered("text", n), Bytes(t.begin(), t.begin() + std::min<size_t>(t.size(), 400)));
  }

  Bytes menus;
  for (uint16_t n = 10; n <= 19; ++n) menus.insert(menus.end(), texts[n].begin(), texts[n].end());
  Write(out / "catalogue", "menus", menus);
  Write(out / "main_menu", "chunk_004", texts[4]);
  Write(out / "main_menu", "chunk_009", texts[9]);

  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    uint32_t size = 0;
    // Piece words count from 1, hence the w - 1. The sum starts with the header piece, which also
    // comes first in the picture's bytes.
    for (int w = kHeaderPieceWord; w <= kPictureWords; ++w) size += PictureDirectory[k - 1][w - 1];
    const auto from = pictures.begin() + PictureOffset(k);
    Write(out / "unpack", Numbered("picture_header", k),
          Bytes(from, from + PictureDirectory[k - 1][kHeaderPieceWord - 1]));
    // Shown at (0, 0) and exported; then at a place of an article page.
    Bytes full{k, 0, 0, 0, 0, 1};
    full.insert(full.end(), from, from + size);
    Write(out / "picture", Numbered("full", k), full);
    // Same six-byte prefix as the full seed, but ending in 0 instead of 1.
    Bytes placed{k, 100, 0, 150, 0, 0};
    placed.insert(placed.end(), from, from + size);
    Write(out / "picture", Numbered("placed", k), placed);
  }
  return 0;
}
