// Fuzz target: UnpackChunk on arbitrary streams (bounds, prefix rule, agreement with the stream
// walker) and the packer's round trip on arbitrary texts.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/packer/packer.h"

namespace {

constexpr const char* kTarget = "fuzz_unpack";
constexpr uint8_t kUntouched = 0xA5;
// A match item of 3 stream bytes and 2 flag bits yields at most 256 bytes: no stream of
// n bytes can produce more than this.
uint32_t MostOutput(size_t n) { return static_cast<uint32_t>(std::min<size_t>(100 * n + 512, 64u << 20)); }

// The round trip runs on the input's first bytes only: the packer's match finder would
// otherwise take most of each step.
constexpr size_t kRoundTripBytes = 4096;

using qvfuzz::Bytes;

// Whether bytes [from, to) of buffer still hold the fill value (memcmp against a buffer of
// it, so that the check costs the fuzzer no coverage callbacks per byte).
bool Untouched(const Bytes& buffer, size_t from, size_t to) {
  static Bytes fill;
  if (from >= to) return true;
  if (fill.size() < to - from) fill.assign(to - from, kUntouched);
  return std::memcmp(buffer.data() + from, fill.data(), to - from) == 0;
}

void CheckStream(const uint8_t* data, size_t size) {
  const uint32_t length = static_cast<uint32_t>(size);
  // Exactly sized buffers, so that the sanitizer sees any access past either end.
  const Bytes source(data, data + size);
  const uint32_t capacity = MostOutput(size);
  Bytes full(capacity, kUntouched);
  const UnpackResult r = UnpackChunk(source.data(), length, full.data(), capacity);
  QV_FUZZ_CHECK(kTarget, r.consumed <= length, "consumed " + std::to_string(r.consumed) + " of " + std::to_string(length));
  QV_FUZZ_CHECK(kTarget, r.produced <= capacity, "produced more than the capacity");
  QV_FUZZ_CHECK(kTarget, Untouched(full, r.produced, capacity), "a byte past the produced ones was written");

  // The stream walker of the packer reads the same format on its own.
  const qvpack::StreamStats stats = qvpack::Analyse(source);
  QV_FUZZ_CHECK(kTarget, stats.complete == r.complete, "the walker and the unpacker disagree on the end code");
  if (r.complete) {
    QV_FUZZ_CHECK(kTarget, stats.unpacked == r.produced, "the walker counts another text length");
    QV_FUZZ_CHECK(kTarget, stats.packed == r.consumed, "the walker ends the stream elsewhere");
    // Bytes after the end code are never read: the stream cut there decodes the same.
    Bytes again(r.produced + 1, kUntouched);
    const UnpackResult cut = UnpackChunk(source.data(), r.consumed, again.data(), r.produced + 1);
    QV_FUZZ_CHECK(kTarget, cut.complete && cut.produced == r.produced && cut.consumed == r.consumed,
                  "the stream cut after its end code decodes differently");
    QV_FUZZ_CHECK(kTarget, std::equal(again.begin(), again.begin() + r.produced, full.begin()),
                  "the stream cut after its end code gives other bytes");
  }

  // A smaller destination keeps whole items of the same text and writes nothing past them.
  if (r.produced > 0) {
    const uint32_t small = (size >= 2 ? (uint32_t{data[0]} | uint32_t{data[1]} << 8) : 0) % r.produced;
    Bytes part(small, kUntouched);
    const UnpackResult p = UnpackChunk(source.data(), length, part.data(), small);
    QV_FUZZ_CHECK(kTarget, !p.complete, "a destination too small for the text still reached the end code");
    QV_FUZZ_CHECK(kTarget, p.produced <= small && p.consumed <= r.consumed, "a small destination overran");
    QV_FUZZ_CHECK(kTarget, std::equal(part.begin(), part.begin() + p.produced, full.begin()),
                  "a small destination holds other bytes than the start of the text");
    QV_FUZZ_CHECK(kTarget, Untouched(part, p.produced, small), "a small destination was written past what it kept");
  }
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> text(data, size);
  for (int packer = 0; packer <= 2; ++packer) {
    // The other targets pack their archives with the quick packer: it must be exact too.
    const Bytes packed = packer == 0 ? qvpack::Pack(text) : packer == 1 ? qvpack::PackGreedy(text) : qvfuzz::QuickPack(text);
    Bytes out(size, kUntouched);
    const UnpackResult r = UnpackChunk(packed.data(), static_cast<uint32_t>(packed.size()), out.data(),
                                       static_cast<uint32_t>(size));
    const std::string which = packer == 0 ? "Pack" : packer == 1 ? "PackGreedy" : "QuickPack";
    QV_FUZZ_CHECK(kTarget, r.complete, which + ": the packed text does not reach its end code");
    QV_FUZZ_CHECK(kTarget, r.produced == size, which + ": the packed text unpacks to another length");
    QV_FUZZ_CHECK(kTarget, r.consumed == packed.size(), which + ": the end code is not the last packed byte");
    QV_FUZZ_CHECK(kTarget, size == 0 || std::memcmp(out.data(), data, size) == 0, which + ": the round trip changed the text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckStream(data, size);
  CheckRoundTrip(data, std::min(size, kRoundTripBytes));
  return 0;
}
