// The DOS shell: the command interpreter started from inside the reader.
#include "services/dos_shell.h"

#include <string>

#include "core/reader_state.h"
#include "gfx/display.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "reader_config.h"
#include "text/text_screen.h"

namespace {

constexpr uint16_t kCursorVisible = 0x0506;  // scan lines 5 to 6
constexpr uint16_t kCursorHidden = 0x2607;

// "Obi van, Kenobi! Nincs elég memória a COMMAND.COM futtatásához!" in code page 437.
constexpr char kNoMemoryMessage[] =
    "Obi van, Kenobi! Nincs el\x82g mem\xA2ria a COMMAND.COM futtat\xA0s\xA0hoz!";
constexpr char kNoInterpreterMessage[] = "De az is lehet, hogy nincs COMMAND.COM...";

// The interpreter that COMSPEC names, as it stands. A system without COMSPEC has the
// user's login shell in SHELL, which is what a user leaving for a prompt expects.
std::string InterpreterPath() {
  std::string path = dos::GetEnv("COMSPEC");
  if (path.empty()) path = dos::GetEnv("SHELL");
  return path;
}

// Runs the interpreter on the blank text screen with an empty command line and waits
// for it. When it could not be started, whatever the reason, both lines say so and one
// key (both bytes of an extended key) is taken before the reader goes on.
void RunInterpreter() {
  const std::string path = InterpreterPath();
  const bool started = !path.empty() && dos::Exec(path, "") == 0;
  if (started) return;
  dos::ConWrite(kNoMemoryMessage);
  dos::ConWrite("\r\n");
  dos::ConWrite(kNoInterpreterMessage);
  dos::ConWrite("\r\n");
  if (dos::ReadKey() == 0) dos::ReadKey();
}

}  // namespace

void StartDosShell() {
  if constexpr (cfg::kGraphical) {
    dos::SetVideoMode(3);
    dos::ConTextColor(7);
    dos::ConTextBackground(0);
    dos::ConClrScr();
    RunInterpreter();
    SetGraphicsMode();
    // The reset's answer is not kept: the reader goes on with the mouse it had.
    MouseReset();
    SetPointer(Reader.lastPointerX, Reader.lastPointerY);
  } else {
    MouseHide();
    dos::ConWindow(1, 1, 80, 25);
    SetTextColour(7);
    SetBackColour(0);
    dos::ConClrScr();
    dos::SetCursorShape(kCursorVisible);
    RunInterpreter();
    MouseShow();
    dos::SetCursorShape(kCursorHidden);
  }
  Reader.redrawRequest = 3;
}
