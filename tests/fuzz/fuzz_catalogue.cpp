// Fuzz target: the ten section menus as arbitrary chunk texts, the catalogue build over them and
// every list page drawn (built once for each reader).
#include <algorithm>
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "archive/chunk_directory.h"
#include "core/reader.h"
#include "core/reader_state.h"
#include "tests/fuzz/fuzz_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kTarget = "fuzz_catalogue";
constexpr uint32_t kLineBytes = 33, kTitleChars = 30;

std::string Entry(uint8_t s, uint16_t j) { return "section " + std::to_string(s) + " entry " + std::to_string(j); }

// What the catalogue must hold for the text that LoadChunk really gave section s (a text that
// does not pack into its chunk's room is cut there).
void CheckSection(uint8_t s, uint16_t* articles, uint16_t* pictures) {
  LoadChunk(ChunkOfSectionMenu(s));
  uint8_t ordinal = 0;
  for (uint16_t j = 1; j <= EntryCountOf(s); ++j) {
    const uint32_t line = (j - 1u) * kLineBytes;  // 0-based start of the entry's line
    const CatalogueEntry& e = EntryOf(s, j);
    QV_FUZZ_CHECK(kTarget, e.titleLength == kTitleChars, Entry(s, j) + ": title length");
    for (uint32_t i = 0; i < kTitleChars; ++i)
      QV_FUZZ_CHECK(kTarget, e.title[i] == TextByte(line + i + 1), Entry(s, j) + ": title differs from its line");
    const uint8_t digit = TextByte(line + kTitleChars + 1);
    QV_FUZZ_CHECK(kTarget, e.kind == static_cast<uint8_t>(digit - '0'), Entry(s, j) + ": kind");
    uint16_t number = 0;
    uint8_t expectedOrdinal = 0;
    if (digit == '1') {
      number = ++*articles;
      expectedOrdinal = ++ordinal;
    } else if (digit == '2') {
      expectedOrdinal = ++ordinal;
      if constexpr (cfg::kGraphical) number = ++*pictures;
    }
    QV_FUZZ_CHECK(kTarget, e.number == number, Entry(s, j) + ": number");
    QV_FUZZ_CHECK(kTarget, e.ordinal == expectedOrdinal, Entry(s, j) + ": ordinal");
    bool placed = false;
    for (int r = 1; r <= cfg::H; ++r)
      placed = placed || ((e.x == cfg::kListLeftX || e.x == cfg::kListRightX) && e.y == cfg::ListRowY(r));
    QV_FUZZ_CHECK(kTarget, placed, Entry(s, j) + ": placed outside the list's slots");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::BootReaderMachine();
  return 0;
}

// The input is the ten menus back to back, each as long as its chunk's text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Machine& m = qvfuzz::BootReaderMachine();
  size_t at = 0;
  for (uint8_t s = 1; s <= kSectionCount; ++s) {
    const uint16_t n = ChunkOfSectionMenu(s);
    const size_t take = at < size ? std::min<size_t>(UnpackedSize[n], size - at) : 0;
    qvfuzz::PutChunk(n, {data + at, take});
    at += take;
  }
  InitReaderState();
  BuildCatalogues();
  qvfuzz::CheckMachine(kTarget, m, "BuildCatalogues");

  uint16_t articles = 0, pictures = 0;
  for (uint8_t s = 1; s <= kSectionCount; ++s) CheckSection(s, &articles, &pictures);

  for (uint8_t s = 1; s <= kSectionCount; ++s) {
    Reader.currentSection = s;
    Reader.cursor = 1;
    Reader.previousCursor = 1;
    CountListPages();
    // The first and the last page of each section: they hold every kind of slot.
    for (const uint8_t page : {uint8_t{1}, Reader.listPageCount}) {
      if (page < 1 || page > Reader.listPageCount) continue;
      Reader.listPage = page;
      ShowListPage();
      qvfuzz::CheckMachine(kTarget, m, "ShowListPage");
    }
  }
  return 0;
}
