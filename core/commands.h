// The command scheme that every mode shares: the one-step command flags, the extended keys
// that set them, the save mode that survives their clearing, and the key readers' input
// with the mouse wheel in it.
#pragma once

#include <cstdint>

// Clears the command flags; saveMode keeps its value.
void ClearCommandFlags();
// saveMode := 1 - saveMode, and the save button shows it.
void ToggleSaveMode();
// Sets the command flag of an extended key code (F1 and the cursor keys); 1 when it had one.
uint8_t SetExtendedKeyCommand(uint8_t code);

// The key that a step's key reader reads, if any: a key that is waiting, or else one notch
// of the mouse wheel, read as the key that scrolls the screen the reader is on: Up or Down
// in a section list and the main menu, PgUp or PgDn in an article and in help (where Up
// would leave the page); a notch away from the user is Up or PgUp. Notches that the driver
// reported before a key was typed are read before it. Answers false when there is neither;
// else *code is the key's first byte, and for an extended key (0) *extended its second.
bool ReadStepKey(uint8_t* code, uint8_t* extended);
