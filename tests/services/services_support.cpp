// The saving and shell tests' issue: section 1 with articles, pictures and headings, texts
// with markup and picture links, packed by our packer; and headless runs of the readers.
#include "tests/services/services_support.h"

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/unpack.h"
#include "tests/support/fixture_issue.h"
#include "tests/support/gfx_machine.h"
#include "tools/packer/packer.h"

namespace svtest {
namespace {

// The entry count sets the length of the menu text: two headings, thirteen pictures and eleven
// articles make 26. SectionOneMenu numbers them from 1.
constexpr int kSectionOneEntries = 26;

// Adds numbered lines until the text reaches size - 2, then cuts it there and adds the line end,
// so the result is exactly UnpackedSize[n] bytes. With size 100, tag "Elso" and a 20-byte head,
// 37-byte lines give 57, 94, 131; the cut leaves 98, plus 2. The size must be at least 2, and a
// head longer than size - 2 loses its tail.
std::string Filled(std::string head, uint16_t n, const char* tag) {
  const size_t size = UnpackedSize[n];
  for (int i = 1; head.size() + 2 < size; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%s sor %03d: a szoveg tovabb megy.\r\n", tag, i);
    head += line;
  }
  // Every text ends with its line end, as the issue's texts do.
  head.resize(size - 2, ' ');
  return head + "\r\n";
}

// Kind digit of entry j of section 1.
char SectionOneKind(int j) {
  if (j == 1 || j == 4) return '0';
  if (j >= 5 && j <= kPictureEntryOf13) return '2';
  return '1';
}

std::string SectionOneMenu() {
  std::string t;
  for (int j = 1; j <= kSectionOneEntries; ++j) {
    char title[40];
    std::snprintf(title, sizeof title, "Elso rovat, %02d. sor", j);
    std::string line = title;
    // The kind digit has to stand in column 31, so the 19-character title is padded to 30.
    line.resize(30, ' ');
    t += line + SectionOneKind(j) + "\r\n";
  }
  // The last line lacks its line end, as the issue's section 1 does.
  t.resize(UnpackedSize[10]);
  return t;
}

}  // namespace

std::string ChunkText(uint16_t n) {
  switch (n) {
    case 9:
      // The literal breaks after \xF9 because a hex escape takes in every hex digit that follows;
      // joined, the 14 would become part of the escape.
      return Filled(
          "\xF4Segitseg\xF5\r\nKep a sugoban: \xF9"
          "14\r\n",
          n, "Sugo");
    case 10:
      return SectionOneMenu();
    case 20:
      // Every markup byte the texts know, and two links: picture 13, then picture 4.
      return Filled(
          "\xF4"
          "Elso cikk\xF5 cime\r\n"
          "Kepek: \xF9"
          "13 es \xF9"
          "04 itt.\r\n"
          "\xAB zold \xE8 feher \xEF\x07\x1A vege\r\n",
          n, "Elso");
    case 21:
      return Filled(
          "Masodik cikk\r\nKepek: \xF9"
          "04 majd \xF9"
          "13.\r\n",
          n, "Masodik");
    default:
      return qvtest::FixtureChunkText(n);
  }
}

const std::string& Archive() {
  // Built on the first call and kept until the program ends, so callers may hold the reference. If
  // a check throws, the next call builds again.
  static const std::string archive = [] {
    std::string out;
    for (uint16_t n = 1; n <= kChunkCount; ++n) {
      const std::string text = ChunkText(n);
      if (text.size() != UnpackedSize[n])
        throw std::runtime_error("test chunk " + std::to_string(n) + " has the wrong size");
      std::vector<uint8_t> packed =
          qvpack::Pack(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      if (packed.size() > PackedSize[n])
        throw std::runtime_error("test chunk " + std::to_string(n) + " packs too large");
      // Zero padding brings each chunk to its full slot, so that the next one starts where
      // ChunkOffset looks for it.
      packed.resize(PackedSize[n], 0);
      out.append(packed.begin(), packed.end());
    }
    return out;
  }();
  return archive;
}

std::string UnpackFromArchive(uint16_t n) {
  const std::string& archive = Archive();
  const auto* packed = reinterpret_cast<const uint8_t*>(archive.data()) + ChunkOffset(n);
  std::vector<uint8_t> text(65536);
  // The input length is the whole slot, zero padding included; r.produced, not the buffer size,
  // gives the length of the text.
  const UnpackResult r = UnpackChunk(packed, PackedSize[n], text.data(), static_cast<uint32_t>(text.size()));
  if (!r.complete) throw std::runtime_error("chunk " + std::to_string(n) + " does not unpack");
  return std::string(reinterpret_cast<const char*>(text.data()), r.produced);
}

Issue MakeIssue(const std::string& tag, bool withPictures) {
  Issue issue;
  issue.base = qvtest::MakeTempDir("services-" + tag);
  issue.work = issue.base + "/work";
  issue.shots = issue.base + "/shots";
  // mkdir also fails on a folder that already exists, so base must be new.
  if (::mkdir(issue.work.c_str(), 0777) != 0 || ::mkdir(issue.shots.c_str(), 0777) != 0) {
    throw std::runtime_error("cannot make the folders under " + issue.base);
  }
  qvtest::WriteFile(issue.In("qv#10.txt"), Archive());
  if (withPictures) qvtest::WriteFile(issue.In("qv#10.pic"), gfxtest::FixturePictureFile());
  return issue;
}

// The script lies in base, outside work, so it stays out of a listing of the reader's folder; each
// run overwrites it. env is a copy, and the three settings below replace any the caller gave under
// the same names.
qvtest::RunResult RunReader(const Issue& issue, const std::string& program, const std::string& script,
                            std::map<std::string, std::string> env) {
  const std::string scriptPath = issue.base + "/script.txt";
  qvtest::WriteFile(scriptPath, script);
  env["QV_HOST"] = "headless";
  env["QV_SCRIPT"] = scriptPath;
  env["QV_SHOTS"] = issue.shots;
  return qvtest::RunProgram(program, {}, env, issue.work);
}

std::string ShotRow(const Issue& issue, const std::string& shot, const char* extension, int row) {
  const std::string text = qvtest::ReadFile(issue.Shot(shot + extension));
  size_t at = 0;
  for (int r = 1; r < row; ++r) {
    at = text.find('\n', at);
    if (at == std::string::npos) return "";
    ++at;
  }
  // A row counts only when a newline closes it; an unclosed last row comes back empty, like a
  // missing one.
  const size_t end = text.find('\n', at);
  return end == std::string::npos ? "" : text.substr(at, end - at);
}

int ShotAttribute(const Issue& issue, const std::string& shot, int column, int row) {
  const std::string line = ShotRow(issue, shot, ".attr", row);
  // Each cell is two hex digits: column 3 starts at offset 4 and needs a line of at least 6
  // characters. Columns count from 1.
  if (line.size() < static_cast<size_t>(column) * 2) return -1;
  return std::stoi(line.substr(static_cast<size_t>(column - 1) * 2, 2), nullptr, 16);
}

std::vector<uint8_t> ShotPixels(const Issue& issue, const std::string& shot) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = issue.Shot(shot + ".png");
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format must be set after the header is read and before PNG_IMAGE_SIZE, which depends on
  // it: 640 x 480 x 3 gives 921600 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (image.width != 640 || image.height != 480 ||
      !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    // A wrong size skips the finishing call that would release libpng's state, so it is freed
    // here.
    png_image_free(&image);
    return {};
  }
  return pixels;
}

std::string ShellProbe() { return qvtest::BinDir() + "/services_shell_probe"; }

std::string FolderListing(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  // readdir promises no order; sorting makes the result comparable with a fixed string. A folder
  // that cannot be opened gives the same empty string as an empty one.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

}  // namespace svtest
