// Each reader's start-up checks: memory, buffers, initial state, and the display (the
// text-mode reader's colour or monochrome choice, the graphical reader's VESA test).
#pragma once

void TextStartupChecks();
// The graphical reader's: memory floor, VESA, the text buffers, the initial reader state
// and the main menu's item table.
void DisplayStartupCheck();
