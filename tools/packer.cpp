// The chunk packer: match finding over hash chains, a shortest-path parse in bits, the stream writer.
#include "tools/packer.h"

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

// How many earlier places with the same three bytes (or earlier runs of the same byte) the finder
// tries at each position. On text, doubling it takes off under half a percent at a third more time.
constexpr int kChainDepth = 48;

constexpr int kHashBits = 16;
constexpr uint32_t kChainWindow = 16384;  // a power of two above the longest distance

// For every position: the longest match within 8192 bytes (3..256, or 0) and the longest within
// 256 bytes up to the short form's 5 (2..5, or 0), each with a distance it is found at.
struct Matches {
  std::vector<uint16_t> length;
  std::vector<uint16_t> distance;
  std::vector<uint8_t> shortLength;
  std::vector<uint16_t> shortDistance;
};

inline uint32_t Hash3(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
}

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

Matches FindMatches(std::span<const uint8_t> input) {
  const uint8_t* s = input.data();
  const uint32_t n = static_cast<uint32_t>(input.size());
  Matches m;
  m.length.assign(n, 0);
  m.distance.assign(n, 0);
  m.shortLength.assign(n, 0);
  m.shortDistance.assign(n, 0);
  std::vector<int32_t> head(size_t(1) << kHashBits, -1);
  // For each of the last kChainWindow positions, how far back the previous one with the same hash
  // is (0: none within reach). Kept small so that the walk stays in the nearest caches.
  std::vector<uint16_t> chain(kChainWindow, 0);
  std::vector<int32_t> lastPair(65536, -1);

  // Runs of one byte would flood a hash chain with places that all match exactly as far as the run
  // goes, hiding the one place further back that goes on past it. So the places whose next three
  // bytes are equal are kept out of the chains and looked up by run instead: at a place with r
  // bytes of its run left, an earlier run of the same byte at least r long matches best from r
  // bytes before its end (where the bytes after both runs are compared next); a shorter earlier
  // run matches for its whole length.
  std::vector<uint32_t> runLeft(n);
  for (uint32_t i = n; i-- > 0;) runLeft[i] = (i + 1 < n && s[i] == s[i + 1]) ? runLeft[i + 1] + 1 : 1;
  struct Run {
    uint32_t start;
    uint32_t length;
    int32_t previous;  // the run of the same byte before this one, of 3 bytes or more
  };
  std::vector<Run> runs;
  std::vector<int32_t> lastRun(256, -1);
  int32_t currentRun = -1;
  uint32_t runStart = 0;

  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t limit = std::min(kMaxLength, n - i);
    uint32_t best = 0;
    uint32_t bestDistance = 0;
    uint32_t shortBest = 0;
    uint32_t shortDistance = 0;
    auto offer = [&](uint32_t length, uint32_t distance) {
      if (length > best) {
        best = length;
        bestDistance = distance;
      }
      length = std::min(length, kShortMaxLength);
      if (distance <= kShortMaxDistance && length >= 2 && length > shortBest) {
        shortBest = length;
        shortDistance = distance;
      }
    };
    // Whether a candidate at distance d could still improve on what has been found.
    auto wanted = [&](uint32_t d) {
      return best < limit || (d <= kShortMaxDistance && shortBest < std::min(kShortMaxLength, limit));
    };

    if (i == 0 || s[i - 1] != s[i]) {
      runStart = i;
      currentRun = -1;
      if (runLeft[i] >= 3) {
        currentRun = static_cast<int32_t>(runs.size());
        runs.push_back({i, runLeft[i], lastRun[s[i]]});
        lastRun[s[i]] = currentRun;
      }
    }

    if (limit >= 2) {
      const uint32_t pair = uint32_t(s[i]) | uint32_t(s[i + 1]) << 8;
      const int32_t p = lastPair[pair];
      if (p >= 0 && i - p <= kShortMaxDistance) {
        offer(MatchLength(s + p, s + i, 2, std::min(limit, kShortMaxLength)), i - p);
      }
      lastPair[pair] = static_cast<int32_t>(i);
    }

    // The previous position's match, one byte on, is still there at the same distance. Trying it
    // first finds long repeats without a search and keeps each match's end at or after the one
    // before, which the parse relies on.
    if (i > 0 && m.length[i - 1] >= 4) {
      const uint32_t d = m.distance[i - 1];
      offer(MatchLength(s + i - d, s + i, m.length[i - 1] - 1, limit), d);
    }

    const uint32_t left = runLeft[i];
    if (left >= 3) {
      if (i > runStart) offer(std::min(left, limit), 1);
      int depth = 0;
      for (int32_t j = runs[currentRun].previous; j >= 0 && depth < kChainDepth;
           j = runs[j].previous, ++depth) {
        const Run& run = runs[j];
        const uint32_t p = run.length >= left ? run.start + run.length - left : run.start;
        const uint32_t d = i - p;
        if (d > kMaxDistance || !wanted(d)) break;
        const bool nearShort = d <= kShortMaxDistance && shortBest < std::min(kShortMaxLength, limit);
        if (run.length < left) {
          if (run.length > best || nearShort) offer(std::min(run.length, limit), d);
        } else if (nearShort || (best < limit && (best < left || s[p + best] == s[i + best]))) {
          offer(MatchLength(s + p, s + i, std::min(left, limit), limit), d);
        }
      }
    } else if (limit >= 3) {
      const uint32_t h = Hash3(s + i);
      const int32_t newest = head[h];
      uint32_t next = newest >= 0 ? i - static_cast<uint32_t>(newest) : 0;
      for (int depth = 0; next != 0 && depth < kChainDepth; ++depth) {
        const uint32_t d = next;
        if (d > kMaxDistance || !wanted(d)) break;
        const uint8_t* c = s + i - d;
        const uint32_t step = chain[(i - d) & (kChainWindow - 1)];
        next = step != 0 ? d + step : 0;
        // A candidate that cannot beat the longest so far is only worth comparing for a short match.
        if (best >= limit || c[best] != s[i + best]) {
          if (d > kShortMaxDistance || shortBest >= std::min(kShortMaxLength, limit)) continue;
        }
        offer(MatchLength(c, s + i, 0, limit), d);
      }
      const uint32_t back = newest >= 0 ? i - static_cast<uint32_t>(newest) : 0;
      chain[i & (kChainWindow - 1)] = static_cast<uint16_t>(back <= kMaxDistance ? back : 0);
      head[h] = static_cast<int32_t>(i);
    }

    if (best >= 3) {
      m.length[i] = static_cast<uint16_t>(best);
      m.distance[i] = static_cast<uint16_t>(bestDistance);
    }
    if (shortBest >= 2) {
      m.shortLength[i] = static_cast<uint8_t>(shortBest);
      m.shortDistance[i] = static_cast<uint16_t>(shortDistance);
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
