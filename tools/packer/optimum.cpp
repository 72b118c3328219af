// The exact optimum of the chunk format, found the slow and plain way: the measure Pack is held to.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "tools/packer/packer.h"

namespace qvpack {
namespace {

// Moves `count` match lengths one position back: where the byte there is `c`, one more (at most
// 256), otherwise none. Answers the longest.
int16_t Scan(const uint8_t* __restrict text, uint8_t c, int16_t* __restrict equal, uint32_t count) {
  int16_t longest = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const int16_t l = text[k] == c ? static_cast<int16_t>(std::min(equal[k] + 1, 256)) : int16_t{0};
    equal[k] = l;
    longest = std::max(longest, l);
  }
  return longest;
}

}  // namespace

Optimum ExactOptimum(std::span<const uint8_t> input) {
  const size_t n = input.size();
  const uint8_t* t = input.data();
  constexpr uint32_t kFills = 16;

  // From the end backwards. best[i * 16 + b] is the least 16 * bytes + e over every way on from
  // position i with b bits of the current flag word used: bytes are the data bytes and the flag
  // words that the way begins, the end code included; e is the fill it ends with. From one state,
  // a way adds 8 * bytes - b + e bits, so fewer bytes, then a smaller e, is fewer bits.
  std::vector<int32_t> best((n + 1) * kFills);
  // One item from fill b: its data bytes, two more for the word its flag bits begin, on to fill
  // (b + flagBits) mod 16 at position `to`.
  auto via = [&](uint32_t fill, uint32_t flagBits, uint32_t dataBytes, const int32_t* to) {
    const uint32_t used = fill + flagBits;
    return static_cast<int32_t>(16 * (dataBytes + (used >= kFills ? 2 : 0))) + to[used & (kFills - 1)];
  };
  for (uint32_t fill = 0; fill < kFills; ++fill) {
    const uint32_t used = fill + 2;  // the end code: the long form's two bits, three bytes
    best[n * kFills + fill] = static_cast<int32_t>(16 * (3 + (used >= kFills ? 2 : 0)) + (used & (kFills - 1)));
  }

  // For every distance d, the equal bytes from the position on (at most 256): going backwards, one
  // more than at the next position where the byte repeats, otherwise none. Kept at 8192 - d, so
  // that the scans run forward through both this and the text.
  std::vector<int16_t> equal(8192, 0);
  for (size_t i = n; i-- > 0;) {
    const uint32_t reach = static_cast<uint32_t>(std::min<size_t>(i, 8192));
    const uint32_t nearReach = std::min<uint32_t>(reach, 256);
    const int16_t nearest = Scan(t + i - nearReach, t[i], equal.data() + 8192 - nearReach, nearReach);
    const int16_t far = Scan(t + i - reach, t[i], equal.data() + 8192 - reach, reach - nearReach);
    const uint32_t longest = static_cast<uint32_t>(std::max(nearest, far));

    int32_t* here = &best[i * kFills];
    const int32_t* next = here + kFills;
    // Every form of every length the matches allow: the short form within 256 bytes up to 5, the
    // long form with the length in its count bits (3..9) or in a count byte (3..256).
    std::array<int32_t, kFills> shortest;
    std::array<int32_t, kFills> longCount;
    std::array<int32_t, kFills> longByte;
    shortest.fill(std::numeric_limits<int32_t>::max());
    longCount = shortest;
    longByte = shortest;
    for (uint32_t l = 2; l <= std::min<uint32_t>(nearest, 5); ++l) {
      for (uint32_t f = 0; f < kFills; ++f) shortest[f] = std::min(shortest[f], next[(l - 1) * kFills + f]);
    }
    for (uint32_t l = 3; l <= longest; ++l) {
      const int32_t* to = next + (l - 1) * kFills;
      for (uint32_t f = 0; f < kFills; ++f) {
        if (l <= 9) longCount[f] = std::min(longCount[f], to[f]);
        longByte[f] = std::min(longByte[f], to[f]);
      }
    }
    for (uint32_t fill = 0; fill < kFills; ++fill) {
      int32_t v = via(fill, 1, 1, next);  // a literal
      if (nearest >= 2) v = std::min(v, via(fill, 4, 1, shortest.data()));
      if (longest >= 3) {
        v = std::min(v, via(fill, 2, 2, longCount.data()));
        v = std::min(v, via(fill, 2, 3, longByte.data()));
      }
      here[fill] = v;
    }
  }
  const uint32_t key = static_cast<uint32_t>(best[0]);
  // From fill 0, 8 * bytes + e bits; the end code's 26 are not the items'.
  return {size_t(key / 16) + 2, uint64_t(key / 16) * 8 + key % 16 - 26};
}

}  // namespace qvpack
