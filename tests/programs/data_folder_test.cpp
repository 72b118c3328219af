// Where the real readers find the issue: the current folder whatever the case of the names,
// then the user's and the system's data folders; where none holds it, the start-up report as
// ever and one line on standard error that names the folders searched.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kTitle = "ZORBIKAN #10 - TRAXUM & KIRPO TíM";
std::string Report(const std::string& message) { return kTitle + "\n\n" + message + "\n"; }

// To the main menu, a shot of it, and out, as the install test runs the installed readers.
struct Reader {
  const char* program;
  const char* script;
  const char* shot;
};
constexpr Reader kReaders[] = {
    {"txtread", "move 80 25\nkey Enter\nkey Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\nkey Enter\n", "menu.txt"},
    {"gfxread", "key Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\n", "menu.png"},
};

struct ReaderRun {
  qvtest::RunResult result;
  std::string shot;  // the main menu's shot; empty when there is none
};

ReaderRun RunReader(const Reader& reader, const std::string& dir, std::map<std::string, std::string> env = {}) {
  const std::string scriptDir = qvtest::MakeTempDir("data-folder-script");
  qvtest::WriteFile(scriptDir + "/script", reader.script);
  env["QV_HOST"] = "headless";
  env["QV_SCRIPT"] = scriptDir + "/script";
  ReaderRun run{qvtest::RunProgram(reader.program, {}, env, dir), ""};
  run.shot = qvtest::ReadFile(dir + "/" + reader.shot);
  fs::remove_all(scriptDir);
  return run;
}

// What the script gives over a copy of the sample issue in the current folder.
const ReaderRun& Reference(const Reader& reader) {
  static std::map<std::string, ReaderRun> runs;
  auto it = runs.find(reader.program);
  if (it == runs.end()) {
    const std::string dir = qvtest::MakeTempDir("data-folder-reference");
    qvtest::CopySampleIssue(dir);
    it = runs.emplace(reader.program, RunReader(reader, dir)).first;
    fs::remove_all(dir);
  }
  return it->second;
}

// The folder beside the build's programs that an installation has: the build has none, so that
// the programs run from a folder without the issue find no issue there.
std::string BesideTheBuildsPrograms() { return fs::path(qvtest::BinDir()).parent_path().string() + "/share/zorbikan10"; }

TEST(DataFolder, TheBuildHasNoInstalledIssueBesideItsPrograms) {
  EXPECT_FALSE(fs::exists(BesideTheBuildsPrograms()))
      << BesideTheBuildsPrograms() << " would give the build's readers an issue where the tests expect none";
}

TEST(DataFolder, UpperCaseNamesInTheCurrentFolderAreRead) {
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.program);
    const std::string dir = qvtest::MakeTempDir("data-folder-upper");
    qvtest::WriteFile(dir + "/QV#10.TXT", qvtest::SampleIssueFile("qv#10.txt"));
    qvtest::WriteFile(dir + "/Qv#10.Pic", qvtest::SampleIssueFile("qv#10.pic"));
    const ReaderRun run = RunReader(reader, dir);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");
    EXPECT_FALSE(run.shot.empty());
    EXPECT_TRUE(run.shot == Reference(reader).shot) << "another main menu";
    EXPECT_EQ(run.result.out, Reference(reader).result.out);
    fs::remove_all(dir);
  }
}

// A save of qv10cikk.001 replaces QV10CIKK.001 and makes no second file.
TEST(DataFolder, ASaveReplacesTheFileOfItsNameInAnotherCase) {
  const Reader save{"txtread",
                    "key Enter\nkey Enter\nkey Enter\nwait 500\nkey Enter\nwait 300\nkey F2\nkey Enter\nwait 300\n"
                    "key Esc\nkey Esc\nkey Enter\n",
                    "none"};
  // The article as it is saved where nothing has its name.
  const std::string plain = qvtest::MakeTempDir("data-folder-save-plain");
  qvtest::CopySampleIssue(plain);
  ASSERT_EQ(RunReader(save, plain).result.exitCode, 0);
  const std::string article = qvtest::ReadFile(plain + "/qv10cikk.001");
  ASSERT_FALSE(article.empty());

  const std::string dir = qvtest::MakeTempDir("data-folder-save");
  qvtest::CopySampleIssue(dir);
  qvtest::WriteFile(dir + "/QV10CIKK.001", std::string(5000, '-'));
  const ReaderRun run = RunReader(save, dir);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_FALSE(qvtest::FileExists(dir + "/qv10cikk.001"));
  EXPECT_TRUE(qvtest::ReadFile(dir + "/QV10CIKK.001") == article);
  fs::remove_all(dir);
  fs::remove_all(plain);
}

// From a folder without the issue the readers find it in the user's data folder, then in the
// system's; the current folder stays theirs for what they write.
TEST(DataFolder, TheUsersThenTheSystemsDataFoldersAreSearched) {
  const std::string base = qvtest::MakeTempDir("data-folder-search");
  const auto issueIn = [&](const std::string& folder) {
    fs::create_directories(base + "/" + folder + "/zorbikan10");
    qvtest::CopySampleIssue(base + "/" + folder + "/zorbikan10");
  };
  issueIn("home");
  issueIn("system-b");
  // A folder of the system's with only the text archive serves txtread but not gfxread.
  fs::create_directories(base + "/system-a/zorbikan10");
  qvtest::WriteFile(base + "/system-a/zorbikan10/qv#10.txt", qvtest::SampleIssueFile("qv#10.txt"));
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
  } cases[] = {
      {"XDG_DATA_HOME", {{"XDG_DATA_HOME", base + "/home"}, {"XDG_DATA_DIRS", base + "/none"}}},
      {"HOME's .local/share", {{"XDG_DATA_HOME", "\x01"}, {"HOME", base}, {"XDG_DATA_DIRS", base + "/none"}}},
      {"XDG_DATA_DIRS",
       {{"XDG_DATA_HOME", base + "/none"}, {"XDG_DATA_DIRS", "relative:" + base + "/system-a:" + base + "/system-b"}}},
  };
  // HOME/.local/share/zorbikan10 for the second case.
  fs::create_directories(base + "/.local/share");
  fs::create_symlink(base + "/home/zorbikan10", base + "/.local/share/zorbikan10");
  for (const auto& c : cases) {
    for (const Reader& reader : kReaders) {
      SCOPED_TRACE(std::string(c.what) + ", " + reader.program);
      const std::string dir = qvtest::MakeTempDir("data-folder-empty");
      const ReaderRun run = RunReader(reader, dir, c.env);
      EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
      EXPECT_EQ(run.result.err, "");
      EXPECT_TRUE(run.shot == Reference(reader).shot) << "another main menu";
      fs::remove_all(dir);
    }
  }
  fs::remove_all(base);
}

TEST(DataFolder, WithoutTheIssueTheReportStaysAndOneLineNamesTheFoldersSearched) {
  const std::string base = qvtest::MakeTempDir("data-folder-none");
  const std::string beside = BesideTheBuildsPrograms();
  const struct {
    const char* program;
    bool textHere;  // qv#10.txt in the current folder
    std::map<std::string, std::string> env;
    std::string out, err;
  } cases[] = {
      {"txtread",
       false,
       {{"XDG_DATA_HOME", base + "/home"}, {"XDG_DATA_DIRS", base + "/a::rel:" + base + "/b"}},
       Report("Sorry guy, nincs meg a QV#10.TXT!"),
       "txtread: no folder holds qv#10.txt; searched: ., " + beside + ", " + base + "/home/zorbikan10, " + base +
           "/a/zorbikan10, " + base + "/b/zorbikan10\n"},
      // The text archive alone is not the issue for gfxread: it reports the picture file.
      {"gfxread",
       true,
       {{"XDG_DATA_HOME", base + "/home"}, {"XDG_DATA_DIRS", base + "/a"}},
       Report("Sorry guy, nincs meg a QV#10.PIC!"),
       "gfxread: no folder holds all of qv#10.txt, qv#10.pic; searched: ., " + beside + ", " + base +
           "/home/zorbikan10, " + base + "/a/zorbikan10\n"},
      // A folder's name goes to the terminal with its control characters escaped.
      {"txtread",
       false,
       {{"XDG_DATA_HOME", base + "/\x1b[2J\x1b]0;x\x07"}, {"XDG_DATA_DIRS", base + "/a"}, {"LANG", "C"}},
       Report("Sorry guy, nincs meg a QV#10.TXT!"),
       "txtread: no folder holds qv#10.txt; searched: ., " + beside + ", " + base +
           "/\\x1b[2J\\x1b]0;x\\x07/zorbikan10, " + base + "/a/zorbikan10\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string dir = qvtest::MakeTempDir("data-folder-empty");
    if (c.textHere) qvtest::WriteFile(dir + "/qv#10.txt", qvtest::SampleIssueFile("qv#10.txt"));
    std::map<std::string, std::string> env = c.env;
    env["QV_HOST"] = "headless";
    const qvtest::RunResult r = qvtest::RunProgram(c.program, {}, env, dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    fs::remove_all(dir);
  }
  // A report that comes before the files are opened gets no such line.
  const std::string dir = qvtest::MakeTempDir("data-folder-empty");
  const qvtest::RunResult r = qvtest::RunProgram("txtread", {}, {{"QV_HOST", "headless"}, {"QV_HEAP", "1000"}}, dir);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, Report("Sorry, guy! Nincs elég memória!"));
  EXPECT_EQ(r.err, "");
  fs::remove_all(dir);
  fs::remove_all(base);
}

}  // namespace
