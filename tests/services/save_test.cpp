// Saving articles, help and pictures, through the real readers on the headless host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "tests/services/services_support.h"

namespace {

using qvtest::FileExists;
using qvtest::ReadFile;
using qvtest::WriteFile;
using svtest::Issue;

// txtread: the three start screens, then Enter in the main menu opens section 1, whose
// list starts on entry 2 (article 1). Esc leaves the list, Esc in the main menu quits.
const std::string kTextToList = "key Space\nkey Space\nkey Space\nkey Enter\n";
const std::string kTextQuitFromList = "key Esc\nkey Esc\n";
// The SAVE button's top-left cell and its attribute on the blue bar, by saveMode.
constexpr int kSaveColumn = 27, kSaveRow = 22;
constexpr int kSaveOn = 0x9B, kSaveOff = 0x1B;  // blinking light cyan / light cyan

std::string Shot(const char* name) { return std::string("wait 300\nshot ") + name + "\n"; }

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What a symbolic link names; "" when path is no link.
std::string LinkText(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir) {
  const std::string listing = svtest::FolderListing(dir);
  std::vector<std::string> names;
  size_t at = 0;
  while (at < listing.size()) {
    const size_t space = std::min(listing.find(' ', at), listing.size());
    names.push_back(listing.substr(at, space - at));
    at = space + 1;
  }
  return names;
}

// The permission bits of a file (not followed through a link); -1 when it is missing.
int ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Makes the link at path belong to someone else; false when this user may not (only
// root may give a file away).
bool GiveAway(const std::string& path) {
  const uid_t someoneElse = ::geteuid() == 65534 ? 65533 : 65534;
  return ::lchown(path.c_str(), someoneElse, someoneElse) == 0;
}

// The test issue itself is the reference: its chunk texts and an unpacking of its bytes
// must agree before a saved file is compared with them.
TEST(TestIssue, TextsAndTheirUnpackingAgree) {
  for (uint16_t n : {9, 10, 20, 21}) {
    EXPECT_EQ(svtest::UnpackFromArchive(n), svtest::ChunkText(n)) << "chunk " << n;
    EXPECT_EQ(svtest::ChunkText(n).size(), UnpackedSize[n]);
  }
  // Markup and both links are in article 1, so a saved copy must carry them.
  const std::string a1 = svtest::ChunkText(20);
  for (const char* b : {"\xF4", "\xF5", "\xAB", "\xE8", "\xEF", "\x07", "\x1A",
                        "\xF9"
                        "13",
                        "\xF9"
                        "04"}) {
    EXPECT_NE(a1.find(b), std::string::npos) << "markup byte " << +static_cast<uint8_t>(b[0]);
  }
}

// ---------------------------------------------------------------------------
// txtread

TEST(TextSave, FromTheListWritesTheChunksAndKeepsSaveModeOn) {
  const Issue issue = svtest::MakeIssue("txt-list", false);
  // An older, longer file of the name is replaced, not written into.
  WriteFile(issue.In("qv10cikk.001"), std::string(10000, 'x'));
  // A leftover link under the new file's name must not be written through.
  WriteFile(issue.In("victim"), "untouched");
  ASSERT_EQ(::symlink("victim", issue.In(".qv10cikk.001.tmp").c_str()), 0);
  const auto r =
      svtest::RunReader(issue, "txtread",
                        kTextToList + "key F2\nkey Enter\n" + Shot("once") + "key Enter\n" + Shot("twice") +
                            "key Down\nkey Enter\n" + Shot("next") + kTextQuitFromList);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.002")), svtest::UnpackFromArchive(21));
  EXPECT_EQ(ReadFile(issue.In("victim")), "untouched");
  // Nothing else is left in the folder: no new file under a name of its own, and the
  // leftover is neither followed nor removed.
  EXPECT_EQ(svtest::FolderListing(issue.work), ".qv10cikk.001.tmp qv#10.txt qv10cikk.001 qv10cikk.002 victim");
  EXPECT_EQ(LinkText(issue.In(".qv10cikk.001.tmp")), "victim");
  for (const char* shot : {"once", "twice", "next"}) {
    EXPECT_EQ(svtest::ShotAttribute(issue, shot, kSaveColumn, kSaveRow), kSaveOn) << shot;
  }
}

TEST(TextSave, FromTheArticleViewSavesOnceAndTurnsSaveModeOff) {
  const Issue issue = svtest::MakeIssue("txt-article", false);
  // Room for exactly one copy: a save that ran again in the next step would come up short.
  const std::map<std::string, std::string> env{{"QV_DISK_FREE", std::to_string(UnpackedSize[20])}};
  // F2 in the article saves it at once; back in the list Enter then opens article 2
  // instead of saving it.
  const auto r = svtest::RunReader(issue, "txtread",
                                   kTextToList + "key Enter\n" + Shot("article") + "key F2\n" +
                                       Shot("saved") + "key Esc\nkey Down\nkey Enter\n" + Shot("opened") +
                                       "key Esc\n" + kTextQuitFromList,
                                   env);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  EXPECT_FALSE(FileExists(issue.In("qv10cikk.002")));
  EXPECT_EQ(svtest::ShotAttribute(issue, "saved", kSaveColumn, kSaveRow), kSaveOff);
  EXPECT_NE(svtest::ShotRow(issue, "article", ".txt", 7).find("Elso cikk"), std::string::npos);
  EXPECT_NE(svtest::ShotRow(issue, "opened", ".txt", 7).find("Masodik cikk"), std::string::npos);
}

TEST(TextSave, InHelpTheArticleUnderTheListCursorIsSaved) {
  const Issue issue = svtest::MakeIssue("txt-help", false);
  const auto r = svtest::RunReader(
      issue, "txtread",
      kTextToList + "key F1\n" + Shot("help") + "key F2\n" + Shot("saved") + "key Esc\n" + kTextQuitFromList);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  EXPECT_EQ(svtest::FolderListing(issue.work), "qv#10.txt qv10cikk.001");
  EXPECT_NE(svtest::ShotRow(issue, "help", ".txt", 7).find("Segitseg"), std::string::npos);
}

TEST(TextSave, APictureEntrySavesNothingAndLeavesSaveModeOn) {
  const Issue issue = svtest::MakeIssue("txt-picture", false);
  // Down, Down: from article 2 past the heading to entry 5, a picture.
  const auto r = svtest::RunReader(
      issue, "txtread",
      kTextToList + "key F2\nkey Down\nkey Down\nkey Enter\n" + Shot("picture") + kTextQuitFromList);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(svtest::FolderListing(issue.work), "qv#10.txt");
  EXPECT_EQ(svtest::ShotAttribute(issue, "picture", kSaveColumn, kSaveRow), kSaveOn);
  // The list is still shown (Enter did not open the picture notice), on entry 5.
  EXPECT_NE(svtest::ShotRow(issue, "picture", ".txt", 5).find("Elso rovat, 05. sor"), std::string::npos);
  EXPECT_NE(svtest::ShotRow(issue, "picture", ".txt", 7).find("Elso rovat, 01. sor"), std::string::npos);
}

// Help from the main menu leaves the cursor on item 1, which names entry 1 of section 1:
// a heading. F2 there turns saveMode on without drawing the button, and every pager step
// then saves the heading, that is nothing. A click on SAVE toggles saveMode and draws it:
// off if the heading's saves left it on, on if they had cleared it.
struct HeadingCase {
  const char* name;
  const char* keys;
  int button;
};

class TextSaveHeading : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(TextSaveHeading, SavesNothingAndLeavesSaveModeAsItWas) {
  const HeadingCase& c = GetParam();
  const Issue issue = svtest::MakeIssue(std::string("txt-heading-") + c.name, false);
  const auto r = svtest::RunReader(issue, "txtread",
                                   "key Space\nkey Space\nkey Space\nkey F1\n" + Shot("help") + c.keys +
                                       "move 30 23\nclick left\n" + Shot("clicked") + "key Esc\nkey Esc\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(svtest::FolderListing(issue.work), "qv#10.txt");
  EXPECT_EQ(svtest::ShotAttribute(issue, "clicked", kSaveColumn, kSaveRow), c.button);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSaveHeading,
                         ::testing::Values(HeadingCase{"f2_then_click", "key F2\n", kSaveOff},
                                           HeadingCase{"click_only", "", kSaveOn}),
                         [](const auto& p) { return std::string(p.param.name); });

// Everything under dir, for comparing a folder before and after a run: each entry with
// its kind, a file with its bytes, a link with what it names, a folder with its contents.
std::string Tree(const std::string& dir) {
  std::string out;
  for (const std::string& n : Names(dir)) {
    const std::string path = dir + "/" + n;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    out += n;
    if (S_ISLNK(st.st_mode)) {
      out += " -> " + LinkText(path);
    } else if (S_ISDIR(st.st_mode)) {
      out += "/ {" + Tree(path) + "}";
    } else if (S_ISREG(st.st_mode)) {
      out += " = " + ReadFile(path);
    } else {
      out += " (other)";
    }
    out += "; ";
  }
  return out;
}

// A save that cannot be completed stops the reader with the error's number and leaves an
// earlier file of the name as it was, and no new file beside it.
enum class Runner { kAny, kNotRoot, kRoot };  // permission bits do not stop root; only root gives links away

struct FailureCase {
  const char* name;
  void (*prepare)(const Issue&);
  std::map<std::string, std::string> env;
  int exitCode;
  Runner runner;
};

const std::string kOld = "an earlier copy of article 1\r\n";

void EarlierFile(const Issue& issue) { WriteFile(issue.In("qv10cikk.001"), kOld); }

void ReadOnlyFile(const Issue& issue) {
  EarlierFile(issue);
  ::chmod(issue.In("qv10cikk.001").c_str(), 0444);
}

void ReadOnlyFolder(const Issue& issue) {
  EarlierFile(issue);
  ::chmod(issue.work.c_str(), 0555);
}

void FolderOfTheName(const Issue& issue) { ::mkdir(issue.In("qv10cikk.001").c_str(), 0777); }

// A link planted by someone else in the folder, to a file that this user may write.
void LinkOfTheName(const Issue& issue) {
  WriteFile(issue.In("target"), kOld);
  ::symlink("target", issue.In("qv10cikk.001").c_str());
  GiveAway(issue.In("qv10cikk.001"));
}

void DanglingLink(const Issue& issue) { ::symlink("nowhere", issue.In("qv10cikk.001").c_str()); }

void LinkToAFolder(const Issue& issue) {
  ::mkdir(issue.In("sub").c_str(), 0777);
  ::symlink("sub", issue.In("qv10cikk.001").c_str());
}

void ChainToADanglingLink(const Issue& issue) {
  ::symlink("hop", issue.In("qv10cikk.001").c_str());
  ::symlink("nowhere", issue.In("hop").c_str());
}

// The user's own link to a file in a folder of its own.
void LinkIntoSub(const Issue& issue) {
  ::mkdir(issue.In("sub").c_str(), 0777);
  WriteFile(issue.In("sub/real"), kOld);
  ::symlink("sub/real", issue.In("qv10cikk.001").c_str());
}

void LinkToAReadOnlyFile(const Issue& issue) {
  LinkIntoSub(issue);
  ::chmod(issue.In("sub/real").c_str(), 0444);
}

// The link's target may be written, but its folder takes no new file.
void LinkIntoAReadOnlyFolder(const Issue& issue) {
  LinkIntoSub(issue);
  ::chmod(issue.In("sub").c_str(), 0555);
}

// Leftovers of every kind under names a new file could have had.
void Leftovers(const Issue& issue) {
  WriteFile(issue.In("victim"), "untouched");
  ::mkdir(issue.In(".qv10cikk.001.tmp").c_str(), 0777);
  ::symlink("victim", issue.In(".qv10cikk.001.AAAAAA.tmp").c_str());
  ::symlink("nowhere", issue.In(".qv10cikk.001.BBBBBB.tmp").c_str());
  ::mkfifo(issue.In(".qv10cikk.001.CCCCCC.tmp").c_str(), 0666);
  WriteFile(issue.In(".qv10cikk.001.DDDDDD.tmp"), "an old new file");
}

void EarlierFileAndLeftovers(const Issue& issue) {
  EarlierFile(issue);
  Leftovers(issue);
}

bool Skip(Runner runner) {
  return (runner == Runner::kNotRoot && ::geteuid() == 0) || (runner == Runner::kRoot && ::geteuid() != 0);
}

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class TextSaveFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TextSaveFailure, StopsWithTheErrorAndKeepsTheEarlierFile) {
  const FailureCase& c = GetParam();
  if (Skip(c.runner)) GTEST_SKIP() << "needs a run as " << (c.runner == Runner::kRoot ? "root" : "a user");
  const Issue issue = svtest::MakeIssue(std::string("txt-fail-") + c.name, false);
  c.prepare(issue);
  const std::string before = svtest::FolderListing(issue.work);
  const std::string tree = Tree(issue.work);
  const auto r =
      svtest::RunReader(issue, "txtread", kTextToList + "key F2\nkey Enter\n" + Shot("after"), c.env);
  ::chmod(issue.work.c_str(), 0755);
  ::chmod(issue.In("sub").c_str(), 0755);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_NE(r.err.find("I/O error " + std::to_string(c.exitCode)), std::string::npos) << r.err;
  // The screen that stays: the list, as the stop found it.
  EXPECT_NE(r.out.find("Elso rovat, 02. sor"), std::string::npos) << r.out;
  EXPECT_EQ(svtest::FolderListing(issue.work), before);
  // Nothing changed anywhere: not the name, not where a link of it leads, no leftover.
  EXPECT_EQ(Tree(issue.work), tree);
  if (IsFolder(issue.In("qv10cikk.001"))) {
    EXPECT_EQ(svtest::FolderListing(issue.In("qv10cikk.001")), "");
  } else if (before.find("qv10cikk.001") == std::string::npos) {
    EXPECT_FALSE(FileExists(issue.In("qv10cikk.001")));
  } else if (LinkText(issue.In("qv10cikk.001")).empty()) {
    EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), kOld);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSaveFailure,
    ::testing::Values(
        // The disk fills after 1,000 of the 2,905 bytes: a short write.
        FailureCase{"disk_full", EarlierFile, {{"QV_DISK_FREE", "1000"}}, 101, Runner::kAny},
        FailureCase{"disk_full_no_earlier_file", [](const Issue&) {}, {{"QV_DISK_FREE", "2904"}}, 101, Runner::kAny},
        FailureCase{"disk_without_room", EarlierFile, {{"QV_DISK_FREE", "0"}}, 101, Runner::kAny},
        FailureCase{"disk_full_beside_leftovers", EarlierFileAndLeftovers, {{"QV_DISK_FREE", "1000"}}, 101,
                    Runner::kAny},
        FailureCase{"disk_full_through_a_link", LinkIntoSub, {{"QV_DISK_FREE", "1000"}}, 101, Runner::kAny},
        FailureCase{"name_is_a_folder", FolderOfTheName, {}, 21, Runner::kAny},
        FailureCase{"name_is_someone_elses_link", LinkOfTheName, {}, 13, Runner::kRoot},
        FailureCase{"name_is_a_dangling_link", DanglingLink, {}, 13, Runner::kAny},
        FailureCase{"name_is_a_link_to_a_folder", LinkToAFolder, {}, 13, Runner::kAny},
        FailureCase{"name_is_a_chain_to_a_dangling_link", ChainToADanglingLink, {}, 13, Runner::kAny},
        FailureCase{"read_only_file", ReadOnlyFile, {}, 13, Runner::kNotRoot},
        FailureCase{"read_only_folder", ReadOnlyFolder, {}, 13, Runner::kNotRoot},
        FailureCase{"link_to_a_read_only_file", LinkToAReadOnlyFile, {}, 13, Runner::kNotRoot},
        FailureCase{"link_into_a_read_only_folder", LinkIntoAReadOnlyFolder, {}, 13, Runner::kNotRoot}),
    [](const auto& p) { return std::string(p.param.name); });

// The user's own link to a plain file is saved through: the text lands in the file it
// leads to, written beside that file, and the link stays a link.
struct ThroughCase {
  const char* name;
  void (*prepare)(const Issue&);
  const char* target;  // where the text must land, in the reader's folder
};

void LinkBeside(const Issue& issue) {
  WriteFile(issue.In("real"), kOld);
  ::symlink("real", issue.In("qv10cikk.001").c_str());
}

void ChainIntoSub(const Issue& issue) {
  LinkIntoSub(issue);
  ::unlink(issue.In("qv10cikk.001").c_str());
  ::symlink("sub/real", issue.In("hop").c_str());
  ::symlink("hop", issue.In("qv10cikk.001").c_str());
}

void AbsoluteLinkIntoSub(const Issue& issue) {
  LinkIntoSub(issue);
  ::unlink(issue.In("qv10cikk.001").c_str());
  ::symlink(issue.In("sub/real").c_str(), issue.In("qv10cikk.001").c_str());
}

void PrintTo(const ThroughCase& c, std::ostream* os) { *os << c.name; }

class TextSaveThroughALink : public ::testing::TestWithParam<ThroughCase> {};

TEST_P(TextSaveThroughALink, WritesTheFileItLeadsToAndKeepsTheLink) {
  const ThroughCase& c = GetParam();
  const Issue issue = svtest::MakeIssue(std::string("txt-through-") + c.name, false);
  c.prepare(issue);
  ASSERT_EQ(::chmod(issue.In(c.target).c_str(), 0640), 0);
  const std::string link = LinkText(issue.In("qv10cikk.001"));
  const std::string before = svtest::FolderListing(issue.work);
  const std::string sub = svtest::FolderListing(issue.In("sub"));
  const auto r = svtest::RunReader(issue, "txtread", kTextToList + "key F2\nkey Enter\n" + kTextQuitFromList);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LinkText(issue.In("qv10cikk.001")), link);
  EXPECT_EQ(ReadFile(issue.In(c.target)), svtest::UnpackFromArchive(20));
  EXPECT_EQ(ModeOf(issue.In(c.target)), 0640);
  // No new file is left in either folder.
  EXPECT_EQ(svtest::FolderListing(issue.work), before);
  EXPECT_EQ(svtest::FolderListing(issue.In("sub")), sub);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSaveThroughALink,
                         ::testing::Values(ThroughCase{"beside", LinkBeside, "real"},
                                           ThroughCase{"into_a_folder", LinkIntoSub, "sub/real"},
                                           ThroughCase{"absolute", AbsoluteLinkIntoSub, "sub/real"},
                                           ThroughCase{"chain", ChainIntoSub, "sub/real"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Leftovers under any name a new file could have are never opened, followed or removed,
// and do not stop the save.
TEST(TextSave, LeftoversOfEveryKindAreLeftAloneAndDoNotStopTheSave) {
  const Issue issue = svtest::MakeIssue("txt-leftovers", false);
  Leftovers(issue);
  const std::string tree = Tree(issue.work);
  const auto r = svtest::RunReader(issue, "txtread", kTextToList + "key F2\nkey Enter\n" + kTextQuitFromList);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  ::unlink(issue.In("qv10cikk.001").c_str());
  EXPECT_EQ(Tree(issue.work), tree);
}

// A new file gets 0666 less the umask; a file saved over keeps its permission bits.
struct ModeCase {
  int earlier;  // the earlier file's bits; -1: none
  mode_t umask;
  int expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.earlier << " umask " << c.umask; }

class TextSaveMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(TextSaveMode, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirBits) {
  const ModeCase& c = GetParam();
  const Issue issue = svtest::MakeIssue("txt-mode-" + std::to_string(c.earlier) + "-" + std::to_string(c.umask), false);
  if (c.earlier >= 0) {
    EarlierFile(issue);
    ASSERT_EQ(::chmod(issue.In("qv10cikk.001").c_str(), static_cast<mode_t>(c.earlier)), 0);
  }
  const mode_t saved = ::umask(c.umask);
  const auto r = svtest::RunReader(issue, "txtread", kTextToList + "key F2\nkey Enter\n" + kTextQuitFromList);
  ::umask(saved);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  EXPECT_EQ(ModeOf(issue.In("qv10cikk.001")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSaveMode,
                         ::testing::Values(ModeCase{-1, 022, 0644}, ModeCase{-1, 077, 0600},
                                           ModeCase{0600, 022, 0600}, ModeCase{0664, 077, 0664},
                                           ModeCase{0755, 022, 0755}, ModeCase{0604, 0, 0604}),
                         [](const auto& p) {
                           return (p.param.earlier < 0 ? std::string("new") : "was" + std::to_string(p.param.earlier)) +
                                  "_umask" + std::to_string(p.param.umask);
                         });

// Saving replaces the name with a new file: another hard link of the old one keeps the old text.
TEST(TextSave, AHardLinkOfTheEarlierFileKeepsTheOldText) {
  const Issue issue = svtest::MakeIssue("txt-hard-link", false);
  EarlierFile(issue);
  ASSERT_EQ(::link(issue.In("qv10cikk.001").c_str(), issue.In("other").c_str()), 0);
  const auto r = svtest::RunReader(issue, "txtread", kTextToList + "key F2\nkey Enter\n" + kTextQuitFromList);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  EXPECT_EQ(ReadFile(issue.In("other")), kOld);
}

// ---------------------------------------------------------------------------
// gfxread

// gfxread: the two intro pictures, then Enter in the main menu opens section 1.
const std::string kGfxToMenu = "key Enter\nkey Enter\n";
const std::string kGfxToList = kGfxToMenu + "key Enter\n";

uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// A complete PCX export of a w x h picture: its header and the palette block at the end.
void ExpectPcx(const std::string& bytes, uint16_t w, uint16_t h) {
  ASSERT_GT(bytes.size(), 128u + 769u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 10);
  EXPECT_EQ(Word(bytes, 8), w - 1);
  EXPECT_EQ(Word(bytes, 10), h - 1);
  EXPECT_EQ(static_cast<uint8_t>(bytes[bytes.size() - 769]), 12);
}

TEST(GfxSave, AnArticleFromTheListWritesItsTextAndOnePcxPerLink) {
  const Issue issue = svtest::MakeIssue("gfx-article", true);
  const auto r = svtest::RunReader(issue, "gfxread",
                                   kGfxToList + "key F2\nkey Enter\n" + Shot("saved") +
                                       "key Down\nkey Enter\n" + Shot("next") + "key Esc\nkey Esc\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  // The save mode stayed on: the second Enter saved article 2 as well.
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.002")), svtest::UnpackFromArchive(21));
  ExpectPcx(ReadFile(issue.In("qv10-013.pcx")), 100, 8);
  ExpectPcx(ReadFile(issue.In("qv10-004.pcx")), 320, 200);
  EXPECT_EQ(svtest::FolderListing(issue.work),
            "qv#10.pic qv#10.txt qv10-004.pcx qv10-013.pcx qv10cikk.001 qv10cikk.002");
}

// The exports follow the links in text order: with room for the text and the first
// picture only, the second export comes up short and only the first one is there.
struct OrderCase {
  const char* name;
  const char* keys;
  uint16_t chunk;
  const char* first;
  const char* second;
};

class GfxSaveOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(GfxSaveOrder, PicturesAreExportedInTheOrderOfTheLinks) {
  const OrderCase& c = GetParam();
  const std::string script =
      kGfxToList + c.keys + "key F2\nkey Enter\n" + Shot("saved") + "key Esc\nkey Esc\n";
  // A full run tells the sizes of the exports.
  const Issue full = svtest::MakeIssue(std::string("gfx-order-full-") + c.name, true);
  ASSERT_EQ(svtest::RunReader(full, "gfxread", script).exitCode, 0);
  const std::string firstPcx = ReadFile(full.In(c.first));
  ASSERT_FALSE(firstPcx.empty());

  const Issue issue = svtest::MakeIssue(std::string("gfx-order-") + c.name, true);
  const uint64_t room = UnpackedSize[c.chunk] + firstPcx.size() + 10;
  const auto r = svtest::RunReader(issue, "gfxread", script, {{"QV_DISK_FREE", std::to_string(room)}});
  EXPECT_EQ(r.exitCode, 101) << r.err;
  EXPECT_EQ(ReadFile(issue.In(c.first)), firstPcx);
  EXPECT_FALSE(FileExists(issue.In(c.second)));
}

INSTANTIATE_TEST_SUITE_P(Cases, GfxSaveOrder,
                         ::testing::Values(OrderCase{"article1", "", 20, "qv10-013.pcx", "qv10-004.pcx"},
                                           OrderCase{"article2", "key Down\n", 21, "qv10-004.pcx",
                                                     "qv10-013.pcx"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(GfxSave, HelpWritesTheHelpTextAndItsPictureOnceAndTurnsSaveModeOff) {
  const std::string script =
      kGfxToMenu + "key F1\n" + Shot("help") + "key F2\n" + Shot("saved") + "key Esc\nkey Esc\n";
  const Issue full = svtest::MakeIssue("gfx-help-full", true);
  ASSERT_EQ(svtest::RunReader(full, "gfxread", script).exitCode, 0);
  EXPECT_EQ(ReadFile(full.In("qv10cikk.hlp")), svtest::UnpackFromArchive(9));
  ExpectPcx(ReadFile(full.In("qv10-014.pcx")), 256, 128);
  EXPECT_EQ(svtest::FolderListing(full.work), "qv#10.pic qv#10.txt qv10-014.pcx qv10cikk.hlp");

  // Room for exactly one save: had saveMode stayed on, the next step would save again.
  const Issue issue = svtest::MakeIssue("gfx-help", true);
  const uint64_t room = UnpackedSize[9] + ReadFile(full.In("qv10-014.pcx")).size();
  const auto r = svtest::RunReader(issue, "gfxread", script, {{"QV_DISK_FREE", std::to_string(room)}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(GfxSave, APictureEntryWritesOnlyItsPcx) {
  const Issue issue = svtest::MakeIssue("gfx-picture", true);
  // Right from entry 2 goes to entry 19; Up twice reaches entry 17, picture 13.
  const auto r = svtest::RunReader(
      issue, "gfxread",
      kGfxToList + "key Right\nkey Up\nkey Up\nkey F2\nkey Enter\n" + Shot("saved") + "key Esc\nkey Esc\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectPcx(ReadFile(issue.In("qv10-013.pcx")), 100, 8);
  EXPECT_EQ(svtest::FolderListing(issue.work), "qv#10.pic qv#10.txt qv10-013.pcx");
}

TEST(GfxSave, FromTheArticleViewSavesOnceAndTurnsSaveModeOff) {
  const std::string script = kGfxToList + "key Enter\n" + Shot("article") + "key F2\n" + Shot("saved") +
                             "key Esc\nkey Down\nkey Enter\n" + Shot("opened") +
                             "key Esc\nkey Esc\nkey Esc\n";
  const Issue full = svtest::MakeIssue("gfx-view-full", true);
  ASSERT_EQ(svtest::RunReader(full, "gfxread", script).exitCode, 0);
  EXPECT_EQ(ReadFile(full.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  // Back in the list, Enter opened article 2 instead of saving it.
  EXPECT_EQ(svtest::FolderListing(full.work), "qv#10.pic qv#10.txt qv10-004.pcx qv10-013.pcx qv10cikk.001");

  const Issue issue = svtest::MakeIssue("gfx-view", true);
  const uint64_t room =
      UnpackedSize[20] + ReadFile(full.In("qv10-004.pcx")).size() + ReadFile(full.In("qv10-013.pcx")).size();
  const auto r = svtest::RunReader(issue, "gfxread", script, {{"QV_DISK_FREE", std::to_string(room)}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The texts and the exports share one way of saving: leftovers stay untouched, and the
// user's own link is saved through.
TEST(GfxSave, TextsAndExportsLeaveLeftoversAloneAndSaveThroughTheUsersLinks) {
  const Issue issue = svtest::MakeIssue("gfx-leftovers", true);
  WriteFile(issue.In("v"), "precious\n");
  ASSERT_EQ(::symlink("v", issue.In(".qv10-013.pcx.tmp").c_str()), 0);
  ASSERT_EQ(::mkdir(issue.In(".qv10cikk.001.tmp").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(issue.In("sub").c_str(), 0777), 0);
  WriteFile(issue.In("sub/real"), kOld);
  ASSERT_EQ(::symlink("sub/real", issue.In("qv10-004.pcx").c_str()), 0);
  const auto r = svtest::RunReader(issue, "gfxread", kGfxToList + "key F2\nkey Enter\n" + Shot("saved") + "key Esc\nkey Esc\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), svtest::UnpackFromArchive(20));
  ExpectPcx(ReadFile(issue.In("qv10-013.pcx")), 100, 8);
  EXPECT_EQ(LinkText(issue.In("qv10-013.pcx")), "");
  EXPECT_EQ(ReadFile(issue.In("v")), "precious\n");
  EXPECT_EQ(LinkText(issue.In(".qv10-013.pcx.tmp")), "v");
  EXPECT_TRUE(IsFolder(issue.In(".qv10cikk.001.tmp")));
  EXPECT_EQ(LinkText(issue.In("qv10-004.pcx")), "sub/real");
  ExpectPcx(ReadFile(issue.In("sub/real")), 320, 200);
  EXPECT_EQ(svtest::FolderListing(issue.work),
            ".qv10-013.pcx.tmp .qv10cikk.001.tmp qv#10.pic qv#10.txt qv10-004.pcx qv10-013.pcx qv10cikk.001 sub v");
  EXPECT_EQ(svtest::FolderListing(issue.In("sub")), "real");
}

TEST(GfxSave, ADiskThatFillsKeepsTheEarlierFile) {
  const Issue issue = svtest::MakeIssue("gfx-full", true);
  WriteFile(issue.In("qv10cikk.001"), kOld);
  const auto r = svtest::RunReader(issue, "gfxread", kGfxToList + "key F2\nkey Enter\n" + Shot("saved"),
                                   {{"QV_DISK_FREE", "1000"}});
  EXPECT_EQ(r.exitCode, 101) << r.err;
  EXPECT_EQ(ReadFile(issue.In("qv10cikk.001")), kOld);
  EXPECT_EQ(svtest::FolderListing(issue.work), "qv#10.pic qv#10.txt qv10cikk.001");
}

}  // namespace
