// The text side of the issue builder: every chunk of "qv#10.txt" from the sources in issue/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "tools/builder/texts/articles.h"
#include "tools/builder/texts/menus.h"

namespace qvbuild {

// How generated articles get their sizes: from the compiled-in directory (the normal build),
// or from a plan made afresh from the content (when the directory is being chosen).
enum class SizeSource { kDirectory, kPlan };

struct ChunkText {
  std::string text;             // the unpacked bytes
  std::vector<uint8_t> packed;  // our packer's stream, before padding
  bool generated = false;       // an article laid out by the generator
  int composed = 0;             // its paragraphs composed from sentence templates
  int repeated = 0;             // paragraphs it prints again, its pool being short of fresh ones
  int sameTemplate = 0;         // composed sentences whose template it had used already
  size_t filler = 0;            // bytes of empty lines and rule at its end
  std::string where;            // its source, for messages
};

struct BuiltTexts {
  std::array<ChunkText, kChunkCount + 1> chunks;  // index = chunk number; 0 unused
  std::array<SectionMenu, kSectionCount> menus;
  std::array<SectionPool, kSectionCount> pools;
  double planScale = 1;  // when planning: how the pools' sizes were scaled to the fixed sum
};

// Reads every source under sourceDir and builds the unpacked and packed form of all 227
// chunks. With kDirectory every text has exactly its UnpackedSize and every stream fits its
// PackedSize (a generated article that does not fit is drawn again, a few times, before
// the build fails); the message names the chunk, its packed size, its budget, and its
// unpacked size against the directory's.
bool BuildTexts(const std::string& sourceDir, SizeSource sizes, BuiltTexts* built,
                std::string* error);

// The archive: each stream padded with zeros after its end code to its PackedSize.
bool WriteTextArchive(const BuiltTexts& built, std::vector<uint8_t>* archive, std::string* error);

// Chooses the free rows of the directory from content built with kPlan: unpacked sizes as
// built, packed sizes of the form 16k + 6 that hold each stream and share out the slack that
// the fixed sums leave. Writes the directory's source file.
bool WriteFrozenDirectory(const BuiltTexts& built, const std::string& path, std::string* error);

// The lint of the texts: menus, main-menu pages, line widths, page counts, picture places.
// Answers the problems found (empty when there are none).
std::vector<std::string> LintTexts(const BuiltTexts& built);

// The repetition limits over the whole issue: a paragraph of more than 80 drawn characters
// twice, a sentence of more than 40 more than twice; each with its text and where it stands.
std::vector<std::string> RepetitionProblems(const BuiltTexts& built);

}  // namespace qvbuild
