// Both real programs under valgrind's memcheck over a scripted tour on the headless host: no errors, no leaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/programs/soak_support.h"

namespace {

// Every section's list, an article in each with its next page, the help, a save, the DOS
// shell; in gfxread also a picture shown and exported. Then quitting.
std::string Tour(bool gfx) {
  std::string s = gfx ? "move 639 479\nkey Enter\nkey Enter\n" : "move 80 25\nkey Enter\nkey Enter\nkey Enter\n";
  s += "key F1\nkey PgDn\nkey Esc\n";
  for (int section = 1; section <= 10; ++section) {
    s += "key PgUp\nkey Home\n";
    if (gfx || section <= 8) for (int i = 1; i < section; ++i) s += "key Down\n";
    else {
      s += "key PgDn\n";
      for (int i = 9; i < section; ++i) s += "key Down\n";
    }
    // A picture entry takes any key to close; Esc leaves both it and an article.
    s += "key Enter\nkey Down\nkey Enter\nkey Esc\nkey End\nkey Enter\nkey Esc\nkey Esc\n";
  }
  // Section 1: the save toggle and a save of its first article, then the DOS shell.
  s += "key PgUp\nkey Home\nkey Enter\nkey F2\nkey Enter\nkey F2\nkey Enter\nkey PgDn\nkey Esc\nkey F10\nwait 500\n";
  // Its second entry is a picture: gfxread shows it and exports it.
  if (gfx) s += "key Down\nkey Enter\nwait 500\nkey F2\nwait 500\nkey Esc\n";
  s += "key Esc\nkey PgUp\nkey Home\nkey Esc\nwait 20000\nkey Space\n";
  return s;
}

class UnderValgrind : public ::testing::TestWithParam<const char*> {};

TEST_P(UnderValgrind, TourHasNoMemoryErrors) {
#ifdef QV_SANITIZED
  GTEST_SKIP() << "a sanitizer build cannot run under valgrind";
#endif
  if (qvtest::FindInPath("valgrind").empty()) GTEST_SKIP() << "valgrind is not installed";
  const std::string program = GetParam();
  const std::string dir = qvtest::MakeTempDir("valgrind-" + program);
  qvtest::CopySampleIssue(dir);
  qvtest::WriteFile(dir + "/script.txt", Tour(program == "gfxread"));
  const qvtest::RunResult r = qvtest::RunCommand(
      {"valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
       "--log-file=" + dir + "/valgrind.txt", qvtest::BinDir() + "/" + program},
      {{"QV_HOST", "headless"}, {"QV_SCRIPT", dir + "/script.txt"}, {"QV_SHOTS", dir}, {"COMSPEC", "/bin/true"},
       {"SHELL", "/bin/true"}},
      dir, 600);
  const std::string log = qvtest::ReadFile(dir + "/valgrind.txt");
  EXPECT_EQ(r.exitCode, 0) << r.err << "\n" << log;
  EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
  // The tour did what it says: an article saved, and in gfxread a picture exported.
  EXPECT_TRUE(qvtest::FileExists(dir + "/qv10cikk.001")) << "no article was saved";
  if (program == "gfxread") {
    bool exported = false;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      exported = exported || e.path().extension() == ".pcx";
    EXPECT_TRUE(exported) << "no picture was exported";
  }
  if (!HasFailure()) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, UnderValgrind, ::testing::Values("txtread", "gfxread"));

}  // namespace
