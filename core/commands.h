// The command scheme that every mode shares: the one-step command flags, the extended keys
// that set them, and the save mode that survives their clearing.
#pragma once

#include <cstdint>

// Clears the command flags; saveMode keeps its value.
void ClearCommandFlags();
// saveMode := 1 - saveMode, and the save button shows it.
void ToggleSaveMode();
// Sets the command flag of an extended key code (F1 and the cursor keys); 1 when it had one.
uint8_t SetExtendedKeyCommand(uint8_t code);
