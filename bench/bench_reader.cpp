// Scale of the reader's own work on the sample issue: drawing pages, building the catalogues, and the two
// picture paths.
//
// Built twice, against each program's logic library (reader_config.h chooses the program), and
// run on the machine model with a host that answers every query at once, so that the figures
// are the reader's work and nothing else.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/chunk_directory.h"
#include "archive/issue_tables.h"
#include "core/reader.h"
#include "core/reader_state.h"
#include "platform/dos.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "reader_config.h"
#include "services/startup.h"

#if QV_BENCH_GRAPHICAL
#include "archive/unpack.h"
#include "gfx/display.h"
#include "gfx/picture_directory.h"
#include "gfx/picture_store.h"
#include "gfx/pictures.h"
#else
#include "input/mouse.h"
#endif

namespace {

// Nothing waits and nothing is shown: the clock stands still, so no run ever times out.
class BenchHost final : public plat::Host {
 public:
  const char* Name() const override { return "bench"; }
  bool Open(plat::Machine&, std::string*) override { return true; }
  void Query(plat::Machine&, plat::QueryKind) override {}
  void WaitForKey(plat::Machine& m) override { plat::PushKey(m, {27, 1}); }
  void Delay(plat::Machine&, uint32_t) override {}
  uint32_t MillisecondsOfDay(plat::Machine&) override { return 12u * 3600u * 1000u; }
  int RunProgram(plat::Machine&, const std::string&, const std::string&) override { return 0; }
  void Close(plat::Machine&) override {}
};

std::string IssueDir() {
  if (const char* env = std::getenv("QV_ISSUE_DIR"); env && *env) return env;
  return QV_ISSUE_DIR_DEFAULT;
}

void BootReader() {
  static BenchHost host;
  if (::chdir(IssueDir().c_str()) != 0) {
    std::fprintf(stderr, "bench: cannot enter the issue folder %s\n", IssueDir().c_str());
    std::exit(1);
  }
  ::setenv("QV_HOST", "headless", 1);
  ::unsetenv("QV_SCRIPT");
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, 1, argv});
  plat::M().host = &host;
#if QV_BENCH_GRAPHICAL
  DisplayStartupCheck();
  GraphicsUnitStartup();
  OpenIssueArchive(true);
  SetGraphicsMode();
  ClearVideoMemory();
#else
  TextStartupChecks();
  MousePresent = MouseReset();
  dos::SetVideoMode(3);
  OpenIssueArchive(false);
#endif
}

constexpr uint16_t kLargestArticle = 142;  // the issue's largest chunk

// The article chunk with the fewest bytes that still fills a page's worth of lines.
uint16_t SmallestArticleChunk() {
  uint16_t best = 0;
  for (uint16_t n = kFirstArticleChunk; n <= kChunkCount; ++n) {
    if (UnpackedSize[n] == 0) continue;
    if (best == 0 || UnpackedSize[n] < UnpackedSize[best]) best = n;
  }
  return best;
}

// Every page of chunk n drawn in turn, as PgDn does through the article.
void BM_DrawAllPages(benchmark::State& state, uint16_t n) {
  LoadChunk(n);
  Reader.textChunk = n;
  FillPageStarts(TextLength(n), cfg::L);
  Reader.textPageCount = TextPageCount(CountLines(n), cfg::L);
  for (auto _ : state) {
    for (uint8_t p = 1; p <= Reader.textPageCount; ++p) {
      Reader.textPage = p;
      DrawTextPage();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TextLength(n));
  state.counters["bytes"] = TextLength(n);
  state.counters["pages"] = Reader.textPageCount;
}

// The ten section menus read into the catalogues (each load unpacks its menu chunk).
void BM_BuildCatalogues(benchmark::State& state) {
  uint32_t entries = 0, bytes = 0;
  for (uint8_t s = 1; s <= kSectionCount; ++s) {
    entries += SectionEntryCount[s];
    bytes += UnpackedSize[s + 9];
  }
  for (auto _ : state) {
    BuildCatalogues();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entries);
  state.counters["entries"] = entries;
}

#if QV_BENCH_GRAPHICAL
// The first picture that fills the screen, by its header.
uint8_t FullScreenPicture() {
  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    const uint32_t size = PictureDirectory[k - 1][kHeaderPieceWord - 1];
    std::vector<uint8_t> packed(size), header(800);
    if (dos::FileSeek(PictureStore, PictureOffset(k)) != 0) continue;
    uint32_t done = 0;
    if (dos::FileRead(PictureStore, packed.data(), size, &done) != 0 || done != size) continue;
    UnpackChunk(packed.data(), size, header.data(), 800);
    const int w = header[8] << 8 | header[9], h = header[10] << 8 | header[11];
    if (w == 640 && h == 480) return k;
  }
  return 0;
}

// ShowFullScreenPicture: whole pieces copied into the bank window.
void BM_FullScreenPath(benchmark::State& state, uint8_t k) {
  for (auto _ : state) {
    ShowFullScreenPicture(k);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480);
  state.counters["picture"] = k;
}

// The same picture through DrawPictureAt, one PutPixel a pixel (a place other than the
// corner sends ShowPicture that way; one column to the right).
void BM_PixelPath(benchmark::State& state, uint8_t k) {
  for (auto _ : state) {
    ShowPicture(k, 1, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480);
  state.counters["picture"] = k;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BootReader();
  const uint16_t smallest = SmallestArticleChunk();
  const uint16_t largest = ChunkOfArticle(kLargestArticle);
  benchmark::RegisterBenchmark("DrawAllPages/smallest", BM_DrawAllPages, smallest)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("DrawAllPages/largest", BM_DrawAllPages, largest)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BuildCatalogues", BM_BuildCatalogues)->Unit(benchmark::kMicrosecond);
#if QV_BENCH_GRAPHICAL
  if (const uint8_t k = FullScreenPicture(); k != 0) {
    benchmark::RegisterBenchmark("Picture/fullscreen", BM_FullScreenPath, k)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Picture/pixels", BM_PixelPath, k)->Unit(benchmark::kMicrosecond);
  }
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
