// cmake --install puts the programs, their manual pages and the sample issue in place, and
// the installed readers read the installed issue from a folder of links to it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

  static std::string* prefix_;
  static std::string* log_;
  static int status_;
};
std::string* Installed::prefix_ = nullptr;
std::string* Installed::log_ = nullptr;
int Installed::status_ = -1;

// The pages that the build installs (its list of docs/man, as ':'-separated paths).
std::vector<std::string> ManPages() {
  std::vector<std::string> pages;
  const std::string list = QV_MAN_PAGES;
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(':', at), list.size());
    if (end > at) pages.push_back(fs::path(list.substr(at, end - at)).filename().string());
    at = end + 1;
  }
  return pages;
}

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
    EXPECT_EQ(r.output, std::string(p) + " " + QV_VERSION_EXPECTED + "\n");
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

}  // namespace
