// The graphical reader's screen layout: the software pointer and the title and list areas.
#pragma once

#include <cstdint>

#include "presentation/presentation.h"

void HidePointer();
void ShowPointer();
void TrackPointer();
// Puts the software pointer's remembered and drawn position (start-up, after the shell).
void PlacePointer(uint16_t x, uint16_t y);

void ClearListArea();
