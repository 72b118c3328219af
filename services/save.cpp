// Saving the current article (and, in the graphical reader, help and pictures).
#include "services/save.h"

#include <string>

#include "archive/archive.h"
#include "core/codes.h"
#include "core/reader.h"
#include "core/reader_state.h"
#include "core/screen_updates.h"
#include "gfx/buttons.h"
#include "gfx/pictures.h"
#include "platform/dos.h"
#include "reader_config.h"
#include "text/widgets.h"

namespace {

constexpr uint8_t kKindArticle = 1;
constexpr uint8_t kKindPicture = 2;
constexpr uint8_t kPictureLinkByte = 249;
// The help text saves as if it were article -10: -10 + 19 is chunk 9.
constexpr int32_t kHelpArticle = -10;
// How long the save button shows the save before it shows saveMode again.
constexpr uint32_t kButtonPauseMs = 100;

const CatalogueEntry& CurrentEntry() { return EntryOf(Reader.currentSection, Reader.cursor); }

// A save made outside a section list (the article or help view) ends the save mode.
void EndSaveModeOutsideList() {
  if (Reader.sectionListActive == 0) Reader.flags.saveMode = 0;
}

// A save that fails part of the way removes its new file, so that an earlier file of the
// name stays as it was, and then stops the program as every failed file operation does.
[[noreturn]] void AbandonSave(dos::FileHandle file, int errorNumber) {
  dos::SaveAbandon(file);
  FatalIoStop(errorNumber);
}

// Writes the first length bytes of the TextBuffer under name, through a new file that takes
// the name only once it is complete; a name that could not be saved over stops the save
// before anything is touched.
void WriteTextFile(const std::string& name, uint32_t length) {
  dos::FileHandle file = dos::kNoFile;
  if (const int error = dos::SaveCreate(name.c_str(), &file); error != 0) FatalIoStop(error);
  uint32_t done = 0;
  if (const int error = dos::FileWrite(file, TextBuffer, length, &done); error != 0) AbandonSave(file, error);
  if (done < length) AbandonSave(file, dos::kShortWrite);
  if (const int error = dos::SaveFinish(file); error != 0) FatalIoStop(error);
}

// Loads chunk a + 19 and saves it under name; the chunk stays in the TextBuffer. The
// chunk is read before the new file exists, so a failed read leaves nothing behind.
// Answers the text's length.
uint32_t SaveChunkOf(int32_t a, const std::string& name) {
  const auto chunk = ChunkOfArticle(a);
  LoadChunk(chunk);
  const uint32_t length = TextLength(chunk);
  WriteTextFile(name, length);
  return length;
}

}  // namespace

void SaveCurrent() {
  const CatalogueEntry& entry = CurrentEntry();
  if constexpr (cfg::kGraphical) {
    if (entry.kind == kKindArticle || Reader.helpActive == 1) {
      int32_t a = entry.number;
      DrawSaveButton();
      std::string name = "qv10cikk." + ZeroPad3(a);
      if (Reader.helpActive == 1) {
        name = "qv10cikk.hlp";
        a = kHelpArticle;
      }
      const uint32_t length = SaveChunkOf(a, name);
      EndSaveModeOutsideList();
      // Every link exports once, in text order: a picture linked twice is written twice.
      for (uint32_t i = 1; i <= length; ++i) {
        if (TextByte(i) != kPictureLinkByte) continue;
        SavePictureAsPcx(static_cast<uint8_t>(PictureLinkNumber(i)));
        EndSaveModeOutsideList();
      }
      dos::Delay(kButtonPauseMs);
      DrawSaveButton();
    }
    if (entry.kind == kKindPicture && Reader.helpActive == 0) {
      DrawSaveButton();
      SavePictureAsPcx(static_cast<uint8_t>(entry.number));
      EndSaveModeOutsideList();
      dos::Delay(kButtonPauseMs);
      DrawSaveButton();
    }
  } else {
    // The text reader saves articles only; in help it acts on the entry under the cursor.
    if (entry.kind != kKindArticle) return;
    DrawSaveButton();
    SaveChunkOf(entry.number, "qv10cikk." + ZeroPad3(entry.number));
    EndSaveModeOutsideList();
    dos::Delay(kButtonPauseMs);
    DrawSaveButton();
  }
}

std::string ZeroPad3(int32_t n) {
  std::string text = std::to_string(n);
  // The padding looks at the low 16 bits only, as a signed number.
  const int16_t low = static_cast<int16_t>(n);
  if (low >= 1 && low <= 9) return "00" + text;
  if (low >= 10 && low <= 99) return "0" + text;
  return text;
}
