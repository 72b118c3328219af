// qvtool's view of an issue: the two data files, their chunks, catalogue and pictures, and the check.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/issue_tables.h"

namespace qvtool {

constexpr uint32_t kTextBufferSize = 60000;
constexpr uint32_t kHeaderPieceSize = 800;
constexpr uint32_t kDataPieceSize = 32768;

inline constexpr char kTextFileName[] = "qv#10.txt";
inline constexpr char kPictureFileName[] = "qv#10.pic";

// What chunk n is, in words: "article 38 (chunk 57)", "section 4 menu (chunk 13)", "help (chunk 9)".
std::string ChunkName(int n);

// The unpacked text of one chunk, or why it has none.
struct ChunkText {
  std::string text;
  std::string fault;  // empty when the chunk unpacked completely to its UnpackedSize
};

// Unpacks chunk n out of the whole archive file as the readers do (within its PackedSize and
// the 60,000-byte TextBuffer) and compares the result with the directory.
ChunkText DecodeChunk(std::string_view archive, int n);

// One line of a section menu, numbered the way both readers number it.
struct Entry {
  int section = 0, entry = 0;
  std::string title;  // the 30 title bytes, trailing spaces removed, code page
  int kind = 0;       // kind digit - 48: 0 heading, 1 article, 2 picture, anything else possible
  int number = 0;     // article number (kind 1) or picture number (kind 2), else 0
};

// The ten catalogues from the ten menu texts (menus[s - 1] is section s's chunk). Reads the
// compiled-in number of 33-byte lines from each; bytes past a short text read as 0, as in the
// readers' zero-filled buffer.
std::vector<Entry> BuildCatalogue(const std::array<std::string, kSectionCount>& menus);

// The kind in words: "heading", "article", "picture", or "kind N" for any other digit.
std::string KindName(int kind);

// A picture of the picture file, decoded from its pieces.
struct Picture {
  int width = 0, height = 0;
  std::array<uint8_t, 768> palette{};  // the header's bytes 32 .. 799: 8-bit red, green, blue
  std::vector<uint8_t> pixels;         // width x height palette indices, row by row
};

// Decodes picture k (1 .. 39) out of the whole picture file. Answers false with the first
// fault found (a piece past the end of the file, a piece that does not unpack or unpacks to
// the wrong size, a header whose size the pieces do not hold).
bool DecodePicture(std::string_view file, int k, Picture* picture, std::string* fault);

// Every fault of the two files: sizes against the directories, every chunk and piece
// unpacked within its limits, the text rules the readers rely on. Empty when all is well.
std::vector<std::string> CheckTextArchive(std::string_view archive);
std::vector<std::string> CheckPictureFile(std::string_view file);

// The text rules alone, for texts that unpacked: menus (33-byte lines, kind digits, line
// ends), the main menu's 11 items, article and picture numbering, page counts, line ends,
// line widths and picture links. chunks[n] is chunk n's text; index 0 is unused.
std::vector<std::string> CheckTextRules(const std::vector<std::string>& chunks);

}  // namespace qvtool
