// cmake --install puts the programs, their manual pages, the sample issue, the desktop
// entries, the icons and the documentation in place, and the installed readers read the
// installed issue from any folder (or from a folder of links to it), saving there.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

struct Shell {
  int status = -1;
  std::string output;  // standard output and error together
};

Shell RunShell(const std::string& command) {
  Shell r;
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    r.status = ::pclose(p);
  }
  return r;
}

bool Have(const std::string& tool) { return RunShell("command -v " + tool + " >/dev/null").status == 0; }

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool Executable(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// One installation for the whole suite: installing is the slow part.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new std::string(qvtest::MakeTempDir("install"));
    const Shell r = RunShell(std::string(Quote(QV_CMAKE_COMMAND)) + " --install " + Quote(QV_BUILD_DIR) +
                             " --prefix " + Quote(*prefix_));
    status_ = r.status;
    log_ = new std::string(r.output);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*prefix_, ec);
    delete prefix_;
    delete log_;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << "cmake --install failed:\n" << *log_; }

  static std::string Bin() { return *prefix_ + "/" + QV_INSTALL_BINDIR; }
  static std::string Man() { return *prefix_ + "/" + QV_INSTALL_MANDIR + "/man1"; }
  static std::string Data() { return *prefix_ + "/" + QV_INSTALL_DATADIR + "/zorbikan10"; }
  static std::string Applications() { return *prefix_ + "/" + QV_INSTALL_DATADIR + "/applications"; }
  static std::string Icons() { return *prefix_ + "/" + QV_INSTALL_DATADIR + "/icons/hicolor"; }
  static std::string Doc() { return *prefix_ + "/" + QV_INSTALL_DOCDIR; }

  static std::string* prefix_;
  static std::string* log_;
  static int status_;
};
std::string* Installed::prefix_ = nullptr;
std::string* Installed::log_ = nullptr;
int Installed::status_ = -1;

std::vector<std::string> Split(const std::string& list, char separator) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(separator, at), list.size());
    if (end > at) parts.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// The pages that the build installs (its list of docs/man, as ':'-separated paths).
std::vector<std::string> ManPages() {
  std::vector<std::string> pages;
  for (const auto& path : Split(QV_MAN_PAGES, ':')) pages.push_back(fs::path(path).filename().string());
  return pages;
}

// An RGB image read back from a PNG file; empty when the file is not a PNG libpng reads.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

Rgb ReadPng(const std::string& path) {
  Rgb image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels = std::move(pixels);
  }
  png_image_free(&png);
  return image;
}

// The value of key in a desktop entry's [Desktop Entry] group, "" when it has none.
std::string EntryValue(const std::string& entry, const std::string& key) {
  std::istringstream in(entry);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

// The two readers' menu entries: the program each starts, its icon, and whether it runs in
// a terminal.
struct DesktopCase {
  const char* file;
  const char* program;
  const char* icon;
  const char* terminal;
};
constexpr DesktopCase kDesktopEntries[] = {
    {"zorbikan10-gfxread.desktop", "gfxread", "zorbikan10-gfxread", "false"},
    {"zorbikan10-txtread.desktop", "txtread", "zorbikan10-txtread", "true"},
};
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

TEST_F(Installed, PutsTheProgramsPagesAndSampleIssueInPlace) {
  for (const char* p : {"gfxread", "txtread", "qvtool"}) EXPECT_TRUE(Executable(Bin() + "/" + p)) << p;
  const std::vector<std::string> pages = ManPages();
  for (const char* page : {"gfxread.1", "txtread.1", "qvtool.1"})
    EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page << " is not installed";
  for (const auto& page : pages)
    EXPECT_EQ(qvtest::ReadFile(Man() + "/" + page), qvtest::ReadFile(qvtest::SourceDir() + "/docs/man/" + page))
        << page;
  for (const char* file : {"qv#10.txt", "qv#10.pic"}) {
    const std::string installed = Data() + "/" + file;
    ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
    EXPECT_TRUE(qvtest::ReadFile(installed) == qvtest::ReadFile(qvtest::IssueDir() + "/" + file)) << file;
  }
  // Nothing but the issue goes into its folder (no directory.tsv of the build).
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(Data())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2u);
}

// The installed --version names the project's version, so the pages and the programs agree.
TEST_F(Installed, ProgramsAnswerTheirVersion) {
  for (const char* p : {"gfxread", "txtread"}) {
    const Shell r = RunShell(Quote(Bin() + "/" + p) + " --version");
    EXPECT_EQ(r.status, 0) << p;
    EXPECT_EQ(r.output, std::string(p) + " " + QV_VERSION_EXPECTED + "\nLicence: MIT\n");
  }
}

TEST_F(Installed, DesktopEntriesStartTheInstalledReadersWithTheirIcons) {
  for (const DesktopCase& c : kDesktopEntries) {
    const std::string path = Applications() + "/" + c.file;
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    const std::string entry = qvtest::ReadFile(path);
    EXPECT_EQ(entry, qvtest::ReadFile(qvtest::SourceDir() + "/desktop/" + c.file)) << c.file;
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << c.file;
    EXPECT_EQ(EntryValue(entry, "Type"), "Application") << c.file;
    EXPECT_EQ(EntryValue(entry, "Exec"), c.program) << c.file;
    EXPECT_TRUE(Executable(Bin() + "/" + c.program)) << c.program;
    EXPECT_EQ(EntryValue(entry, "Terminal"), c.terminal) << c.file;
    EXPECT_EQ(EntryValue(entry, "Icon"), c.icon) << c.file;
    for (int size : kIconSizes) {
      const std::string icon = Icons() + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + c.icon + ".png";
      EXPECT_TRUE(fs::is_regular_file(icon)) << icon;
    }
  }
}

TEST_F(Installed, DesktopEntriesPassTheValidator) {
  if (!Have("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
  for (const DesktopCase& c : kDesktopEntries) {
    const Shell r = RunShell("desktop-file-validate " + Quote(Applications() + "/" + c.file));
    EXPECT_EQ(r.status, 0) << c.file << ":\n" << r.output;
    EXPECT_EQ(r.output, "") << c.file << ": hints or warnings";
  }
}

// Every icon is a square PNG of its folder's size with a picture in it (not a flat field),
// the two readers' icons differ, and nothing else lies in the theme's folders.
TEST_F(Installed, IconsComeInEveryHicolorSize) {
  std::set<std::string> expected, found;
  for (int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size) + "/apps/";
    std::vector<uint8_t> previous;
    for (const DesktopCase& c : kDesktopEntries) {
      expected.insert(folder + c.icon + ".png");
      const Rgb icon = ReadPng(Icons() + "/" + folder + c.icon + ".png");
      ASSERT_FALSE(icon.pixels.empty()) << folder << c.icon << " is not a PNG";
      EXPECT_EQ(icon.width, size) << folder << c.icon;
      EXPECT_EQ(icon.height, size) << folder << c.icon;
      std::set<uint32_t> colours;
      for (size_t i = 0; i + 2 < icon.pixels.size(); i += 3)
        colours.insert(uint32_t(icon.pixels[i]) << 16 | icon.pixels[i + 1] << 8 | icon.pixels[i + 2]);
      EXPECT_GE(colours.size(), 16u) << folder << c.icon << ": hardly a picture";
      EXPECT_FALSE(icon.pixels == previous) << folder << ": both readers have the same icon";
      previous = icon.pixels;
    }
  }
  for (const auto& e : fs::recursive_directory_iterator(Icons()))
    if (e.is_regular_file()) found.insert(fs::relative(e.path(), Icons()).string());
  EXPECT_EQ(found, expected);
}

// The documentation lies as in the sources, so the README's links hold, and every file the
// manual pages name in their SEE ALSO is there.
TEST_F(Installed, DocumentationThatTheManualPagesNameIsInstalled) {
  std::vector<std::string> docs = {"README.md", "LICENSE"};
  for (const auto& e : fs::directory_iterator(qvtest::SourceDir() + "/docs"))
    if (e.path().extension() == ".md") docs.push_back("docs/" + e.path().filename().string());
  for (const auto& doc : docs) {
    const std::string installed = Doc() + "/" + doc;
    ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
    EXPECT_EQ(qvtest::ReadFile(installed), qvtest::ReadFile(qvtest::SourceDir() + "/" + doc)) << doc;
  }
  EXPECT_NE(qvtest::ReadFile(Doc() + "/LICENSE").find("MIT License"), std::string::npos);
  for (const char* page : {"gfxread.1", "txtread.1"}) {
    const std::string roff = qvtest::ReadFile(Man() + "/" + page);
    size_t named = 0;
    for (const auto& line : Split(roff, '\n')) {
      if (line.rfind(".I docs/", 0) != 0) continue;
      ++named;
      EXPECT_TRUE(fs::is_regular_file(Doc() + "/" + line.substr(3))) << page << " names " << line.substr(3);
    }
    EXPECT_GE(named, 2u) << page << " names no documentation";
    EXPECT_NE(roff.find("share/doc/zorbikan10"), std::string::npos) << page << " does not say where the documentation is";
  }
}

TEST_F(Installed, ManPagesAreCleanRoff) {
  if (!Have("groff") && !Have("man")) GTEST_SKIP() << "neither groff nor man is installed";
  for (const auto& page : ManPages()) {
    const std::string path = Man() + "/" + page;
    if (Have("groff")) {
      const Shell lint = RunShell("groff -man -Tutf8 -ww -z " + Quote(path));
      EXPECT_EQ(lint.status, 0) << page;
      EXPECT_EQ(lint.output, "") << page << ": groff warnings";
    }
    if (Have("man")) {
      const Shell shown = RunShell("MANWIDTH=80 man --warnings -E UTF-8 -l " + Quote(path) + " 2>&1 >/dev/null");
      EXPECT_EQ(shown.status, 0) << page;
      EXPECT_EQ(shown.output, "") << page << ": man warnings";
    }
  }
}

// As the README tells it: a folder of one's own with links to the installed data files;
// the installed readers reach the main menu there, show what the build's readers show, and
// quit with 0.
TEST_F(Installed, ReadersReadTheInstalledIssueThroughLinks) {
  struct Case {
    const char* program;
    const char* script;
    const char* shot;
  };
  const Case cases[] = {
      {"txtread", "move 80 25\nkey Enter\nkey Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\nkey Enter\n", "menu.txt"},
      {"gfxread", "key Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\n", "menu.png"},
  };
  const std::string buildBin = qvtest::BinDir();
  for (const Case& c : cases) {
    std::string shots[2];
    int i = 0;
    for (const std::string& bin : {Bin(), buildBin}) {
      const std::string dir = qvtest::MakeTempDir("install-run");
      for (const char* file : {"qv#10.txt", "qv#10.pic"})
        fs::create_symlink(Data() + "/" + file, dir + "/" + file);
      const std::string script = qvtest::MakeTempDir("install-script") + "/script";
      qvtest::WriteFile(script, c.script);
      ::setenv("QV_BIN_DIR", bin.c_str(), 1);
      const auto r = qvtest::RunProgram(c.program, {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", script}}, dir);
      ::setenv("QV_BIN_DIR", buildBin.c_str(), 1);
      EXPECT_EQ(r.exitCode, 0) << c.program << " from " << bin << ": " << r.err;
      ASSERT_TRUE(fs::exists(dir + "/" + c.shot)) << c.program << " from " << bin;
      shots[i++] = qvtest::ReadFile(dir + "/" + c.shot);
      EXPECT_TRUE(fs::is_symlink(dir + "/qv#10.txt")) << "the links were replaced";
      fs::remove_all(dir);
      fs::remove_all(fs::path(script).parent_path());
    }
    EXPECT_FALSE(shots[0].empty());
    EXPECT_TRUE(shots[0] == shots[1]) << c.program << ": the installed reader shows another main menu";
  }
}

// What a reader shows and leaves behind for one script, run from bin (the installation's or the
// build's) in dir.
struct ReaderRun {
  qvtest::RunResult result;
  std::map<std::string, std::string> files;  // what dir holds afterwards, by name
};

std::map<std::string, std::string> FilesIn(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = qvtest::ReadFile(e.path().string());
  return files;
}

ReaderRun RunReaderIn(const std::string& bin, const char* program, const std::string& script, const std::string& dir,
                      std::map<std::string, std::string> env = {}) {
  const std::string scriptDir = qvtest::MakeTempDir("install-script");
  qvtest::WriteFile(scriptDir + "/script", script);
  env["QV_HOST"] = "headless";
  env["QV_SCRIPT"] = scriptDir + "/script";
  const std::string buildBin = qvtest::BinDir();
  ::setenv("QV_BIN_DIR", bin.c_str(), 1);
  ReaderRun run{qvtest::RunProgram(program, {}, env, dir), {}};
  ::setenv("QV_BIN_DIR", buildBin.c_str(), 1);
  run.files = FilesIn(dir);
  fs::remove_all(scriptDir);
  return run;
}

// The same script from the build's reader over a copy of the sample issue: what the installed
// reader must show and write. The copies themselves are left out of the files.
ReaderRun BuildReference(const char* program, const std::string& script) {
  const std::string dir = qvtest::MakeTempDir("install-reference");
  qvtest::CopySampleIssue(dir);
  ReaderRun run = RunReaderIn(qvtest::BinDir(), program, script, dir);
  run.files.erase("qv#10.txt");
  run.files.erase("qv#10.pic");
  fs::remove_all(dir);
  return run;
}

// Each reader to its main menu, a shot, and out; then the same with an article saved (in
// gfxread also the picture that it links to, exported).
struct ScriptCase {
  const char* program;
  const char* script;
};
constexpr ScriptCase kToTheMenu[] = {
    {"txtread", "move 80 25\nkey Enter\nkey Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\nkey Enter\n"},
    {"gfxread", "key Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\n"},
};
constexpr ScriptCase kSaveAnArticle[] = {
    {"txtread",
     "key Enter\nkey Enter\nkey Enter\nwait 500\nkey Enter\nwait 300\nkey F2\nkey Enter\nwait 300\n"
     "key Esc\nkey Esc\nkey Enter\n"},
    {"gfxread", "key Enter\nkey Enter\nwait 500\nkey Enter\nwait 500\nkey F2\nkey Enter\nwait 500\nkey Esc\nkey Esc\n"},
};

// As the README tells it: installed, the readers start from any folder.
TEST_F(Installed, ReadersFindTheInstalledIssueFromAnEmptyFolder) {
  for (const ScriptCase& c : kToTheMenu) {
    SCOPED_TRACE(c.program);
    const ReaderRun expected = BuildReference(c.program, c.script);
    ASSERT_EQ(expected.result.exitCode, 0) << expected.result.err;
    const std::string dir = qvtest::MakeTempDir("install-empty");
    const ReaderRun run = RunReaderIn(Bin(), c.program, c.script, dir);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.result.out, expected.result.out);
    // The main menu's shot, and nothing else: no copy or link of the issue in the folder.
    EXPECT_TRUE(run.files == expected.files) << "another main menu, or other files";
    fs::remove_all(dir);
  }
}

// A desktop's menu starts the Exec line through PATH, in a folder of its choosing (the home
// folder, as a rule): what it starts finds the installed issue.
TEST_F(Installed, DesktopEntriesStartReadersThatFindTheIssue) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  for (const DesktopCase& d : kDesktopEntries) {
    SCOPED_TRACE(d.file);
    const std::string exec = EntryValue(qvtest::ReadFile(Applications() + "/" + d.file), "Exec");
    const ScriptCase* script = nullptr;
    for (const ScriptCase& c : kToTheMenu)
      if (exec == c.program) script = &c;
    ASSERT_NE(script, nullptr) << "Exec=" << exec;
    const ReaderRun expected = BuildReference(script->program, script->script);
    const std::string home = qvtest::MakeTempDir("install-home");
    const std::string scriptDir = qvtest::MakeTempDir("install-script");
    qvtest::WriteFile(scriptDir + "/script", script->script);
    ::setenv("PATH", (Bin() + ":" + path).c_str(), 1);
    const qvtest::RunResult r = qvtest::RunCommand(
        {exec}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", scriptDir + "/script"}, {"HOME", home}}, home, 60);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(FilesIn(home) == expected.files) << "another main menu, or other files";
    fs::remove_all(home);
    fs::remove_all(scriptDir);
  }
}

TEST_F(Installed, SavesOfTheInstalledReadersLandInTheCurrentFolder) {
  const std::string before = qvtest::ReadFile(Data() + "/qv#10.txt");
  for (const ScriptCase& c : kSaveAnArticle) {
    SCOPED_TRACE(c.program);
    const ReaderRun expected = BuildReference(c.program, c.script);
    ASSERT_EQ(expected.result.exitCode, 0) << expected.result.err;
    ASSERT_EQ(expected.files.count("qv10cikk.001"), 1u) << "the script saves no article";
    const std::string dir = qvtest::MakeTempDir("install-save");
    const ReaderRun run = RunReaderIn(Bin(), c.program, c.script, dir);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    std::set<std::string> names;
    for (const auto& [name, bytes] : run.files) names.insert(name);
    EXPECT_TRUE(run.files == expected.files) << "saved elsewhere or otherwise; the folder holds "
                                             << ::testing::PrintToString(names);
    fs::remove_all(dir);
  }
  // The installed issue's folder is only read.
  std::set<std::string> installed;
  for (const auto& e : fs::directory_iterator(Data())) installed.insert(e.path().filename().string());
  EXPECT_EQ(installed, (std::set<std::string>{"qv#10.pic", "qv#10.txt"}));
  EXPECT_TRUE(qvtest::ReadFile(Data() + "/qv#10.txt") == before);
}

// With the installed issue moved away: copies under the upper-case names that the report
// prints are read, and without them the report names the installation's folder among those
// searched.
TEST_F(Installed, WithoutTheInstalledIssueUpperCaseCopiesServeAndTheReportNamesTheFolder) {
  const std::string away = Data() + ".away";
  fs::rename(Data(), away);
  for (const ScriptCase& c : kToTheMenu) {
    SCOPED_TRACE(c.program);
    const ReaderRun expected = BuildReference(c.program, c.script);
    const std::string dir = qvtest::MakeTempDir("install-upper");
    qvtest::WriteFile(dir + "/QV#10.TXT", qvtest::SampleIssueFile("qv#10.txt"));
    qvtest::WriteFile(dir + "/QV#10.PIC", qvtest::SampleIssueFile("qv#10.pic"));
    ReaderRun run = RunReaderIn(Bin(), c.program, c.script, dir);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.result.out, expected.result.out);
    EXPECT_EQ(run.files.erase("QV#10.TXT") + run.files.erase("QV#10.PIC"), 2u);
    EXPECT_TRUE(run.files == expected.files) << "another main menu, or other files";
    fs::remove_all(dir);
  }
  const std::string data = fs::canonical(*prefix_).string() + "/" + QV_INSTALL_DATADIR + "/zorbikan10";
  const std::string empty = qvtest::MakeTempDir("install-nothing");
  const std::map<std::string, std::string> env{{"XDG_DATA_HOME", empty}, {"XDG_DATA_DIRS", empty}};
  const ReaderRun txt = RunReaderIn(Bin(), "txtread", "", empty, env);
  EXPECT_EQ(txt.result.exitCode, 0);
  EXPECT_EQ(txt.result.out, "ZORBIKAN #10 - TRAXUM & KIRPO TíM\n\nSorry guy, nincs meg a QV#10.TXT!\n");
  EXPECT_EQ(txt.result.err, "txtread: no folder holds qv#10.txt; searched: ., " + data + ", " + empty +
                                "/zorbikan10\n");
  fs::rename(away, Data());
  fs::remove_all(empty);
}

}  // namespace
