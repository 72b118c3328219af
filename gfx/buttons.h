// The button images of the graphical reader's button bar.
#pragma once

#include <cstdint>

void LoadIcons();
void DrawIcon(uint16_t icon, uint16_t bx, uint16_t by);
void DrawPrevButton(bool enabled);
void DrawNextButton(bool enabled);
void DrawBackButton(bool enabled);
void DrawHelpButton(bool enabled);
void DrawSaveButton();
