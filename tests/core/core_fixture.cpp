// The test issue of the core's tests and the booted text-mode reader they run in.
#include "tests/core/core_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

#include "archive/archive.h"
#include "archive/chunk_directory.h"
#include "core/reader_state.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "services/startup.h"
#include "tests/support/fixture_issue.h"
#include "tests/support/run_program.h"
#include "tools/packer/packer.h"

namespace coretest {
namespace {

constexpr char kItemMark = '\xE8';

std::string Padded(std::string text, size_t size, char fill) {
  if (text.size() > size) throw std::runtime_error("test chunk text too long");
  text.resize(size, fill);
  return text;
}

// Main menu: items 1 .. 8 on the first page of 13 lines, 9 .. 11 on the second, every
// line holding text so that the item scan and the pager count the same lines.
std::string MenuText() {
  std::string t = " ZORBIKAN #10 menu\r\n";
  for (int k = 1; k <= 8; ++k) t += "   " + std::string(1, kItemMark) + MenuItemText(k) + kItemMark + " page one\r\n";
  for (int i = 0; i < 4; ++i) t += " .\r\n";
  for (int k = 9; k <= 11; ++k) t += " " + std::string(1, kItemMark) + MenuItemText(k) + kItemMark + "\r\n";
  // The rest of the chunk is byte 26, which is neither drawn nor a line.
  const size_t size = UnpackedSize[4];
  std::string tail = Padded(t, size - 2, '\x1A');
  return tail + "\r\n";
}

std::string HelpText() {
  std::string t;
  for (int i = 1; t.size() < UnpackedSize[9]; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "Help line %03d\r\n", i);
    t += line;
  }
  t.resize(UnpackedSize[9]);
  return t;
}

std::string SectionMenu(int s) {
  const std::string kinds = SectionKinds(s);
  std::string t;
  for (size_t j = 1; j <= kinds.size(); ++j) t += EntryTitle(s, static_cast<int>(j)) + kinds[j - 1] + "\r\n";
  // The last line may lack its line end, as section 1's does.
  t.resize(UnpackedSize[s + 9]);
  return t;
}

const std::string& TestArchive() {
  static const std::string archive = [] {
    std::string out;
    for (uint16_t n = 1; n <= kChunkCount; ++n) {
      const std::string text = IssueChunkText(n);
      std::vector<uint8_t> packed =
          qvpack::Pack(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      if (packed.size() > PackedSize[n]) throw std::runtime_error("test chunk " + std::to_string(n) + " too large");
      packed.resize(PackedSize[n], 0);
      out.append(packed.begin(), packed.end());
    }
    return out;
  }();
  return archive;
}

// The headless host leaves the text screen on standard output when the process ends, as
// the reader's farewell does; after the tests there is nothing to leave.
class LeaveNoScreen : public ::testing::Environment {
 public:
  void TearDown() override { plat::M().mode = plat::VideoMode::kNone; }
};
[[maybe_unused]] const auto* const kLeaveNoScreen = ::testing::AddGlobalTestEnvironment(new LeaveNoScreen);

void EnterIssueFolder() {
  static std::string dir;
  if (dir.empty()) {
    dir = qvtest::MakeTempDir("core");
    qvtest::WriteFile(dir + "/qv#10.txt", TestArchive());
  }
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
}

}  // namespace

std::string SectionKinds(int s) {
  std::string k(SectionEntryCount[s], '1');
  k[0] = '0';  // every section opens with its title line
  switch (s) {
    case 1:
      k[3] = '0';   // entry 4
      k[5] = '2';   // entry 6, a picture
      k[25] = '0';  // entry 26: headings after the last article
      break;
    case 2:
      k[1] = '0';  // entries 1 and 2 are headings
      k[6] = '2';  // entry 7, a picture
      k[8] = '5';  // entry 9: neither heading nor article nor picture
      break;
    case 3:
      k.assign(k.size(), '0');  // a section without a selectable entry
      break;
    case 10:
      for (int j : {14, 27, 40, 52}) k[j - 1] = '0';
      break;
    default:
      break;
  }
  return k;
}

std::string EntryTitle(int s, int j) {
  char title[40];
  std::snprintf(title, sizeof title, "Section %02d entry %03d", s, j);
  return Padded(title, 30, ' ');
}

std::string MenuItemText(int k) {
  static const char* const kItems[] = {"",           "Hirek",     "Jatekok",   "Programok",  "Zene",
                                       "Demo scene", "Grafika",   "Levelek",   "Humor",      "Egyeb",
                                       "Hardver",    "Kilepes"};
  return kItems[k];
}

std::string IssueChunkText(uint16_t n) {
  if (n == 4) return MenuText();
  if (n == 9) return HelpText();
  if (n >= 10 && n <= 19) return SectionMenu(n - 9);
  return qvtest::FixtureChunkText(n);
}

void BootReader(const std::string& script) {
  EnterIssueFolder();
  ::setenv("QV_HOST", "headless", 1);
  if (script.empty()) {
    ::unsetenv("QV_SCRIPT");
  } else {
    static int count = 0;
    const std::string path = "script-" + std::to_string(++count) + ".txt";
    qvtest::WriteFile(path, script);
    ::setenv("QV_SCRIPT", path.c_str(), 1);
  }
  static char name[] = "txtread";
  static char* argv[] = {name, nullptr};
  dos::Boot({"txtread", 200000, 1, argv});
  TextStartupChecks();
  MousePresent = MouseReset();
  dos::SetVideoMode(3);
  OpenIssueArchive(false);
  dos::SetCursorShape(0x2607);
  MouseShow();
}

void PutText(const std::string& text) {
  if (text.size() > kTextBufferSize) throw std::runtime_error("text longer than the TextBuffer");
  std::memset(TextBuffer, 0, kTextBufferSize);
  std::memcpy(TextBuffer, text.data(), text.size());
}

std::string ScreenRow(int row) {
  std::string out;
  const auto& cells = plat::M().text;
  for (int c = 1; c <= 80; ++c) out.push_back(static_cast<char>(cells[((row - 1) * 80 + (c - 1)) * 2]));
  return out;
}

uint8_t AttributeAt(int column, int row) { return plat::M().text[((row - 1) * 80 + (column - 1)) * 2 + 1]; }

std::string Keys(std::initializer_list<const char*> names) {
  std::string s;
  for (const char* n : names) s += std::string("key ") + n + "\n";
  return s;
}

}  // namespace coretest
