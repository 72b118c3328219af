// Tests of the issue builder's texts: notation, screens, menus, generator, lint, and the built archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/issue_tables.h"
#include "archive/unpack.h"
#include "platform/codepage.h"
#include "tools/builder/texts/articles.h"
#include "tools/builder/texts/build_texts.h"
#include "tools/builder/texts/listings.h"
#include "tools/builder/texts/menus.h"
#include "tools/builder/texts/notation.h"
#include "tools/builder/texts/prose.h"
#include "tools/builder/texts/screens.h"
#include "tools/builder/texts/templates.h"

namespace qvbuild {
namespace {

namespace fs = std::filesystem;

// The environment variable overrides the path compiled in, so the same binary can test another
// source tree. Either way "/issue" is appended, so the variable must name the tree's root and not
// the issue directory.
std::string SourceDir() {
  const char* dir = std::getenv("QV_SOURCE_DIR");
  return std::string(dir ? dir : QV_SOURCE_DIR_DEFAULT) + "/issue";
}

// Unlike SourceDir, nothing is appended: the value is the directory that holds qvbuild, and the
// built archive is looked up relative to it.
std::string BinDir() {
  const char* dir = std::getenv("QV_BIN_DIR");
  return dir ? dir : QV_BIN_DIR_DEFAULT;
}

// Binary mode keeps CR LF pairs and a 1Ah byte as they are, which matters for the size and byte
// comparisons below. A file that cannot be opened gives an empty string, so callers notice it by
// the size or the content.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sample issue built once for all tests that look at it; IssueBuilt says whether that
// worked, so that the tests which change it stop at once when it did not.
bool issueBuilt = false;
// The initialiser runs at the first call and sets issueBuilt on the way. The object is not
// deleted, so the returned reference holds until the process ends. After a failed build callers
// still get the object, filled as far as the build came; the failure itself is reported once, in
// the test that called first.
const BuiltTexts& Issue() {
  static const BuiltTexts* built = [] {
    auto* b = new BuiltTexts;
    std::string error;
    issueBuilt = BuildTexts(SourceDir(), SizeSource::kDirectory, b, &error);
    if (!issueBuilt) ADD_FAILURE() << error;
    return b;
  }();
  return *built;
}
// The call to Issue() has to come before the flag is read: until the first build has run,
// issueBuilt is false whatever the sources are like.
bool IssueBuilt() {
  Issue();
  return issueBuilt;
}

// std::system returns a wait status, not an exit code, so the code has to be extracted: exit(2)
// arrives as 2. A command that did not end by itself, such as one killed by a signal, gives -1,
// which no expected code equals.
int ExitCode(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private copy of issue/ that a test may spoil.
struct IssueCopy {
  fs::path dir;
  IssueCopy() {
    // Process id and test name together keep tests that run in parallel processes out of each
    // other's copies. The name comes from the running test, so an IssueCopy can be made only
    // inside a test body; outside one, current_test_info() is null.
    dir = fs::temp_directory_path() / ("qv_texts_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left after a crash; otherwise the
    // recursive copy would meet existing files.
    fs::remove_all(dir);
    fs::copy(SourceDir(), dir, fs::copy_options::recursive);
  }
  // The copy goes when the test's scope ends, also when an ASSERT returns early, because that is
  // an ordinary return.
  ~IssueCopy() { fs::remove_all(dir); }
  // Replaces the whole file or creates it. The name is relative to the copy, and its subdirectory
  // must exist already, since an ofstream does not create directories.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(dir / name, std::ios::binary);
    out << text;
  }
  std::string Read(const std::string& name) const { return ReadFile(dir / name); }
};

// Taking ints lets a table mix character literals with byte values above 127 without narrowing
// errors. Appending one char at a time also means that a zero byte would not end the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// --- Notation --------------------------------------------------------------------------

struct NotationCase {
  // The source is UTF-8 as an author writes it; the expected bytes are in the readers' code page,
  // where for example ő is the single byte 93h.
  const char* source;
  std::string bytes;
};

TEST(Notation, MarkersBecomeTheReadersBytes) {
  // A colour marker becomes one byte, a picture link byte 249 followed by its two digits as text,
  // and {#n} the byte with that decimal value. A doubled opening brace stands for a plain one,
  // while a closing brace outside a marker needs no escape.
  const NotationCase cases[] = {
      {"a{y}b{c}c{g}d{w}e", Bytes({'a', 244, 'b', 245, 'c', 171, 'd', 232, 'e'})},
      {"{nop}{bel}{eof}", Bytes({239, 7, 26})},
      {"x{pic 07}y", Bytes({'x', 249, '0', '7', 'y'})},
      {"{pic}", Bytes({249})},
      {"{#239}{#1}", Bytes({239, 1})},
      {"{{braces}", "{braces}"},
      {"ő ű Ő Ű á é", Bytes({0x93, ' ', 0x96, ' ', 0xA7, ' ', 0x98, ' ', 0xA0, ' ', 0x82})},
  };
  for (const NotationCase& c : cases) {
    TextLine line;
    std::string error;
    // An ASSERT, because after a failed parse the line's bytes mean nothing; the message carries
    // the source and the parser's own error.
    ASSERT_TRUE(ParseNotationLine(c.source, "t", 1, TextKind::kPaged, &line, &error)) << c.source << ": " << error;
    EXPECT_EQ(line.bytes, c.bytes) << c.source;
  }
}

TEST(Notation, RefusesWhatTheReadersWouldMisread) {
  struct Bad {
    const char* source;
    TextKind kind;
    const char* says;
  };
  // The last column is a fragment of the message and not the whole of it, so the wording around it
  // may change. The same rule can depend on the kind: {y} is accepted in paged text by the test
  // above and refused here in console text.
  const Bad cases[] = {
      {"½ liter", TextKind::kPaged, "byte ABh"},        // 171 is a colour byte in paged text
      {"∙ pont", TextKind::kPaged, "byte F9h"},         // 249 would start a picture link
      {"{x}", TextKind::kPaged, "unknown marker {x}"},
      {"{pic 7}", TextKind::kPaged, "two digits"},
      {"{pic 1a}", TextKind::kPaged, "two digits"},
      {"{#13}", TextKind::kPaged, "not CR or LF"},
      {"{#300}", TextKind::kPaged, "1 to 255"},
      {"open {", TextKind::kPaged, "without '}'"},
      {"a\tb", TextKind::kPaged, "tab"},
      {"{y}", TextKind::kConsole, "not allowed here"},
      {"x{center}", TextKind::kPaged, "must open a line"},
      {"{center}a{pad}", TextKind::kPaged, "aligned line"},
  };
  for (const Bad& c : cases) {
    TextLine line;
    std::string error;
    EXPECT_FALSE(ParseNotationLine(c.source, "f.txt", 3, c.kind, &line, &error)) << c.source;
    // File name and line number go in as arguments, here f.txt and 3, and have to come back at the
    // front of the message so that an author can find the place.
    EXPECT_NE(error.find("f.txt:3:"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.source << " -> " << error;
  }
}

TEST(Notation, LineWidthsCountDrawnCharactersOnly) {
  const std::string drawn76(76, 'x');
  TextLine line;
  std::string error;
  // The colour markers add one byte each and the picture link three, so the line holds 81 bytes
  // but still draws 76 characters, the most that paged text allows.
  EXPECT_TRUE(ParseNotationLine("{y}" + drawn76 + "{c}{pic 34}", "t", 1, TextKind::kPaged, &line, &error)) << error;
  EXPECT_EQ(DrawnWidth(line.bytes), 76);
  EXPECT_FALSE(ParseNotationLine(drawn76 + "x", "t", 1, TextKind::kPaged, &line, &error));
  EXPECT_NE(error.find("77 characters"), std::string::npos);
  // A console line may run to 79; a paragraph's source line to any length.
  EXPECT_TRUE(ParseNotationLine(std::string(79, 'x'), "t", 1, TextKind::kConsole, &line, &error));
  EXPECT_TRUE(ParseNotationLine(std::string(300, 'x'), "t", 1, TextKind::kRunning, &line, &error));
  EXPECT_TRUE(ParseNotationLine("{center}abcd", "t", 1, TextKind::kPaged, &line, &error));
  // Centring splits the free cells of a 76-character line: (76 - 4) / 2 = 36 blanks go in front,
  // and nothing is added behind the text.
  EXPECT_EQ(line.bytes, std::string(36, ' ') + "abcd");
}

TEST(Notation, PadsFillTheTextToItsExactSize) {
  ParsedText text;
  std::string error, out;
  // The %% line leaves no trace, which is why three lines remain out of four. {noeol} keeps the
  // last line from getting its CR LF.
  ASSERT_TRUE(ParseNotation("%% a comment\nab{pad}cd\nline\nlast{noeol}\n", "t", TextKind::kPaged, &text, &error));
  ASSERT_EQ(text.lines.size(), 3u);
  EXPECT_EQ(JoinNatural(text.lines), "abcd\r\nline\r\nlast");
  // The natural size is 4 + 2 + 4 + 2 + 4 = 16 bytes, so a size of 18 leaves two bytes, and both
  // go in as blanks where {pad} stands.
  ASSERT_TRUE(JoinToSize(text, 18, &out, &error)) << error;
  EXPECT_EQ(out, "ab  cd\r\nline\r\nlast");
  // Too long for its size, and more missing than the pads have room for.
  EXPECT_FALSE(JoinToSize(text, 13, &out, &error));
  EXPECT_NE(error.find("3 more than its size of 13"), std::string::npos) << error;
  // The padded line draws 4 characters, so it can take 76 - 4 = 72 blanks before it exceeds the
  // line width. One byte more is refused, and the exact 72 are accepted below.
  EXPECT_FALSE(JoinToSize(text, 16 + 73, &out, &error));
  EXPECT_NE(error.find("room for only 72"), std::string::npos) << error;
  EXPECT_TRUE(JoinToSize(text, 16 + 72, &out, &error));
  // The substring stops before the first CR, so this measures the padded line alone: filled to the
  // limit and not past it.
  EXPECT_EQ(DrawnWidth(out.substr(0, out.find('\r'))), 76);
}

// --- Screens ---------------------------------------------------------------------------

TEST(Screens, LayersMakeCharacterAndAttributePairs) {
  // A legend line gives a letter, its foreground, its background and optionally blink. The [text]
  // and [colour] layers are read cell by cell at the same positions, and an empty source line
  // stands for a whole screen row in both.
  const std::string source =
      "%% test\n[legend]\n. 7 1\nY 14 4 blink\n[text]\nAB\n\n█\n[colour]\n.Y\n\nY\n";
  std::string image, error;
  ASSERT_TRUE(ParseScreen(source, "s", &image, &error)) << error;
  ASSERT_EQ(image.size(), kScreenBytes);
  // The attribute is background * 16 + foreground, plus 80h for blink: 1 * 16 + 7 = 17h for the
  // dot, and 80h + 4 * 16 + 14 = CEh for Y.
  EXPECT_EQ(image.substr(0, 4), Bytes({'A', 0x17, 'B', 0xCE}));
  EXPECT_EQ(image.substr(4, 2), Bytes({' ', 0x17}));           // unpainted cells take the first letter
  // Two rows of 80 cells at two bytes each come first: 2 * 80 * 2 = 320. The block character and
  // its colour both stand on the third line of their layers, so this also proves that empty lines
  // are counted.
  EXPECT_EQ(image.substr(320, 2), Bytes({0xDB, 0xCE}));        // row 3, column 1
  EXPECT_EQ(image.substr(3998, 2), Bytes({' ', 0x17}));        // the last cell
}

TEST(Screens, BadSourcesSayWhere) {
  std::string image, error;
  // Three faults in three sources: a colour letter without a legend entry, a text row one cell
  // wider than the screen, and a foreground one above the highest of the 16 colours.
  EXPECT_FALSE(ParseScreen("[legend]\n. 7 1\n[colour]\n.Z\n", "s", &image, &error));
  EXPECT_NE(error.find("'Z' is not in the legend"), std::string::npos) << error;
  EXPECT_FALSE(ParseScreen("[legend]\n. 7 1\n[text]\n" + std::string(81, 'x') + "\n", "s", &image, &error));
  EXPECT_NE(error.find("81 cells"), std::string::npos) << error;
  EXPECT_FALSE(ParseScreen("[legend]\n. 16 1\n", "s", &image, &error));
  EXPECT_NE(error.find("foreground 0-15"), std::string::npos) << error;
}

// --- Menus -----------------------------------------------------------------------------

TEST(Menus, ListBecomesLinesOfThirtyThreeBytes) {
  SectionMenu menu;
  std::string error;
  // The comment and the blank line make no entries, so four remain. After the second bar stands
  // either a source file or the options for a generated article: pictures after "pic" and a theme
  // after "theme".
  ASSERT_TRUE(ParseSectionMenu("%% c\nH | ≈ CÍM ≈\n\nA | Cikk | cikk.txt\nP | Kép\nA | Más | pic 36 theme vers\n", "m",
                               &menu, &error))
      << error;
  ASSERT_EQ(menu.entries.size(), 4u);
  EXPECT_EQ(menu.entries[1].source, "cikk.txt");
  EXPECT_EQ(menu.entries[3].pictures, std::vector<int>{36});
  EXPECT_EQ(menu.entries[3].theme, "vers");
  // The flag says whether the last line keeps its CR LF. It is a parameter because the section
  // menus differ in this: those of sections 1 and 10 end without one.
  const std::string withEnd = SectionMenuChunk(menu, true), without = SectionMenuChunk(menu, false);
  EXPECT_EQ(withEnd.size(), 4u * 33);
  EXPECT_EQ(without.size(), 4u * 33 - 2);
  // An entry is 30 bytes of title, filled with blanks, then the kind digit and CR LF: "Cikk" and
  // 26 blanks, 1 for an article. The heading's digit is 0, at offset 30 of the first entry.
  EXPECT_EQ(withEnd.substr(33, 33), "Cikk" + std::string(26, ' ') + "1\r\n");
  EXPECT_EQ(withEnd.substr(30, 3), "0\r\n");
}

TEST(Menus, BadLinesAreRefused) {
  SectionMenu menu;
  std::string error;
  // Refused in turn: an unknown kind letter, a title of 31 characters where 30 fit, a source file
  // on a picture entry, "pic" without a number, and a source file together with options that apply
  // to a generated article.
  EXPECT_FALSE(ParseSectionMenu("X | what\n", "m", &menu, &error));
  EXPECT_FALSE(ParseSectionMenu("A | " + std::string(31, 'x') + "\n", "m", &menu, &error));
  EXPECT_NE(error.find("31 characters"), std::string::npos) << error;
  EXPECT_FALSE(ParseSectionMenu("P | Kép | kep.txt\n", "m", &menu, &error));
  EXPECT_FALSE(ParseSectionMenu("A | Cikk | pic\n", "m", &menu, &error));
  EXPECT_FALSE(ParseSectionMenu("A | Cikk | a.txt pic 34\n", "m", &menu, &error));
}

// The item scan of the readers: 76 counted characters break a line, an empty line does not
// count, and bytes inside an item are not scanned for line ends.
TEST(MainMenuScan, CountsLinesAsTheReadersDo) {
  // The white byte both opens and closes an item's title; the yellow one is there to show that
  // colour bytes take no column.
  const std::string w(1, static_cast<char>(kColourWhite)), y(1, static_cast<char>(kColourYellow));
  std::string text;
  text += y + "1" + y + " " + w + "Egy" + w + "\r\n";  // line 1: the item after 2 counted characters
  text += "\r\n";                                      // an empty line: not counted
  text += std::string(76, '-') + "\r\n";               // 76 characters: one line, the CR adds none
  text += std::string(80, '=') + "\r\n";               // 80: broken after 76, so two lines
  text += "   " + w + "Kettő" + w + "\r\n";
  // Four lines to a page, chosen so that the text before the second item fills the first page
  // exactly.
  const auto items = ScanMainMenuItems(text, 4);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].page, 1);
  EXPECT_EQ(items[0].line, 1);
  EXPECT_EQ(items[0].column, 2);
  EXPECT_EQ(items[0].title, "Egy");
  // Lines 1, 2 (the 76), 3 and 4 (the 80) fill page 1 of four lines; the item is on page 2.
  EXPECT_EQ(items[1].page, 2);
  EXPECT_EQ(items[1].line, 1);
  // The column is the number of counted characters before the title: three blanks here, since the
  // white byte itself is not counted.
  EXPECT_EQ(items[1].column, 3);
}

TEST(MainMenuScan, AnItemWithoutItsCloseEndsWithTheText) {
  const std::string w(1, static_cast<char>(kColourWhite));
  // The closing white byte is missing, so the title runs to the end of the text instead of the
  // item being dropped.
  const auto items = ScanMainMenuItems("ab" + w + "cd", 17);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "cd");
}

// The lint weighs an item's whole text, past the 15 characters a reader shows and past the
// 255 that its string keeps.
TEST(MainMenuScan, KeepsTheWholeTitleOfALongItem) {
  const std::string w(1, static_cast<char>(kColourWhite));
  for (const size_t length : {size_t{20}, size_t{300}}) {
    const std::string title(length, 'x');
    // The second item shows that the scan goes on right after the first one's closing byte,
    // however long that title was.
    const auto items = ScanMainMenuItems("a" + w + title + w + " " + w + "B" + w, 17);
    ASSERT_EQ(items.size(), 2u) << length;
    EXPECT_EQ(items[0].title, title);
    EXPECT_EQ(items[1].title, "B") << length;
  }
}

// --- The generator ---------------------------------------------------------------------

ArticlePool SmallPool() {
  // Builds a pool with one opening, one closing and twelve body paragraphs, separated by blank
  // lines as the pool syntax wants. Numbering the paragraphs makes each of them a different text.
  SectionPool pool;
  std::string error;
  std::string source = "[style]\nwidth 60\nheads 2\nextras map\n[authors]\nÍró\n[heads]\nAlcím\n[open]\nNyitó bekezdés, "
                       "amely egy egész mondat.\n[close]\nZáró bekezdés.\n[body]\n";
  for (int i = 0; i < 12; ++i)
    source += "Ez a " + std::to_string(i + 1) + ". bekezdés, egész mondatokból, hogy a tördelő " +
              "sorokra vághassa, ahogy egy újság hasábjain szokás.\n\n";
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns something.
  EXPECT_TRUE(ParseSectionPool(source, "pool", &pool, &error)) << error;
  // The general pool is the one for articles that have no more specific one; it is returned by
  // value, so it outlives the local section pool.
  return pool.general;
}

TEST(Generator, ReachesExactSizesWithinTheLineWidth) {
  const ArticlePool pool = SmallPool();
  for (size_t size : {700u, 1500u, 2999u, 4000u, 9001u}) {
    // A fresh usage count for each size, so that no run depends on which paragraphs the runs
    // before it took.
    PoolUsage usage;
    ArticleRequest request;
    request.article = 5;
    request.title = "Egy cikk";
    request.size = size;
    std::string text, error;
    ASSERT_TRUE(GenerateArticle(pool, request, &usage, &text, &error)) << size << ": " << error;
    EXPECT_EQ(text.size(), size);
    std::istringstream lines(text);
    // The width is checked on the finished text, so it covers title, headings, extras and padding
    // too. getline cuts at LF and leaves the CR at the end of the line.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(DrawnWidth(line), 76) << line;
    // Reaching the size must not cut the text in the middle of a line: it has to end with a
    // complete CR LF.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }
}

TEST(Generator, SameRequestSameText) {
  const ArticlePool pool = SmallPool();
  ArticleRequest request;
  request.article = 9;
  request.title = "Cím";
  request.size = 3000;
  std::string a, b, error;
  // Two separate counts, both empty, so that the second run starts from the same state as the
  // first. With a shared one the repeat would see paragraphs already used and could choose others.
  PoolUsage u1, u2;
  ASSERT_TRUE(GenerateArticle(pool, request, &u1, &a, &error));
  ASSERT_TRUE(GenerateArticle(pool, request, &u2, &b, &error));
  EXPECT_EQ(a, b);
  // The variant asks for another draw of the same article at the same size. The builder needs this
  // when the first draw does not pack into its budget.
  request.variant = 1;
  ASSERT_TRUE(GenerateArticle(pool, request, &u2, &b, &error));
  EXPECT_NE(a, b);
}

TEST(Generator, TooSmallASizeIsAnError) {
  const ArticlePool pool = SmallPool();
  ArticleRequest request;
  request.article = 1;
  request.title = "Cím";
  // 100 bytes cannot hold the article's fixed parts. The generator has to say so and must not
  // return a text that is cut off or longer than asked.
  request.size = 100;
  std::string text, error;
  PoolUsage usage;
  EXPECT_FALSE(GenerateArticle(pool, request, &usage, &text, &error));
  EXPECT_NE(error.find("too few"), std::string::npos) << error;
}

TEST(Generator, PlacesPicturesWhereTheLintAllowsThem) {
  ASSERT_TRUE(IssueBuilt());
  const ArticlePool pool = SmallPool();
  // A copy of the whole built issue, so that one article can be replaced and linted among its real
  // neighbours while the shared issue stays untouched.
  BuiltTexts built = Issue();
  for (int picture : {13, 14, 15, 34, 35, 36, 37, 38, 39}) {
    ArticleRequest request;
    // Article 100 belongs to chunk 119, the one overwritten below: articles start at chunk 20, so
    // the chunk is the article's number plus 19.
    request.article = 100;
    request.title = "Képes cikk";
    request.pictures = {picture};
    request.size = 3500;
    PoolUsage usage;
    std::string error;
    ASSERT_TRUE(GenerateArticle(pool, request, &usage, &built.chunks[119].text, &error)) << picture << ": " << error;
    EXPECT_NE(built.chunks[119].text.find(static_cast<char>(kPictureLink)), std::string::npos);
    // Comparing with an empty vector, rather than asking whether the list is empty, makes gtest
    // print the problems themselves when it fails.
    EXPECT_EQ(LintTexts(built), std::vector<std::string>{}) << "picture " << picture;
  }
}

// --- Sentence templates ----------------------------------------------------------------

TEST(Templates, ChoicesAndSlotsExpandWithinTheirAlternatives) {
  SentenceTemplate t;
  std::string error;
  // The text is already in the readers' code page, hence the hex escapes. Choices may nest, a
  // choice may have an empty alternative, and parentheses without a bar are kept as text. @Aplace@
  // puts the definite article before the place's name.
  ASSERT_TRUE(ParseTemplate("(egy|két|(nagy|kis) három) (ajtó|kapu) (nagyon |)r\xA0gi (a sz\x82l) @Aplace@ el\x94tt.", "f:1", &t, &error)) << error;
  EXPECT_EQ(CountExpansions(t), 16u);  // (1 + 1 + 2) * 2 * 2; "(a szél)" is text
  SlotFillers f;
  f.places = {"Orkav\xA0r", "Kelmed"};
  std::set<std::string> seen;
  // With a fixed seed the outcome is the same on each run. 400 draws for 32 possible sentences
  // leave ample room to meet them all.
  Random rng(7);
  for (int i = 0; i < 400; ++i) {
    const std::string s = ExpandTemplate(t, f, &rng);
    seen.insert(s);
    // The two names test both forms of the article: Orkavár begins with a vowel and takes "az",
    // Kelmed takes "a".
    EXPECT_TRUE(s.find("(a sz\x82l) az Orkav\xA0r el\x94tt.") != std::string::npos ||
                s.find("(a sz\x82l) a Kelmed el\x94tt.") != std::string::npos) << cp::ToUtf8(s);
    EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;  // the first letter in upper case
    EXPECT_EQ(s.find("  "), std::string::npos) << s;  // an empty alternative leaves no double space
  }
  EXPECT_EQ(seen.size(), 32u);  // 16 sentences, each with either place
  // Two generators with the same seed must give the same sentence: the expansion may take its
  // choices from nothing but the generator it is handed.
  Random again(7), other(7);
  EXPECT_EQ(ExpandTemplate(t, f, &again), ExpandTemplate(t, f, &other));
}

TEST(Templates, SyntaxErrorsSayWhereAndWhat) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Covers both ways in which brackets fail to match, a bar outside a choice, a slot that is not
  // closed, a slot name that is not known, and a template without any text.
  const Case cases[] = {
      {"(a|b", "not closed"},       {"a) b", "without its"},       {"a | b", "outside a choice"},
      {"a @place b", "not closed"}, {"a @hely@ b", "unknown slot"}, {"", "empty template"},
  };
  for (const Case& c : cases) {
    SentenceTemplate t;
    std::string error;
    EXPECT_FALSE(ParseTemplate(c.text, "pools/x.txt:12", &t, &error)) << c.text;
    EXPECT_NE(error.find("pools/x.txt:12"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
  // In a pool, the line of the template's start.
  SectionPool pool;
  std::string error;
  EXPECT_FALSE(ParseSectionPool("[authors]\nA\n[sentences]\nJó mondat.\n\nRossz (mondat\n  folytatva.\n", "pools/p.txt", &pool, &error));
  EXPECT_NE(error.find("pools/p.txt:6"), std::string::npos) << error;
}

TEST(Templates, EachArticleHasItsOwnInventedNames) {
  // A name joins one piece from each line, so these lists give 5 * 4 = 20 different names.
  const std::vector<std::vector<std::string>> parts{{"kar", "zel", "mor", "tin", "bal"}, {"dor", "vin", "gal", "ros"}};
  std::set<std::string> all;
  for (int article = 10; article < 13; ++article) {
    const std::vector<std::string> names = AllocateNames(parts, 6, article, 1);
    ASSERT_EQ(names.size(), 6u);
    for (const std::string& name : names) {
      EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
      // insert reports false for a name already in the set, so this catches a repeat within one
      // article as well as between articles.
      EXPECT_TRUE(all.insert(name).second) << name << " in two articles";
    }
    // The same arguments must give the same names again. Tests rely on that when they ask
    // FillersFor for an article's names after it was generated.
    EXPECT_EQ(names, AllocateNames(parts, 6, article, 1));
  }
  // 20 names make 3 runs of 6: article 13 takes article 10's again.
  EXPECT_EQ(AllocateNames(parts, 6, 13, 1), AllocateNames(parts, 6, 10, 1));
  // With a single line both halves come from it: 2 * 2 = 4 names, and the request takes all of
  // them.
  EXPECT_EQ(AllocateNames({{"ba", "ka"}}, 4, 0, 1).size(), 4u);  // one line: two of its pieces
  EXPECT_EQ(DefiniteArticle("Orkav\xA0r"), "az");
  EXPECT_EQ(DefiniteArticle("\x90jf\x82l"), "az");  // É
  EXPECT_EQ(DefiniteArticle("Kelmed"), "a");
  EXPECT_EQ(WithDefiniteArticle("Kelmed"), "a Kelmed");
  EXPECT_EQ(WithDefiniteArticle("Orkav\xA0r"), "az Orkav\xA0r");
  EXPECT_EQ(WithDefiniteArticle("A Var\xA0zsl\xA2 Kapuja"), "A Var\xA0zsl\xA2 Kapuja");  // its own article
  EXPECT_EQ(WithDefiniteArticle("Az Ac\x82lsas"), "Az Ac\x82lsas");
  EXPECT_EQ(WithDefiniteArticle("Alkony"), "az Alkony");  // a word that begins with A
}

// --- Prose and the repetition limits ----------------------------------------------------

TEST(Prose, ParagraphsAreRunningTextNotTables) {
  // Mixes prose with things that look like it. F4h and F5h are the colour bytes of {y} and {c},
  // which must vanish from the paragraph's text; the line break inside the paragraph becomes one
  // blank.
  const std::string text =
      "  \xDA\xC4\xC4\xBF\r\n"                      // a frame
      "     Els\x93 sor, amely folytat\xA2" "dik\r\n"   // a paragraph over two lines
      "  a m\xA0sodikon. Ez \xF4k\x82t\xF5 mondat.\r\n"
      "\r\n"
      "     processzor ...... 286\r\n"              // a dotted leader
      "  1 Orkav\xA0r   2 Kelmed\r\n"               // aligned columns
      "  Egy m\xA0sik bekezd\x82s.\r\n";
  const std::vector<ProseParagraph> p = ProseParagraphs(text);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].text, "Els\x93 sor, amely folytat\xA2" "dik a m\xA0sodikon. Ez k\x82t mondat.");
  EXPECT_EQ(p[0].line, 2);
  EXPECT_EQ(p[1].line, 7);
  EXPECT_EQ(Sentences(p[0].text), (std::vector<std::string>{"Els\x93 sor, amely folytat\xA2" "dik a m\xA0sodikon.", "Ez k\x82t mondat."}));
  // The period after a number, followed by a small letter, does not end the sentence; without
  // this, ordinals would split sentences and spoil the repetition counts.
  EXPECT_EQ(Sentences("A 3. szinten van. Itt!"), (std::vector<std::string>{"A 3. szinten van.", "Itt!"}));
  EXPECT_EQ(ProseParagraphs("  H\xA0t... ez is megvan.\r\n  Pont ....... 286\r\n").size(), 1u);  // an ellipsis is prose
}

TEST(Prose, TheLintNamesWhatRepeatsAndWhere) {
  ASSERT_TRUE(IssueBuilt());
  BuiltTexts built = Issue();
  // The number of problems before anything is spoiled, against which the allowed state at the end
  // is compared.
  const size_t before = RepetitionProblems(built).size();
  const std::string paragraph =
      "  Ez a bekezd\x82s k\x82tszer \xA0ll a sz\xA0mban, ami t\x94" "bb a megengedettn\x82l, mert hosszabb nyolcvan karakterr\x82l.\r\n";
  const std::string sentence = "  Ez a mondat h\xA0romszor szerepel, pedig hossz\xA3.\r\n";
  built.chunks[30].text = "\r\n" + paragraph + "\r\n" + sentence;
  built.chunks[31].text = paragraph + "\r\n" + sentence + "\r\n" + sentence;
  // Both fragments must occur in the same message, so that the text is tied to its places. An
  // empty second fragment matches any message, which the negative checks below use.
  auto has = [](const std::vector<std::string>& problems, const std::string& a, const std::string& b) {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.find(a) != std::string::npos && p.find(b) != std::string::npos;
    });
  };
  const std::vector<std::string> problems = RepetitionProblems(built);
  // The chunks hold code page bytes while the messages are UTF-8, so the expected fragments are
  // written with plain accented letters. Places are given by article, chunk and line.
  EXPECT_TRUE(has(problems, "a paragraph 2 times: \"Ez a bekezdés", "article 11 (chunk 30) line 2, article 12 (chunk 31) line 1"));
  EXPECT_TRUE(has(problems, "a sentence 3 times: \"Ez a mondat háromszor", "article 11 (chunk 30) line 4"));
  // Twice is allowed for a sentence; once for a paragraph.
  built.chunks[31].text = sentence;
  const std::vector<std::string> within = RepetitionProblems(built);
  EXPECT_FALSE(has(within, "Ez a bekezdés", ""));
  EXPECT_FALSE(has(within, "Ez a mondat", ""));
  // Less-or-equal, since overwriting two articles can remove problems that their old texts took
  // part in, but must not add any.
  EXPECT_LE(within.size(), before);
}

TEST(Generator, ComposesParagraphsWithinTheLimits) {
  SectionPool pool;
  std::string error;
  // The pool has no written body paragraphs, so the articles' prose has to come from the
  // templates. The two lines of place pieces give 4 * 3 = 12 different names.
  std::string source = "[authors]\nÍró\n[placeparts]\nkar zel mor tin\ndor vin gal\n[sentences]\n";
  const char* verbs[] = {"áll", "van", "fekszik", "látszik", "épült", "rejtőzik"};
  for (const char* verb : verbs)
    source += std::string("(A|Egy) (régi|rejtett|kicsi) (kapu|torony|kút) ") + verb + " @Aplace@ (mellett|közelében|szélén), (ahol|amerre) (senki|kevesen) (jár|járnak).\n";
  ASSERT_TRUE(ParseSectionPool(source, "pool", &pool, &error)) << error;
  // Counts what the articles so far have printed. The generator reads it through the request, and
  // the test has to add each finished text itself.
  IssueUsage issued;
  PoolUsage usage;
  std::set<std::string> places;
  for (int article = 1; article <= 6; ++article) {
    ArticleRequest request;
    request.article = article;
    request.title = "Cikk";
    request.size = 2500;
    request.issued = &issued;
    std::string text;
    ArticleFit fit;
    ASSERT_TRUE(GenerateArticle(pool.general, request, &usage, &text, &error, &fit)) << error;
    EXPECT_EQ(text.size(), 2500u);
    EXPECT_GT(fit.composed, 0) << article;
    // Must follow each article before the next is generated; otherwise the next one could not know
    // which sentences are already used up.
    issued.AddText(text);
    // FillersFor returns the names for the same pool, article number and title, so the test need
    // not search for them in the text.
    for (const std::string& p : FillersFor(pool.general, article, "Cikk").places) places.insert(p);
  }
  // The limit holds over the series as a whole, not just inside one article.
  for (const auto& [sentence, count] : issued.sentences) EXPECT_LE(count, kSentenceRepeats) << sentence;
  EXPECT_GT(places.size(), 8u);  // the articles' places differ
}

// Near an article's end, where no paragraph of three sentences fits any more, a shorter one
// is composed before a written paragraph would be printed a second time.
TEST(Generator, EndsWithAShorterParagraphRatherThanARepeat) {
  // One written paragraph against four templates: the generator would have to repeat the written
  // one soon if it could not compose paragraphs of its own.
  SectionPool pool;
  std::string error;
  std::string source =
      "[authors]\nÍró\n[placeparts]\nkar zel mor tin\ndor vin gal\n[body]\nEgyetlen írott bekezdés, "
      "amely rövid, de hosszabb nyolcvan karakternél, hogy a határ számoljon vele.\n[sentences]\n";
  const char* verbs[] = {"áll", "van", "fekszik", "látszik"};
  for (const char* verb : verbs)
    source += std::string("(A|Egy) (régi|rejtett|kicsi|messzi) (kapu|torony|kút|híd) ") + verb +
              " @Aplace@ (mellett|közelében|szélén|alatt), (ahol|amerre) (senki|kevesen|csak vándorok) (jár|járnak) "
              "(éjjel|nappal|ősszel|télen), (és|de) (mindig|néha) (csend|szél|köd) (van|fúj|ül) (ott|arra).\n";
  ASSERT_TRUE(ParseSectionPool(source, "pool", &pool, &error)) << error;
  IssueUsage issued;
  PoolUsage usage;
  int shortEndings = 0;
  for (int article = 1; article <= 24; ++article) {
    ArticleRequest request;
    request.article = article;
    request.title = "Cikk";
    // Sizes from 941 to 1884 bytes in steps of 41, so that the space left at the end of an article
    // differs from one to the next and different endings are tried.
    request.size = 900 + 41 * static_cast<size_t>(article);
    request.issued = &issued;
    std::string text;
    ArticleFit fit;
    ASSERT_TRUE(GenerateArticle(pool.general, request, &usage, &text, &error, &fit)) << error;
    EXPECT_EQ(text.size(), request.size);
    EXPECT_EQ(fit.repeated, 0) << article;
    const std::vector<ProseParagraph> paragraphs = ProseParagraphs(text);
    for (const ProseParagraph& p : paragraphs) {
      // Shorter paragraphs are left out because the repetition limit does not apply to them.
      if (DrawnWidth(p.text) > kParagraphLimit) {
        // Looks the paragraph up among the earlier articles, so it has to come before AddText
        // below; afterwards every paragraph would find itself.
        EXPECT_EQ(issued.paragraphs.count(p.text), 0u) << article << ": " << p.text;
      }
      // Counts paragraphs of one or two sentences. Those that contain the title are left out, as
      // the title line would otherwise be taken for a short paragraph.
      if (Sentences(p.text).size() < 3 && p.text.find("Cikk") == std::string::npos) ++shortEndings;
    }
    issued.AddText(text);
  }
  EXPECT_EQ(usage.body[0], 1);  // the written paragraph once, in the whole series
  EXPECT_GT(shortEndings, 0);
}

// --- Listings -----------------------------------------------------------------------------

TEST(Listings, MarkedListingsAreTakenOutAndWrapped) {
  IssueCopy copy;
  // Two listings in one article, the first with colour markers and an escaped brace, as an author
  // would write it for display.
  copy.Write("articles/zz_listing.txt",
             "Szöveg.\n%% listing pascal Proba\n{g}procedure Ki(X: Integer);\nbegin\n  WriteLn(X); {{ kiír }\nend;{c}\n"
             "%% end listing\n%% listing nasm Kicsi\n  mov ax, 13h\n  int 10h\n%% end listing\n");
  std::vector<Listing> listings;
  std::string error;
  ASSERT_TRUE(ExtractListings(copy.dir.string(), &listings, &error)) << error;
  // Looks a listing up by name, because the copy also holds the sample issue's own articles and
  // their order is not what is tested.
  auto found = [&](const std::string& name) {
    return std::find_if(listings.begin(), listings.end(), [&](const Listing& l) { return l.name == name; });
  };
  ASSERT_NE(found("Proba"), listings.end());
  EXPECT_EQ(found("Proba")->where, "articles/zz_listing.txt:2");
  // What is compiled is the listing without its markup: {g} and {c} are gone and the doubled brace
  // is a single one again, so that it opens a Pascal comment.
  EXPECT_EQ(found("Proba")->source, "procedure Ki(X: Integer);\nbegin\n  WriteLn(X); { kiír }\nend;\n");
  // A Pascal fragment gets a program header with its name, the units and an empty main block, so
  // that it compiles as a unit of its own. The nasm listing stays as it is.
  EXPECT_EQ(CompilableSource(*found("Proba")), "program Listing_Proba;\nuses Crt, Dos;\n" + found("Proba")->source + "\nbegin\nend.\n");
  ASSERT_NE(found("Kicsi"), listings.end());
  EXPECT_EQ(CompilableSource(*found("Kicsi")), "  mov ax, 13h\n  int 10h\n");
  // A source that already is a whole program must come back unchanged; a second header around it
  // would not compile.
  Listing program{"pascal", "P", "", "program P;\nbegin\nend.\n"};
  EXPECT_EQ(CompilableSource(program), program.source);

  struct Bad {
    const char* text;
    const char* says;
  };
  // The last pair shows that names must differ by more than case and that the language does not
  // separate them: a nasm "proba" collides with a pascal "Proba".
  const Bad bad[] = {
      {"%% listing pascal A\nx\n", "articles/zz_listing.txt:1: listing \"A\" not ended"},
      {"%% end listing\n", "without its listing"},
      {"%% listing cobol A\n%% end listing\n", "\"pascal NAME\" or \"nasm NAME\""},
      {"%% listing pascal 9a\n%% end listing\n", "not an identifier"},
      {"%% listing pascal Proba\n%% end listing\n%% listing nasm proba\n%% end listing\n", "a second listing"},
  };
  for (const Bad& b : bad) {
    // Each text replaces the file completely, so one fault at a time is in the copy and the
    // message can only be about that one.
    copy.Write("articles/zz_listing.txt", b.text);
    EXPECT_FALSE(ExtractListings(copy.dir.string(), &listings, &error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.text << " -> " << error;
  }
}

// --- The lint --------------------------------------------------------------------------

TEST(Lint, TheSampleIssuePasses) {
  EXPECT_EQ(LintTexts(Issue()), std::vector<std::string>{});
  EXPECT_EQ(RepetitionProblems(Issue()), std::vector<std::string>{});
}

// The pools hold enough templates that no generated article takes one twice, so that none
// says the same thing again in other words, and none ends in more than a few lines of
// trailing spaces.
TEST(SampleIssue, NoArticleTakesATemplateTwice) {
  for (int n = kFirstArticleChunk; n <= kChunkCount; ++n) {
    const auto& chunk = Issue().chunks[n];
    // Articles written by hand are skipped: they take no templates, so there is nothing to count.
    if (!chunk.generated) continue;
    EXPECT_EQ(chunk.sameTemplate, 0) << "chunk " << n << " (" << chunk.where << ")";
    // The filler is what the generator added in blanks to reach the exact size; 200 bytes are less
    // than three full lines of 76.
    EXPECT_LE(chunk.filler, 200u) << "chunk " << n << " (" << chunk.where << ")";
  }
}

// Each spoiled copy of the issue shows one fault that the lint must name.
TEST(Lint, FindsTheFaultsItIsFor) {
  ASSERT_TRUE(IssueBuilt());
  struct Spoil {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing and convert to it.
    void (*apply)(BuiltTexts&);
    const char* says;
  };
  // The menu of section s is chunk s + 9. Its entries are 33 bytes long with the kind digit at
  // offset 30, so 33 + 30 is the digit of the second entry. Removing byte 40 shortens the second
  // entry to 32 bytes and shifts what follows.
  const Spoil cases[] = {
      {"a 32-byte menu line", [](BuiltTexts& b) { b.chunks[12].text.erase(40, 1); }, "section 3 menu"},
      {"a kind digit 5", [](BuiltTexts& b) { b.chunks[11].text[33 + 30] = '5'; }, "kind '5'"},
      {"entry 1 not a heading", [](BuiltTexts& b) { b.chunks[13].text[30] = '1'; }, "entry 1 is not a heading"},
      {"a line of 77", [](BuiltTexts& b) { b.chunks[30].text.insert(0, std::string(77, 'x') + "\r\n"); }, "77 drawn characters"},
      {"an LF alone", [](BuiltTexts& b) { b.chunks[31].text.insert(b.chunks[31].text.begin(), '\n'); }, "without its CR"},
      {"99 pages", [](BuiltTexts& b) {
         std::string many;
         // 99 * 13 + 1 = 1288 lines, one more than 99 pages of 13 lines can hold.
         for (int i = 0; i < 99 * 13 + 1; ++i) many += "x\r\n";
         b.chunks[32].text = many;
       }, "pages of 13 lines"},
      {"item 11 on gfxread's first page", [](BuiltTexts& b) {
         std::string& m = b.chunks[4].text;
         // Searching backwards, the last white byte closes the last item and the one before it
         // opens that item, so this is where the item starts.
         const size_t at = m.rfind(static_cast<char>(kColourWhite), m.rfind(static_cast<char>(kColourWhite)) - 1);
         const size_t lineEnd = m.find("\r\n", at);
         // Takes the item with both its white bytes, so that the pairing of the others stays
         // intact after the move.
         const std::string item = m.substr(at, m.find(static_cast<char>(kColourWhite), at + 1) - at + 1);
         m.erase(at, item.size());
         // At the end of the first line the item falls on page 1, while the lint expects the last
         // item on page 2.
         m.insert(m.find("\r\n") , item);
         (void)lineEnd;
       }, "not 2"},
      {"a link on the page's first line", [](BuiltTexts& b) { b.chunks[40].text.insert(0, "  " + Bytes({249, '3', '6'}) + "\r\n"); }, "outside the page area"},
      {"a link over text", [](BuiltTexts& b) {
         std::string& t = b.chunks[41].text;
         // Starts on the second line, because a link on the first is a different fault, the one of
         // the case above. Here the text that follows lies where the picture is drawn.
         const size_t second = t.find("\r\n") + 2;
         t.insert(second, std::string(5, ' ') + Bytes({249, '3', '6'}));
       }, "covers text"},
      {"a link to picture 20", [](BuiltTexts& b) { b.chunks[42].text.insert(0, "\r\n  " + Bytes({249, '2', '0'})); }, "picture 20"},
      {"a link in the help", [](BuiltTexts& b) { b.chunks[9].text.insert(0, "\r\n  " + Bytes({249, '3', '6'})); }, "outside an article"},
  };
  for (const Spoil& spoil : cases) {
    // A fresh copy for each case, so that the faults do not add up and one cannot hide another.
    BuiltTexts built = Issue();
    spoil.apply(built);
    const std::vector<std::string> problems = LintTexts(built);
    // Has to be an ASSERT: the message below takes the first problem, which an empty list does not
    // have.
    ASSERT_FALSE(problems.empty()) << spoil.what;
    // One change can cause several problems, so it is enough that some message names the expected
    // one, at any position.
    const bool named = std::any_of(problems.begin(), problems.end(),
                                   [&](const std::string& p) { return p.find(spoil.says) != std::string::npos; });
    EXPECT_TRUE(named) << spoil.what << ": " << problems.front();
  }
}

// --- The sample issue --------------------------------------------------------------------

TEST(SampleIssue, MenusHoldTheCompiledInEntries) {
  ASSERT_TRUE(IssueBuilt());
  const BuiltTexts& issue = Issue();
  int articles = 0, pictures = 0;
  for (int s = 1; s <= kSectionCount; ++s) {
    const std::string& menu = issue.chunks[ChunkOfSectionMenu(s)].text;
    const int count = SectionEntryCount[s];
    EXPECT_EQ(menu.size(), UnpackedSize[ChunkOfSectionMenu(s)]);
    // For example, nine entries make 9 * 33 = 297 bytes. The two menus whose last line has no CR
    // LF are 2 bytes shorter.
    EXPECT_EQ(menu.size(), static_cast<size_t>(count) * 33 - (s == 1 || s == 10 ? 2 : 0)) << "section " << s;
    bool selectable = false;
    for (int k = 0; k < count; ++k) {
      const char kind = menu[static_cast<size_t>(k) * 33 + 30];
      articles += kind == '1';
      pictures += kind == '2';
      // A menu of headings alone would leave the reader nothing to choose, so at least one article
      // or picture is required in each section.
      selectable = selectable || kind == '1' || kind == '2';
      if (k == 0) {
        EXPECT_EQ(kind, '0') << "section " << s;
      }
    }
    EXPECT_TRUE(selectable) << "section " << s;
  }
  EXPECT_EQ(articles, 208);
  EXPECT_EQ(pictures, 18);
}

TEST(SampleIssue, MainMenuItemsLandOnTheirPagesInBothReaders) {
  ASSERT_TRUE(IssueBuilt());
  const std::string& menu = Issue().chunks[kMainMenuChunk].text;
  struct Reader {
    int lines, lastOnFirstPage;
  };
  // The two readers show 17 and 13 lines on a page. The first fits items 1 to 10 on page 1 and
  // leaves item 11 for page 2; the second fits 1 to 8 and leaves three.
  for (const Reader reader : {Reader{17, 10}, Reader{13, 8}}) {
    const auto items = ScanMainMenuItems(menu, reader.lines);
    ASSERT_EQ(items.size(), 11u);
    for (size_t k = 0; k < items.size(); ++k) {
      EXPECT_EQ(items[k].page, static_cast<int>(k) + 1 <= reader.lastOnFirstPage ? 1 : 2) << "item " << k + 1;
      // 15 characters are what a reader shows of an item, so a longer title would appear cut off.
      EXPECT_LE(items[k].title.size(), 15u);
    }
  }
}

TEST(SampleIssue, ArticlesUseEveryMarkupByteAndThePictureLinks) {
  ASSERT_TRUE(IssueBuilt());
  const BuiltTexts& issue = Issue();
  std::string all;
  for (int n = kFirstArticleChunk; n <= kChunkCount; ++n) all += issue.chunks[n].text;
  // The bytes behind {y}, {c}, {g}, {w}, {nop}, {bel}, {eof} and {pic}. Together with the checks
  // below this keeps the sample issue a test for all of the readers' markup.
  for (int b : {244, 245, 171, 232, 239, 7, 26, 249}) EXPECT_NE(all.find(static_cast<char>(b)), std::string::npos) << b;

  std::vector<int> linked;
  bool twoOnAPage = false, linkLast = false, colourAcrossPage = false;
  int longest = 0;
  for (int n = 20; n <= kChunkCount; ++n) {
    const std::string& t = issue.chunks[n].text;
    int line = 0, linksOnPage = 0, page = 0;
    // Zero in colourAtPageEnd means that no page end is pending. Text counts as cyan until its
    // first colour byte.
    uint8_t colourAtPageEnd = 0, lastColour = kColourCyan;
    for (size_t i = 0; i < t.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(t[i]);
      if (b == '\r') {
        ++line;
        // Remembers the colour in force when a page's 17th line ends, to see whether it carries
        // over to the next page.
        if (line % 17 == 0) colourAtPageEnd = lastColour;
      }
      if (line / 17 != page) {
        page = line / 17;
        linksOnPage = 0;
      }
      if (b == kColourYellow || b == kColourGreen || b == kColourWhite) lastColour = b;
      if (b == kColourCyan) {
        // A return to cyan proves the case if the page ended in another colour and at least one
        // line of the new page is already finished. On the page's first line it does not count.
        if (colourAtPageEnd != 0 && colourAtPageEnd != kColourCyan && line % 17 != 0) colourAcrossPage = true;
        lastColour = b;
        colourAtPageEnd = 0;
      }
      // The two digits must exist before they are read. Byte 249 followed by '3' and '6' gives 3 *
      // 10 + 6 = 36.
      if (b == kPictureLink && i + 2 < t.size()) {
        linked.push_back((t[i + 1] - '0') * 10 + (t[i + 2] - '0'));
        if (++linksOnPage == 2) twoOnAPage = true;
        // True when the link's three bytes are the last of the article, an edge case for a reader
        // that looks ahead for the digits.
        if (i + 3 == t.size()) linkLast = true;
      }
    }
    longest = std::max(longest, line);
  }
  for (int picture : {34, 35, 36, 37, 38, 39})
    EXPECT_NE(std::find(linked.begin(), linked.end(), picture), linked.end()) << picture;
  EXPECT_TRUE(std::any_of(linked.begin(), linked.end(), [](int p) { return p >= 13 && p <= 18; }));
  // No link may lead outside the two ranges. Above, all six of 34 to 39 have to be linked, but of
  // 13 to 18 just one.
  EXPECT_TRUE(std::all_of(linked.begin(), linked.end(), [](int p) { return (p >= 13 && p <= 18) || (p >= 34 && p <= 39); }));
  EXPECT_TRUE(twoOnAPage);
  EXPECT_TRUE(linkLast);
  EXPECT_TRUE(colourAcrossPage);
  EXPECT_GE(longest, 60);
}

// Searches a template to any depth: a slot answers for itself, any other node through its
// alternatives, and a node without alternatives gives false.
bool NamesAPlace(const std::vector<TemplateNode>& nodes) {
  return std::any_of(nodes.begin(), nodes.end(), [](const TemplateNode& n) {
    if (n.kind == TemplateNode::Kind::kSlot) return n.text == "place" || n.text == "Aplace";
    return std::any_of(n.alternatives.begin(), n.alternatives.end(), [](const auto& a) { return NamesAPlace(a); });
  });
}

// Every generated walkthrough has its own places, items, foes and heroes, and its text names
// them: a search for a game's places finds that game's walkthrough.
TEST(SampleIssue, EachWalkthroughNamesItsOwnWorld) {
  ASSERT_TRUE(IssueBuilt());
  const BuiltTexts& issue = Issue();
  int article = 0, checked = 0;
  std::vector<std::set<std::string>> worlds;
  for (int s = 1; s <= kSectionCount; ++s) {
    for (const MenuEntry& e : issue.menus[static_cast<size_t>(s - 1)].entries) {
      if (e.kind != '1') continue;
      // Counts articles through all the sections, before the filters below, because the running
      // number selects the chunk and the names. Counting after them would pair an article with
      // another one's text.
      ++article;
      // An entry with a source file is written by hand, so it has no invented names to look for.
      if (s != 10 || !e.source.empty()) continue;
      const ArticlePool& pool = issue.pools[9].For(e.title, e.theme);
      // The walkthroughs: articles whose templates name places.
      if (pool.parts.place.empty() ||
          !std::any_of(pool.sentences.begin(), pool.sentences.end(), [](const SentenceTemplate& t) { return NamesAPlace(t.nodes); }))
        continue;
      // Gives the names again from the same pool, number and title that the generator worked with,
      // so text and names can be compared without storing them.
      const SlotFillers f = FillersFor(pool, article, e.title);
      const std::string& text = issue.chunks[ChunkOfArticle(static_cast<uint16_t>(article))].text;
      int named = 0;
      for (const auto* list : {&f.places, &f.items, &f.foes, &f.heroes, &f.rooms})
        for (const std::string& name : *list) named += text.find(name) != std::string::npos;
      // Not every name has to appear, since the templates are drawn at random, but three are
      // enough to tell the article apart.
      EXPECT_GE(named, 3) << "article " << article;
      worlds.emplace_back(f.places.begin(), f.places.end());
      ++checked;
    }
  }
  // Guards the test itself: if the filters above let too few articles through, the loops would
  // otherwise pass without checking much.
  EXPECT_GE(checked, 20);
  for (size_t a = 0; a < worlds.size(); ++a)
    for (size_t b = a + 1; b < worlds.size(); ++b) {
      // Compares each pair once. Some overlap is tolerated because names can recur between
      // articles: of six places, up to three may be shared.
      size_t shared = 0;
      for (const std::string& place : worlds[a]) shared += worlds[b].count(place);
      EXPECT_LE(shared, worlds[a].size() / 2) << "walkthroughs " << a << " and " << b << " share their places";
    }
}

// What the directory states besides its printed rows, whatever rows the freeze chose: chunk
// 161 the largest in both columns, and chunk 42 the first whose offset passes 65,535.
TEST(SampleIssue, FrozenRowsKeepTheDirectorysOtherFacts) {
  for (int n = 1; n <= kChunkCount; ++n) {
    if (n == 161) continue;
    EXPECT_LT(PackedSize[n], PackedSize[161]) << "chunk " << n;
    EXPECT_LT(UnpackedSize[n], UnpackedSize[161]) << "chunk " << n;
  }
  // 65,535 is the largest value that an unsigned 16-bit number holds, so from chunk 42 on an
  // offset needs more than 16 bits.
  EXPECT_LE(ChunkOffset(41), 65535u);
  EXPECT_GT(ChunkOffset(42), 65535u);
}

// The same bytes again, with the packing on the calling thread alone.
TEST(SampleIssue, SameSourcesSameBytes) {
  BuiltTexts again;
  std::string error;
  ::setenv("QV_BUILD_THREADS", "1", 1);
  // The result is kept and checked only after the variable is removed: an ASSERT here would leave
  // the function and keep the setting for the tests that follow.
  const bool built = BuildTexts(SourceDir(), SizeSource::kDirectory, &again, &error);
  ::unsetenv("QV_BUILD_THREADS");
  ASSERT_TRUE(built) << error;
  for (int n = 1; n <= kChunkCount; ++n) {
    EXPECT_EQ(again.chunks[n].text, Issue().chunks[n].text) << n;
    // The packed bytes are compared as well, since a result that depended on the order of the
    // threads would show there and not in the text.
    EXPECT_EQ(again.chunks[n].packed, Issue().chunks[n].packed) << n;
  }
}

// The archive that the build wrote: the directory's size, and every chunk unpacks to exactly
// its size from its own bytes alone.
TEST(SampleIssue, BuiltArchiveSatisfiesTheDirectory) {
  const std::string archive = ReadFile(fs::path(BinDir()) / ".." / "issue10" / "qv#10.txt");
  // The slices below are cut out at the directory's offsets, so a file of the wrong size has to
  // stop the test before they are made.
  ASSERT_EQ(archive.size(), 855874u);
  std::vector<uint8_t> expected;
  std::string error;
  ASSERT_TRUE(WriteTextArchive(Issue(), &expected, &error)) << error;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t*>(archive.data())));
  for (uint16_t n = 1; n <= kChunkCount; ++n) {
    // The chunk alone, in a buffer of exactly its packed size: ASan sees any read past it.
    std::vector<uint8_t> packed(archive.begin() + ChunkOffset(n), archive.begin() + ChunkOffset(n) + PackedSize[n]);
    // One byte more than the expected size, so that a chunk which unpacks too far shows it in
    // r.produced.
    std::vector<uint8_t> text(UnpackedSize[n] + 1);
    const UnpackResult r = UnpackChunk(packed.data(), PackedSize[n], text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_TRUE(r.complete) << "chunk " << n;
    EXPECT_EQ(r.produced, UnpackedSize[n]) << "chunk " << n;
    EXPECT_LE(r.consumed, PackedSize[n]) << "chunk " << n;
    // A packed chunk may be shorter than its place in the directory; the rest of the place has to
    // be zeros.
    EXPECT_TRUE(std::all_of(packed.begin() + r.consumed, packed.end(), [](uint8_t b) { return b == 0; }))
        << "chunk " << n << " is padded with zeros after its end code";
  }
}

// --- The builder as a command ------------------------------------------------------------

TEST(Qvbuild, LintPassesAndBadArgumentsAreRefused) {
  const std::string qvbuild = BinDir() + "/qvbuild";
  // The exit codes separate three outcomes: 0 for an issue without problems, 2 for a command line
  // that is not understood, and 1 for a run that fails, here because the directory does not exist.
  EXPECT_EQ(ExitCode(qvbuild + " --lint " + SourceDir() + " 2>/dev/null"), 0);
  EXPECT_EQ(ExitCode(qvbuild + " --lint 2>/dev/null"), 2);
  EXPECT_EQ(ExitCode(qvbuild + " --nonsense a b 2>/dev/null"), 2);
  EXPECT_EQ(ExitCode(qvbuild + " --lint /nonexistent/issue 2>/dev/null"), 1);
}

TEST(Qvbuild, AChunkThatDoesNotFitIsNamed) {
  IssueCopy copy;
  // The help, rewritten to the same size in text that does not pack: it cannot fit its budget.
  std::string help = "{center}{y}SÚGÓ{c}\n";
  // A fixed start value gives the same text on each run. The unsigned arithmetic wraps at 32 bits
  // by definition, and the letters come from the upper half because the low bits of such a
  // generator repeat after short periods.
  uint32_t x = 12345;
  for (int line = 0; line < 40; ++line) {
    std::string text = "  ";
    for (int k = 0; k < 60; ++k) {
      x = x * 1103515245u + 12345u;
      text += static_cast<char>('a' + (x >> 16) % 26);
    }
    help += text + "\n";
  }
  help += "{pad}\n{pad}\n{pad}\n{pad}\n{pad}\n{pad}\n{pad}\n{pad}\n{pad}\n{pad}\n";
  copy.Write("texts/help.txt", help);
  BuiltTexts built;
  std::string error;
  EXPECT_FALSE(BuildTexts(copy.dir.string(), SizeSource::kDirectory, &built, &error));
  EXPECT_NE(error.find("chunk 9:"), std::string::npos) << error;
  EXPECT_NE(error.find("budget 1462"), std::string::npos) << error;
  // Shows that the text has its exact size, so the error is about the packed budget and not about
  // the length.
  EXPECT_NE(error.find("unpacked 2858 of 2858"), std::string::npos) << error;
}

// Section 1's paragraphs with every plain letter drawn at random: none of its articles packs
// into its budget however its paragraphs are drawn, and the first of them is named.
TEST(Qvbuild, AGeneratedArticleThatNoDrawFitsIsNamed) {
  IssueCopy copy;
  std::string pool = copy.Read("pools/section01.txt");
  bool paragraphs = false;
  uint32_t x = 777;
  size_t lineStart = 0;
  // Runs one step past the last character, so that a last line without a newline is handled too;
  // the condition below tests the index before it reads.
  for (size_t i = 0; i <= pool.size(); ++i) {
    if (i < pool.size() && pool[i] != '\n') continue;
    const std::string line = pool.substr(lineStart, i - lineStart);
    if (!line.empty() && line[0] == '[') {
      // Just the beginning of the header is compared, so that headers with something after the
      // word count too. Any other header switches the flag off, which leaves authors, headings and
      // settings as they were.
      paragraphs = line.rfind("[open", 0) == 0 || line.rfind("[body", 0) == 0 || line.rfind("[close", 0) == 0;
    } else if (paragraphs) {
      for (size_t k = lineStart; k < i; ++k) {
        // Replaces a letter by a letter, so lengths, line breaks and the bytes of accented letters
        // do not change. The pool still parses, and only its packing gets worse.
        if (pool[k] < 'a' || pool[k] > 'z') continue;
        x = x * 1103515245u + 12345u;
        pool[k] = static_cast<char>('a' + (x >> 16) % 26);
      }
    }
    lineStart = i + 1;
  }
  copy.Write("pools/section01.txt", pool);
  BuiltTexts built;
  std::string error;
  EXPECT_FALSE(BuildTexts(copy.dir.string(), SizeSource::kDirectory, &built, &error));
  // The article's number depends on the budgets, so just the form of the message is checked,
  // together with the number of draws that were tried.
  EXPECT_NE(error.find("(article "), std::string::npos) << error;
  EXPECT_NE(error.find("(best of 16 draws of its paragraphs)"), std::string::npos) << error;
}

TEST(Qvbuild, AMenuOfTheWrongLengthIsNamed) {
  IssueCopy copy;
  std::string menu = copy.Read("menus/section03.txt");
  // Cuts from the last article entry to the end of the file, which leaves eight of the nine
  // entries.
  menu.erase(menu.rfind("A |"));
  copy.Write("menus/section03.txt", menu);
  BuiltTexts built;
  std::string error;
  EXPECT_FALSE(BuildTexts(copy.dir.string(), SizeSource::kDirectory, &built, &error));
  // 8 * 33 - 2 = 262 bytes against 9 * 33 = 297. The message gives the number of entries as well,
  // because that is what an author can count in the source.
  EXPECT_NE(error.find("section03.txt: 8 entries make 262 bytes; the directory says 297 (9 entries)"), std::string::npos) << error;
}

}  // namespace
}  // namespace qvbuild
