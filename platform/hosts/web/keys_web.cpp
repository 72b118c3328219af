// The page's keys as the BIOS reports them: KeyboardEvent.code for the keys that type no
// character. Typed characters (KeyboardEvent.key) go through the model's KeyForTypedCharacter.
#include <string_view>

#include "platform/bios_keys.h"
#include "platform/hosts/web/host_web.h"

namespace plat::web {
namespace {

struct CodeKey {
  std::string_view code;
  BiosKey key;
};
// F12 is missing on purpose: it is the page's screenshot.
constexpr CodeKey kCodeKeys[] = {
    {"Enter", bios::keys::kEnter},    {"NumpadEnter", bios::keys::kEnter}, {"Escape", bios::keys::kEsc},
    {"Backspace", bios::keys::kBackspace}, {"Tab", bios::keys::kTab},      {"ArrowUp", bios::keys::kUp},
    {"ArrowDown", bios::keys::kDown}, {"ArrowLeft", bios::keys::kLeft},    {"ArrowRight", bios::keys::kRight},
    {"Home", bios::keys::kHome},      {"End", bios::keys::kEnd},           {"PageUp", bios::keys::kPgUp},
    {"PageDown", bios::keys::kPgDn},  {"Insert", bios::keys::kIns},        {"Delete", bios::keys::kDel},
    {"F1", bios::keys::kF1},          {"F2", bios::keys::kF2},             {"F3", bios::keys::kF3},
    {"F4", bios::keys::kF4},          {"F5", bios::keys::kF5},             {"F6", bios::keys::kF6},
    {"F7", bios::keys::kF7},          {"F8", bios::keys::kF8},             {"F9", bios::keys::kF9},
    {"F10", bios::keys::kF10},        {"F11", bios::keys::kF11},
};

}  // namespace

bool KeyForCode(std::string_view code, bool shift, BiosKey* key) {
  if (code == "Tab" && shift) {
    *key = bios::keys::kShiftTab;
    return true;
  }
  for (const CodeKey& c : kCodeKeys) {
    if (c.code == code) {
      *key = c.key;
      return true;
    }
  }
  return false;
}

}  // namespace plat::web
