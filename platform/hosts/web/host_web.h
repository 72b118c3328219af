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

// The BIOS key for a typed character (KeyboardEvent.key): its byte in the code
// page, so that the Hungarian letters arrive as the reader knows them, then the model's
// KeyForCharacter. Answers false for characters the code page lacks and for control
// characters.
bool KeyForCharacter(char32_t c, BiosKey* key);

}  // namespace web
}  // namespace plat
