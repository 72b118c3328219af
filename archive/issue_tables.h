// The fixed tables that the readers, the builder and qvtool share: what each chunk of
// "qv#10.txt" holds and how many entries each section's menu has.
#pragma once

#include <cstdint>

#include "archive/chunk_directory.h"

// Chunks 1 .. 3 are the start screens (txtread shows them), chunk 8 is not used.
constexpr uint16_t kFirstStartScreenChunk = 1;
constexpr uint16_t kLastStartScreenChunk = 3;
constexpr uint16_t kMainMenuChunk = 4;
constexpr uint16_t kPictureNoticeTextChunk = 5;  // txtread pages it in place of a picture
constexpr uint16_t kFarewellScreenChunk = 6;
constexpr uint16_t kFarewellTextChunk = 7;
constexpr uint16_t kHelpTextChunk = 9;

constexpr int kSectionCount = 10;
constexpr uint16_t kFirstSectionMenuChunk = 10;  // section s's menu is chunk s + 9

constexpr uint16_t kArticleCount = 208;
constexpr uint16_t kFirstArticleChunk = 20;  // article k is chunk k + 19, the last one 227
static_assert(kFirstArticleChunk + kArticleCount - 1 == kChunkCount, "the articles end the archive");

constexpr uint16_t ChunkOfSectionMenu(int s) { return static_cast<uint16_t>(s + kFirstSectionMenuChunk - 1); }
constexpr uint16_t ChunkOfArticle(int k) { return static_cast<uint16_t>(k + kFirstArticleChunk - 1); }

// A section menu's line: 30 title bytes, the kind digit, CR LF.
constexpr int kSectionMenuLineBytes = 33;
constexpr int kSectionMenuTitleBytes = 30;

// Entries of each section's menu, sections 1 .. 10 (index 0 unused): the readers read this
// many lines of each menu chunk.
inline constexpr uint8_t SectionEntryCount[kSectionCount + 1] = {0, 26, 13, 9, 13, 16, 13, 13, 37, 35, 94};
