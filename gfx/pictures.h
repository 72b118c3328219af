// Showing pictures of the picture store and exporting them as PCX files.
#pragma once

#include <cstdint>

void ShowPicture(uint8_t k, uint16_t x, uint16_t y);
void ShowFullScreenPicture(uint8_t k);
void DrawPictureAt(uint8_t k, uint16_t x, uint16_t y);
// After a shown picture: until a key or a button; F2 exports picture k.
void WaitAnyInput(uint8_t k);
void SavePictureAsPcx(uint8_t k);
