// DOS names on a file system that tells case apart, the order of the folders searched for the
// data files, and the line that names them when none holds the files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/process/data_folder.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using plat::NameUse;
using Folders = std::vector<std::string>;

TEST(DosNames, OnlyTheAsciiLettersFoldTheirCase) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"qv#10.txt", "qv#10.txt", true},
      {"QV#10.TXT", "qv#10.txt", true},
      {"Qv#10.tXt", "qV#10.TxT", true},
      {"qv10cikk.001", "QV10CIKK.001", true},
      {"qv#10.txt", "qv#10.txt ", false},
      {"qv#10.txt", "qv#10.pic", false},
      // Bytes 32 apart that are not letters stay apart.
      {"@", "`", false},
      {"[", "{", false},
      {"^", "~", false},
      // Above 127 every byte is itself: \xC9 and \xE9 are É and é in Latin-1, \x90 and \x82 in CP437.
      {"\xC9", "\xE9", false},
      {"\x90", "\x82", false},
      {"\xC3\xA9", "\xC3\x89", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::SameDosName(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(plat::SameDosName(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

// What a case puts into its folder.
enum class Kind { kFile, kFolder, kLinkToFile, kLinkToFolder, kDanglingLink };
struct Entry {
  const char* name;
  Kind kind;
};

void Make(const std::string& folder, const Entry& e) {
  const std::string path = folder + "/" + e.name;
  switch (e.kind) {
    case Kind::kFile:
      qvtest::WriteFile(path, e.name);
      break;
    case Kind::kFolder:
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
      break;
    case Kind::kLinkToFile:
      qvtest::WriteFile(folder + "/.target", "target");
      ASSERT_EQ(::symlink(".target", path.c_str()), 0) << path;
      break;
    case Kind::kLinkToFolder:
      fs::create_directories(folder + "/.folder");
      ASSERT_EQ(::symlink(".folder", path.c_str()), 0) << path;
      break;
    case Kind::kDanglingLink:
      ASSERT_EQ(::symlink("nowhere", path.c_str()), 0) << path;
      break;
  }
}

TEST(DosNames, TheFirstEntryInByteOrderThatCountsIsTheOne) {
  const struct {
    const char* what;
    std::vector<Entry> entries;
    const char* name;
    NameUse use;
    std::optional<std::string> found;
  } cases[] = {
      {"exact", {{"qv#10.txt", Kind::kFile}}, "qv#10.txt", NameUse::kRead, "qv#10.txt"},
      {"upper case on disk", {{"QV#10.TXT", Kind::kFile}}, "qv#10.txt", NameUse::kRead, "QV#10.TXT"},
      {"upper case asked", {{"qv#10.pic", Kind::kFile}}, "QV#10.PIC", NameUse::kRead, "qv#10.pic"},
      {"mixed", {{"Qv#10.Txt", Kind::kFile}}, "qV#10.tXT", NameUse::kRead, "Qv#10.Txt"},
      {"three of one name",
       {{"qv#10.txt", Kind::kFile}, {"Qv#10.txt", Kind::kFile}, {"QV#10.TXT", Kind::kFile}},
       "qv#10.txt",
       NameUse::kRead,
       "QV#10.TXT"},
      {"byte order, not the exact name",
       {{"qv#10.txt", Kind::kFile}, {"qV#10.txt", Kind::kFile}},
       "qv#10.txt",
       NameUse::kRead,
       "qV#10.txt"},
      {"a link to a file reads", {{"QV#10.TXT", Kind::kLinkToFile}}, "qv#10.txt", NameUse::kRead, "QV#10.TXT"},
      {"a folder is not read", {{"QV#10.TXT", Kind::kFolder}}, "qv#10.txt", NameUse::kRead, std::nullopt},
      {"a link to a folder is not read", {{"QV#10.TXT", Kind::kLinkToFolder}}, "qv#10.txt", NameUse::kRead,
       std::nullopt},
      {"a dangling link is not read", {{"QV#10.TXT", Kind::kDanglingLink}}, "qv#10.txt", NameUse::kRead,
       std::nullopt},
      {"the file behind a folder that comes first",
       {{"QV#10.TXT", Kind::kFolder}, {"qv#10.txt", Kind::kFile}},
       "qv#10.txt",
       NameUse::kRead,
       "qv#10.txt"},
      {"the file behind a dangling link that comes first",
       {{"QV#10.TXT", Kind::kDanglingLink}, {"qv#10.TXT", Kind::kFile}},
       "qv#10.txt",
       NameUse::kRead,
       "qv#10.TXT"},
      // A save meets whatever has the name, and the save's rules decide what it does there.
      {"a save's target may be a folder", {{"QV10CIKK.001", Kind::kFolder}}, "qv10cikk.001", NameUse::kWrite,
       "QV10CIKK.001"},
      {"a save's target may be a dangling link",
       {{"QV10CIKK.001", Kind::kDanglingLink}, {"qv10cikk.001", Kind::kFile}},
       "qv10cikk.001",
       NameUse::kWrite,
       "QV10CIKK.001"},
      {"a save with no target", {{"qv10cikk.002", Kind::kFile}}, "qv10cikk.001", NameUse::kWrite, std::nullopt},
      {"longer and shorter names are others",
       {{"qv#10.txt.bak", Kind::kFile}, {"qv#10.tx", Kind::kFile}, {"xqv#10.txt", Kind::kFile}},
       "qv#10.txt",
       NameUse::kRead,
       std::nullopt},
      {"bytes above 127 match only themselves",
       {{"\xC9V.TXT", Kind::kFile}},
       "\xE9v.txt",
       NameUse::kRead,
       std::nullopt},
      {"bytes above 127 with letters around them", {{"\xC9V.TXT", Kind::kFile}}, "\xC9v.txt", NameUse::kRead,
       "\xC9V.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = qvtest::MakeTempDir("dos-names");
    for (const Entry& e : c.entries) Make(folder, e);
    EXPECT_EQ(plat::FindDosName(folder, c.name, c.use), c.found);
    // The path form: the folder stays as given and only the last part is looked up.
    EXPECT_EQ(plat::DosPath(folder + "/" + c.name, c.use), folder + "/" + (c.found ? *c.found : c.name));
    fs::remove_all(folder);
  }
}

TEST(DosNames, AFolderThatCannotBeListedHoldsNothing) {
  const std::string folder = qvtest::MakeTempDir("dos-names-gone");
  fs::remove_all(folder);
  EXPECT_EQ(plat::FindDosName(folder, "qv#10.txt", NameUse::kRead), std::nullopt);
  EXPECT_EQ(plat::DosPath(folder + "/qv#10.txt", NameUse::kRead), folder + "/qv#10.txt");
}

TEST(DosNames, PathsWithoutANameToLookUpStayAsGiven) {
  for (const char* path : {"", "/", "somewhere/", ".", "..", "a/.", "a/.."}) {
    EXPECT_EQ(plat::DosPath(path, NameUse::kRead), path) << path;
  }
  // A plain name is looked up in the current folder, a name under / in the root folder.
  const std::string folder = qvtest::MakeTempDir("dos-names-plain");
  qvtest::WriteFile(folder + "/QV#10.TXT", "x");
  const std::string before = fs::current_path().string();
  fs::current_path(folder);
  EXPECT_EQ(plat::DosPath("qv#10.txt", NameUse::kRead), "QV#10.TXT");
  EXPECT_EQ(plat::DosPath("./qv#10.txt", NameUse::kRead), "./QV#10.TXT");
  fs::current_path(before);
  EXPECT_EQ(plat::DosPath("/TMP", NameUse::kWrite), "/tmp");
  fs::remove_all(folder);
}

// ---------------------------------------------------------------------------
// The folders searched, in order.

TEST(DataFolders, TheOrderAndTheXdgDefaults) {
  const std::optional<std::string> unset;
  const struct {
    const char* what;
    plat::DataSearchPlaces places;
    Folders folders;
  } cases[] = {
      {"the defaults",
       {"/opt/qv/bin/txtread", unset, unset, "/home/ann"},
       {".", "/opt/qv/share/zorbikan10", "/home/ann/.local/share/zorbikan10", "/usr/local/share/zorbikan10",
        "/usr/share/zorbikan10"}},
      {"both XDG variables set",
       {"/opt/qv/bin/txtread", "/data", "/a:/b/c", "/home/ann"},
       {".", "/opt/qv/share/zorbikan10", "/data/zorbikan10", "/a/zorbikan10", "/b/c/zorbikan10"}},
      {"empty XDG variables count as not set",
       {"/opt/qv/bin/txtread", "", "", "/home/ann"},
       {".", "/opt/qv/share/zorbikan10", "/home/ann/.local/share/zorbikan10", "/usr/local/share/zorbikan10",
        "/usr/share/zorbikan10"}},
      {"a relative XDG_DATA_HOME is not valid",
       {"/opt/qv/bin/txtread", "data", "/a", "/home/ann"},
       {".", "/opt/qv/share/zorbikan10", "/home/ann/.local/share/zorbikan10", "/a/zorbikan10"}},
      {"empty and relative entries of XDG_DATA_DIRS are skipped",
       {"/opt/qv/bin/txtread", "/data", "::share:/a:./b::/b:", "/home/ann"},
       {".", "/opt/qv/share/zorbikan10", "/data/zorbikan10", "/a/zorbikan10", "/b/zorbikan10"}},
      {"nothing valid in XDG_DATA_DIRS", {"/opt/qv/bin/txtread", "/data", "share:.", unset},
       {".", "/opt/qv/share/zorbikan10", "/data/zorbikan10"}},
      {"no program path and no home",
       {"", unset, unset, unset},
       {".", "/usr/local/share/zorbikan10", "/usr/share/zorbikan10"}},
      {"a relative home and a relative program path", {"bin/txtread", unset, "/a", "home/ann"}, {".", "/a/zorbikan10"}},
      {"a folder is searched once, where it first comes",
       {"/usr/bin/gfxread", "/usr/share", unset, "/home/ann"},
       {".", "/usr/share/zorbikan10", "/usr/local/share/zorbikan10"}},
      {"the root as home and the program in the root",
       {"/gfxread", unset, "/x", "/"},
       {".", "/share/zorbikan10", "/.local/share/zorbikan10", "/x/zorbikan10"}},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::DataFolders("zorbikan10", c.places), c.folders) << c.what;
}

TEST(DataFolders, TheProcessGivesItsOwnPathAndTheEnvironment) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
  const plat::DataSearchPlaces set = plat::ProcessPlaces();
  ::unsetenv("XDG_DATA_HOME");
  const plat::DataSearchPlaces unset = plat::ProcessPlaces();
  if (saved) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
  EXPECT_EQ(set.xdgDataHome, "/somewhere/data");
  EXPECT_EQ(unset.xdgDataHome, std::nullopt);
  // The kernel's full path of this test program.
  EXPECT_EQ(fs::path(set.executable).filename(), "platform_data_files_test") << set.executable;
  EXPECT_TRUE(fs::path(set.executable).is_absolute()) << set.executable;
}

TEST(DataFolders, TheFirstFolderThatHoldsEveryFileIsTaken) {
  const std::string base = qvtest::MakeTempDir("data-folders");
  const auto folder = [&](const char* name, const std::vector<Entry>& entries) {
    const std::string path = base + "/" + name;
    fs::create_directories(path);
    for (const Entry& e : entries) Make(path, e);
    return path;
  };
  const std::string textOnly = folder("text-only", {{"qv#10.txt", Kind::kFile}});
  const std::string picFolder = folder("pic-folder", {{"qv#10.txt", Kind::kFile}, {"qv#10.pic", Kind::kFolder}});
  const std::string picDangling =
      folder("pic-dangling", {{"qv#10.txt", Kind::kFile}, {"QV#10.PIC", Kind::kDanglingLink}});
  const std::string upper = folder("upper", {{"QV#10.TXT", Kind::kFile}, {"QV#10.PIC", Kind::kLinkToFile}});
  const std::string lower = folder("lower", {{"qv#10.txt", Kind::kFile}, {"qv#10.pic", Kind::kFile}});
  const std::string missing = base + "/missing";
  const Folders all = {missing, textOnly, picFolder, picDangling, upper, lower};
  const Folders both = {"qv#10.txt", "qv#10.pic"};
  EXPECT_EQ(plat::FirstFolderHolding(all, both), upper);
  EXPECT_EQ(plat::FirstFolderHolding(all, {"qv#10.txt"}), textOnly);
  EXPECT_EQ(plat::FirstFolderHolding({missing, textOnly, picFolder, picDangling}, both), std::nullopt);
  EXPECT_EQ(plat::FirstFolderHolding({}, both), std::nullopt);
  fs::remove_all(base);
}

// ---------------------------------------------------------------------------
// The line that names the folders searched.

TEST(DataFolders, PrintableTextLetsNoControlThrough) {
  const struct {
    const char* bytes;
    const char* utf8;
    const char* other;  // in a locale of another character set
  } cases[] = {
      {"/usr/share/zorbikan10", "/usr/share/zorbikan10", "/usr/share/zorbikan10"},
      {"/tmp/a\x1b]0;owned\x07/b", "/tmp/a\\x1b]0;owned\\x07/b", "/tmp/a\\x1b]0;owned\\x07/b"},
      {"tab\there\nnext\r", "tab\\x09here\\x0anext\\x0d", "tab\\x09here\\x0anext\\x0d"},
      {"back\\slash", "back\\\\slash", "back\\\\slash"},
      {"del\x7f", "del\\x7f", "del\\x7f"},
      {"/home/j\xC3\xB3zsef", "/home/j\xC3\xB3zsef", "/home/j\\xc3\\xb3zsef"},
      {"euro \xE2\x82\xAC", "euro \xE2\x82\xAC", "euro \\xe2\\x82\\xac"},
      // C1 controls (CSI is U+009B), bytes that are no UTF-8, overlong and cut sequences.
      {"\xC2\x9B" "31m", "\\xc2\\x9b" "31m", "\\xc2\\x9b" "31m"},
      {"\x9B" "31m", "\\x9b" "31m", "\\x9b" "31m"},
      {"\xFF\xC0\xAF", "\\xff\\xc0\\xaf", "\\xff\\xc0\\xaf"},
      {"cut \xE2\x82", "cut \\xe2\\x82", "cut \\xe2\\x82"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::PrintableText(c.bytes, true), c.utf8) << c.bytes;
    EXPECT_EQ(plat::PrintableText(c.bytes, false), c.other) << c.bytes;
  }
}

TEST(DataFolders, TheLineNamesTheFilesAndEveryFolderInOrder) {
  EXPECT_EQ(plat::NotFoundLine("txtread", {"qv#10.txt"}, {".", "/opt/share/zorbikan10"}, true),
            "txtread: no folder holds qv#10.txt; searched: ., /opt/share/zorbikan10");
  EXPECT_EQ(plat::NotFoundLine("gfxread", {"qv#10.txt", "qv#10.pic"},
                               {".", "/home/\xC3\xA9va/.local/share/zorbikan10", "/x\x1b[2J/zorbikan10"}, false),
            "gfxread: no folder holds all of qv#10.txt, qv#10.pic; searched: ., "
            "/home/\\xc3\\xa9va/.local/share/zorbikan10, /x\\x1b[2J/zorbikan10");
}

}  // namespace
