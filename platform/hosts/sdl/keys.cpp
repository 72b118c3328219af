// The window's keys as the BIOS reports them: the keys that type no character, and typed
// characters through the code page and the model's US layout.
#include <SDL.h>

#include "platform/bios_keys.h"
#include "platform/hosts/sdl/host_sdl.h"

namespace plat::sdl {
namespace {

struct NamedKey {
  SDL_Keycode keycode;
  BiosKey key;
};
// The keys that type no character, as the BIOS reports them. F12 is missing on purpose:
// it stays the window's own.
constexpr NamedKey kNamedKeys[] = {
    {SDLK_RETURN, bios::keys::kEnter},  {SDLK_KP_ENTER, bios::keys::kEnter},
    {SDLK_ESCAPE, bios::keys::kEsc},    {SDLK_BACKSPACE, bios::keys::kBackspace},
    {SDLK_TAB, bios::keys::kTab},       {SDLK_UP, bios::keys::kUp},
    {SDLK_DOWN, bios::keys::kDown},     {SDLK_LEFT, bios::keys::kLeft},
    {SDLK_RIGHT, bios::keys::kRight},   {SDLK_HOME, bios::keys::kHome},
    {SDLK_END, bios::keys::kEnd},       {SDLK_PAGEUP, bios::keys::kPgUp},
    {SDLK_PAGEDOWN, bios::keys::kPgDn}, {SDLK_INSERT, bios::keys::kIns},
    {SDLK_DELETE, bios::keys::kDel},    {SDLK_F1, bios::keys::kF1},
    {SDLK_F2, bios::keys::kF2},         {SDLK_F3, bios::keys::kF3},
    {SDLK_F4, bios::keys::kF4},         {SDLK_F5, bios::keys::kF5},
    {SDLK_F6, bios::keys::kF6},         {SDLK_F7, bios::keys::kF7},
    {SDLK_F8, bios::keys::kF8},         {SDLK_F9, bios::keys::kF9},
    {SDLK_F10, bios::keys::kF10},       {SDLK_F11, bios::keys::kF11},
};

struct PadKey {
  SDL_Scancode scancode;
  BiosKey key;
};
// The keypad with NumLock off: the cursor keys. SDL names these keys by their digits
// whatever the lock says, so they are found by scan code and the lock is asked.
constexpr PadKey kPadKeys[] = {
    {SDL_SCANCODE_KP_7, bios::keys::kHome},  {SDL_SCANCODE_KP_8, bios::keys::kUp},
    {SDL_SCANCODE_KP_9, bios::keys::kPgUp},  {SDL_SCANCODE_KP_4, bios::keys::kLeft},
    {SDL_SCANCODE_KP_6, bios::keys::kRight}, {SDL_SCANCODE_KP_1, bios::keys::kEnd},
    {SDL_SCANCODE_KP_2, bios::keys::kDown},  {SDL_SCANCODE_KP_3, bios::keys::kPgDn},
    {SDL_SCANCODE_KP_0, bios::keys::kIns},   {SDL_SCANCODE_KP_PERIOD, bios::keys::kDel},
};

}  // namespace

bool KeyForKeyDown(int32_t keycode, int32_t scancode, uint16_t modifiers, BiosKey* key) {
  for (const PadKey& p : kPadKeys) {
    if (p.scancode != scancode) continue;
    if (modifiers & KMOD_NUM) return false;  // the digit comes as a typed character
    *key = p.key;
    return true;
  }
  if (keycode == SDLK_TAB && (modifiers & KMOD_SHIFT)) {
    *key = bios::keys::kShiftTab;
    return true;
  }
  for (const NamedKey& n : kNamedKeys) {
    if (n.keycode == keycode) {
      *key = n.key;
      return true;
    }
  }
  return false;
}

}  // namespace plat::sdl
