// Seeded random input over both real programs on the headless host: keys, moves, clicks and short waits by the hundred thousand.
//
// The seed comes from QV_SOAK_SEED, else from the clock, and is printed first, so that a failed
// soak can be replayed. A program that quits (Esc in the main menu, the exit item, the quit
// button) is started again on the rest of the input; the inputs it took are counted from the
// progress shots. Which modes were reached is read from what the program did: the chunks and
// pictures it loaded, the files it saved and exported, the command interpreter it started
// (traced with strace), and the text of shots taken while the pointer sat in the screensaver's corner.
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "tests/support/run_program.h"
#include "tests/programs/soak_support.h"

namespace {

// A program's soak runs as this many tests, each with its share; a sanitizer build, several
// times slower, splits it into more of them (QV_SOAK_PARTS) so that each still ends in minutes.
#ifdef QV_SOAK_PARTS
constexpr int kParts = QV_SOAK_PARTS;
#else
constexpr int kParts = 4;
#endif
// QV_SOAK_INPUTS (for each program) may ask for more (or, to look at a failure, fewer).
int InputsPerPart() {
  const char* s = std::getenv("QV_SOAK_INPUTS");
  return (s ? std::atoi(s) : 200000) / kParts;
}
#ifdef QV_SANITIZED
constexpr int kRunTimeout = 240;
#else
constexpr int kRunTimeout = 120;
#endif
constexpr int kProgressEvery = 25;    // inputs between two progress points

// Progress points are `mark`s where the headless host has them (they cost nothing), else shots.
bool HostHasMarks() {
  static const bool has = [] {
    const std::string dir = qvtest::MakeTempDir("soak-mark");
    qvtest::WriteFile(dir + "/s.txt", "mark m\n");
    const qvtest::RunResult r = qvtest::RunProgram(
        "txtread", {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", dir + "/s.txt"}, {"QV_TIMING", dir + "/t.txt"}}, dir);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r.exitCode != 2;
  }();
  return has;
}
constexpr int kStretch = 5000;        // inputs of one run at most

unsigned SoakSeed(unsigned salt) {
  static const unsigned base = [] {
    if (const char* s = std::getenv("QV_SOAK_SEED")) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() % 1000000007);
  }();
  return base + salt;
}

// ---------------------------------------------------------------------------------------------
// The generator. Every kind of key the readers read; moves anywhere, and now and then into the
// screensaver's corner for a while; clicks and presses of both buttons; short waits. Esc and the
// bottom bar's quit cell are rarer than the rest, so that a run gets far before it quits.

struct Generator {
  bool gfx;
  std::mt19937 random;
  int corner = 0;  // corner visits, each ends with a shot named c<n>

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  std::string Move() {
    if (gfx) return "move " + std::to_string(Pick(641)) + " " + std::to_string(Pick(481)) + "\n";
    return "move " + std::to_string(1 + Pick(80)) + " " + std::to_string(1 + Pick(25)) + "\n";
  }

  // One input, as one or more script lines; *inputs counts the inputs in it.
  std::string Next(int* inputs) {
    static const char* const kKeys[] = {"Enter", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
                                        "Space", "F1", "F2", "F10", "a", "n", "i", "1", "ő", "É", "#"};
    *inputs = 1;
    const int r = Pick(1000);
    if (r < 520) return std::string("key ") + kKeys[Pick(static_cast<int>(std::size(kKeys)))] + "\n";
    if (r < 523) return "key Esc\n";
    if (r < 700) return Move();
    if (r < 820) return std::string("click ") + (Pick(4) == 0 ? "right" : "left") + "\n";
    if (r < 840) {
      *inputs = 2;
      const std::string b = Pick(3) == 0 ? "right" : "left";
      return "down " + b + "\nwait " + std::to_string(Pick(200)) + "\nup " + b + "\n";
    }
    if (r < 990) return "wait " + std::to_string(Pick(120)) + "\n";
    // The screensaver's corner, then away again.
    *inputs = 2;
    const std::string at = gfx ? "move 640 0\n" : "move 80 1\n";
    // A graphics shot is a picture file: only every fifth visit takes one there.
    std::string look = (!gfx || Pick(5) == 0) ? "shot c" + std::to_string(++corner) + "\n" : "";
    return at + "wait " + std::to_string(100 + Pick(400)) + "\n" + look + Move();
  }
};

// ---------------------------------------------------------------------------------------------
// What a run shows of the modes.

struct Modes {
  std::set<std::string> seen;
  void Add(const std::string& m) { seen.insert(m); }
};

void ReadModesFromTrace(const std::string& trace, bool gfx, Modes* modes) {
  for (const qvtest::FileRead& r : qvtest::TracedReads(trace, {"qv#10.txt", "qv#10.pic"})) {
    if (r.file == "qv#10.pic") {
      // The intro's two pictures and the background come first; any other is a picture shown.
      modes->Add("picture file read");
      continue;
    }
    for (uint16_t n = 1; n <= kChunkCount; ++n) {
      if (r.begin != ChunkOffset(n)) continue;
      if (n == 4) modes->Add("main menu");
      else if (n == 5) modes->Add("picture notice");
      else if (n == 6 || n == 7) modes->Add("farewell");
      else if (n == 9) modes->Add("help");
      else if (n >= 20) modes->Add("article");
      else if (n <= 3) modes->Add("start screens");
    }
  }
  if (trace.find("execve(\"/bin/true\"") != std::string::npos) modes->Add("DOS shell");
  if (trace.find("qv10cikk.") != std::string::npos && trace.find("O_WRONLY") != std::string::npos)
    modes->Add("save");
  if (gfx && trace.find(".pcx") != std::string::npos) modes->Add("picture export");
}

// A screensaver screen: the stars on an otherwise empty screen, nothing of the frame.
bool TextShotIsSaver(const std::string& text) {
  int marks = 0;
  for (unsigned char c : text)
    if (c != ' ' && c != '\n') ++marks;
  return marks > 0 && marks < 200 && text.find("│") == std::string::npos;
}

// The sparkle screensaver runs on the default palette over black: few lit pixels.
bool PngShotIsSaver(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  size_t lit = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    if (pixels[i] | pixels[i + 1] | pixels[i + 2]) ++lit;
  return lit > 0 && lit < pixels.size() / 3 / 50;
}

// ---------------------------------------------------------------------------------------------
// The soak of one program: runs over successive stretches of input until the count is reached.

struct SoakOptions {
  int inputs = 0;        // inputs to take at least
  bool marks = true;     // progress points as marks (else shots)
  bool trace = true;     // follow the modes with strace, and require them
};

struct SoakCount {
  int consumed = 0, runs = 0, quits = 0;
  std::vector<int> taken;  // inputs that each run took
};

SoakCount Soak(const std::string& program, unsigned seed, const SoakOptions& options) {
  SoakCount count;
  const bool gfx = program == "gfxread";
  const bool trace = options.trace && qvtest::StraceWorks();
  const bool marks = options.marks;
  const int total = options.inputs;
  Generator gen{gfx, std::mt19937(seed)};
  Modes modes;
  int consumed = 0, runs = 0, quits = 0, saverShots = 0, saverShown = 0;
  const auto started = std::chrono::steady_clock::now();
  while (consumed < total) {
    const std::string dir = qvtest::MakeTempDir("soak-" + program);
    qvtest::CopySampleIssue(dir);
    // Past the start screens (or the intro), then random input to the end of the stretch.
    std::string script = gfx ? "key Enter\nkey Enter\n" : "key Enter\nkey Enter\nkey Enter\n";
    std::vector<int> progressAt;  // inputs taken when progress point p was reached
    const std::string progress = marks ? "mark p" : "shot p";
    int inputs = 0;
    const int firstCorner = gen.corner + 1;
    while (inputs < std::min(kStretch, total - consumed)) {
      int n = 0;
      script += gen.Next(&n);
      inputs += n;
      if (inputs / kProgressEvery > static_cast<int>(progressAt.size())) {
        progressAt.push_back(inputs);
        script += progress + std::to_string(progressAt.size()) + "\n";
      }
    }
    script += progress + std::to_string(progressAt.size() + 1) + "\n";
    progressAt.push_back(inputs);
    qvtest::WriteFile(dir + "/script.txt", script);
    std::vector<std::string> argv;
    if (trace) argv = {"strace", "--seccomp-bpf", "-f", "-o", dir + "/trace.txt", "-e", "trace=openat,lseek,read,execve"};
    argv.push_back(qvtest::BinDir() + "/" + program);
    std::map<std::string, std::string> env = {{"QV_HOST", "headless"}, {"QV_SCRIPT", dir + "/script.txt"},
                                              {"QV_SHOTS", dir}, {"COMSPEC", "/bin/true"}, {"SHELL", "/bin/true"}};
    if (trace) env["ASAN_OPTIONS"] = "detect_leaks=0";  // LeakSanitizer cannot run under ptrace
    if (marks) env["QV_TIMING"] = dir + "/timing.txt";
    const qvtest::RunResult r = qvtest::RunCommand(argv, env, dir, kRunTimeout);
    ++runs;
    const std::string where = program + " run " + std::to_string(runs) + " (seed " + std::to_string(seed) +
                              ", inputs from " + std::to_string(consumed) + ")";
    if (qvtest::KilledByTimeout(r)) {
      ADD_FAILURE() << where << " hung: " << r.err;
      return count;
    }
    if (qvtest::HasSanitizerReport(r.err)) {
      ADD_FAILURE() << where << ":\n" << r.err.substr(0, 8000);
      return count;
    }
    if (r.exitCode != 0 && r.exitCode != 97) {
      ADD_FAILURE() << where << ": exit " << r.exitCode << "\n" << r.err;
      return count;
    }
    if (trace) ReadModesFromTrace(qvtest::ReadFile(dir + "/trace.txt"), gfx, &modes);
    for (int c = firstCorner; c <= gen.corner; ++c) {
      const std::string base = dir + "/c" + std::to_string(c);
      if (!qvtest::FileExists(base + (gfx ? ".png" : ".txt"))) continue;
      ++saverShots;
      if (gfx ? PngShotIsSaver(base + ".png") : TextShotIsSaver(qvtest::ReadFile(base + ".txt"))) ++saverShown;
    }
    // The inputs this run took: up to the last progress shot it reached.
    int took = 0;
    const std::string timing = marks ? qvtest::ReadFile(dir + "/timing.txt") : "";
    for (size_t p = 0; p < progressAt.size(); ++p) {
      const std::string name = "p" + std::to_string(p + 1);
      if (marks ? timing.find(" " + name + "\n") != std::string::npos
                : qvtest::FileExists(dir + "/" + name + (gfx ? ".png" : ".txt")))
        took = progressAt[p];
    }
    if (r.exitCode == 0) ++quits;
    if (r.exitCode != 0 && took != inputs) {
      ADD_FAILURE() << where << " ran out of input before its last progress point";
      return count;
    }
    consumed += std::max(took, 1);
    count.taken.push_back(took);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  if (saverShown > 0) modes.Add("screensaver");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %d inputs in %d runs (%d quit), %.1f s; screensaver in %d of %d corner shots; modes:", program.c_str(),
              consumed, runs, quits, seconds, saverShown, saverShots);
  for (const std::string& m : modes.seen) std::printf(" [%s]", m.c_str());
  std::printf("\n");
  count.consumed = consumed;
  count.runs = runs;
  count.quits = quits;
  if (!options.trace) return count;
  EXPECT_GE(consumed, total);
  EXPECT_GT(quits, 0) << "no run quit: the farewell was never reached";
  EXPECT_GT(saverShown, 0) << "no shot in the corner showed the screensaver";
  if (!trace) {
    std::printf("strace cannot trace here: the modes are not observed\n");
    return count;
  }
  std::vector<std::string> want = {"main menu", "article", "help", "DOS shell", "save", "farewell"};
  // The picture notice and the export need a picture entry and then the right key: a part of
  // the soak does not always get there, so they are printed above, not required.
  for (const std::string& m : want) EXPECT_TRUE(modes.seen.count(m)) << program << " never reached: " << m;
  return count;
}

void SoakPartOf(const std::string& program, unsigned salt) {
  const unsigned seed = SoakSeed(salt);
  std::printf("soak of %s: QV_SOAK_SEED=%u (add %u to the value given)\n", program.c_str(), seed, salt);
  std::fflush(stdout);
  Soak(program, seed, {InputsPerPart(), HostHasMarks(), true});
}

// Each program's soak is split into parts of their own seeds, which CTest runs side by side.
class SoakPart : public ::testing::TestWithParam<int> {};
TEST_P(SoakPart, Txtread) { SoakPartOf("txtread", static_cast<unsigned>(GetParam())); }
TEST_P(SoakPart, Gfxread) { SoakPartOf("gfxread", static_cast<unsigned>(kParts + GetParam())); }
INSTANTIATE_TEST_SUITE_P(Seeds, SoakPart, ::testing::Range(0, kParts));

// The soak's count rests on its progress points: the same input counted by marks (in the
// timing file) and by shots (files of their own) must give the same inputs taken in every run,
// quits included, and the sum must reach the count asked for.
TEST(SoakCounting, MarksCountLikeShots) {
  if (!HostHasMarks()) GTEST_SKIP() << "the headless host has no marks";
  for (const std::string program : {"txtread", "gfxread"}) {
    const SoakCount byMarks = Soak(program, 4242, {3000, true, false});
    const SoakCount byShots = Soak(program, 4242, {3000, false, false});
    EXPECT_EQ(byMarks.taken, byShots.taken) << program;
    EXPECT_GT(byMarks.quits, 0) << program << ": no run quit early, so no partial run was counted";
    EXPECT_GE(byMarks.consumed, 3000) << program;
    int sum = 0;
    for (int t : byMarks.taken) sum += std::max(t, 1);
    EXPECT_EQ(sum, byMarks.consumed);
  }
}

}  // namespace
