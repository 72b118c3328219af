// The conversion of console text into a character set: the code page's glyphs in
// ISO-8859-2 and ASCII, and the stand-ins for what a set lacks.
#include "platform/locale_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

TEST(LocaleText, StandInsByTheLookOfTheGlyph) {
  struct Case {
    char32_t c;
    char standIn;
    char lineDrawing;
  } const kCases[] = {
      {U'─', '-', 'q'}, {U'│', '|', 'x'}, {U'┌', '+', 'l'}, {U'┐', '+', 'k'}, {U'└', '+', 'm'},
      {U'┘', '+', 'j'}, {U'├', '+', 't'}, {U'┤', '+', 'u'}, {U'┬', '+', 'w'}, {U'┴', '+', 'v'},
      {U'┼', '+', 'n'}, {U'═', '-', 'q'}, {U'║', '|', 'x'}, {U'╔', '+', 'l'}, {U'╛', '+', 'j'},
      {U'╫', '+', 'n'}, {U'░', '#', 0},   {U'▒', '#', 0},   {U'▓', '#', 0},   {U'█', '#', 0},
      {U'▄', '#', 0},   {U'▀', '#', 0},   {U'▌', '#', 0},   {U'▐', '#', 0},   {U'ő', 'o', 0},
      {U'Ű', 'U', 0},   {U'Á', 'A', 0},   {U'é', 'e', 0},   {U'∙', '.', 0},   {U'≈', '~', 0},
      {U'a', 'a', 0},   {U'π', '?', 0},   {U'☺', '?', 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(lt::StandIn(c.c), c.standIn) << static_cast<unsigned>(c.c);
    EXPECT_EQ(lt::LineDrawingName(c.c), c.lineDrawing) << static_cast<unsigned>(c.c);
  }
}

// Code-page bytes and what they become in Latin-2 (Hungarian keeps every accent; what the
// set lacks loses its accent or gets a stand-in) and in ASCII.
TEST(LocaleText, TheCodePageInLatin2AndAscii) {
  struct Case {
    uint8_t byte;
    std::string latin2, ascii;
  } const kCases[] = {
      {0x93, "\xF5", "o"},  // ő
      {0xA7, "\xD5", "O"},  // Ő
      {0x96, "\xFB", "u"},  // ű
      {0x98, "\xDB", "U"},  // Ű
      {0xA0, "\xE1", "a"},  // á
      {0x82, "\xE9", "e"},  // é
      {0xA1, "\xED", "i"},  // í
      {0xA2, "\xF3", "o"},  // ó
      {0x94, "\xF6", "o"},  // ö
      {0xA3, "\xFA", "u"},  // ú
      {0x81, "\xFC", "u"},  // ü
      {0x83, "\xE2", "a"},  // â: Latin-2 has it
      {0x85, "a", "a"},     // à: Latin-2 has not
      {0xA4, "n", "n"},     // ñ
      {0xC4, "-", "-"},     // ─
      {0xB3, "|", "|"},     // │
      {0xDA, "+", "+"},     // ┌
      {0xDB, "#", "#"},     // █
      {0xDC, "#", "#"},     // ▄
      {0xF9, ".", "."},     // ∙
      {0x41, "A", "A"},    {0x00, " ", " "},
  };
  const lt::GlyphTable latin2 = lt::GlyphsFor("ISO-8859-2");
  const lt::GlyphTable ascii = lt::GlyphsFor("ANSI_X3.4-1968");
  const lt::GlyphTable utf8 = lt::GlyphsFor("UTF-8");
  for (const Case& c : kCases) {
    const auto text = [&c](const lt::GlyphTable& t) { return std::string(t[c.byte].data, t[c.byte].length); };
    EXPECT_EQ(text(latin2), c.latin2) << int{c.byte};
    EXPECT_EQ(text(ascii), c.ascii) << int{c.byte};
    EXPECT_EQ(text(utf8), cp::ToUtf8(std::string(1, static_cast<char>(c.byte)))) << int{c.byte};
  }
}

TEST(LocaleText, Utf8TextInEachSet) {
  const std::string text = "TÍM Árvíztűrő ┌─┐ █ € \xFF!";  // the last byte is not UTF-8
  EXPECT_EQ(lt::ForCharset(text, "UTF-8"), text);
  EXPECT_EQ(lt::ForCharset(text, "ISO-8859-2"), "T\xCDM \xC1rv\xEDzt\xFBr\xF5 +-+ # ? \xFF!");
  EXPECT_EQ(lt::ForCharset(text, "ANSI_X3.4-1968"), "TIM Arvizturo +-+ # ? \xFF!");
  // Latin-9 has Á, í and €, but neither ű nor ő.
  EXPECT_EQ(lt::ForCharset(text, "ISO-8859-15"), "T\xCDM \xC1rv\xEDzturo +-+ # \xA4 \xFF!");
}

// Typed bytes in the locale's set reach the input decoder as UTF-8.
TEST(LocaleText, TypedTextInUtf8) {
  struct Case {
    const char* charset;
    std::vector<std::string> reads;
    std::string utf8;
  } const kCases[] = {
      {"ISO-8859-2", {"\xF5\xDB\x1b[A"}, "őŰ\x1b[A"},
      {"ANSI_X3.4-1968",
       {"a\xF5"
        "b"},
       "ab"},
      {"UTF-8", {"\xC5", "\x91"}, "ő"},
      {"EUC-JP", {"x\xA4", "\xA2y"}, "xあy"},  // a character split over two reads
  };
  for (const Case& c : kCases) {
    lt::TypedText typed(c.charset);
    std::string out;
    for (const std::string& read : c.reads) out += typed.Feed(read);
    EXPECT_EQ(out, c.utf8) << c.charset;
  }
}

}  // namespace
