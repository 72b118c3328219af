// Text operations that both readers use: the spaced title form, printing a chunk through
// the console, and the grey fade of the farewell screen.
#pragma once

#include <cstdint>
#include <string>

// "∙" then every character upper-cased (a..z only) followed by "∙"; at most 255 bytes.
std::string SpacedCaps(const std::string& text);

// Writes the loaded chunk (its number given) through the console from (1,1) in 7 on 0.
void PrintChunk(uint16_t chunk);

uint8_t InputSeen();
void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void FadeGrey();
