// The button images of the graphical reader's button bar: the buttons of
// presentation/presentation.h, and the help button that only this reader has.
#pragma once

#include <cstdint>

#include "presentation/presentation.h"

void LoadIcons();
void DrawIcon(uint16_t icon, uint16_t bx, uint16_t by);
void DrawHelpButton(bool enabled);
