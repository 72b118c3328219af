// The farewell screens, which both readers show in text mode: a chunk printed through the
// console, and the fade of light grey that input cuts short.
#pragma once

#include <cstdint>

// Writes the loaded chunk (its number given) through the console from (1,1) in 7 on 0.
void PrintChunk(uint16_t chunk);

// 1 when a key (both bytes of an extended key are taken) or a button was seen; a click
// counts once it is released.
uint8_t InputSeen();
void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Light grey (DAC register 7) from level 63 down to 0 in steps of 50 ms, until input comes.
void FadeLightGrey();
