// The chunk packer: exact match finding in binary trees, a shortest-path parse in bytes, the stream writer.
#include "tools/packer/packer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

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

}  // namespace

std::vector<uint8_t> Pack(std::span<const uint8_t> input) {
  const uint32_t n = static_cast<uint32_t>(input.size());
  const Matches m = FindMatches(input);

  // A shortest path over states (position, fill): the first `position` bytes are produced and
  // `fill` bits (0..15) of the current flag word are used. The first word is there from the
  // start and the next one is reserved the moment a word takes its sixteenth bit, so a way that
  // has used D data bytes and B flag bits has taken 2 + D + 2 * (B / 16) bytes. A state is kept
  // as the key 16 * (those bytes - 2) + fill; an item of f flag bits and d data bytes adds
  // 16 * d + f to it, and 16 more when it begins a word. Bits follow from the key: 8 * D + B is
  // 8 * (key / 16) + key % 16, so a smaller key is fewer bytes, or as many bytes and fewer bits.
  //
  // Into one state, fewer bits is fewer bytes and so is every way on from there. Between states
  // of one position, a way on of F flag bits begins (fill + F) / 16 new words, which a smaller
  // fill never makes more and a larger one at most one more. So a state is no better than one
  // with at most its fill and at most its bytes, nor than one with two bytes fewer: at most two
  // matter, the smallest key, and the smallest of one byte more and a smaller fill. Those two are
  // the states kept for each position. The end code then picks the one that ends with the fewest
  // bytes, and among streams of that size, the fewest bits. Of equal keys the way found first
  // stays, so the result depends on the input alone.
  constexpr int32_t kNone = std::numeric_limits<int32_t>::max();
  constexpr uint32_t kKindShift = 9;
  struct States {
    int32_t first = kNone;   // the smallest key
    int32_t second = kNone;  // one byte more and a smaller fill, or kNone
    uint32_t firstStep = 0;  // the last item on each way in: its length, and its kind above
    uint32_t secondStep = 0;
  };
  std::vector<States> states(size_t(n) + 1);
  states[0].first = 0;
  auto moved = [](int32_t key, Kind kind) {
    const int32_t flags = static_cast<int32_t>(kFlagBits[kind]);
    return key + 16 * static_cast<int32_t>(kDataBytes[kind]) + flags + 16 * (((key & 15) + flags) >> 4);
  };
  auto arrive = [&](uint32_t position, int32_t key, uint32_t step) {
    States& s = states[position];
    if (key < s.first) {
      // The one of the two before that has one byte more than the key, if either, may come second.
      const bool firstBehind = s.first >> 4 == (key >> 4) + 1;
      const int32_t behind = firstBehind ? s.first : s.second;
      const uint32_t behindStep = firstBehind ? s.firstStep : s.secondStep;
      const bool keep = behind != kNone && behind >> 4 == (key >> 4) + 1 && (behind & 15) < (key & 15);
      s.second = keep ? behind : kNone;
      s.secondStep = behindStep;
      s.first = key;
      s.firstStep = step;
    } else if (key >> 4 == (s.first >> 4) + 1 && (key & 15) < (s.first & 15) && key < s.second) {
      s.second = key;
      s.secondStep = step;
    }
  };

  // Every length from 10 up to a position's longest match costs the same, so those arrivals form
  // one interval per state gone on from, [i + 10, i + length[i]]. The intervals open in position
  // order and their ends never go down (the finder keeps each match's end at or after the
  // previous one's), so for each fill the least open interval is the front of a monotone queue.
  // An interval lives at most 256 positions and at most one per fill opens per position: a ring
  // of 512 holds each queue.
  struct Interval {
    int32_t key;  // where it leads
    uint32_t end;
    uint32_t start;
  };
  constexpr uint32_t kFills = 16;
  constexpr uint32_t kQueue = 512;
  std::vector<Interval> queues(kFills * kQueue);
  std::array<uint32_t, kFills> front{};
  std::array<uint32_t, kFills> back{};
  uint32_t waiting = 0;  // a bit for each fill whose queue is not empty
  constexpr uint32_t kExtMin = kLongMaxLength + 1;

  for (uint32_t i = 0; i <= n; ++i) {
    if (i >= kExtMin && m.length[i - kExtMin] >= kExtMin) {
      const uint32_t from = i - kExtMin;
      const States& s = states[from];
      for (const int32_t key : {s.first, s.second}) {
        if (key == kNone) continue;
        const uint32_t fill = static_cast<uint32_t>(key & 15);
        const Interval opened{moved(key, kLongExt), from + m.length[from], from};
        Interval* queue = &queues[fill * kQueue];
        uint32_t& last = back[fill];
        while (last != front[fill] && queue[(last - 1) & (kQueue - 1)].key >= opened.key) --last;
        queue[last++ & (kQueue - 1)] = opened;
        waiting |= 1u << fill;
      }
    }
    for (uint32_t left = waiting; left != 0; left &= left - 1) {
      const uint32_t fill = static_cast<uint32_t>(std::countr_zero(left));
      const Interval* queue = &queues[fill * kQueue];
      uint32_t& head = front[fill];
      while (head != back[fill] && queue[head & (kQueue - 1)].end < i) ++head;
      if (head == back[fill]) {
        waiting &= ~(1u << fill);
        continue;
      }
      const Interval& least = queue[head & (kQueue - 1)];
      arrive(i, least.key, kLongExt << kKindShift | (i - least.start));
    }
    if (i == n) break;

    const States& s = states[i];
    const uint32_t shortLength = m.shortLength[i];
    const uint32_t longLength = std::min<uint32_t>(m.length[i], kLongMaxLength);
    for (const int32_t key : {s.first, s.second}) {
      if (key == kNone) continue;
      arrive(i + 1, moved(key, kLiteral), kLiteral << kKindShift | 1);
      const int32_t viaShort = moved(key, kShort);
      for (uint32_t l = 2; l <= shortLength; ++l) arrive(i + l, viaShort, kShort << kKindShift | l);
      const int32_t viaLong = moved(key, kLong);
      for (uint32_t l = 3; l <= longLength; ++l) arrive(i + l, viaLong, kLong << kKindShift | l);
    }
  }

  // The end code (as long as a long match with a count byte) after the state that makes the fewest
  // bytes, then the fewest bits; then the path back from there, through the states kept.
  const States& end = states[n];
  bool viaSecond = end.second != kNone && moved(end.second, kLongExt) < moved(end.first, kLongExt);
  std::vector<uint32_t> path;
  for (uint32_t j = n; j > 0;) {
    const uint32_t step = viaSecond ? states[j].secondStep : states[j].firstStep;
    const uint32_t fill = static_cast<uint32_t>((viaSecond ? states[j].second : states[j].first) & 15);
    path.push_back(step);
    const uint32_t length = step & ((1u << kKindShift) - 1);
    const uint32_t before = (fill - kFlagBits[step >> kKindShift]) & (kFills - 1);
    j -= length;
    viaSecond = (states[j].first & 15) != static_cast<int32_t>(before);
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
