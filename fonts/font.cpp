// FontTable, turned from the glyph pictures of font_glyphs.inc into bytes while compiling.
#include "fonts/font.h"

#include <cstddef>

namespace {

// One row picture as its byte. consteval: a bad row is a compile error at that row.
template <std::size_t N>
consteval uint8_t GlyphRow(const char (&row)[N]) {
  const int bits = GlyphRowBits(std::string_view(row, N - 1));
  if (bits < 0) throw "glyph row must be 8 characters of '#' (ink) or '.' (paper)";
  return static_cast<uint8_t>(bits);
}

// A glyph is exactly 16 rows (the preprocessor refuses any other count); one mark per
// glyph in the source lets the build count them.
#define G(...) 1
constexpr char GlyphMarks[] = {
#include "fonts/font_glyphs.inc"
};
#undef G
static_assert(sizeof(GlyphMarks) == 256, "font_glyphs.inc must hold exactly 256 glyphs, 00h to FFh");

}  // namespace

#define G(r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15)                             \
  GlyphRow(r0), GlyphRow(r1), GlyphRow(r2), GlyphRow(r3), GlyphRow(r4), GlyphRow(r5), GlyphRow(r6),         \
      GlyphRow(r7), GlyphRow(r8), GlyphRow(r9), GlyphRow(r10), GlyphRow(r11), GlyphRow(r12), GlyphRow(r13), \
      GlyphRow(r14), GlyphRow(r15), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
constinit const uint8_t FontTable[256 * FontGlyphBytes] = {
#include "fonts/font_glyphs.inc"
};
#undef G
