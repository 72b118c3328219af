// The packer for the chunk format that UnpackChunk reads: an optimal parse, the exact optimum to hold
// it to, a greedy reference, a stream walker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qvpack {

// The smallest stream for input, to the byte: every literal and match choice is weighed by the bytes
// it really adds, its flag word's included, over every match there is (lengths 2..256, distances
// 1..8192; the match finder is exact). Of the streams that size, one with the fewest bits. Ends
// with the end code; never reaches before the start of the text.
std::vector<uint8_t> Pack(std::span<const uint8_t> input);

struct Optimum {
  size_t bytes;   // the fewest bytes a stream for the input can have, the end code included
  uint64_t bits;  // the fewest bits of such a stream's items: flag bits and 8 per data byte, the end code left out
};

// The exact optimum, found the slow and plain way: every distance at every position, every form
// of every length, and a search over the bits used of the current flag word. 8192 steps per input
// byte: the measure Pack is held to, in the tests and the benchmarks.
Optimum ExactOptimum(std::span<const uint8_t> input);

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
