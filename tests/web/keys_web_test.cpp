// The web host's keys: KeyboardEvent.code for the keys that type no character, KeyboardEvent.key
// through the code page (the model's KeyForTypedCharacter) for the characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/bios_keys.h"
#include "platform/hosts/web/host_web.h"
#include "platform/machine/keyboard.h"

namespace {

using plat::KeyForTypedCharacter;
using plat::web::KeyForCode;

struct CodeCase {
  const char* code;
  bool shift;
  bios::Key key;
};

TEST(WebKeys, CodesOfTheDosKeyboard) {
  namespace k = bios::keys;
  const CodeCase cases[] = {
      {"Enter", false, k::kEnter},     {"NumpadEnter", false, k::kEnter}, {"Escape", false, k::kEsc},
      {"Backspace", false, k::kBackspace}, {"Tab", false, k::kTab},       {"Tab", true, k::kShiftTab},
      {"ArrowUp", false, k::kUp},      {"ArrowDown", true, k::kDown},     {"ArrowLeft", false, k::kLeft},
      {"ArrowRight", false, k::kRight}, {"Home", false, k::kHome},        {"End", false, k::kEnd},
      {"PageUp", false, k::kPgUp},     {"PageDown", false, k::kPgDn},     {"Insert", false, k::kIns},
      {"Delete", false, k::kDel},      {"F1", false, k::kF1},             {"F2", false, k::kF2},
      {"F10", false, k::kF10},         {"F11", false, k::kF11},
  };
  for (const CodeCase& c : cases) {
    bios::Key got{0xFF, 0xFF};
    ASSERT_TRUE(KeyForCode(c.code, c.shift, &got)) << c.code;
    EXPECT_EQ(got.ascii, c.key.ascii) << c.code;
    EXPECT_EQ(got.scan, c.key.scan) << c.code;
  }
}

TEST(WebKeys, CodesThatAreNotTheReadersStayThePages) {
  // F12 is the page's screenshot; letters and digits come as characters; modifiers alone are none.
  for (const char* code : {"F12", "KeyA", "Digit1", "ShiftLeft", "ControlLeft", "Numpad8", "Space", ""}) {
    bios::Key got{};
    EXPECT_FALSE(KeyForCode(code, false, &got)) << code;
  }
}

struct CharacterCase {
  char32_t c;
  uint8_t ascii, scan;
};

TEST(WebKeys, CharactersThroughTheCodePage) {
  // ASCII with its key's scan code on a US layout; the Hungarian letters as the code
  // page has them, with scan code 0 (typed with Alt and the keypad on a PC).
  const CharacterCase cases[] = {
      {U'a', 'a', 0x1E}, {U'A', 'A', 0x1E}, {U' ', ' ', 0x39}, {U'#', '#', 0x04}, {U'1', '1', 0x02},
      {U'ő', 0x93, 0},   {U'Ő', 0xA7, 0},   {U'ű', 0x96, 0},   {U'Ű', 0x98, 0},   {U'É', 0x90, 0},   {U'á', 0xA0, 0},
  };
  for (const CharacterCase& c : cases) {
    bios::Key got{};
    ASSERT_TRUE(KeyForTypedCharacter(c.c, &got)) << static_cast<uint32_t>(c.c);
    EXPECT_EQ(got.ascii, c.ascii) << static_cast<uint32_t>(c.c);
    EXPECT_EQ(got.scan, c.scan) << static_cast<uint32_t>(c.c);
  }
}

TEST(WebKeys, CharactersTheCodePageLacksOrControlsAreNotKeys) {
  for (char32_t c : {U'\n', U'\t', U'\x7F', U'€', U'中', U'\x1B'}) {
    bios::Key got{};
    EXPECT_FALSE(KeyForTypedCharacter(c, &got)) << static_cast<uint32_t>(c);
  }
}

}  // namespace
