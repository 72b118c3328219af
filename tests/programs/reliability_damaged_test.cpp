// Both real programs over damaged data files on the headless host: cut archives and picture files, random bytes in chunks and pictures.
//
// What a cut file must do is taken from the programs' own reads: one run over the whole issue,
// traced with strace, gives every read of the data files in order. A run over a file cut at L
// must then make exactly the reads of that run up to the first one that reaches past L, and
// stop there with the I/O stop's report and exit code 100.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/issue_tables.h"
#include "gfx/picture_directory.h"
#include "tests/support/run_program.h"
#include "tests/programs/soak_support.h"

namespace {

using qvtest::FileRead;
using qvtest::RunResult;

constexpr const char* kArchive = "qv#10.txt";
constexpr const char* kPictures = "qv#10.pic";
#ifdef QV_SANITIZED
constexpr int kRunTimeout = 120;
#else
constexpr int kRunTimeout = 60;
#endif

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---------------------------------------------------------------------------------------------
// The tour: every section, every entry in it opened and left, the help, and quitting. Text
// screens are cheap to shoot, so txtread's tour shoots after every step; gfxread's does not.

struct Tour {
  std::string program;
  std::vector<std::string> steps;
  bool shots = false;

  std::string Script() const {
    std::string s;
    for (size_t i = 0; i < steps.size(); ++i) {
      s += steps[i];
      if (shots) s += "shot t" + std::to_string(1000 + i) + "\n";
    }
    return s;
  }
};

Tour MakeTour(const std::string& program) {
  Tour t;
  t.program = program;
  const bool txt = program == "txtread";
  t.shots = txt;
  t.steps.push_back(txt ? "move 80 25\nkey Enter\nkey Enter\nkey Enter\n" : "move 639 479\nkey Enter\nkey Enter\n");
  t.steps.push_back("key F1\n");
  t.steps.push_back("key Esc\n");
  for (int s = 1; s <= kSectionCount; ++s) {
    std::string open = "key PgUp\nkey Home\n";
    if (!txt || s <= 8) open += Repeat("key Down\n", s - 1);
    else open += "key PgDn\n" + Repeat("key Down\n", s - 9);
    t.steps.push_back(open + "key Enter\n");
    for (int j = 1; j <= SectionEntryCount[s]; ++j) t.steps.push_back("key Enter\nkey Esc\nkey Down\n");
    t.steps.push_back("key Esc\n");
  }
  t.steps.push_back("key PgUp\nkey Home\nkey Esc\n");
  t.steps.push_back("wait 20000\nkey Space\n");
  return t;
}

// ---------------------------------------------------------------------------------------------
// Runs.

struct TourRun {
  RunResult result;
  std::vector<FileRead> reads;
  std::string lastShotText;  // the text of the last shot that the run wrote, if any
};

std::string ScreenThatStays(const std::string& shot) {
  std::vector<std::string> rows;
  std::istringstream in(shot);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// Runs the tour in a fresh folder that holds the given data files; traced when trace is set.
TourRun RunTour(const Tour& tour, const std::string& archive, const std::string& pictures, bool trace) {
  const std::string dir = qvtest::MakeTempDir("rel-" + tour.program);
  qvtest::WriteFile(dir + "/" + kArchive, archive);
  if (tour.program == "gfxread") qvtest::WriteFile(dir + "/" + kPictures, pictures);
  qvtest::WriteFile(dir + "/script.txt", tour.Script());
  std::vector<std::string> argv;
  if (trace) argv = {"strace", "--seccomp-bpf", "-f", "-o", dir + "/trace.txt", "-e", "trace=openat,lseek,read"};
  argv.push_back(qvtest::BinDir() + "/" + tour.program);
  std::map<std::string, std::string> env = {{"QV_HOST", "headless"}, {"QV_SCRIPT", dir + "/script.txt"},
                                            {"QV_SHOTS", dir}, {"COMSPEC", "/bin/true"}, {"SHELL", "/bin/true"}};
  // LeakSanitizer cannot run under ptrace; the untraced runs check for leaks.
  if (trace) env["ASAN_OPTIONS"] = "detect_leaks=0";
  TourRun run;
  run.result = qvtest::RunCommand(argv, env, dir, kRunTimeout);
  if (trace) run.reads = qvtest::TracedReads(qvtest::ReadFile(dir + "/trace.txt"), {kArchive, kPictures});
  for (size_t i = tour.steps.size(); tour.shots && i-- > 0;) {
    const std::string shot = dir + "/t" + std::to_string(1000 + i) + ".txt";
    if (qvtest::FileExists(shot)) {
      run.lastShotText = ScreenThatStays(qvtest::ReadFile(shot));
      break;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return run;
}

// Runs job(i) for i in [0, n) on a few threads; the runs are separate processes.
void ForEachParallel(size_t n, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < n;) job(i);
    });
  for (auto& w : workers) w.join();
}

std::string Describe(const std::vector<FileRead>& reads, size_t from, size_t count) {
  std::ostringstream s;
  for (size_t i = from; i < std::min(reads.size(), from + count); ++i)
    s << " " << reads[i].file << "[" << reads[i].begin << "," << reads[i].end << ")";
  return s.str();
}

// ---------------------------------------------------------------------------------------------
// Cut files.

struct Cut {
  std::string file;  // the file that is cut
  uint64_t length;   // its bytes that are left
  std::string where; // for the report
};

// A sanitizer build runs every program several times slower: there each test cuts at every
// QV_CUT_STRIDE-th place only, the starts and the insides at different chunks and pictures.
#ifdef QV_CUT_STRIDE
constexpr int kCutStride = QV_CUT_STRIDE;
#else
constexpr int kCutStride = 1;
#endif

std::vector<Cut> ArchiveCuts(bool boundaries) {
  std::vector<Cut> cuts;
  for (uint16_t n = 1; n <= kChunkCount; ++n) {
    if ((n + (boundaries ? 0 : 1)) % kCutStride != 0) continue;
    const uint64_t at = ChunkOffset(n) + (boundaries ? 0 : PackedSize[n] / 2);
    cuts.push_back({kArchive, at, (boundaries ? "at the start of chunk " : "inside chunk ") + std::to_string(n)});
  }
  if (!boundaries) cuts.push_back({kArchive, ChunkOffset(kChunkCount) + PackedSize[kChunkCount] - 1u, "one byte short"});
  return cuts;
}

std::vector<Cut> PictureCuts() {
  std::vector<Cut> cuts;
  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    const uint32_t start = PictureOffset(k), end = k == kPictureCount ? PictureFileSize() : PictureOffset(k + 1);
    if (k % kCutStride == 0) cuts.push_back({kPictures, start, "at the start of picture " + std::to_string(k)});
    if ((k + 1) % kCutStride == 0)
      cuts.push_back({kPictures, start + (end - start) / 2, "inside picture " + std::to_string(k)});
  }
  return cuts;
}

class CutFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvtest::StraceWorks()) GTEST_SKIP() << "strace cannot trace programs here";
  }

  // The whole issue once, traced: the reads every cut run is measured against.
  TourRun Whole(const Tour& tour) {
    TourRun run = RunTour(tour, qvtest::SampleIssueFile(kArchive), tour.program == "gfxread" ? qvtest::SampleIssueFile(kPictures) : "", true);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_FALSE(run.reads.empty());
    return run;
  }

  void Check(const Tour& tour, const std::vector<Cut>& cuts) {
    const TourRun whole = Whole(tour);
    if (HasFailure()) return;
    std::mutex lock;
    std::vector<std::string> failures;
    size_t stopped = 0;
    ForEachParallel(cuts.size(), [&](size_t i) {
      const Cut& cut = cuts[i];
      std::string archive = qvtest::SampleIssueFile(kArchive);
      std::string pictures = tour.program == "gfxread" ? qvtest::SampleIssueFile(kPictures) : "";
      (cut.file == kArchive ? archive : pictures).resize(cut.length);
      const TourRun run = RunTour(tour, archive, pictures, true);
      // The first read that reaches past the cut is where the program must stop.
      size_t first = whole.reads.size();
      for (size_t r = 0; r < whole.reads.size(); ++r)
        if (whole.reads[r].file == cut.file && whole.reads[r].end > cut.length) {
          first = r;
          break;
        }
      std::ostringstream why;
      const std::string report = tour.program + ": I/O error 100 (short read)\n";
      if (first == whole.reads.size()) {
        // Nothing reads past the cut: the tour runs as over the whole file.
        if (run.result.exitCode != 0 || run.reads != whole.reads || run.result.out != whole.result.out)
          why << "exit " << run.result.exitCode << " with " << run.reads.size() << " reads, expected the whole tour";
      } else {
        const std::vector<FileRead> expected(whole.reads.begin(), whole.reads.begin() + first + 1);
        if (run.result.exitCode != 100) why << "exit " << run.result.exitCode << ", expected 100; ";
        if (run.result.err != report) why << "standard error '" << run.result.err << "'; ";
        if (run.reads != expected) {
          size_t same = 0;
          while (same < run.reads.size() && same < expected.size() && run.reads[same] == expected[same]) ++same;
          why << run.reads.size() << " reads, expected " << expected.size() << ", apart from read " << same
              << ": seen" << Describe(run.reads, same, 2) << ", expected" << Describe(expected, same, 2) << "; ";
        }
        // What stays on a text screen is the screen as the last finished step left it.
        if (tour.program == "gfxread" && !run.result.out.empty()) why << "output on a graphics screen; ";
        if (!run.lastShotText.empty() && run.result.out != run.lastShotText)
          why << "the screen that stays is not the last screen shown:\n" << run.result.out;
      }
      std::lock_guard<std::mutex> guard(lock);
      if (first < whole.reads.size()) ++stopped;
      if (!why.str().empty()) failures.push_back(cut.where + " (" + std::to_string(cut.length) + " bytes): " + why.str());
    });
    for (const std::string& f : failures) ADD_FAILURE() << f;
    std::printf("%zu cuts, %zu of them reached by a read, %zu failed\n", cuts.size(), stopped, failures.size());
    EXPECT_GT(stopped, 0u);
  }
};

TEST_F(CutFiles, TourReadsEveryChunkButTheEmptyOne) {
  for (const char* program : {"txtread", "gfxread"}) {
    const TourRun whole = Whole(MakeTour(program));
    std::set<uint16_t> seen;
    for (const FileRead& r : whole.reads)
      for (uint16_t n = 1; n <= kChunkCount; ++n)
        if (r.file == kArchive && r.begin == ChunkOffset(n) && r.end == ChunkOffset(n) + PackedSize[n]) seen.insert(n);
    // Chunk 8 is empty and nobody loads it; the start screens and the picture notice are txtread's.
    const std::set<uint16_t> unused = program == std::string("txtread") ? std::set<uint16_t>{8}
                                                                        : std::set<uint16_t>{1, 2, 3, 5, 8};
    std::vector<int> missing;
    for (uint16_t n = 1; n <= kChunkCount; ++n)
      if (!seen.count(n) && !unused.count(n)) missing.push_back(n);
    for (uint16_t n : unused) EXPECT_FALSE(seen.count(n)) << program << " loads chunk " << n;
    EXPECT_TRUE(missing.empty()) << program << " never loads " << missing.size() << " chunks, the first "
                                 << (missing.empty() ? 0 : missing[0]);
  }
}

TEST_F(CutFiles, TxtreadArchiveCutAtEveryChunkStart) { Check(MakeTour("txtread"), ArchiveCuts(true)); }
TEST_F(CutFiles, TxtreadArchiveCutInsideEveryChunk) { Check(MakeTour("txtread"), ArchiveCuts(false)); }
TEST_F(CutFiles, GfxreadArchiveCutAtEveryChunkStart) { Check(MakeTour("gfxread"), ArchiveCuts(true)); }
TEST_F(CutFiles, GfxreadArchiveCutInsideEveryChunk) { Check(MakeTour("gfxread"), ArchiveCuts(false)); }
TEST_F(CutFiles, GfxreadPictureFileCutAtAndInsideEveryPicture) { Check(MakeTour("gfxread"), PictureCuts()); }

// ---------------------------------------------------------------------------------------------
// Random bytes in place of chunks and picture pieces. Two kinds of damage: every byte of a
// piece replaced ("noise", which the unpacker mostly ends soon), and one byte in 40 replaced
// ("flips", which unpacks to long runs of text with stray markup, links and line ends). Each
// chunk and each picture is damaged in some run; the runs take the whole tour and must end as
// a tour does (quitting, or the script running out when a damaged menu led elsewhere), within
// the time limit, with no sanitizer report.

enum class Damage { kNoise, kFlips };

void Scramble(std::string& file, uint64_t from, uint64_t to, Damage how, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255), one(0, 39);
  for (uint64_t i = from; i < to && i < file.size(); ++i)
    if (how == Damage::kNoise || one(random) == 0) file[i] = static_cast<char>(byte(random));
}

struct DamageCase {
  std::string program;
  bool pictures;  // damage the picture file's pictures, else the archive's chunks
  int group;      // chunks or pictures whose number mod kGroups is this
  Damage how;
  unsigned seed;
};
constexpr int kGroups = 6;
constexpr unsigned kSeeds[] = {1, 20261221, 77};

std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> cases;
  for (const char* program : {"txtread", "gfxread"})
    for (bool pictures : {false, true}) {
      if (pictures && program == std::string("txtread")) continue;
      for (int g = 0; g < kGroups; ++g)
        for (Damage how : {Damage::kNoise, Damage::kFlips})
          for (unsigned seed : kSeeds) cases.push_back({program, pictures, g, how, seed});
    }
  return cases;
}

void CheckDamage(const std::string& program, bool pictures) {
  const Tour tour = MakeTour(program);
  std::vector<DamageCase> cases;
  for (const DamageCase& c : DamageCases())
    if (c.program == program && c.pictures == pictures) cases.push_back(c);
  std::mutex lock;
  std::vector<std::string> failures;
  std::map<int, int> exits;
  ForEachParallel(cases.size(), [&](size_t i) {
    const DamageCase& c = cases[i];
    std::mt19937 random(c.seed * 1000u + static_cast<unsigned>(c.group) * 10u + static_cast<unsigned>(c.how));
    std::string archive = qvtest::SampleIssueFile(kArchive);
    std::string pics = program == "gfxread" ? qvtest::SampleIssueFile(kPictures) : "";
    if (!c.pictures) {
      for (uint16_t n = 1; n <= kChunkCount; ++n)
        if (n % kGroups == c.group) Scramble(archive, ChunkOffset(n), ChunkOffset(n) + PackedSize[n], c.how, random);
    } else {
      for (uint8_t k = 1; k <= kPictureCount; ++k)
        if (k % kGroups == c.group)
          Scramble(pics, PictureOffset(k), k == kPictureCount ? PictureFileSize() : PictureOffset(k + 1), c.how, random);
    }
    const TourRun run = RunTour(tour, archive, pics, false);
    std::ostringstream why;
    if (qvtest::KilledByTimeout(run.result)) why << "did not end within " << kRunTimeout << " s; ";
    if (run.result.exitCode != 0 && run.result.exitCode != 97) why << "exit " << run.result.exitCode << "; ";
    if (qvtest::HasSanitizerReport(run.result.err)) why << "a sanitizer report:\n" << run.result.err.substr(0, 4000);
    std::lock_guard<std::mutex> guard(lock);
    ++exits[run.result.exitCode];
    if (!why.str().empty())
      failures.push_back(std::string(c.pictures ? "pictures" : "chunks") + " mod " + std::to_string(kGroups) +
                         " = " + std::to_string(c.group) + ", " + (c.how == Damage::kNoise ? "noise" : "flips") +
                         ", seed " + std::to_string(c.seed) + ": " + why.str());
  });
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf("%zu damaged runs of %s:", cases.size(), program.c_str());
  for (const auto& [code, count] : exits) std::printf(" %d x exit %d", count, code);
  std::printf("\n");
}

TEST(RandomBytes, TxtreadWithDamagedChunks) { CheckDamage("txtread", false); }
TEST(RandomBytes, GfxreadWithDamagedChunks) { CheckDamage("gfxread", false); }
TEST(RandomBytes, GfxreadWithDamagedPictures) { CheckDamage("gfxread", true); }

}  // namespace
