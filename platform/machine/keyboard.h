// The BIOS keyboard: its buffer of 15 keys, the two bytes of an extended key, and the
// keys of a US layout that typed characters come from.
#pragma once

#include <cstdint>

#include "platform/bios_keys.h"

namespace plat {

struct Machine;

// Key as the BIOS buffer holds it: ASCII code and scan code.
using BiosKey = bios::Key;

// PushKey answers false when the buffer is full.
bool PushKey(Machine& m, BiosKey key);
bool KeyWaiting(const Machine& m);  // a key in the buffer or the second byte of one read
int TakeKeyByte(Machine& m);        // next ReadKey byte, -1 when there is none

// The key for a code-page byte typed as a character: ASCII with the scan code of its key
// on a US layout (both characters of a key share its code), other printable bytes with
// scan code 0 (the accented letters, typed with Alt and the keypad). Answers
// false for bytes that are no printable character (C0 controls, DEL).
bool KeyForCharacter(uint8_t byte, BiosKey* key);
// The key for a character the user typed: its byte in the code page, then as
// KeyForCharacter; false for a character that the code page lacks or a control.
bool KeyForTypedCharacter(char32_t c, BiosKey* key);

// The key that Ctrl held with the key of character c makes (c from 40h to 5Fh, or a
// lower-case letter): the control code c AND 1Fh with that key's scan code.
bool KeyWithCtrl(uint8_t c, BiosKey* key);
// The key that Alt held with the key of character c makes: a letter gives 0 with the
// letter's scan code, the digits 1 .. 9 and 0 give 0 with scan codes 78h .. 81h.
bool KeyWithAlt(uint8_t c, BiosKey* key);

}  // namespace plat
