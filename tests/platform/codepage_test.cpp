// Tests of the code page: the Hungarian positions, the reverse table and UTF-8 conversion.
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

// Each pair is checked in both directions, so a letter changed in only one of the two tables fails
// here.
TEST(CodePage, HungarianLettersSitAtTheFontsPositions) {
  const struct {
    uint8_t byte;
    char32_t letter;
  } kCases[] = {
      {0x8D, U'Í'}, {0x8F, U'Á'}, {0x90, U'É'}, {0x93, U'ő'}, {0x95, U'Ó'}, {0x96, U'ű'},
      {0x97, U'Ú'}, {0x98, U'Ű'}, {0x9D, U'§'}, {0xA7, U'Ő'},
      // the letters that keep their CP437 places
      {0xA0, U'á'}, {0x82, U'é'}, {0xA1, U'í'}, {0xA2, U'ó'}, {0x94, U'ö'}, {0xA3, U'ú'},
      {0x81, U'ü'}, {0x99, U'Ö'}, {0x9A, U'Ü'},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(cp::ToUnicode(c.byte), c.letter) << std::hex << int(c.byte);
    EXPECT_EQ(cp::FromUnicode(c.letter), c.byte) << std::hex << int(c.byte);
  }
}

// Converts each of the 256 bytes to its character and back. Only two bytes return as another one,
// because they share a character with a second byte and the reverse lookup can name just one.
TEST(CodePage, EveryByteComesBackFromItsGlyph) {
  for (int b = 0; b < 256; ++b) {
    const int back = cp::FromUnicode(cp::ToUnicode(static_cast<uint8_t>(b)));
    if (b == 0x00) {
      EXPECT_EQ(back, 0x20) << "byte 0 shows as a space";
    } else if (b == 0x15) {
      EXPECT_EQ(back, 0x9D) << "the section sign of the texts is the font's 9Dh";
    } else {
      EXPECT_EQ(back, b) << std::hex << b;
    }
  }
}

TEST(CodePage, ControlsAndLookAlikes) {
  EXPECT_EQ(cp::ToUnicode(0x01), U'☺');
  EXPECT_EQ(cp::ToUnicode(0x1F), U'▼');
  EXPECT_EQ(cp::ToUnicode(0x7F), U'⌂');
  EXPECT_EQ(cp::ToUnicode(0xF9), U'∙');
  EXPECT_EQ(cp::ToUnicode(0xFA), U'·');
  EXPECT_EQ(cp::FromUnicode(U'\r'), 0x0D);
  EXPECT_EQ(cp::FromUnicode(U'\n'), 0x0A);
  // The two dots look nearly the same, so they are given by code point; mixing up 0xF9 and 0xFA
  // would be hard to see in the literals above.
  EXPECT_EQ(cp::FromUnicode(U'\u2219'), 0xF9);
  EXPECT_EQ(cp::FromUnicode(U'\u00B7'), 0xFA);
  // CP437 has sharp s at 0xE1 and Greek capital omega at 0xEA; beta and the ohm sign must reach
  // those same bytes.
  EXPECT_EQ(cp::FromUnicode(U'\u03B2'), 0xE1);
  EXPECT_EQ(cp::FromUnicode(U'\u2126'), 0xEA);
  // CP437's own letters at the replaced places have no byte here.
  for (char32_t gone : {U'ì', U'Å', U'ô', U'ò', U'û', U'ù', U'ÿ', U'¥', U'º', U'€', U'\U0001F600'}) {
    // -1 lies outside 0..255, so it can't be confused with a byte.
    EXPECT_EQ(cp::FromUnicode(gone), -1) << static_cast<unsigned>(gone);
  }
}

TEST(CodePage, Utf8BothWays) {
  // The length is passed explicitly, so the final zero byte is converted too and comes out as the
  // trailing space.
  const uint8_t bytes[] = {'T', 0xA1, 'M', ' ', 0x93, 0x96, 0xC4, 0xF9, 0x00};
  const std::string utf8 = cp::ToUtf8(bytes, sizeof bytes);
  EXPECT_EQ(utf8, "TíM őű─∙ ");
  std::string back, error;
  ASSERT_TRUE(cp::FromUtf8("Tölts de egy drivert. ŐŰ§\r\n", &back, &error)) << error;
  EXPECT_EQ(back, "T\x94lts de egy drivert. \xA7\x98\x9D\r\n");
}

TEST(CodePage, Utf8ErrorsNameTheCharacterAndOffset) {
  // Offsets count UTF-8 bytes, not characters, and point at the first byte of the bad sequence: in
  // the "français" case ç takes bytes 4 and 5, which puts ô at 10 rather than 9.
  const struct {
    std::string_view text;
    const char* error;
  } kCases[] = {
      {"abc\xC3", "invalid UTF-8 at byte offset 3"},
      {"ab\xC0\x80", "invalid UTF-8 at byte offset 2"},           // overlong NUL
      {"\xED\xA0\x80", "invalid UTF-8 at byte offset 0"},         // surrogate
      {"x\xF4\x90\x80\x80", "invalid UTF-8 at byte offset 1"},    // beyond U+10FFFF
      {"fran\xC3\xA7" "ais \xC3\xB4", "no code-page byte for U+00F4 'ô' at byte offset 10"},
      {"\xE2\x82\xAC", "no code-page byte for U+20AC '€' at byte offset 0"},
  };
  for (const auto& c : kCases) {
    std::string out, error;
    EXPECT_FALSE(cp::FromUtf8(c.text, &out, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
