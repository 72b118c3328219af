// The command flags shared by the section list, the pager and the main menu.
#include "core/commands.h"

#include "core/reader_state.h"
#include "core/screen_updates.h"
#include "input/mouse.h"
#include "platform/bios_keys.h"
#include "platform/dos.h"

namespace {

// The extended keys that set one command flag, in the list and in the pager alike.
struct KeyCommand {
  uint8_t code;
  uint8_t CommandFlags::*flag;
};
constexpr KeyCommand kExtendedKeys[] = {
    {bios::scan::kF1, &CommandFlags::cmdHelp},     {bios::scan::kHome, &CommandFlags::cmdHome},
    {bios::scan::kUp, &CommandFlags::cmdUp},       {bios::scan::kPgUp, &CommandFlags::cmdPageUp},
    {bios::scan::kLeft, &CommandFlags::cmdLeft},   {bios::scan::kRight, &CommandFlags::cmdRight},
    {bios::scan::kEnd, &CommandFlags::cmdEnd},     {bios::scan::kDown, &CommandFlags::cmdDown},
    {bios::scan::kPgDn, &CommandFlags::cmdPageDown},
};

}  // namespace

void ToggleSaveMode() {
  Reader.flags.saveMode = static_cast<uint8_t>(1 - Reader.flags.saveMode);
  DrawSaveButton();
}

void ClearCommandFlags() {
  const uint8_t saveMode = Reader.flags.saveMode;
  Reader.flags = CommandFlags{};
  Reader.flags.saveMode = saveMode;
}

uint8_t SetExtendedKeyCommand(uint8_t code) {
  for (const KeyCommand& k : kExtendedKeys) {
    if (k.code == code) {
      Reader.flags.*k.flag = 1;
      return 1;
    }
  }
  return 0;
}

bool ReadStepKey(uint8_t* code, uint8_t* extended) {
  int8_t notch = 0;
  if (WheelNotchDue()) {
    notch = TakeWheelNotch();
  } else if (dos::KeyPressed()) {
    *code = dos::ReadKey();
    if (*code == 0) *extended = dos::ReadKey();
    return true;
  } else {
    notch = TakeWheelNotch();
  }
  if (notch == 0) return false;
  const bool moves = Reader.sectionListActive == 1 || Reader.mainMenuActive == 1;
  *code = 0;
  if (moves) {
    *extended = notch < 0 ? bios::scan::kUp : bios::scan::kDown;
  } else {
    *extended = notch < 0 ? bios::scan::kPgUp : bios::scan::kPgDn;
  }
  return true;
}
