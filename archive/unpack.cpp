// UnpackChunk: the LZ decoder behind every chunk and picture load, a fast loop and a careful tail.
#include "archive/unpack.h"

#include <bit>
#include <cstddef>
#include <cstring>

// The stream: 16-bit flag words, taken from their lowest bit up, interleaved with byte data. A new
// flag word is read the moment the sixteenth bit of the previous one is taken, before any data byte
// of the item that bit belongs to. Items:
//   1             literal: one byte follows
//   0 0 h l  d    short match: length 2 + 2h + l, distance 256 - d
//   0 1  lo hi    long match: distance 8192 - (hi >> 3 << 8 | lo); count hi & 7 gives length count + 2,
//                 or, when it is 0, one more byte c: 0 ends the stream, 1 does nothing, else length c + 1
//
// Most of a chunk decodes in a loop that checks its bounds once per item: it runs only while at least
// kInMargin source bytes and kOutMargin destination bytes remain, which covers the largest item (a
// literal run that ends a flag word, or a 256-byte match). The last stretch goes through a careful
// loop that checks every read and write. A stream that breaks a bound (it ends before its end code,
// it writes more than the capacity, or a match reaches back before the first output byte) stops at the
// offending item: what was produced so far is kept, nothing of that item is written, and the result
// says the stream was not complete. The loaders trust their data, so a partial text is as good an
// answer as any, and keeping it is what helps whoever has to look at a damaged file.
//
// Every copy writes exactly the bytes it produces (no wide stores past the end of an item), so the
// bytes after the produced text keep whatever the caller put there: the text buffer's zero tail
// survives.

namespace {

constexpr ptrdiff_t kInMargin = 40;    // a literal run of 16 with its flag word, then a 5-byte match
constexpr ptrdiff_t kOutMargin = 272;  // a literal run of 16, then a match of 256

inline uint32_t Load16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

inline void Copy2(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); }
inline void Copy4(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 4); }
inline void Copy8(uint8_t* d, const uint8_t* s) {
  uint64_t v;
  std::memcpy(&v, s, 8);
  std::memcpy(d, &v, 8);
}
inline void Copy16(uint8_t* d, const uint8_t* s) {
  uint8_t v[16];
  std::memcpy(v, s, 16);
  std::memcpy(d, v, 16);
}

// Copies n bytes (0..16) between places that do not overlap, as two overlapping fixed-size moves.
inline void CopyUpTo16(uint8_t* d, const uint8_t* s, unsigned n) {
  if (n < 4) {
    // 1..3 without a branch on the count: the three stores cover every byte at least once.
    if (n != 0) {
      d[0] = s[0];
      d[n >> 1] = s[n >> 1];
      d[n - 1] = s[n - 1];
    }
  } else if (n < 8) {
    Copy4(d, s);
    Copy4(d + n - 4, s + n - 4);
  } else {
    Copy8(d, s);
    Copy8(d + n - 8, s + n - 8);
  }
}

// Appends length bytes found distance bytes back, with the result of a byte-by-byte forward copy.
// A move of w bytes is only done when distance >= w, so its source is final output already; the
// last move of a match is placed to end exactly at the match's end and may rewrite bytes with the
// values they already hold. Text is mostly matches of up to 8 bytes from well back, so that case
// is tested first.
inline void CopyMatch(uint8_t* out, uint32_t distance, uint32_t length) {
  const uint8_t* from = out - distance;
  if (length <= 8 && (distance >= 8 || distance >= length)) {
    if (length >= 4) {
      Copy4(out, from);
      Copy4(out + length - 4, from + length - 4);
    } else {
      Copy2(out, from);
      Copy2(out + length - 2, from + length - 2);
    }
  } else if (distance >= 16 && length >= 16) {
    uint8_t* end = out + length;
    while (end - out > 16) {
      Copy16(out, from);
      out += 16;
      from += 16;
    }
    Copy16(end - 16, end - 16 - distance);
  } else if (distance >= 8) {
    // length > 8 here.
    uint8_t* end = out + length;
    while (end - out > 8) {
      Copy8(out, from);
      out += 8;
      from += 8;
    }
    Copy8(end - 8, end - 8 - distance);
  } else if (distance == 1) {
    std::memset(out, out[-1], length);
  } else {
    // A short period repeated: each byte may be one that this copy has just written.
    for (uint32_t i = 0; i < length; ++i) out[i] = from[i];
  }
}

}  // namespace

UnpackResult UnpackChunk(const uint8_t* source, uint32_t sourceLength, uint8_t* destination,
                         uint32_t capacity) {
  const uint8_t* in = source;
  const uint8_t* const inEnd = source + sourceLength;
  uint8_t* out = destination;
  uint8_t* const outEnd = destination + capacity;
  bool complete = false;

  if (sourceLength < 2) return {0, 0, false};
  uint32_t flags = Load16(in);  // the bits of the current flag word not yet taken, next one lowest
  unsigned left = 16;           // how many that is, 1..16
  in += 2;

  // ---- The fast loop: far from both ends, so an item's reads and writes need no checks.
  // Two bits at a time where the flag word has them; one at a time where it runs out.
  auto takeBit = [&]() -> uint32_t {
    const uint32_t bit = flags & 1;
    flags >>= 1;
    if (--left == 0) {
      flags = Load16(in);
      left = 16;
      in += 2;
    }
    return bit;
  };
  while (inEnd - in >= kInMargin && outEnd - out >= kOutMargin) {
    if (flags & 1) {
      // A run of literals: as many as the flag word has 1 bits in a row.
      unsigned run = static_cast<unsigned>(std::countr_one(flags));
      if (run < left) {
        CopyUpTo16(out, in, run);
        out += run;
        in += run;
        flags >>= run;
        left -= run;
      } else {
        // The run takes the last bit of the flag word: the next word stands before its last literal.
        unsigned before = left - 1;
        CopyUpTo16(out, in, before);
        out += before;
        in += before;
        flags = Load16(in);
        left = 16;
        in += 2;
        *out++ = *in++;
        continue;
      }
    }

    // A 0 bit: a match or a control code. Take it and the form bit.
    uint32_t form;
    if (left > 2) {
      form = flags & 2;
      flags >>= 2;
      left -= 2;
    } else {
      takeBit();
      form = takeBit();
    }

    uint32_t length;
    uint32_t distance;
    if (form == 0) {
      // Short match: two length bits, the high one first.
      uint32_t high;
      uint32_t low;
      if (left > 2) {
        high = flags & 1;
        low = (flags >> 1) & 1;
        flags >>= 2;
        left -= 2;
      } else {
        high = takeBit();
        low = takeBit();
      }
      length = 2 + 2 * high + low;
      distance = 256 - *in++;
    } else {
      uint32_t lo = in[0];
      uint32_t hi = in[1];
      in += 2;
      distance = 8192 - ((hi >> 3) << 8 | lo);
      uint32_t count = hi & 7;
      if (count != 0) {
        length = count + 2;
      } else {
        uint32_t c = *in++;
        if (c == 0) {
          complete = true;
          goto done;
        }
        if (c == 1) continue;  // the no-op marker: a segment re-base in a 16-bit world
        length = c + 1;
      }
    }
    if (distance > static_cast<uint32_t>(out - destination)) goto done;
    CopyMatch(out, distance, length);
    out += length;
  }

  // ---- The careful loop: every read and write is checked.
  {
    bool ok = true;
    auto takeCheckedBit = [&]() -> uint32_t {
      uint32_t bit = flags & 1;
      flags >>= 1;
      if (--left == 0) {
        if (inEnd - in < 2) {
          ok = false;
          return 0;
        }
        flags = Load16(in);
        left = 16;
        in += 2;
      }
      return bit;
    };
    auto takeCheckedByte = [&]() -> uint32_t {
      if (in == inEnd) {
        ok = false;
        return 0;
      }
      return *in++;
    };

    for (;;) {
      uint32_t bit = takeCheckedBit();
      if (!ok) break;
      if (bit) {
        if (in == inEnd || out == outEnd) break;
        *out++ = *in++;
        continue;
      }
      uint32_t form = takeCheckedBit();
      if (!ok) break;
      uint32_t length;
      uint32_t distance;
      if (form == 0) {
        uint32_t high = takeCheckedBit();
        if (!ok) break;
        uint32_t low = takeCheckedBit();
        if (!ok) break;
        length = 2 + 2 * high + low;
        distance = 256 - takeCheckedByte();
        if (!ok) break;
      } else {
        uint32_t lo = takeCheckedByte();
        uint32_t hi = takeCheckedByte();
        if (!ok) break;
        distance = 8192 - ((hi >> 3) << 8 | lo);
        uint32_t count = hi & 7;
        if (count != 0) {
          length = count + 2;
        } else {
          uint32_t c = takeCheckedByte();
          if (!ok) break;
          if (c == 0) {
            complete = true;
            break;
          }
          if (c == 1) continue;
          length = c + 1;
        }
      }
      if (distance > static_cast<uint32_t>(out - destination)) break;
      if (length > static_cast<uint32_t>(outEnd - out)) break;
      for (uint32_t i = 0; i < length; ++i, ++out) *out = out[-static_cast<ptrdiff_t>(distance)];
    }
  }

done:
  return {static_cast<uint32_t>(out - destination), static_cast<uint32_t>(in - source), complete};
}
