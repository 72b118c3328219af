// Quitting: the farewell screen, the fade or the wait, and the farewell text that stays.
#include "services/quit.h"

#include <cstring>

#include "archive/archive.h"
#include "core/reader.h"
#include "core/reader_state.h"
#include "gfx/buttons.h"
#include "gfx/display.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "reader_config.h"
#include "text/farewell.h"
#include "text/text_screen.h"
#include "text/widgets.h"

namespace {


void BlankTextMemory(uint16_t segment) { std::memset(dos::TextMemory(segment), 0, dos::kTextMemorySize); }

void FreeTextBuffers() {
  dos::HeapFree(PackedBuffer, kPackedBufferSize);
  PackedBuffer = nullptr;
  dos::HeapFree(TextBuffer, kTextBufferSize);
  TextBuffer = nullptr;
}

}  // namespace

void FadeGrey() {
  Reader.lastKey = 0;
  FadeLightGrey();
}

void QuitReader() {
  if constexpr (cfg::kGraphical) {
    DrawIcon(3, 527, 12);  // the quit button pressed
    dos::Delay(300);
    dos::SetVideoMode(3);
    dos::SetCursorShape(0x2607);
    BlankTextMemory(dos::kColourSegment);
    LoadChunk(kFarewellScreenChunk);
    PrintChunk(kFarewellScreenChunk);
    FadeGrey();
    // The mode set clears the screen and brings back the default palette.
    dos::SetVideoMode(3);
    LoadChunk(kFarewellTextChunk);
    PrintChunk(kFarewellTextChunk);
    FreeTextBuffers();
    dos::HeapFree(MainMenuTable, kMainMenuTableBytes);
    MainMenuTable = nullptr;
    dos::SetCursorShape(0x0506);
  } else {
    MouseHide();
    BlankTextMemory(VideoSegment);
    LoadChunk(kFarewellScreenChunk);
    PrintChunk(kFarewellScreenChunk);
    // A monochrome screen has no light grey to fade: the farewell waits for the user.
    if (ColourDisplay == 1) {
      FadeGrey();
    } else {
      WaitAnyInput();
    }
    dos::SetVideoMode(3);
    LoadChunk(kFarewellTextChunk);
    PrintChunk(kFarewellTextChunk);
    // The command prompt starts on a fresh line.
    dos::ConWrite("\r\n");
    FreeTextBuffers();
    // The cursor keeps the shape that the mode set gave it.
  }
  dos::Halt(0);
}
