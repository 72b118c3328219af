// The text screen as it is shown: the driver's pointer on the cells, the shots' text and
// attribute lines, and the screen that stays on the terminal when the program ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/locale_text.h"

namespace plat {

struct Machine;

// The cell (row * 80 + column) where the driver's text pointer is drawn: while it is
// visible in a text mode; else -1.
int TextPointerCell(const Machine& m);

// The cells as the screen shows them: text memory, and at TextPointerCell its
// attribute AND 77h XOR 77h (the driver's default screen and cursor masks 77FFh and
// 7700h). Text memory itself never holds the pointer.
std::array<uint8_t, dos::kTextMemorySize> PresentedText(const Machine& m);

// The text screen as shown, row by row: 25 lines of 80 characters (UTF-8, through the
// code page) and 25 lines of 80 attributes as two upper-case hex digits each; every
// line ends "\n".
std::string TextScreenLines(const Machine& m);
std::string AttributeLines(const Machine& m);

// The text screen as UTF-8 lines: rows up to the last one that holds text, trailing
// blanks (NUL and space) dropped. The screen that stays after the program ends.
std::string ScreenThatStays(const Machine& m);

// The same text written into out without allocating, for a signal handler; answers the
// bytes written. A capacity of kStayingCapacity always suffices. PrepareScreenText must
// have run once before (a host calls it when it opens).
constexpr size_t kStayingCapacity = 25 * (80 * 4 + 1);
size_t ScreenThatStaysInto(const Machine& m, char* out, size_t capacity);
void PrepareScreenText();

// The screen that stays as the user's terminal gets it: in the locale's character set,
// with stand-ins (lt::UserGlyphs); the hosts write this one. The form into a buffer takes
// any glyph table and is as safe in a signal handler as the one above.
std::string UserScreenThatStays(const Machine& m);
size_t ScreenThatStaysInto(const Machine& m, char* out, size_t capacity, const lt::GlyphTable& glyphs);

}  // namespace plat
