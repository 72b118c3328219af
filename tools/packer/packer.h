// The packer for the chunk format that UnpackChunk reads: an optimal parse, a greedy reference, a stream
// walker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qvpack {

// The cheapest stream for input: every literal and match choice is weighed by what it really costs
// in flag bits and bytes, over every match there is (lengths 2..256, distances 1..8192; the match
// finder is exact). Ends with the end code; never reaches before the start of the text.
std::vector<uint8_t> Pack(std::span<const uint8_t> input);

// Longest match first at every position (the short form where it says as much), over the same
// matches: the yardstick for Pack.
std::vector<uint8_t> PackGreedy(std::span<const uint8_t> input);

struct StreamStats {
  size_t packed;          // stream bytes up to and including the end code (or as far as it could be read)
  size_t unpacked;        // bytes the stream produces
  size_t literals;        // literal bytes
  size_t shortMatches;    // 8-bit distance, length 2..5
  size_t longMatches;     // 13-bit distance, length 3..9 in the count bits
  size_t longExtMatches;  // 13-bit distance, length 3..256 in an extra count byte
  size_t noOps;           // no-op markers
  bool complete;          // the end code was reached without breaking off or reaching before the start
};

// Walks a stream to its end code and counts its items; it stops early (complete = false) where the
// stream breaks off or a match reaches back before the start of the output.
StreamStats Analyse(std::span<const uint8_t> packed);

}  // namespace qvpack
