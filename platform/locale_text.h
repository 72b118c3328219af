// Text for the user: the character set of the user's locale, the code page's glyphs in it,
// and the stand-ins for glyphs that the set lacks. Every writer of console text uses it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lt {

// The character set that the environment's locale names (LC_ALL, then LC_CTYPE, then
// LANG), as nl_langinfo(CODESET) reports it: "UTF-8", "ISO-8859-2", "ANSI_X3.4-1968" for
// C and POSIX. A locale that does not exist on the system counts as C. Read once.
struct Charset {
  std::string name;
  bool utf8 = true;
};
const Charset& UserCharset();

// One glyph as bytes of a character set.
struct GlyphBytes {
  char data[4] = {};
  uint8_t length = 0;
};
using GlyphTable = std::array<GlyphBytes, 256>;

// The code page's glyphs in the user's set: in UTF-8 as they are, in another set converted
// (iconv), and where the set has no form of a glyph, its stand-in. Made once; after
// PrepareUserText it may be read from a signal handler.
const GlyphTable& UserGlyphs();
void PrepareUserText();

// The one character that stands in for c where a character set lacks it: box drawing as
// + - |, blocks as #, an accented letter without its accent, other signs by their look
// (∙ as ., ≈ as ~), anything else as ?.
char StandIn(char32_t c);

// The VT100 line-drawing character (terminfo's acsc names) of a box-drawing glyph: ─ q,
// │ x, ┌ l, ┐ k, └ m, ┘ j, ├ t, ┤ u, ┬ w, ┴ v, ┼ n; double and mixed lines by the
// single line of their shape. 0 for anything else.
char LineDrawingName(char32_t c);

// The same conversion for a given set (the user's one is UserGlyphs), for tests and tools.
GlyphTable GlyphsFor(const std::string& charset);

// UTF-8 text (a start-up report, a usage text, the screen that stays) in the user's set:
// unchanged in a UTF-8 locale; otherwise each character converted or, where the set
// lacks it, its stand-in. Invalid UTF-8 passes through unchanged.
std::string ForUser(std::string_view utf8);
std::string ForCharset(std::string_view utf8, const std::string& charset);

// What the user types, from the locale's set into UTF-8 (the terminal's input decoder reads
// UTF-8): a byte the set has no character for is dropped, an unfinished multi-byte
// character waits for the rest. Unchanged in a UTF-8 locale.
class TypedText {
 public:
  explicit TypedText(const std::string& charset);
  ~TypedText();
  TypedText(const TypedText&) = delete;
  TypedText& operator=(const TypedText&) = delete;
  std::string Feed(std::string_view bytes);

 private:
  void* cd_ = nullptr;  // the iconv descriptor, or none in UTF-8
  std::string pending_;
};

}  // namespace lt
