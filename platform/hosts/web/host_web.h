// The web host: the machine model on a <canvas> of the page that loads the program
// (web/reader.js), its keys and pointer from the page's events.
#pragma once

#include <string_view>

#include "platform/hosts/host.h"

namespace plat {

// The host itself; one per page.
Host* MakeWebHost();

namespace web {

// The BIOS key for a key the page reports by its KeyboardEvent.code (the keys of the DOS
// keyboard that type no character: Enter, Esc, arrows, function keys...). The page names
// the keypad's cursor keys (NumLock off) by the key they stand for ("ArrowUp"), and
// shift is Shift held. Answers false for other codes, and for F12, the page's own key.
bool KeyForCode(std::string_view code, bool shift, BiosKey* key);

// Typed characters (KeyboardEvent.key, SDL's text input) become keys through the model's
// KeyForTypedCharacter.

}  // namespace web
}  // namespace plat
