// The chunk packer: exact match finding in binary trees, a shortest-path parse in bits, the stream writer.
#include "tools/packer/packer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace qvpack {
namespace {

constexpr uint32_t kMaxLength = 256;
constexpr uint32_t kMaxDistance = 8192;
constexpr uint32_t kShortMaxLength = 5;
constexpr uint32_t kShortMaxDistance = 256;
constexpr uint32_t kLongMaxLength = 9;  // the most the three count bits of a long match can say

// What each item costs in the stream, in bits: its flag bits plus its data bytes. Every flag bit
// takes one of the sixteen bits of a two-byte flag word, so a parse's bits over 8 are its stream's
// size, up to the unused bits of the last flag word.
constexpr uint32_t kLiteralCost = 1 + 8;
constexpr uint32_t kShortCost = 4 + 8;
constexpr uint32_t kLongCost = 2 + 16;
constexpr uint32_t kLongExtCost = 2 + 24;

// For every position: the longest match within 8192 bytes (3..256, or 0) and the longest within
// 256 bytes up to the short form's 5 (2..5, or 0), each with a distance it is found at. The parse
// needs nothing else: an item's cost depends only on its form, and a form fits a length exactly
// when one of these two matches is at least that long.
struct Matches {
  std::vector<uint16_t> length;
  std::vector<uint16_t> distance;
  std::vector<uint8_t> shortLength;
  std::vector<uint16_t> shortDistance;
};

// Number of equal bytes at a and b, from `from` up to limit.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t from, uint32_t limit) {
  uint32_t n = from;
  while (n + 8 <= limit) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<uint32_t>(std::countr_zero(x ^ y)) / 8;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Number of equal bytes at a and b up to the short form's 5, where 8 bytes can be read at both.
inline uint32_t ShortLength(const uint8_t* a, const uint8_t* b) {
  uint64_t x;
  uint64_t y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  const uint64_t differ = x ^ y;
  return differ == 0 ? kShortMaxLength
                     : std::min(kShortMaxLength, static_cast<uint32_t>(std::countr_zero(differ)) / 8);
}

// The longest match is looked up in binary trees that hold the earlier places of the window,
// ordered by the (up to) 256 bytes that follow them, the newest place at the root. Places whose
// first three bytes hash alike share a tree (a long match has at least three), and places too
// near the end for that go into the first one. Each search inserts its own place as the new
// root, splitting the tree along the path it walks. The path passes both neighbours of the new
// place in that order, and the longest match is with one of them, so the search is exact. Every
// place below a node is older than the node, so the walk stops at the first place out of reach
// without losing any that are in reach. A place whose 256 bytes equal the new place's leaves the
// tree: the new place matches everything exactly as far and is nearer.
//
// The walk is bounded so that no input, however built, can make the packer crawl; on text and
// pictures a walk is a few dozen nodes long and the bound is never reached.
constexpr uint32_t kTreeWindow = 16384;  // a power of two above the longest distance
constexpr int kTreeHashBits = 16;

// Which tree a place goes into: its first three bytes, hashed.
inline uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  return (v * 2654435761u) >> (32 - kTreeHashBits);
}
constexpr int kMaxWalk = 1024;
constexpr int32_t kNone = -1;

Matches FindMatches(std::span<const uint8_t> input) {
  const uint8_t* s = input.data();
  const uint32_t n = static_cast<uint32_t>(input.size());
  Matches m;
  m.length.assign(n, 0);
  m.distance.assign(n, 0);
  m.shortLength.assign(n, 0);
  m.shortDistance.assign(n, 0);
  std::vector<int32_t> root(size_t(1) << kTreeHashBits, kNone);
  std::vector<int32_t> lastPair(65536, kNone);
  // Children of each of the last kTreeWindow places: smaller and larger following bytes.
  std::vector<int32_t> smaller(kTreeWindow, kNone);
  std::vector<int32_t> larger(kTreeWindow, kNone);
  // For each of the last kTreeWindow places, the previous place with the same first two bytes.
  std::vector<int32_t> previousPair(kTreeWindow, kNone);

  for (uint32_t i = 0; i + 1 < n; ++i) {
    // At most 256 bytes, and none past the end: a place with fewer bytes left orders before every
    // place whose bytes begin with all of its own.
    const uint32_t limit = std::min(kMaxLength, n - i);
    const uint32_t pair = uint32_t(s[i]) | uint32_t(s[i + 1]) << 8;
    const uint32_t slot = i & (kTreeWindow - 1);

    // The short form: every earlier place with the same pair within 256 bytes, nearest first,
    // until one gives the most the form can say.
    const uint32_t shortLimit = std::min(kShortMaxLength, limit);
    uint32_t shortBest = 0;
    uint32_t shortDistance = 0;
    const bool wide = n - i >= 8;  // the next 8 bytes can be loaded at once, here and further back
    for (int32_t p = lastPair[pair]; p != kNone && i - static_cast<uint32_t>(p) <= kShortMaxDistance;
         p = previousPair[static_cast<uint32_t>(p) & (kTreeWindow - 1)]) {
      const uint32_t length = wide ? ShortLength(s + p, s + i) : MatchLength(s + p, s + i, 2, shortLimit);
      if (length > shortBest) {
        shortBest = length;
        shortDistance = i - static_cast<uint32_t>(p);
        if (length == shortLimit) break;
      }
    }
    previousPair[slot] = lastPair[pair];
    lastPair[pair] = static_cast<int32_t>(i);
    if (shortBest >= 2) {
      m.shortLength[i] = static_cast<uint8_t>(shortBest);
      m.shortDistance[i] = static_cast<uint16_t>(shortDistance);
    }

    // The long search, which inserts place i.
    uint32_t best = 0;
    uint32_t bestDistance = 0;
    int32_t* attachSmaller = &smaller[slot];  // where the next place found smaller than i goes
    int32_t* attachLarger = &larger[slot];
    uint32_t smallerCommon = 0;  // bytes place i shares with every place on the smaller side
    uint32_t largerCommon = 0;
    int32_t* const tree = &root[limit >= 3 ? Hash3(s + i) : 0];
    int32_t node = *tree;
    *tree = static_cast<int32_t>(i);
    for (int walk = 0;; ++walk) {
      if (node == kNone || i - static_cast<uint32_t>(node) > kMaxDistance || walk == kMaxWalk) {
        *attachSmaller = kNone;
        *attachLarger = kNone;
        break;
      }
      const uint32_t p = static_cast<uint32_t>(node);
      const uint32_t nodeSlot = p & (kTreeWindow - 1);
      const uint32_t length = MatchLength(s + p, s + i, std::min(smallerCommon, largerCommon), limit);
      if (length > best) {
        best = length;
        bestDistance = i - p;
      }
      if (length == kMaxLength) {
        // Equal as far as any match can go: place i takes the node's place and children.
        *attachSmaller = smaller[nodeSlot];
        *attachLarger = larger[nodeSlot];
        break;
      }
      // length < limit here unless i's bytes run out first, which makes i the smaller one.
      if (length < limit && s[p + length] < s[i + length]) {
        *attachSmaller = node;
        attachSmaller = &larger[nodeSlot];
        node = larger[nodeSlot];
        smallerCommon = length;
      } else {
        *attachLarger = node;
        attachLarger = &smaller[nodeSlot];
        node = smaller[nodeSlot];
        largerCommon = length;
      }
    }

    // A bounded walk can miss what the previous place's match, one byte on, still gives; the parse
    // relies on each match ending at or after the one before.
    if (i > 0 && m.length[i - 1] > best + 1) {
      const uint32_t d = m.distance[i - 1];
      const uint32_t length = MatchLength(s + i - d, s + i, m.length[i - 1] - 1, limit);
      if (length > best) {
        best = length;
        bestDistance = d;
      }
    }
    if (best >= 3) {
      m.length[i] = static_cast<uint16_t>(best);
      m.distance[i] = static_cast<uint16_t>(bestDistance);
    }
  }
  return m;
}

// Lays out the stream: flag bits go into the current flag word, whose two bytes were reserved in
// the output when the previous word filled up; data bytes follow in order. A word is reserved the
// moment the previous one takes its sixteenth bit, which is where the decoder expects it.
class StreamWriter {
 public:
  StreamWriter() { out_.assign(2, 0); }

  void Literal(uint8_t byte) {
    Bit(1);
    out_.push_back(byte);
  }

  // Writes the cheapest encoding of a match of length 2..256 at distance 1..8192.
  void Match(uint32_t length, uint32_t distance) {
    if (length <= kShortMaxLength && distance <= kShortMaxDistance) {
      Bit(0);
      Bit(0);
      Bit((length - 2) >> 1);
      Bit((length - 2) & 1);
      out_.push_back(static_cast<uint8_t>(256 - distance));
    } else if (length <= kLongMaxLength) {
      Long(distance, length - 2, -1);
    } else {
      Long(distance, 0, static_cast<int>(length - 1));
    }
  }

  std::vector<uint8_t> Finish() {
    Long(kMaxDistance, 0, 0);  // the end code
    Store();
    return std::move(out_);
  }

 private:
  void Bit(uint32_t bit) {
    word_ |= bit << bits_;
    if (++bits_ == 16) {
      Store();
      slot_ = out_.size();
      out_.push_back(0);
      out_.push_back(0);
      word_ = 0;
      bits_ = 0;
    }
  }

  // The long form; countByte < 0 when the count bits carry the length.
  void Long(uint32_t distance, uint32_t countBits, int countByte) {
    Bit(0);
    Bit(1);
    const uint32_t field = kMaxDistance - distance;  // the 13-bit two's complement of -distance
    out_.push_back(static_cast<uint8_t>(field & 0xFF));
    out_.push_back(static_cast<uint8_t>((field >> 8) << 3 | countBits));
    if (countByte >= 0) out_.push_back(static_cast<uint8_t>(countByte));
  }

  void Store() {
    out_[slot_] = static_cast<uint8_t>(word_ & 0xFF);
    out_[slot_ + 1] = static_cast<uint8_t>(word_ >> 8);
  }

  std::vector<uint8_t> out_;
  size_t slot_ = 0;
  uint32_t word_ = 0;
  uint32_t bits_ = 0;
};

}  // namespace

std::vector<uint8_t> Pack(std::span<const uint8_t> input) {
  const uint32_t n = static_cast<uint32_t>(input.size());
  const Matches m = FindMatches(input);

  // Shortest path in bits from position 0 to n. cost[j] is the cheapest way to produce the first j
  // bytes; step[j] is the length of the last item on that way and viaShort[j] whether it is a short
  // match (otherwise, with a length above 1, a long one at the position's longest-match distance).
  constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> cost(size_t(n) + 1, kUnreached);
  std::vector<uint16_t> step(size_t(n) + 1, 0);
  std::vector<uint8_t> viaShort(size_t(n) + 1, 0);
  cost[0] = 0;
  auto relax = [&](uint32_t to, uint32_t value, uint32_t length, bool isShort) {
    if (value < cost[to]) {
      cost[to] = value;
      step[to] = static_cast<uint16_t>(length);
      viaShort[to] = isShort;
    }
  };

  // Every length from 10 up to a position's longest match costs the same, so those arrivals form
  // one interval per position, [i + 10, i + length[i]], all at cost[i] + kLongExtCost. The intervals
  // open in position order and their ends never go down (the finder keeps each match's end at or
  // after the previous one's), so the cheapest open interval is the front of a monotone queue.
  struct Interval {
    uint32_t value;
    uint32_t end;
    uint32_t start;
  };
  std::vector<Interval> queue(n + 1);
  size_t front = 0;
  size_t back = 0;
  constexpr uint32_t kExtMin = kLongMaxLength + 1;

  for (uint32_t i = 0; i <= n; ++i) {
    if (i >= kExtMin) {
      const uint32_t from = i - kExtMin;
      if (m.length[from] >= kExtMin && cost[from] != kUnreached) {
        const Interval opened{cost[from] + kLongExtCost, from + m.length[from], from};
        while (back > front && queue[back - 1].value >= opened.value) --back;
        queue[back++] = opened;
      }
    }
    while (back > front && queue[front].end < i) ++front;
    if (back > front) relax(i, queue[front].value, i - queue[front].start, false);
    if (i == n) break;

    const uint32_t here = cost[i];
    relax(i + 1, here + kLiteralCost, 1, false);
    const uint32_t shortLength = m.shortLength[i];
    for (uint32_t l = 2; l <= shortLength; ++l) relax(i + l, here + kShortCost, l, true);
    const uint32_t longLength = std::min<uint32_t>(m.length[i], kLongMaxLength);
    for (uint32_t l = std::max<uint32_t>(3, shortLength + 1); l <= longLength; ++l) {
      relax(i + l, here + kLongCost, l, false);
    }
  }

  // Walk the path back from the end, then write it forward.
  std::vector<uint32_t> ends;
  for (uint32_t j = n; j > 0; j -= step[j]) ends.push_back(j);
  StreamWriter writer;
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    const uint32_t j = *it;
    const uint32_t length = step[j];
    const uint32_t start = j - length;
    if (length == 1) {
      writer.Literal(input[start]);
    } else {
      writer.Match(length, viaShort[j] ? m.shortDistance[start] : m.distance[start]);
    }
  }
  return writer.Finish();
}

std::vector<uint8_t> PackGreedy(std::span<const uint8_t> input) {
  const uint32_t n = static_cast<uint32_t>(input.size());
  const Matches m = FindMatches(input);
  StreamWriter writer;
  for (uint32_t i = 0; i < n;) {
    const uint32_t length = m.length[i];
    const uint32_t shortLength = m.shortLength[i];
    if (length > shortLength) {
      writer.Match(length, m.distance[i]);
      i += length;
    } else if (shortLength >= 2) {
      writer.Match(shortLength, m.shortDistance[i]);
      i += shortLength;
    } else {
      writer.Literal(input[i]);
      ++i;
    }
  }
  return writer.Finish();
}

StreamStats Analyse(std::span<const uint8_t> packed) {
  StreamStats stats{};
  const size_t size = packed.size();
  size_t at = 0;
  bool ok = true;
  if (size < 2) return stats;
  uint32_t flags = uint32_t(packed[0]) | uint32_t(packed[1]) << 8;
  uint32_t left = 16;
  at = 2;
  auto byte = [&]() -> uint32_t {
    if (at >= size) {
      ok = false;
      return 0;
    }
    return packed[at++];
  };
  auto bit = [&]() -> uint32_t {
    const uint32_t b = flags & 1;
    flags >>= 1;
    if (--left == 0) {
      if (size - at < 2) {
        ok = false;
        return 0;
      }
      flags = uint32_t(packed[at]) | uint32_t(packed[at + 1]) << 8;
      at += 2;
      left = 16;
    }
    return b;
  };

  for (;;) {
    const uint32_t first = bit();
    if (!ok) break;
    if (first) {
      byte();
      if (!ok) break;
      ++stats.literals;
      ++stats.unpacked;
      continue;
    }
    const uint32_t form = bit();
    if (!ok) break;
    uint32_t length;
    uint32_t distance;
    size_t* counter;
    if (form == 0) {
      const uint32_t high = bit();
      const uint32_t low = ok ? bit() : 0;
      const uint32_t d = ok ? byte() : 0;
      if (!ok) break;
      length = 2 + 2 * high + low;
      distance = 256 - d;
      counter = &stats.shortMatches;
    } else {
      const uint32_t lo = byte();
      const uint32_t hi = byte();
      if (!ok) break;
      distance = kMaxDistance - ((hi >> 3) << 8 | lo);
      if ((hi & 7) != 0) {
        length = (hi & 7) + 2;
        counter = &stats.longMatches;
      } else {
        const uint32_t c = byte();
        if (!ok) break;
        if (c == 0) {
          stats.complete = true;
          break;
        }
        if (c == 1) {
          ++stats.noOps;
          continue;
        }
        length = c + 1;
        counter = &stats.longExtMatches;
      }
    }
    if (distance > stats.unpacked) break;
    ++*counter;
    stats.unpacked += length;
  }
  stats.packed = at;
  return stats;
}

}  // namespace qvpack
