// Fixture data files for tests: an archive that satisfies the compiled-in directory with
// generated chunk texts, packed by our packer.
#pragma once

#include <cstdint>
#include <string>

namespace qvtest {

// The generated text of chunk n (exactly UnpackedSize[n] bytes).
std::string FixtureChunkText(uint16_t n);

// The whole fixture archive: every chunk packed and padded to its PackedSize.
const std::string& FixtureArchive();

// Writes qv#10.txt (and an empty-content qv#10.pic of the given size) into dir.
void WriteFixtureIssue(const std::string& dir, bool withPictureFile = true);

}  // namespace qvtest
