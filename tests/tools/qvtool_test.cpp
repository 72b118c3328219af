// Tests of the qvtool command on the sample issue: list, cat, search, picture and check, and its errors.
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/issue_tables.h"
#include "archive/unpack.h"
#include "gfx/picture_directory.h"
#include "platform/codepage.h"
#include "tests/support/run_program.h"

namespace {

using Lines = std::vector<std::string>;

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// A folder holding a copy of the sample issue, removed when the test has passed.
struct IssueCopy {
  explicit IssueCopy(const std::string& tag) : dir(qvtest::MakeTempDir("qvtool-" + tag)) {
    qvtest::CopySampleIssue(dir);
  }
  ~IssueCopy() {
    std::error_code ignored;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir, ignored);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  // Overwrites bytes of one of the data files.
  void Patch(const std::string& name, size_t at, const std::string& bytes) const {
    std::string file = qvtest::ReadFile(Path(name));
    ASSERT_LE(at + bytes.size(), file.size());
    file.replace(at, bytes.size(), bytes);
    qvtest::WriteFile(Path(name), file);
  }
  void Resize(const std::string& name, size_t size, char fill = '\0') const {
    std::string file = qvtest::ReadFile(Path(name));
    file.resize(size, fill);
    qvtest::WriteFile(Path(name), file);
  }
  std::string dir;
};

qvtest::RunResult Qvtool(const std::string& dir, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}) {
  return qvtest::RunProgram("qvtool", args, env, dir);
}

// The sample issue's menus as qvtool lists them, once.
const Lines& Catalogue() {
  static const Lines lines = [] {
    const qvtest::RunResult r = Qvtool(qvtest::IssueDir(), {"list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return SplitLines(r.out);
  }();
  return lines;
}

// ---------------------------------------------------------------------------
// list

TEST(QvtoolList, OneLinePerEntryNumberedAsTheReadersNumberThem) {
  const Lines& lines = Catalogue();
  ASSERT_EQ(lines.size(), 269u);
  int articles = 0, pictures = 0;
  size_t i = 0;
  for (int s = 1; s <= kSectionCount; ++s) {
    const std::string menu = [&] {
      // The menu chunk, unpacked here on its own, is what the titles and kinds come from.
      const std::string archive = qvtest::ReadFile(qvtest::IssueDir() + "/qv#10.txt");
      std::string text(UnpackedSize[ChunkOfSectionMenu(s)], '\0');
      UnpackChunk(
          reinterpret_cast<const uint8_t*>(archive.data()) + ChunkOffset(ChunkOfSectionMenu(s)),
          PackedSize[ChunkOfSectionMenu(s)], reinterpret_cast<uint8_t*>(text.data()), UnpackedSize[ChunkOfSectionMenu(s)]);
      return text;
    }();
    for (int j = 1; j <= SectionEntryCount[s]; ++j, ++i) {
      SCOPED_TRACE(lines[i]);
      const std::vector<std::string> f = Fields(lines[i]);
      ASSERT_EQ(f.size(), 5u);
      EXPECT_EQ(f[0], std::to_string(s));
      EXPECT_EQ(f[1], std::to_string(j));
      const char digit = menu[static_cast<size_t>(j - 1) * 33 + 30];
      std::string title = menu.substr(static_cast<size_t>(j - 1) * 33, 30);
      title.erase(title.find_last_not_of(' ') + 1);
      EXPECT_EQ(f[4], cp::ToUtf8(title));
      switch (digit) {
        case '0':
          EXPECT_EQ(f[2], "heading");
          EXPECT_EQ(f[3], "-");
          break;
        case '1':
          EXPECT_EQ(f[2], "article");
          EXPECT_EQ(f[3], std::to_string(++articles));
          break;
        case '2':
          EXPECT_EQ(f[2], "picture");
          EXPECT_EQ(f[3], std::to_string(++pictures));
          break;
        default:
          ADD_FAILURE() << "the sample issue holds kind " << digit;
      }
    }
  }
  EXPECT_EQ(articles, 208);
  EXPECT_EQ(pictures, 18);
  EXPECT_EQ(lines[0], "1\t1\theading\t-\t≈ HÍRADÓ ≈");
  EXPECT_EQ(lines[2], "1\t3\tpicture\t1\tKép: a címlap, holdfény");
}

// ---------------------------------------------------------------------------
// cat: the hand-written articles' sources say what each line holds once the markers are gone.

struct SourceArticle {
  int number = 0;
  std::string file;
};

// The articles whose menu line names a source under issue/articles/, with their numbers.
std::vector<SourceArticle> HandWrittenArticles() {
  std::vector<SourceArticle> out;
  int number = 0;
  for (int s = 1; s <= 10; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "/issue/menus/section%02d.txt", s);
    for (const std::string& line : SplitLines(qvtest::ReadFile(qvtest::SourceDir() + name))) {
      if (line.rfind("A |", 0) != 0) continue;
      ++number;
      // "A | title | file.txt": the last field names the source when it is a .txt file.
      std::string last = line.substr(line.rfind('|') + 1);
      last.erase(0, last.find_first_not_of(' '));
      last.erase(last.find_last_not_of(' ') + 1);
      if (last.size() > 4 && last.compare(last.size() - 4, 4, ".txt") == 0) out.push_back({number, last});
    }
  }
  return out;
}

// A source line without the markers that stand for markup bytes: {y} {c} {g} {w}, {nop} {bel}
// {eof}, {pic NN} and {pic}.
std::string WithoutMarkers(std::string line) {
  for (const char* marker : {"{y}", "{c}", "{g}", "{w}", "{nop}", "{bel}", "{eof}", "{pic}"})
    for (size_t at; (at = line.find(marker)) != std::string::npos;) line.erase(at, std::strlen(marker));
  for (size_t at; (at = line.find("{pic ")) != std::string::npos;) line.erase(at, std::strlen("{pic NN}"));
  return line;
}

// Text without its SGR sequences (ESC [ digits m).
std::string WithoutSgr(std::string text) {
  for (size_t at; (at = text.find("\x1b[")) != std::string::npos;) {
    const size_t end = text.find_first_not_of("0123456789", at + 2);
    if (end == std::string::npos || text[end] != 'm') break;
    text.erase(at, end + 1 - at);
  }
  return text;
}

TEST(QvtoolCat, HandWrittenArticlesReadAsTheirSourcesWithoutMarkers) {
  const std::vector<SourceArticle> articles = HandWrittenArticles();
  ASSERT_GE(articles.size(), 5u);
  for (const SourceArticle& a : articles) {
    SCOPED_TRACE(a.file);
    const qvtest::RunResult r = Qvtool(qvtest::IssueDir(), {"cat", std::to_string(a.number)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "colour into a pipe";
    Lines source;
    for (const std::string& line :
         SplitLines(qvtest::ReadFile(qvtest::SourceDir() + "/issue/articles/" + a.file)))
      if (line.rfind("%%", 0) != 0) source.push_back(line);
    const Lines shown = SplitLines(r.out);
    ASSERT_EQ(shown.size(), source.size());
    int compared = 0;
    for (size_t k = 0; k < source.size(); ++k) {
      // Lines that the builder pads or aligns, or that spell bytes by number, are not as written.
      if (source[k].find("{pad}") != std::string::npos || source[k].find("{right}") != std::string::npos ||
          source[k].find("{center}") != std::string::npos || source[k].find("{#") != std::string::npos ||
          source[k].find("{{") != std::string::npos || source[k].find("{noeol}") != std::string::npos)
        continue;
      EXPECT_EQ(shown[k], WithoutMarkers(source[k])) << "line " << k + 1;
      ++compared;
    }
    EXPECT_GT(compared, static_cast<int>(source.size()) / 2);
  }
}

TEST(QvtoolCat, HelpTextIsTheHelpChunk) {
  const qvtest::RunResult r = Qvtool(qvtest::IssueDir(), {"cat", "--help-text"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Lines shown = SplitLines(r.out);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[2].substr(0, shown[2].find_last_not_of(' ') + 1), "  A főmenüben");
  EXPECT_NE(r.out.find("     Esc ................ kilépés a Zorbikanból\n"), std::string::npos);
}

// Runs qvtool with its standard output on a terminal and answers what it wrote there.
std::string OnTerminal(const std::vector<std::string>& args, int* exitCode) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return "";
  if (pid == 0) {
    if (chdir(qvtest::IssueDir().c_str()) != 0) _exit(126);
    const std::string path = qvtest::BinDir() + "/qvtool";
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char term[] = "TERM=xterm";
    char* envp[] = {term, nullptr};
    execve(path.c_str(), argv.data(), envp);
    _exit(127);
  }
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(QvtoolCat, ColoursOnATerminalOrWhenAskedAndNeverOtherwise) {
  const std::string never = Qvtool(qvtest::IssueDir(), {"cat", "1"}).out;
  const qvtest::RunResult always = Qvtool(qvtest::IssueDir(), {"--colour=always", "cat", "1"});
  ASSERT_EQ(always.exitCode, 0);
  // Article 1's "Zorbikan {y}tizedik{c} száma pörög. Tíz": the start colour, yellow, back to it.
  EXPECT_NE(always.out.find("\x1b[96m  Zorbikan \x1b[93mtizedik\x1b[96m száma pörög. Tíz\x1b[0m\n"),
            std::string::npos);
  EXPECT_EQ(WithoutSgr(always.out), never);
  EXPECT_EQ(Qvtool(qvtest::IssueDir(), {"cat", "--color=never", "1"}).out, never);

  int code = -1;
  const std::string terminal = OnTerminal({"cat", "1"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(terminal.find("\x1b[93mtizedik"), std::string::npos);
  EXPECT_EQ(OnTerminal({"cat", "--colour=never", "1"}, &code).find('\x1b'), std::string::npos);
}

// ---------------------------------------------------------------------------
// search

TEST(QvtoolSearch, FindsEveryLineOfEveryWordWhateverTheAccentsAndCase) {
  // "tizedik" stands on line 10 of article 1 (its source: "Zorbikan {y}tizedik{c} száma").
  const qvtest::RunResult plain = Qvtool(qvtest::IssueDir(), {"search", "tizedik"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const Lines hits = SplitLines(plain.out);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0], "1\tElőszó\t10\t  Zorbikan tizedik száma pörög. Tíz");
  for (const char* spelling : {"TIZEDIK", "tízedik", "TÍZEDÍK", "Tizedík"})
    EXPECT_EQ(Qvtool(qvtest::IssueDir(), {"search", spelling}).out, plain.out) << spelling;

  // Both words, in one argument or two: the lines of each, in order.
  const qvtest::RunResult both = Qvtool(qvtest::IssueDir(), {"search", "tizedik", "BORZANGOK"});
  ASSERT_EQ(both.exitCode, 0);
  EXPECT_EQ(both.out, Qvtool(qvtest::IssueDir(), {"search", "borzángök tizedik"}).out);
  const Lines bothHits = SplitLines(both.out);
  ASSERT_GE(bothHits.size(), 2u);
  EXPECT_EQ(Fields(bothHits[0])[2], "10");
  EXPECT_EQ(
      Fields(bothHits[1]),
      (std::vector<std::string>{"1", "Előszó", "17",
                                "     Ez a szám a Borzangok nevet kapta, mert ebben indul új folytatásos"}));
  for (const std::string& line : bothHits) EXPECT_EQ(Fields(line).size(), 4u) << line;
}

TEST(QvtoolSearch, AllWordsMustStandInTheArticle) {
  // "program Elso;" stands in the programming article, not in the editorial.
  const qvtest::RunResult r = Qvtool(qvtest::IssueDir(), {"search", "tizedik", "begin"});
  for (const std::string& line : SplitLines(r.out)) EXPECT_NE(Fields(line)[0], "1") << line;
  const qvtest::RunResult none = Qvtool(qvtest::IssueDir(), {"search", "zzqqxx"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no article"), std::string::npos);
}

// ---------------------------------------------------------------------------
// picture: the PCX is what gfxread exports, the PNG shows what gfxread shows.

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

std::optional<Rgb> ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  Rgb img{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  img.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) return std::nullopt;
  return img;
}

// The PNG's palette and colour type, read from its chunks.
struct PngLayout {
  int bitDepth = 0, colourType = 0;
  std::string palette;
};

PngLayout Layout(const std::string& png) {
  PngLayout l;
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t n =
        static_cast<uint32_t>(static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                              static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
    const std::string type = png.substr(at + 4, 4);
    if (type == "IHDR") l.bitDepth = png[at + 16], l.colourType = png[at + 17];
    if (type == "PLTE") l.palette = png.substr(at + 8, n);
    at += 12 + n;
  }
  return l;
}

// The pixels of a PCX file as palette colours, RGB per pixel.
Rgb PcxColours(const std::string& pcx) {
  auto u = [&](size_t i) { return static_cast<uint8_t>(pcx[i]); };
  Rgb img{(u(8) | u(9) << 8) + 1, (u(10) | u(11) << 8) + 1, {}};
  const size_t paletteAt = pcx.size() - 768;
  for (size_t i = 128; i < paletteAt - 1;) {
    const uint8_t b = u(i++);
    const int count = b >= 0xC0 ? b - 0xC0 : 1;
    const uint8_t v = b >= 0xC0 ? u(i++) : b;
    for (int c = 0; c < count; ++c)
      for (int ch = 0; ch < 3; ++ch) img.rgb.push_back(u(paletteAt + 3u * v + static_cast<size_t>(ch)));
  }
  return img;
}

// What the screen shows of an 8-bit colour: the DAC takes its top 6 bits, a shot widens them again.
uint8_t OnScreen(uint8_t c) { return static_cast<uint8_t>((c >> 2) << 2 | (c >> 2) >> 4); }

// The picture appears on the shot at (x0, y0) as its own colours through the DAC.
::testing::AssertionResult ShownAt(const Rgb& shot, const Rgb& picture, int x0, int y0) {
  if (shot.width != 640 || shot.height != 480)
    return ::testing::AssertionFailure() << "the shot is not 640 x 480";
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const uint8_t want = OnScreen(picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3 + ch]);
        const uint8_t seen = shot.rgb[(static_cast<size_t>(y + y0) * 640 + x + x0) * 3 + ch];
        if (want != seen)
          return ::testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") channel " << ch << ": the screen shows " << int(seen)
                 << ", the PNG " << int(want);
      }
  return ::testing::AssertionSuccess();
}

// Where a picture entry stands: its section, and its place among the section's selectable entries.
std::pair<int, int> PictureEntry(int k) {
  int ordinal = 0, section = 0;
  for (const std::string& line : Catalogue()) {
    const std::vector<std::string> f = Fields(line);
    if (std::stoi(f[0]) != section) section = std::stoi(f[0]), ordinal = 0;
    if (f[2] != "heading") ++ordinal;
    if (f[2] == "picture" && f[3] == std::to_string(k)) return {section, ordinal};
  }
  return {0, 0};
}

TEST(QvtoolPicture, PcxIsByteForByteTheReadersExportAndPngShowsTheReadersPixels) {
  // gfxread on the headless host: intro picture 19 full screen, exported with F2; then picture
  // entry 17 (an odd height, shown centred), exported with F2 too.
  const int centred = 17;
  const auto [section, ordinal] = PictureEntry(centred);
  ASSERT_NE(section, 0);
  IssueCopy run("gfx");
  std::string script = "shot intro\nkey F2\nkey Enter\n";
  for (int i = 1; i < section; ++i) script += "key Down\n";
  script += "key Enter\n";
  for (int i = 1; i < ordinal; ++i) script += "key Down\n";
  script += "key Enter\nshot centred\nkey F2\nshot after\n";
  qvtest::WriteFile(run.Path("script.txt"), script);
  const qvtest::RunResult gfx = qvtest::RunProgram(
      "gfxread", {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", run.Path("script.txt")}, {"QV_SHOTS", run.dir}},
      run.dir);
  ASSERT_EQ(gfx.exitCode, 97) << gfx.err;  // the script used up

  for (const auto& [k, shot] : {std::pair{19, "intro"}, std::pair{centred, "centred"}}) {
    SCOPED_TRACE("picture " + std::to_string(k));
    const std::string exported = qvtest::ReadFile(run.Path("qv10-0" + std::to_string(k) + ".pcx"));
    ASSERT_FALSE(exported.empty());
    const std::string ours = run.Path("ours.pcx"), png = run.Path("ours.png");
    ASSERT_EQ(Qvtool(run.dir, {"picture", std::to_string(k), ours}).exitCode, 0);
    EXPECT_TRUE(qvtest::ReadFile(ours) == exported) << "the PCX files differ";

    ASSERT_EQ(Qvtool(run.dir, {"picture", std::to_string(k), png}).exitCode, 0);
    const std::optional<Rgb> picture = ReadPng(png), screen = ReadPng(run.Path(std::string(shot) + ".png"));
    ASSERT_TRUE(picture && screen);
    // Full screen at (0, 0); any other size centred as ShowPicture places it.
    const int x0 = (640 - (picture->width - 1)) / 2, y0 = (480 - (picture->height - 1)) / 2;
    EXPECT_TRUE(ShownAt(*screen, *picture, picture->width == 640 ? 0 : x0, picture->height == 480 ? 0 : y0));
  }
}

TEST(QvtoolPicture, EveryPictureHasTheSamePixelsAndPaletteInPngAndPcx) {
  IssueCopy out("pictures");
  for (int k = 1; k <= kPictureCount; ++k) {
    SCOPED_TRACE("picture " + std::to_string(k));
    const std::string n = std::to_string(k);
    ASSERT_EQ(Qvtool(qvtest::IssueDir(), {"picture", n, out.Path(n + ".PNG")}).exitCode, 0);
    ASSERT_EQ(Qvtool(qvtest::IssueDir(), {"picture", n, out.Path(n + ".pcx")}).exitCode, 0);
    const std::string pcx = qvtest::ReadFile(out.Path(n + ".pcx")),
                      png = qvtest::ReadFile(out.Path(n + ".PNG"));
    const PngLayout layout = Layout(png);
    EXPECT_EQ(layout.bitDepth, 8);
    EXPECT_EQ(layout.colourType, 3) << "not indexed";
    EXPECT_EQ(layout.palette, pcx.substr(pcx.size() - 768));
    const std::optional<Rgb> img = ReadPng(out.Path(n + ".PNG"));
    ASSERT_TRUE(img);
    const Rgb fromPcx = PcxColours(pcx);
    EXPECT_EQ(img->width, fromPcx.width);
    EXPECT_EQ(img->height, fromPcx.height);
    EXPECT_TRUE(img->rgb == fromPcx.rgb);
  }
}

// ---------------------------------------------------------------------------
// check

TEST(QvtoolCheck, TheSampleIssueIsSound) {
  const qvtest::RunResult r = Qvtool(qvtest::IssueDir(), {"check"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "qv#10.txt: ok, 227 chunks\nqv#10.pic: ok, 39 pictures\n");
}

std::string Thousands(size_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Offsets of a picture's pieces: word 2 the header, words 3 .. 12 the data.
size_t PieceOffset(int k, int word) {
  size_t at = PictureOffset(static_cast<uint8_t>(k));
  for (int w = kHeaderPieceWord; w < word; ++w) at += PictureDirectory[k - 1][w - 1];
  return at;
}

// A FlagWord of 0 makes the first item a short match, which has nothing before it to reach back to.
const std::string kReachBack("\x00\x00\x00", 3);
// The shortest complete stream: no output at all.
const std::string kEmpty("\x02\x00\x00\x00\x00", 5);
// A literal, then seven 256-byte repeats of it: 1,793 bytes.
const std::string kFlood = "\x55\x55x" + [] {
  std::string s;
  for (int i = 0; i < 7; ++i) s += "\xff\xf8\xff";
  return s;
}();

struct DamageCase {
  const char* name;
  bool picture;  // in qv#10.pic, else qv#10.txt
  int number;    // chunk, or picture
  int word;      // the picture's piece
  std::string bytes;
  std::string fault;  // the report's line
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class QvtoolDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(QvtoolDamageTest, NamesTheDamagedChunkOrPiece) {
  const DamageCase& c = GetParam();
  IssueCopy issue(c.name);
  const char* file = c.picture ? "qv#10.pic" : "qv#10.txt";
  issue.Patch(file, c.picture ? PieceOffset(c.number, c.word) : ChunkOffset(static_cast<uint16_t>(c.number)),
              c.bytes);
  const qvtest::RunResult r = Qvtool(issue.dir, {"check"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const std::string sound = c.picture ? "qv#10.txt: ok, 227 chunks\n" : "qv#10.pic: ok, 39 pictures\n";
  const std::string report = std::string(file) + ": " + c.fault + "\n" + file + ": 1 fault\n";
  EXPECT_EQ(r.out, c.picture ? sound + report : report + sound);
}

INSTANTIATE_TEST_SUITE_P(
    Qvtool, QvtoolDamageTest,
    ::testing::Values(
        DamageCase{
            "chunk_reaches_back", false, 57, 0, kReachBack,
            "article 38 (chunk 57): a match reaches back before the start of its output (after 0 bytes of "
            "output from 3 packed bytes)"},
        DamageCase{
            "chunk_unpacks_short", false, 13, 0, kEmpty,
            "section 4 menu (chunk 13): unpacks to 0 bytes; it must give " + Thousands(UnpackedSize[13])},
        DamageCase{"chunk_without_end_code", false, 9, 0, std::string(PackedSize[9], '\xff'),
                   "help (chunk 9): reads past its 1,462 packed bytes without an end code"},
        DamageCase{"header_overflows", true, 13, kHeaderPieceWord, kFlood,
                   "picture 13, header piece: unpacks to more than the 800 bytes it may fill"},
        DamageCase{"piece_reaches_back", true, 5, 4, kReachBack,
                   "picture 5, piece 4 (data piece 2 of 4): a match reaches back before the start of its "
                   "output (after 0 bytes of output from 3 packed bytes)"},
        DamageCase{"last_piece_short", true, 17, 5, kEmpty,
                   "picture 17, piece 5 (data piece 3 of 3): unpacks to 0 bytes; it must give " +
                       Thousands(320 * 224 - 2 * 32768)}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(QvtoolCheck, NamesEveryDamagedPartAtOnce) {
  IssueCopy issue("two");
  issue.Patch("qv#10.txt", ChunkOffset(57), kReachBack);
  issue.Patch("qv#10.txt", ChunkOffset(200), kEmpty);
  issue.Patch("qv#10.pic", PieceOffset(5, 4), kReachBack);
  const qvtest::RunResult r = Qvtool(issue.dir, {"check"});
  EXPECT_EQ(r.exitCode, 1);
  const Lines lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[0].rfind("qv#10.txt: article 38 (chunk 57): ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("qv#10.txt: article 181 (chunk 200): ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "qv#10.txt: 2 faults");
  EXPECT_EQ(lines[3].rfind("qv#10.pic: picture 5, piece 4 ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "qv#10.pic: 1 fault");
}

TEST(QvtoolCheck, ShortFilesAreReportedWithTheFirstPartCutOff) {
  IssueCopy issue("short");
  // Chunk 161 starts at 600,912: a file that ends inside it loses 161 and all after it.
  issue.Resize("qv#10.txt", 601000);
  issue.Resize("qv#10.pic", PictureOffset(20) + 10);
  const qvtest::RunResult r = Qvtool(issue.dir, {"check"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(
      r.out,
      "qv#10.txt: 601,000 bytes; the directory needs 855,874, so chunks 161 to 227 are cut off (article 142 "
      "(chunk 161) first)\n"
      "qv#10.txt: 1 fault\n"
      "qv#10.pic: 386,224 bytes; the directory needs 609,762, so pictures 20 to 39 are cut off\n"
      "qv#10.pic: 1 fault\n");
}

TEST(QvtoolCheck, LongerFilesAreAcceptedAndAMissingOneIsAnInputError) {
  IssueCopy issue("long");
  issue.Resize("qv#10.txt", 855874 + 1000, '\x55');
  issue.Resize("qv#10.pic", 609762 + 3, '\xff');
  EXPECT_EQ(Qvtool(issue.dir, {"check"}).exitCode, 0);
  std::filesystem::remove(issue.Path("qv#10.pic"));
  const qvtest::RunResult r = Qvtool(issue.dir, {"check"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "qv#10.txt: ok, 227 chunks\n");
  EXPECT_EQ(r.err, "qvtool: cannot open ./qv#10.pic: No such file or directory\n");
}

// ---------------------------------------------------------------------------
// The command line: options, usage errors and the other errors, each with its exit code.

TEST(QvtoolCommandLine, ExitCodesAndMessages) {
  IssueCopy issue("usage");
  const struct {
    std::vector<std::string> args;
    int code;
    const char* err;  // the start of the one line on standard error ("" none)
  } cases[] = {
      {{"--version"}, 0, ""},
      {{"--help"}, 0, ""},
      {{}, 2, "qvtool: no command"},
      {{"frobnicate"}, 2, "qvtool: unknown command 'frobnicate'"},
      {{"--frob", "list"}, 2, "qvtool: unknown option '--frob'"},
      {{"list", "extra"}, 2, "qvtool: usage: qvtool list"},
      {{"cat"}, 2, "qvtool: usage: qvtool cat N"},
      {{"cat", "0"}, 2, "qvtool: the article must be a number from 1 to 208, not '0'"},
      {{"cat", "209"}, 2, "qvtool: the article must be a number from 1 to 208, not '209'"},
      {{"cat", "-1"}, 2, "qvtool: unknown option '-1'"},
      {{"cat", "1x"}, 2, "qvtool: the article must be a number"},
      {{"cat", "--colour=pink", "1"}, 2, "qvtool: --colour takes auto, always or never, not 'pink'"},
      {{"list", "--colour=always"}, 2, "qvtool: --colour belongs to cat"},
      {{"search", "--help-text"}, 2, "qvtool: --help-text belongs to cat"},
      {{"search"}, 2, "qvtool: usage: qvtool search WORD..."},
      {{"search", "\xff"}, 2, "qvtool: a word is not valid UTF-8"},
      {{"picture", "40", "x.png"}, 2, "qvtool: the picture must be a number from 1 to 39, not '40'"},
      {{"picture", "1", "x.gif"}, 2, "qvtool: the picture's file must end in .png or .pcx: 'x.gif'"},
      {{"picture", "1"}, 2, "qvtool: usage: qvtool picture N FILE.png|FILE.pcx"},
      {{"-C"}, 2, "qvtool: -C needs a folder"},
      {{"-C", issue.dir + "/nowhere", "list"}, 3, "qvtool: cannot open "},
      {{"-C", issue.dir, "picture", "1", issue.dir + "/nowhere/x.png"}, 4, "qvtool: cannot create "},
      {{"-C", issue.dir, "cat", "7"}, 0, ""},
      {{"--dir", issue.dir, "cat", "7"}, 0, ""},
      {{"--dir=" + issue.dir, "cat", "7"}, 0, ""},
      {{"cat", "-C" + issue.dir, "--", "7"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const qvtest::RunResult r = Qvtool("/", c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    if (*c.err == '\0') {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  EXPECT_EQ(Qvtool("/", {"--version"}).out, "qvtool 1.0.0\nLicence: MIT\n");
  EXPECT_NE(Qvtool("/", {"--help"}).out.find("usage: qvtool [-C DIR] COMMAND"), std::string::npos);
}

// Without -C qvtool reads the files from the first folder that holds what the command needs, in
// the readers' order and whatever the case of the names; -C names the one folder to read.
TEST(QvtoolCommandLine, WithoutAFolderTheReadersSearchFindsTheFiles) {
  const std::string base = qvtest::MakeTempDir("qvtool-search");
  const std::string home = base + "/home/zorbikan10", system = base + "/system/zorbikan10";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(system);
  qvtest::WriteFile(home + "/QV#10.TXT", qvtest::SampleIssueFile("qv#10.txt"));
  qvtest::WriteFile(system + "/qv#10.txt", qvtest::SampleIssueFile("qv#10.txt"));
  qvtest::WriteFile(system + "/Qv#10.Pic", qvtest::SampleIssueFile("qv#10.pic"));
  const std::string empty = qvtest::MakeTempDir("qvtool-empty");
  const std::map<std::string, std::string> env{{"XDG_DATA_HOME", base + "/home"},
                                               {"XDG_DATA_DIRS", base + "/system"}};
  const std::string article7 = Qvtool(qvtest::IssueDir(), {"cat", "7"}).out;
  ASSERT_FALSE(article7.empty());
  const qvtest::RunResult cat = Qvtool(empty, {"cat", "7"}, env);
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, article7);
  // The user's folder lacks the picture file: check and picture read the system's folder.
  const qvtest::RunResult check = Qvtool(empty, {"check"}, env);
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out, "qv#10.txt: ok, 227 chunks\nqv#10.pic: ok, 39 pictures\n");
  EXPECT_EQ(Qvtool(empty, {"picture", "1", "one.pcx"}, env).exitCode, 0);
  EXPECT_TRUE(qvtest::FileExists(empty + "/one.pcx")) << "the picture goes to the current folder";
  // A damaged archive in the user's folder is read, not passed over for a sound one.
  qvtest::WriteFile(home + "/QV#10.TXT", "short");
  const qvtest::RunResult damaged = Qvtool(empty, {"cat", "7"}, env);
  EXPECT_EQ(damaged.exitCode, 3);
  EXPECT_EQ(damaged.err.rfind("qvtool: " + home + "/QV#10.TXT: ", 0), 0u) << damaged.err;
  // -C takes its folder only.
  const qvtest::RunResult given = Qvtool("/", {"-C", empty, "list"}, env);
  EXPECT_EQ(given.exitCode, 3);
  EXPECT_EQ(given.err, "qvtool: cannot open " + empty + "/qv#10.txt: No such file or directory\n");
  std::filesystem::remove_all(base);
  std::filesystem::remove_all(empty);
}

TEST(QvtoolCommandLine, DamagedDataStopsTheCommandsWithAnInputError) {
  IssueCopy issue("damaged");
  issue.Patch("qv#10.txt", ChunkOffset(26), kReachBack);  // article 7
  issue.Patch("qv#10.pic", PieceOffset(4, 3), kReachBack);
  const qvtest::RunResult cat = Qvtool(issue.dir, {"cat", "7"});
  EXPECT_EQ(cat.exitCode, 3);
  EXPECT_EQ(cat.out, "");
  EXPECT_EQ(cat.err.rfind("qvtool: ./qv#10.txt: article 7 (chunk 26): a match reaches back", 0), 0u)
      << cat.err;
  EXPECT_EQ(Qvtool(issue.dir, {"cat", "8"}).exitCode, 0);
  const qvtest::RunResult pic = Qvtool(issue.dir, {"picture", "4", "x.pcx"});
  EXPECT_EQ(pic.exitCode, 3);
  EXPECT_FALSE(qvtest::FileExists(issue.Path("x.pcx")));
  EXPECT_EQ(pic.err.rfind("qvtool: ./qv#10.pic: picture 4, piece 3 (data piece 1 of 2): ", 0), 0u) << pic.err;
}

}  // namespace
