// The source notation of the texts: UTF-8 lines with {markers} for the reader's markup bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/reader_pages.h"

namespace qvbuild {

// The reader's markup bytes in paged text.
constexpr uint8_t kColourYellow = 244;  // {y}: 71 in gfxread, 14 in txtread
constexpr uint8_t kColourCyan = 245;    // {c}: 48 / 11, the colour every text starts in
constexpr uint8_t kColourGreen = 171;   // {g}: 95 / 10
constexpr uint8_t kColourWhite = 232;   // {w}: 255 / 14; opens and closes a main-menu item
constexpr uint8_t kSilent239 = 239;     // {nop}
constexpr uint8_t kSilent7 = 7;         // {bel}
constexpr uint8_t kSilent26 = 26;       // {eof}
constexpr uint8_t kPictureLink = 249;   // {pic NN}: followed by two digits

// Widest line the readers show: gfxread draws without wrapping, txtread's window wraps after 77.
using qvcommon::kPageWidth;
// Widest line of a console text (farewell): the 80th column would wrap before the CR LF.
constexpr int kConsoleWidth = 79;

enum class TextKind {
  kPaged,    // articles, help, main menu, notice: markup markers allowed, stray markup bytes refused
  kRunning,  // a paragraph's source line, wrapped later: paged text with no width of its own
  kConsole,  // farewell screen and text: printed raw, so no markup and no control bytes
  kPlain,    // section-menu titles: shown as they stand, no markers but {pad}
};

// One line as code-page bytes, without its CR LF.
struct TextLine {
  std::string bytes;
  std::vector<size_t> pads;  // byte offsets where {pad} stood, increasing
  bool endOfLine = true;     // false after {noeol}: the line is not ended by CR LF
  int sourceLine = 0;        // 1-based line in the source file, for messages
};

struct ParsedText {
  std::string where;  // the source's name, for messages
  TextKind kind = TextKind::kPaged;
  std::vector<TextLine> lines;
};

// True for the bytes that paged text treats as markup (never drawn).
bool IsMarkupByte(uint8_t b);

// The number of characters that the readers draw for a paged-text line: every byte except
// markup, with a picture link's two digits skipped as well.
int DrawnWidth(std::string_view bytes);

// Converts one source (the whole file) into lines. Lines starting with "%%" are comments.
bool ParseNotation(std::string_view source, const std::string& where, TextKind kind,
                   ParsedText* text, std::string* error);
bool ParseNotationFile(const std::string& path, const std::string& where, TextKind kind,
                       ParsedText* text, std::string* error);

// Converts a single line (no newlines) of a source; used for menu titles and pool text.
bool ParseNotationLine(std::string_view line, const std::string& where, int sourceLine,
                       TextKind kind, TextLine* out, std::string* error);

// The text with every {pad} empty: its natural size.
std::string JoinNatural(const std::vector<TextLine>& lines);

// The text grown to exactly `size` bytes by spaces at its {pad} points, each line kept to
// at most maxWidth drawn characters (0: its kind's width, 76, or 79 for console text). The
// deficit fills the pads in order, each taking what its line has room for. Fails with
// a message when the text is already longer than size or its pads cannot take the rest.
bool JoinToSize(const ParsedText& text, size_t size, std::string* out, std::string* error,
                int maxWidth = 0);

// Reads a whole file; false with a message naming it when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* contents, std::string* error);

}  // namespace qvbuild
