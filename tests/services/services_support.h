// The test issue of the saving and shell tests, and runs of the real readers over it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace svtest {

// Section 1 of the test issue, by entry (the other sections are generated lines):
//   1 heading, 2 article 1, 3 article 2, 4 heading, 5 .. 17 pictures 1 .. 13 (the graphical
//   reader's numbers), 18 .. 26 articles 3 .. 11.
// Article 1 (chunk 20) holds every markup byte and links picture 13 and then picture 4;
// article 2 (chunk 21) links picture 4 and then picture 13; the help (chunk 9) links 14.
constexpr int kPictureEntryOf13 = 17;

// The text of chunk n: exactly UnpackedSize[n] bytes.
std::string ChunkText(uint16_t n);
// The whole archive, each chunk packed and padded to its PackedSize.
const std::string& Archive();
// Chunk n unpacked from the archive's bytes at its offset, apart from the reader.
std::string UnpackFromArchive(uint16_t n);

// A fresh folder holding the test issue (with the fixture picture file for gfxread),
// the folder the reader runs in.
struct Issue {
  std::string base;   // holds work/, shots/ and the script
  std::string work;   // the reader's current folder
  std::string shots;  // QV_SHOTS
  std::string In(const std::string& name) const { return work + "/" + name; }
  std::string Shot(const std::string& name) const { return shots + "/" + name; }
};
Issue MakeIssue(const std::string& tag, bool withPictures);

// Runs program on the headless host in issue.work with the script and extra environment.
qvtest::RunResult RunReader(const Issue& issue, const std::string& program, const std::string& script,
                            std::map<std::string, std::string> env = {});

// Lines of a shot's .txt or .attr file (1-based rows; empty when the shot is missing).
std::string ShotRow(const Issue& issue, const std::string& shot, const char* extension, int row);
// The attribute byte of a cell in a text shot, or -1 when the shot is missing.
int ShotAttribute(const Issue& issue, const std::string& shot, int column, int row);

// The 640 x 480 RGB pixels of a graphics shot, 3 bytes each; empty when it cannot be read.
std::vector<uint8_t> ShotPixels(const Issue& issue, const std::string& shot);

// The probe that stands in for the command interpreter: it appends one line to
// "shell-ran.txt" in its current folder with its argument count, and exits with code 3.
std::string ShellProbe();
constexpr const char* kShellMarker = "shell-ran.txt";

// The names in a folder, sorted, joined by spaces.
std::string FolderListing(const std::string& dir);

}  // namespace svtest
