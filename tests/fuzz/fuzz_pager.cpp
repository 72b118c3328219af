// Fuzz target: an arbitrary chunk text in the pager: its page starts, its page count and every
// page drawn with its markup and picture links (built once for each reader).
#include <string>

#include "archive/archive.h"
#include "archive/chunk_directory.h"
#include "core/reader.h"
#include "core/reader_state.h"
#include "tests/fuzz/fuzz_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kTarget = "fuzz_pager";
constexpr uint8_t kCR = 13;

std::string Page(uint32_t p) { return "page " + std::to_string(p); }

uint32_t CarriageReturnsIn(uint32_t from, uint32_t to) {  // positions from .. to, inclusive
  uint32_t count = 0;
  for (uint32_t u = from; u <= to; ++u) count += TextByte(u) == kCR;
  return count;
}

bool KnownColour(uint16_t c) {
  return c == cfg::kTextStartColour || c == cfg::kColourF4 || c == cfg::kColourF5 || c == cfg::kColourAB ||
         c == cfg::kColourE8;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::BootReaderMachine();
  return 0;
}

// The first byte chooses the chunk (and so the text's length), the rest is its text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  plat::Machine& m = qvfuzz::BootReaderMachine();
  const uint16_t chunk = static_cast<uint16_t>(1 + data[0] % kChunkCount);
  qvfuzz::PutText({data + 1, size - 1});
  InitReaderState();
  Reader.textChunk = chunk;
  const uint32_t length = TextLength(chunk);

  FillPageStarts(length, cfg::L);
  const uint32_t lines = CountCarriageReturns(length);
  const uint8_t pages = TextPageCount(lines, cfg::L);
  QV_FUZZ_CHECK(kTarget, pages >= 1 && pages <= kMaxTextPages, "page count " + std::to_string(pages));
  QV_FUZZ_CHECK(kTarget, PageStartTable[1] == 1, "page 1 does not start at the text's start");
  for (uint32_t p = 2; p <= pages; ++p) {
    const uint32_t start = PageStartTable[p], before = PageStartTable[p - 1];
    QV_FUZZ_CHECK(kTarget, start > before, Page(p) + " does not start after the page before it");
    QV_FUZZ_CHECK(kTarget, start <= length + 1, Page(p) + " starts past the text");
    // A page before the last holds exactly L lines: its CR bytes, up to the one before the
    // next page's start (which is the CR's position + 2, past its LF).
    // A CR right after that LF is the next page's first line.
    QV_FUZZ_CHECK(kTarget, CarriageReturnsIn(before < 2 ? 1 : before - 1, start - 2) == static_cast<uint32_t>(cfg::L),
                  Page(p - 1) + " does not hold its lines");
  }
  if (pages < kMaxTextPages) {
    // The entry after the last page starts past the text's last line, never before it.
    const uint32_t after = PageStartTable[pages + 1];
    QV_FUZZ_CHECK(kTarget, after > PageStartTable[pages] && after <= length + 2, "the entry after the last page");
  }

  // Drawn: the first two pages, one the input picks and the last (every page of a long
  // text would make each step slow without reaching more of the code).
  Reader.textPageCount = pages;
  textColour = cfg::kTextStartColour;
  const uint8_t picked = static_cast<uint8_t>(1 + (size > 1 ? data[size - 1] : 0) % pages);
  for (const uint8_t p : {uint8_t{1}, uint8_t{2}, picked, pages}) {
    if (p > pages) continue;
    Reader.textPage = p;
    DrawTextPage();
    qvfuzz::CheckMachine(kTarget, m, "DrawTextPage");
    QV_FUZZ_CHECK(kTarget, KnownColour(textColour), "text colour " + std::to_string(textColour) + " after " + Page(p));
    QV_FUZZ_CHECK(kTarget, Reader.textPageShown == p, Page(p) + " drawn but not shown");
  }
  return 0;
}
