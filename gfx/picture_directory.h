// The compiled-in directory of the picture file "qv#10.pic": packed piece sizes per picture.
#pragma once

#include <cstdint>

constexpr uint8_t kPictureCount = 39;
constexpr uint8_t kPictureWords = 12;

// Word numbers within a row, 1-based as the picture code counts them.
constexpr uint8_t kCountWord = 1;       // data pieces (9 for the 640 x 480 pictures); never read
constexpr uint8_t kHeaderPieceWord = 2; // packed bytes of the 800-byte header piece
constexpr uint8_t kFirstDataWord = 3;   // words 3 .. 12: packed bytes of data pieces 1 .. 10

// Row k - 1 describes picture k. Word w of the row is PictureDirectory[k - 1][w - 1].
extern const uint16_t PictureDirectory[kPictureCount][kPictureWords];

// Byte offset of picture k in the picture file: the packed sizes of every piece of the
// pictures before it. Numbers 0 and above 39 name no picture; they answer 0, so a caller
// that passes one on (a link whose digits are missing reads as 0) stays inside the table.
uint32_t PictureOffset(uint8_t k);

// Bytes that the whole picture file holds: the offset one past picture 39.
uint32_t PictureFileSize();
