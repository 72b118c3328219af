// Tests of UnpackChunk: the worked streams, the flag word boundaries, the far reaches, hostile streams.
#include "archive/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a stream item by item, in any of the encodings the format allows, and keeps the text that
// the stream must decode to. Flag words are reserved where the decoder expects them: right after
// the bit that fills the previous one.
class StreamBuilder {
 public:
  StreamBuilder() { stream_.assign(2, 0); }

  StreamBuilder& Literal(uint8_t byte) {
    Bit(1);
    stream_.push_back(byte);
    text_.push_back(byte);
    return *this;
  }
  StreamBuilder& Short(uint32_t length, uint32_t distance) {
    Bit(0);
    Bit(0);
    Bit((length - 2) >> 1);
    Bit((length - 2) & 1);
    stream_.push_back(static_cast<uint8_t>(256 - distance));
    return Copy(length, distance);
  }
  StreamBuilder& Long(uint32_t length, uint32_t distance) {
    LongForm(distance, length - 2);
    return Copy(length, distance);
  }
  StreamBuilder& LongExt(uint32_t length, uint32_t distance) {
    LongForm(distance, 0);
    stream_.push_back(static_cast<uint8_t>(length - 1));
    return Copy(length, distance);
  }
  StreamBuilder& NoOp(uint32_t distanceBits = 0) {
    Bit(0);
    Bit(1);
    stream_.push_back(static_cast<uint8_t>(distanceBits));
    stream_.push_back(static_cast<uint8_t>((distanceBits >> 8) << 3));
    stream_.push_back(1);
    return *this;
  }
  // Ends the stream; returns it. The end code's distance bits may hold anything.
  Bytes End(uint32_t distanceBits = 0) {
    Bit(0);
    Bit(1);
    stream_.push_back(static_cast<uint8_t>(distanceBits));
    stream_.push_back(static_cast<uint8_t>((distanceBits >> 8) << 3));
    stream_.push_back(0);
    Store();
    return stream_;
  }
  // A match of a length that a raw stream can say without checking that it reaches only back over
  // the text: for hostile streams.
  StreamBuilder& RawShort(uint32_t length, uint32_t distance) {
    Bit(0);
    Bit(0);
    Bit((length - 2) >> 1);
    Bit((length - 2) & 1);
    stream_.push_back(static_cast<uint8_t>(256 - distance));
    return *this;
  }
  StreamBuilder& RawLongExt(uint32_t length, uint32_t distance) {
    LongForm(distance, 0);
    stream_.push_back(static_cast<uint8_t>(length - 1));
    return *this;
  }

  const Bytes& text() const { return text_; }

 private:
  void Bit(uint32_t bit) {
    word_ |= bit << bits_;
    if (++bits_ == 16) {
      Store();
      slot_ = stream_.size();
      stream_.push_back(0);
      stream_.push_back(0);
      word_ = 0;
      bits_ = 0;
    }
  }
  void Store() {
    stream_[slot_] = static_cast<uint8_t>(word_);
    stream_[slot_ + 1] = static_cast<uint8_t>(word_ >> 8);
  }
  void LongForm(uint32_t distance, uint32_t count) {
    Bit(0);
    Bit(1);
    const uint32_t field = 8192 - distance;
    stream_.push_back(static_cast<uint8_t>(field));
    stream_.push_back(static_cast<uint8_t>((field >> 8) << 3 | count));
  }
  StreamBuilder& Copy(uint32_t length, uint32_t distance) {
    EXPECT_LE(distance, text_.size()) << "the test builds a match before the start";
    for (uint32_t i = 0; i < length; ++i) {
      const uint8_t byte = text_[text_.size() - distance];
      text_.push_back(byte);
    }
    return *this;
  }

  Bytes stream_;
  Bytes text_;
  size_t slot_ = 0;
  uint32_t word_ = 0;
  uint32_t bits_ = 0;
};

// Decodes with the source and the destination in heap blocks of exactly the given sizes, so that
// AddressSanitizer sees a read or write one byte outside them.
struct Decoded {
  UnpackResult result;
  Bytes text;  // the produced bytes
};

Decoded Decode(const Bytes& stream, size_t sourceLength, size_t capacity) {
  auto source = std::make_unique<uint8_t[]>(sourceLength);
  std::copy_n(stream.begin(), std::min(sourceLength, stream.size()), source.get());
  auto destination = std::make_unique<uint8_t[]>(capacity);
  const UnpackResult r = UnpackChunk(source.get(), static_cast<uint32_t>(sourceLength), destination.get(),
                                     static_cast<uint32_t>(capacity));
  EXPECT_LE(r.produced, capacity);
  EXPECT_LE(r.consumed, sourceLength);
  return {r, Bytes(destination.get(), destination.get() + std::min<size_t>(r.produced, capacity))};
}

Decoded Decode(const Bytes& stream, size_t capacity) { return Decode(stream, stream.size(), capacity); }

Bytes Letters(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// A mixed stream of every item kind at random places and lengths, short periods included.
StreamBuilder RandomStream(uint32_t seed, int items) {
  std::mt19937 rng(seed);
  StreamBuilder b;
  auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng); };
  b.Literal(static_cast<uint8_t>(pick(0, 255)));
  for (int k = 0; k < items; ++k) {
    const uint32_t produced = static_cast<uint32_t>(b.text().size());
    const uint32_t kind = pick(0, 9);
    // Near distances are the interesting ones for the copy: overlapping periods 1..16.
    const uint32_t far = pick(0, 1) ? pick(1, 16) : pick(1, 8192);
    const uint32_t distance = std::min(far, produced);
    if (kind <= 3) {
      b.Literal(static_cast<uint8_t>(pick(0, 255)));
    } else if (kind <= 5) {
      b.Short(pick(2, 5), std::min<uint32_t>(distance, 256));
    } else if (kind <= 7) {
      b.Long(pick(3, 9), distance);
    } else if (kind == 8) {
      b.LongExt(pick(0, 3) ? pick(3, 40) : pick(3, 256), distance);
    } else {
      b.NoOp(pick(0, 8191));
    }
  }
  return b;
}

// ---------------------------------------------------------------------------------------------

struct WorkedStream {
  const char* name;
  Bytes stream;
  Bytes text;
};

const std::vector<WorkedStream>& WorkedStreams() {
  static const std::vector<WorkedStream> streams = {
      {"ababab", {0x93, 0x00, 0x41, 0x42, 0xFE, 0x00, 0x00, 0x00}, Letters("ABABAB")},
      {"flag word before the sixteenth literal",
       {0xFF, 0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
        0x4C, 0x4D, 0x4E, 0x4F, 0x0A, 0x00, 0x50, 0xF0, 0xFD, 0x00, 0x00, 0x00},
       Letters("ABCDEFGHIJKLMNOPABCDEFG")},
      {"flag word inside a two-bit code",
       {0xFF, 0x7F, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A,
        0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x16, 0x00, 0xF1, 0x00, 0x00, 0x00},
       Letters("ABCDEFGHIJKLMNOABCDE")},
      {"count byte and no-op",
       {0x15, 0x05, 0x78, 0xFF, 0xF8, 0x09, 0x00, 0x00, 0x01, 0xFD, 0x00, 0x00, 0x00},
       Bytes(14, 0x78)},
      {"empty", {0x02, 0x00, 0x00, 0x00, 0x00}, {}},
  };
  return streams;
}

TEST(UnpackChunk, WorkedStreamsDecodeByteForByte) {
  for (const WorkedStream& w : WorkedStreams()) {
    SCOPED_TRACE(w.name);
    const Decoded d = Decode(w.stream, w.text.size());
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.result.consumed, w.stream.size());
    EXPECT_EQ(d.text, w.text);
  }
}

// The test's own stream writer must lay out the worked streams exactly, or the tests built on it
// would prove nothing.
TEST(UnpackChunk, StreamBuilderReproducesWorkedStreams) {
  StreamBuilder s1;
  s1.Literal('A').Literal('B').Short(4, 2);
  EXPECT_EQ(s1.End(), WorkedStreams()[0].stream);
  StreamBuilder s2;
  for (char c = 'A'; c <= 'P'; ++c) s2.Literal(static_cast<uint8_t>(c));
  s2.Long(7, 16);
  EXPECT_EQ(s2.End(), WorkedStreams()[1].stream);
  StreamBuilder s3;
  for (char c = 'A'; c <= 'O'; ++c) s3.Literal(static_cast<uint8_t>(c));
  s3.Short(5, 15);
  EXPECT_EQ(s3.End(), WorkedStreams()[2].stream);
  StreamBuilder s4;
  s4.Literal('x').LongExt(10, 1).NoOp().Short(3, 3);
  EXPECT_EQ(s4.End(), WorkedStreams()[3].stream);
  EXPECT_EQ(StreamBuilder().End(), WorkedStreams()[4].stream);
}

// Each item kind placed at every one of the sixteen bit offsets of a flag word, so that the word
// runs out on each of its bits; once in a short stream (the careful decoding near the ends) and
// once after a long run of items (the fast loop).
TEST(UnpackChunk, ItemsAtEveryFlagWordOffset) {
  using Add = void (*)(StreamBuilder&);
  const std::vector<std::pair<const char*, Add>> kinds = {
      {"literal", [](StreamBuilder& b) { b.Literal(0xA0); }},
      {"short", [](StreamBuilder& b) { b.Short(5, 3); }},
      {"long", [](StreamBuilder& b) { b.Long(9, 7); }},
      {"long with count byte", [](StreamBuilder& b) { b.LongExt(200, 2); }},
      {"no-op", [](StreamBuilder& b) { b.NoOp(0x1234); }},
  };
  for (const auto& [name, add] : kinds) {
    for (int lead : {0, 3000}) {
      for (int offset = 0; offset < 16; ++offset) {
        SCOPED_TRACE(testing::Message() << name << ", lead " << lead << ", offset " << offset);
        StreamBuilder b = lead ? RandomStream(7, lead) : StreamBuilder();
        for (int k = 0; k < 8; ++k) b.Literal(static_cast<uint8_t>('a' + k));
        // Each literal moves the item's first bit on by one place in its flag word, so the sixteen
        // paddings put it at all sixteen offsets; a second item follows so the boundary also falls
        // inside the item after it.
        for (int k = 0; k < offset; ++k) b.Literal(static_cast<uint8_t>('A' + k));
        add(b);
        add(b);
        b.Literal('z');
        const Bytes text = b.text();
        const Bytes stream = b.End();
        const Decoded d = Decode(stream, text.size());
        EXPECT_TRUE(d.result.complete);
        EXPECT_EQ(d.result.consumed, stream.size());
        EXPECT_EQ(d.text, text);
      }
    }
  }
}

TEST(UnpackChunk, FarthestAndLongestReaches) {
  struct Case {
    const char* name;
    uint32_t lead;  // literals before the match
    void (*match)(StreamBuilder&);
  };
  const std::vector<Case> cases = {
      {"distance 1, length 256", 1, [](StreamBuilder& b) { b.LongExt(256, 1); }},
      {"distance 256, short", 256, [](StreamBuilder& b) { b.Short(5, 256); }},
      {"distance 256, short, length 2", 300, [](StreamBuilder& b) { b.Short(2, 256); }},
      {"distance 257, long", 257, [](StreamBuilder& b) { b.Long(3, 257); }},
      {"distance 8192, long", 8192, [](StreamBuilder& b) { b.Long(9, 8192); }},
      {"distance 8192, length 256", 9000, [](StreamBuilder& b) { b.LongExt(256, 8192); }},
      {"count byte for a length the count bits could say", 20, [](StreamBuilder& b) { b.LongExt(3, 20); }},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBuilder b;
    for (uint32_t i = 0; i < c.lead; ++i) b.Literal(static_cast<uint8_t>(rng()));
    c.match(b);
    const Bytes text = b.text();
    const Bytes stream = b.End();
    const Decoded d = Decode(stream, text.size());
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.text, text);
  }
}

TEST(UnpackChunk, NoOpChangesNeitherTextNorBits) {
  StreamBuilder plain;
  StreamBuilder marked;
  for (StreamBuilder* b : {&plain, &marked}) {
    for (int i = 0; i < 10; ++i) b->Literal(static_cast<uint8_t>('k' + i));
    b->Short(3, 4);
    if (b == &marked) b->NoOp(0x1FFF).NoOp(0);
    b->Long(6, 9).Literal('!');
  }
  const Bytes expected = plain.text();
  EXPECT_EQ(marked.text(), expected);
  const Decoded a = Decode(plain.End(), expected.size());
  const Decoded b = Decode(marked.End(), expected.size());
  EXPECT_TRUE(a.result.complete);
  EXPECT_TRUE(b.result.complete);
  EXPECT_EQ(a.text, expected);
  EXPECT_EQ(b.text, expected);
}

TEST(UnpackChunk, StopsAtTheEndCodeAndReadsNothingAfterIt) {
  StreamBuilder b = RandomStream(3, 500);
  const Bytes text = b.text();
  const Bytes stream = b.End(0x0ABC);  // the end code's distance bits are ignored
  // What follows the end code would decode to more text if it were read.
  Bytes padded = stream;
  for (int i = 0; i < 64; ++i) padded.push_back(0xFF);
  const Decoded d = Decode(padded, text.size() + 1000);
  EXPECT_TRUE(d.result.complete);
  EXPECT_EQ(d.result.consumed, stream.size());
  EXPECT_EQ(d.text, text);
}

// Only the produced bytes are written: whatever stands after them in the destination is kept, which
// is what keeps the text buffer's zero tail.
TEST(UnpackChunk, WritesNothingPastTheProducedText) {
  for (uint32_t seed = 0; seed < 40; ++seed) {
    StreamBuilder b = RandomStream(seed, 40 + static_cast<int>(seed) * 50);
    const Bytes text = b.text();
    const Bytes stream = b.End();
    Bytes destination(text.size() + 300, 0xCD);
    const UnpackResult r = UnpackChunk(stream.data(), static_cast<uint32_t>(stream.size()),
                                       destination.data(), static_cast<uint32_t>(destination.size()));
    ASSERT_TRUE(r.complete);
    ASSERT_EQ(r.produced, text.size());
    EXPECT_TRUE(std::equal(text.begin(), text.end(), destination.begin()));
    EXPECT_EQ(std::count(destination.begin() + text.size(), destination.end(), 0xCD), 300) << "seed " << seed;
  }
}

TEST(UnpackChunk, RandomStreamsOfEveryItemKind) {
  for (uint32_t seed = 100; seed < 160; ++seed) {
    StreamBuilder b = RandomStream(seed, 2000);
    const Bytes text = b.text();
    const Bytes stream = b.End();
    const Decoded d = Decode(stream, text.size());
    EXPECT_TRUE(d.result.complete) << "seed " << seed;
    EXPECT_EQ(d.result.consumed, stream.size()) << "seed " << seed;
    EXPECT_TRUE(d.text == text) << "seed " << seed;
  }
}

// ---- Hostile streams: they stop inside the bounds and keep a true prefix of the text.

// Streams of one item kind make the decoder's largest reads (sixteen literals in a row, long
// matches with count bytes) fall right at the end of the source or the destination.
std::vector<std::pair<const char*, StreamBuilder>> BoundaryStreams() {
  StreamBuilder literals;
  for (int i = 0; i < 700; ++i) literals.Literal(static_cast<uint8_t>(i * 13));
  StreamBuilder longest;
  longest.Literal('w');
  for (int i = 0; i < 40; ++i) longest.LongExt(256, 1 + i % 7).Literal(static_cast<uint8_t>(i));
  return {{"mixed", RandomStream(21, 400)}, {"literals only", literals}, {"long matches", longest}};
}

TEST(UnpackChunk, TruncatedStreamsStopWithinTheSource) {
  for (const auto& [name, builder] : BoundaryStreams()) {
    StreamBuilder b = builder;
    const Bytes text = b.text();
    const Bytes stream = b.End();
    uint32_t lastProduced = 0;
    for (size_t length = 0; length < stream.size(); ++length) {
      SCOPED_TRACE(testing::Message() << name << ", source cut to " << length << " of " << stream.size());
      const Decoded d = Decode(stream, length, text.size());
      EXPECT_FALSE(d.result.complete);
      ASSERT_LE(d.text.size(), text.size());
      EXPECT_TRUE(std::equal(d.text.begin(), d.text.end(), text.begin()));
      EXPECT_GE(d.result.produced, lastProduced);  // more source never means less text
      lastProduced = d.result.produced;
    }
    // Only the end code was missing at the last cut.
    EXPECT_EQ(lastProduced, text.size()) << name;
  }
}

TEST(UnpackChunk, OutputLargerThanCapacityStopsAtTheCapacity) {
  for (const auto& [name, builder] : BoundaryStreams()) {
    StreamBuilder b = builder;
    const Bytes text = b.text();
    const Bytes stream = b.End();
    for (size_t capacity = 0; capacity < text.size(); ++capacity) {
      SCOPED_TRACE(testing::Message() << name << ", capacity " << capacity << " of " << text.size());
      const Decoded d = Decode(stream, capacity);
      EXPECT_FALSE(d.result.complete);
      EXPECT_TRUE(std::equal(d.text.begin(), d.text.end(), text.begin()));
      // The item that did not fit is the only one left out.
      EXPECT_GT(d.result.produced + 256, capacity);
    }
  }
}

TEST(UnpackChunk, MatchReachingBeforeTheStartStops) {
  struct Case {
    const char* name;
    uint32_t lead;  // literals before the match
    void (*match)(StreamBuilder&);
  };
  const std::vector<Case> cases = {
      {"first item is a match", 0, [](StreamBuilder& b) { b.RawShort(2, 1); }},
      {"short, one too far", 1, [](StreamBuilder& b) { b.RawShort(3, 2); }},
      {"count byte, one too far, in the fast loop", 700, [](StreamBuilder& b) { b.RawLongExt(256, 701); }},
      {"distance 8192 after 8191 bytes", 8191, [](StreamBuilder& b) { b.RawLongExt(10, 8192); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StreamBuilder b;
    for (uint32_t i = 0; i < c.lead; ++i) b.Literal(static_cast<uint8_t>(i * 7));
    const Bytes before = b.text();
    c.match(b);
    for (int i = 0; i < 400; ++i) b.Literal('t');
    const Bytes stream = b.End();
    const Decoded d = Decode(stream, before.size() + 1000);
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.text, before);
  }
}

TEST(UnpackChunk, TooShortForAFlagWord) {
  for (size_t length : {0, 1}) {
    const Decoded d = Decode({0x02}, length, 10);
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.result.produced, 0u);
    EXPECT_EQ(d.result.consumed, 0u);
  }
}

// Random bytes are no stream at all; whatever they say, the decoder stays inside both buffers
// (AddressSanitizer watches the exact-size blocks) and a larger destination only adds text.
TEST(UnpackChunk, RandomBytesStayInBounds) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    Bytes junk(rng() % 700);
    for (uint8_t& x : junk) x = static_cast<uint8_t>(rng());
    // Lean towards literals now and then so that some runs get far into the output.
    if (round % 3 == 0) {
      for (size_t i = 0; i + 1 < junk.size(); i += 9) junk[i] |= 0x5D;
    }
    const size_t capacity = rng() % 3000;
    const Decoded small = Decode(junk, capacity);
    const Decoded large = Decode(junk, 70000);
    ASSERT_LE(small.text.size(), large.text.size());
    ASSERT_TRUE(std::equal(small.text.begin(), small.text.end(), large.text.begin())) << "round " << round;
  }
}

}  // namespace
