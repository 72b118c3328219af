// The chunk packer: exact match finding in binary trees, a shortest-path parse in bytes, the stream writer.
#include "tools/packer/packer.h"

#include <algorithm>
#include <array>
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

// The four items a parse is made of, with their flag bits and data bytes. A long match of 3..9
// bytes could also carry its length in a count byte, and a no-op could stand anywhere; both only
// add bytes, so the parse never uses them.
enum Kind : uint32_t { kLiteral, kShort, kLong, kLongExt };
constexpr std::array<uint32_t, 4> kFlagBits = {1, 4, 2, 2};
constexpr std::array<uint32_t, 4> kDataBytes = {1, 1, 2, 3};
constexpr uint32_t Bits(Kind kind) { return kFlagBits[kind] + 8 * kDataBytes[kind]; }
constexpr uint32_t kEndBits = 2 + 24;  // the end code: the long form with a zero count byte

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

  // Writes a match of length 2..256 at distance 1..8192 in the form with the fewest bits.
  void Match(uint32_t length, uint32_t distance) {
    if (length <= kShortMaxLength && distance <= kShortMaxDistance) {
      Short(length, distance);
    } else if (length <= kLongMaxLength) {
      Long(distance, length - 2, -1);
    } else {
      Long(distance, 0, static_cast<int>(length - 1));
    }
  }

  // A match in the given form; the form has to fit the length and the distance.
  void Match(Kind kind, uint32_t length, uint32_t distance) {
    if (kind == kShort) {
      Short(length, distance);
    } else if (kind == kLong) {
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

  // The short form: length 2..5, distance 1..256.
  void Short(uint32_t length, uint32_t distance) {
    Bit(0);
    Bit(0);
    Bit((length - 2) >> 1);
    Bit((length - 2) & 1);
    out_.push_back(static_cast<uint8_t>(256 - distance));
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

// The sixteen states of a position, four lanes at a time.
typedef int32_t Lanes __attribute__((vector_size(16)));
struct States {
  Lanes lane[4];
};

// Arrivals in sixteen states at once: where arriving[fill] is less than cost[fill], it and the step
// that gets there replace what is there.
inline void Relax(int32_t* cost, uint32_t* step, const States& arriving, uint32_t code) {
  for (uint32_t k = 0; k < 4; ++k) {
    Lanes was;
    Lanes wasStep;
    std::memcpy(&was, cost + 4 * k, sizeof was);
    std::memcpy(&wasStep, step + 4 * k, sizeof wasStep);
    const Lanes better = arriving.lane[k] < was;  // all ones where it is
    const Lanes newCost = (arriving.lane[k] & better) | (was & ~better);
    const Lanes newStep = (static_cast<int32_t>(code) & better) | (wasStep & ~better);
    std::memcpy(cost + 4 * k, &newCost, sizeof newCost);
    std::memcpy(step + 4 * k, &newStep, sizeof newStep);
  }
}

}  // namespace

std::vector<uint8_t> Pack(std::span<const uint8_t> input) {
  const uint32_t n = static_cast<uint32_t>(input.size());
  const Matches m = FindMatches(input);

  // A shortest path over states (position, fill): the first `position` bytes are produced and
  // `fill` bits (0..15) of the current flag word are used. The first word is there from the
  // start, and the next one is reserved the moment a word takes its sixteenth bit, so a stream of
  // D data bytes and B flag bits is D + 2 * (1 + B / 16) bytes long. With T = 8 * D + B its bits
  // and e = B mod 16 the fill it ends with, that is (T - e) / 8 + 2: among ways into the same
  // state, fewer bits is fewer bytes, exactly, and so is every way on from there. cost[] holds the
  // fewest bits into each state; the end code then picks the fill that gives the fewest bytes, and
  // among streams of that size, the fewest bits. Ties between ways into a state keep the first one
  // found, so the result depends on the input alone.
  constexpr uint32_t kFills = 16;
  constexpr int32_t kUnreached = std::numeric_limits<int32_t>::max() / 2;  // stays above any sum
  // Costs of the last kRing positions: arrivals come from at most 256 bytes back.
  constexpr uint32_t kRing = 512;
  std::vector<int32_t> cost(kRing * kFills, kUnreached);
  auto costAt = [&](uint32_t position) { return &cost[(position & (kRing - 1)) * kFills]; };
  // For every state, the last item on the cheapest way into it: its length, and its kind above.
  std::vector<uint32_t> step((size_t(n) + 1) * kFills, 0);
  auto stepAt = [&](uint32_t position) { return &step[size_t(position) * kFills]; };
  constexpr uint32_t kKindShift = 9;
  cost[0] = 0;

  // The states of one position twice over, so that every fill moved on by f is a plain run of
  // sixteen from index 16 - f.
  alignas(64) std::array<int32_t, 2 * kFills> twice{};
  auto moved = [&](Kind kind) {
    States s;
    const int32_t* from = twice.data() + kFills - kFlagBits[kind];
    for (uint32_t k = 0; k < 4; ++k) {
      std::memcpy(&s.lane[k], from + 4 * k, sizeof s.lane[k]);
      s.lane[k] += static_cast<int32_t>(Bits(kind));
    }
    return s;
  };

  // Every length from 10 up to a position's longest match costs the same, so those arrivals form
  // one interval per position and fill, [i + 10, i + length[i]], all at cost + the long form's
  // bits. The intervals open in position order and their ends never go down (the finder keeps each
  // match's end at or after the previous one's), so for each fill the cheapest open interval is
  // the front of a monotone queue. An interval lives at most 256 positions, one opens per
  // position: a ring of 512 holds each queue. Where the last interval has ended, every queue is
  // empty, which running text mostly is.
  struct Interval {
    int32_t value;
    uint32_t end;
    uint32_t start;
  };
  constexpr uint32_t kQueue = 512;
  std::vector<Interval> queues(kFills * kQueue);
  std::array<uint32_t, kFills> front{};
  std::array<uint32_t, kFills> back{};
  uint32_t open = 0;  // the end of the last interval opened, +1: none is open from there on
  constexpr uint32_t kExtMin = kLongMaxLength + 1;
  const uint32_t extMove = kFlagBits[kLongExt];

  for (uint32_t i = 0; i <= n; ++i) {
    // The ring's slot for i + 256, which the items from i on reach first, last held i - 256.
    std::fill_n(costAt(i + kMaxLength), kFills, kUnreached);
    int32_t* here = costAt(i);
    uint32_t* hereStep = stepAt(i);
    if (i >= kExtMin && m.length[i - kExtMin] >= kExtMin) {
      const uint32_t from = i - kExtMin;
      if (open <= i) front = back;  // all of them ended
      open = from + m.length[from] + 1;
      const int32_t* fromCost = costAt(from);
      for (uint32_t fill = 0; fill < kFills; ++fill) {
        if (fromCost[fill] == kUnreached) continue;
        const Interval opened{fromCost[fill] + static_cast<int32_t>(Bits(kLongExt)), open - 1, from};
        Interval* queue = &queues[fill * kQueue];
        while (back[fill] != front[fill] && queue[(back[fill] - 1) & (kQueue - 1)].value >= opened.value) {
          --back[fill];
        }
        queue[back[fill]++ & (kQueue - 1)] = opened;
      }
    }
    for (uint32_t fill = 0; fill < kFills && i < open; ++fill) {
      const Interval* queue = &queues[fill * kQueue];
      while (back[fill] != front[fill] && queue[front[fill] & (kQueue - 1)].end < i) ++front[fill];
      if (back[fill] == front[fill]) continue;
      const Interval& best = queue[front[fill] & (kQueue - 1)];
      const uint32_t to = (fill + extMove) & (kFills - 1);
      if (best.value < here[to]) {
        here[to] = best.value;
        hereStep[to] = kLongExt << kKindShift | (i - best.start);
      }
    }
    if (i == n) break;

    std::copy_n(here, kFills, twice.begin());
    std::copy_n(here, kFills, twice.begin() + kFills);
    Relax(costAt(i + 1), stepAt(i + 1), moved(kLiteral), kLiteral << kKindShift | 1);
    const uint32_t shortLength = m.shortLength[i];
    if (shortLength >= 2) {
      const States arriving = moved(kShort);
      for (uint32_t l = 2; l <= shortLength; ++l) Relax(costAt(i + l), stepAt(i + l), arriving, kShort << kKindShift | l);
    }
    const uint32_t longLength = std::min<uint32_t>(m.length[i], kLongMaxLength);
    if (longLength >= 3) {
      const States arriving = moved(kLong);
      for (uint32_t l = 3; l <= longLength; ++l) Relax(costAt(i + l), stepAt(i + l), arriving, kLong << kKindShift | l);
    }
  }

  // The end code after the fill that makes the fewest bytes (then the fewest bits).
  const int32_t* end = costAt(n);
  uint32_t bestFill = 0;
  int64_t bestBytes = std::numeric_limits<int64_t>::max();
  for (uint32_t fill = 0; fill < kFills; ++fill) {
    if (end[fill] == kUnreached) continue;
    const int64_t bits = int64_t(end[fill]) + kEndBits;
    const int64_t bytes = (bits - ((fill + kFlagBits[kLongExt]) & (kFills - 1))) / 8 + 2;
    // Equal bytes and equal bits would mean equal fills: the first smaller one is the only one.
    if (bytes < bestBytes || (bytes == bestBytes && end[fill] < end[bestFill])) {
      bestBytes = bytes;
      bestFill = fill;
    }
  }

  // Walk the path back from the end, then write it forward.
  std::vector<uint32_t> path;
  for (uint32_t j = n, fill = bestFill; j > 0;) {
    const uint32_t code = stepAt(j)[fill];
    path.push_back(code);
    fill = (fill - kFlagBits[code >> kKindShift]) & (kFills - 1);
    j -= code & ((1u << kKindShift) - 1);
  }
  StreamWriter writer;
  uint32_t start = 0;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const Kind kind = static_cast<Kind>(*it >> kKindShift);
    const uint32_t length = *it & ((1u << kKindShift) - 1);
    if (kind == kLiteral) {
      writer.Literal(input[start]);
    } else {
      writer.Match(kind, length, kind == kShort ? m.shortDistance[start] : m.distance[start]);
    }
    start += length;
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
