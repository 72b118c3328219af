// Tests of the packer: round trips through UnpackChunk, planted matches, the parse's optimality, qvpack.
#include "tools/packer/packer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/unpack.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hungarian-looking running text in code page 437, from a fixed word list and a seeded generator:
// common words come often, lines are broken with CR LF near 70 columns.
Bytes MagazineText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "a",        "az",          "e's",          "hogy",       "nem",       "is",          "egy",
      "de",       "meg",         "csak",         "ma'r",       "mi",        "volt",        "van",
      "lesz",     "ke'pernyo:",  "ja'te'k",      "program",    "ge'p",      "lemez",       "u'jsa'g",
      "cikk",     "olvaso'",     "szerkeszto'",  "billentyu:", "mindig",    "nagyon",      "ezt",
      "azt",      "itt",         "ott",          "mert",       "amikor",    "ahol",        "minden",
      "semmi",    "valami",      "vila'g",       "ember",      "e'v",       "szeretne'nk", "tudja",
      "lehet",    "ke'sz",       "jo'",          "rossz",      "u'j",       "re'gi",       "ko:nyv",
      "zene",     "grafika",     "hang",         "szí'n",      "betu:",     "sor",         "oldal",
      "menu:",    "ablak",       "egér",         "ga'rdony",   "magyar",    "o:sszes",     "kiado'",
      "szoftver", "fejleszte's", "verzio'",      "hiba",       "megolda's", "ke'rde's",    "va'lasz",
      "levél",    "ba'tor",      "ko:szo:nju:k", "tova'bb",    "elo:szo:r", "ve'gu:l",     "persze",
      "ta'n",     "mostana'ban", "ku:lo:nben",
  };
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  auto encode = [](const char* w, Bytes* out) {
    for (const char* p = w; *p; ++p) {
      const char c = *p;
      const char mark = p[1];
      if (mark == '\'' || mark == ':') {
        uint8_t b = static_cast<uint8_t>(c);
        if (mark == '\'') {
          b = c == 'a' ? 0xA0 : c == 'e' ? 0x82 : c == 'i' ? 0xA1 : c == 'o' ? 0xA2 : c == 'u' ? 0xA3 : b;
        } else {
          b = c == 'o' ? 0x94 : c == 'u' ? 0x81 : b;
        }
        out->push_back(b);
        ++p;
      } else {
        out->push_back(static_cast<uint8_t>(c));
      }
    }
  };
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Bytes text;
  size_t column = 0;
  bool sentenceStart = true;
  while (text.size() < size) {
    Bytes word;
    const double u = unit(rng);
    encode(kWords[static_cast<size_t>(u * u * u * kCount)], &word);
    if (sentenceStart && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<uint8_t>(word[0] - 32);
    sentenceStart = false;
    const uint32_t r = rng() % 100;
    if (r < 8) {
      word.push_back('.');
      sentenceStart = true;
    } else if (r < 14) {
      word.push_back(',');
    } else if (r < 15) {
      word.push_back('!');
      sentenceStart = true;
    }
    if (column + word.size() > 70) {
      text.push_back('\r');
      text.push_back('\n');
      column = 0;
      if (rng() % 8 == 0) {
        text.push_back('\r');
        text.push_back('\n');
      }
    } else if (column > 0) {
      text.push_back(' ');
      ++column;
    }
    text.insert(text.end(), word.begin(), word.end());
    column += word.size();
  }
  text.resize(size);
  return text;
}

Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(size);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// The items of a valid stream with the output position each starts at.
struct Item {
  char kind;  // 'L' literal, 'S' short, 'M' long, 'X' long with count byte
  uint32_t at;
  uint32_t length;
  uint32_t distance;
};

std::vector<Item> Items(const Bytes& s) {
  std::vector<Item> items;
  size_t at = 2;
  uint32_t flags = s[0] | s[1] << 8;
  int left = 16;
  uint32_t produced = 0;
  auto bit = [&] {
    const uint32_t b = flags & 1;
    flags >>= 1;
    if (--left == 0) {
      flags = s.at(at) | s.at(at + 1) << 8;
      at += 2;
      left = 16;
    }
    return b;
  };
  for (;;) {
    if (bit()) {
      items.push_back({'L', produced, 1, 0});
      ++at;
      ++produced;
      continue;
    }
    Item item{'S', produced, 0, 0};
    if (bit() == 0) {
      const uint32_t high = bit();
      item.length = 2 + 2 * high + bit();
      item.distance = 256 - s.at(at++);
    } else {
      const uint32_t lo = s.at(at);
      const uint32_t hi = s.at(at + 1);
      at += 2;
      item.distance = 8192 - ((hi >> 3) << 8 | lo);
      item.kind = 'M';
      item.length = (hi & 7) + 2;
      if ((hi & 7) == 0) {
        const uint32_t c = s.at(at++);
        if (c == 0) return items;
        if (c == 1) continue;
        item.kind = 'X';
        item.length = c + 1;
      }
    }
    items.push_back(item);
    produced += item.length;
  }
}

uint64_t ItemBits(const Item& item) {
  switch (item.kind) {
    case 'L':
      return 9;
    case 'S':
      return 12;
    case 'M':
      return 18;
    default:
      return 26;
  }
}

// The fewest bits of a parse over every match there is, found by trying every distance at every
// position.
// Going backwards, the match at distance d from position i is one byte longer than the one from
// i + 1 when the byte at i repeats, so each distance's length is kept from one position to the next.
uint64_t ExhaustiveOptimalBits(const Bytes& text) {
  const size_t n = text.size();
  std::vector<uint64_t> best(n + 1, 0);
  std::vector<uint32_t> length(8193, 0);  // by distance: equal bytes from the position on, at most 256
  for (size_t i = n; i-- > 0;) {
    // Plain loops over raw pointers: this runs some hundred million times, in sanitizer builds too.
    const size_t reach = std::min<size_t>(i, 8192);
    const uint8_t* t = text.data();
    uint32_t* at = length.data();
    uint32_t longest = 0;
    uint32_t nearest = 0;  // the longest within 256 bytes
    for (size_t d = 1; d <= reach; ++d) {
      uint32_t l = t[i - d] == t[i] ? at[d] + 1 : 0;
      if (l > 256) l = 256;
      at[d] = l;
      if (l > longest) longest = l;
      if (d == 256) nearest = longest;
    }
    if (reach < 256) nearest = longest;
    const uint32_t shortForm = nearest < 5 ? nearest : 5;
    best[i] = 9 + best[i + 1];
    for (uint32_t l = 2; l <= longest; ++l) {
      uint64_t cost;
      if (l <= shortForm) {
        cost = 12;
      } else if (l == 2) {
        continue;
      } else {
        cost = l <= 9 ? 18 : 26;
      }
      best[i] = std::min(best[i], cost + best[i + l]);
    }
  }
  return best[0];
}

void ExpectRoundTrip(const Bytes& input, const Bytes& packed) {
  auto destination = std::make_unique<uint8_t[]>(input.size());
  const UnpackResult r = UnpackChunk(packed.data(), static_cast<uint32_t>(packed.size()), destination.get(),
                                     static_cast<uint32_t>(input.size()));
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.consumed, packed.size());
  ASSERT_EQ(r.produced, input.size());
  EXPECT_TRUE(std::equal(input.begin(), input.end(), destination.get()));
  const qvpack::StreamStats stats = qvpack::Analyse(packed);
  EXPECT_TRUE(stats.complete);
  EXPECT_EQ(stats.packed, packed.size());
  EXPECT_EQ(stats.unpacked, input.size());
}

struct Input {
  const char* name;
  Bytes bytes;
};

// Runs of the given lengths, each of a byte other than the run before it.
Bytes Runs(std::initializer_list<uint32_t> lengths) {
  Bytes b;
  uint8_t value = 'a';
  for (uint32_t length : lengths) {
    b.insert(b.end(), length, value);
    value = static_cast<uint8_t>(value + 1);
  }
  return b;
}

// Random blocks that come again exactly 8192 bytes later (in reach) and 8193 bytes later (out of
// reach by one), with random bytes between.
Bytes WindowEdges() {
  Bytes b;
  for (uint32_t distance : {8192u, 8193u}) {
    const Bytes block = RandomBytes(300, distance);
    const Bytes gap = RandomBytes(distance - 300, distance + 1);
    b.insert(b.end(), block.begin(), block.end());
    b.insert(b.end(), gap.begin(), gap.end());
    b.insert(b.end(), block.begin(), block.end());
  }
  return b;
}

std::vector<Input> RoundTripInputs() {
  Bytes periods;
  for (uint32_t period = 1; period <= 20; ++period) {
    for (uint32_t i = 0; i < 700; ++i) periods.push_back(static_cast<uint8_t>('a' + i % period));
  }
  Bytes rising;
  for (int i = 0; i < 30000; ++i) rising.push_back(static_cast<uint8_t>(i));
  Bytes pixels;  // rows of flat colour with noise, like a drawn picture
  std::mt19937 rng(5);
  for (int row = 0; row < 200; ++row) {
    for (int x = 0; x < 320; ++x)
      pixels.push_back(static_cast<uint8_t>(x / 40 + (rng() % 16 == 0 ? rng() : 0)));
  }
  Bytes mixed = MagazineText(9000, 3);
  const Bytes noise = RandomBytes(9000, 4);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  const Bytes again = MagazineText(9000, 3);
  mixed.insert(mixed.end(), again.begin(), again.end());
  return {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two equal bytes", {0x41, 0x41}},
      {"three equal bytes", {0, 0, 0}},
      {"random", RandomBytes(10000, 1)},
      {"text", MagazineText(20000, 2)},
      {"text of 60000 bytes", MagazineText(60000, 8)},
      {"long run", Bytes(100000, 0)},
      {"short periods", periods},
      {"rising bytes", rising},
      {"pixels", pixels},
      {"text, noise and the same text more than 8192 bytes later", mixed},
      {"blocks again 8192 and 8193 bytes later", WindowEdges()},
      {"runs of 255, 256 and 257 bytes", Runs({255, 256, 257, 512, 513, 2, 1})},
  };
}

TEST(Packer, RoundTripsThroughTheUnpacker) {
  for (const Input& input : RoundTripInputs()) {
    SCOPED_TRACE(input.name);
    const Bytes optimal = qvpack::Pack(input.bytes);
    const Bytes greedy = qvpack::PackGreedy(input.bytes);
    ExpectRoundTrip(input.bytes, optimal);
    ExpectRoundTrip(input.bytes, greedy);
    // The parse weighs every choice that greedy makes, to the byte.
    EXPECT_LE(optimal.size(), greedy.size());
  }
}

// A match planted in random bytes (where nothing else repeats) at one distance and length; the
// packer has to find it and say it with exactly that distance and length. (Within 256 bytes, a
// length of 10 is cheaper as two short matches, so the long ones are planted further back.)
TEST(Packer, FindsPlantedMatchesAtTheirExactDistanceAndLength) {
  struct Case {
    uint32_t distance;
    uint32_t length;
    char kind;
  };
  const std::vector<Case> cases = {
      {1, 256, 'X'},   {1, 2, 'S'},   {256, 2, 'S'},  {256, 5, 'S'},   {257, 3, 'M'},    {257, 9, 'M'},
      {1000, 10, 'X'}, {257, 5, 'M'}, {8192, 3, 'M'}, {8192, 10, 'X'}, {8192, 256, 'X'}, {4000, 200, 'X'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", length " << c.length);
    Bytes text = RandomBytes(c.distance + 300 + c.length, c.distance * 31 + c.length);
    const uint32_t at = c.distance + 100;
    // The copy must not grow by a byte on either side.
    text[at - 1] = static_cast<uint8_t>(text[at - 1 - c.distance] + 1);
    for (uint32_t i = 0; i < c.length; ++i) text[at + i] = text[at + i - c.distance];
    text[at + c.length] = static_cast<uint8_t>(text[at + c.length - c.distance] + 1);
    const Bytes packed = qvpack::Pack(text);
    ExpectRoundTrip(text, packed);
    const std::vector<Item> items = Items(packed);
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const Item& item) { return item.at == at; });
    ASSERT_NE(found, items.end()) << "no item starts at the planted copy";
    EXPECT_EQ(found->kind, c.kind);
    EXPECT_EQ(found->length, c.length);
    EXPECT_EQ(found->distance, c.distance);
  }
}

TEST(Packer, TextUsesEveryItemKind) {
  const Bytes text = MagazineText(48000, 12);
  const qvpack::StreamStats stats = qvpack::Analyse(qvpack::Pack(text));
  EXPECT_TRUE(stats.complete);
  EXPECT_GT(stats.literals, 0u);
  EXPECT_GT(stats.shortMatches, 0u);
  EXPECT_GT(stats.longMatches, 0u);
  EXPECT_GT(stats.longExtMatches, 0u);
  EXPECT_EQ(stats.noOps, 0u);
}

TEST(Packer, OptimalParseIsFivePercentSmallerThanGreedyOnText) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    const Bytes text = MagazineText(30000, seed);
    const size_t optimal = qvpack::Pack(text).size();
    const size_t greedy = qvpack::PackGreedy(text).size();
    EXPECT_LE(optimal * 100, greedy * 95) << "seed " << seed << ": " << optimal << " against " << greedy;
  }
}

// The match finder sees every earlier occurrence within reach, at any size, so the parse has to
// reach the exact optimum of a search over all matches: across the 8192-byte edge, in runs and
// periods, in pixels and in running text longer than the window. The fewest bytes can take more
// bits than the fewest there are (one stream in "runs" does), but less than one flag word more:
// a stream of T bits that leaves w bits of its last word unused is (T + w) / 8 bytes, 1 <= w <= 16.
TEST(Packer, ParseReachesTheExactOptimum) {
  Bytes runs;
  for (int k = 0; k < 12; ++k) runs.insert(runs.end(), 3 + k * 5, static_cast<uint8_t>('a' + k % 3));
  Bytes mixed = MagazineText(300, 9);
  mixed.insert(mixed.end(), 40, ' ');
  const Bytes noise = RandomBytes(200, 2);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  mixed.insert(mixed.end(), mixed.begin() + 20, mixed.begin() + 120);
  std::vector<Input> inputs = {{"text", MagazineText(9000, 4)}, {"runs", runs}, {"mixed", mixed}};
  for (const Input& input : RoundTripInputs()) {
    const std::string name = input.name;
    if (name.rfind("blocks again", 0) == 0 || name.rfind("runs of", 0) == 0) inputs.push_back(input);
    // Parts of the longer ones keep the search quick; the pixels' part still spans the window.
    if (name == "short periods") inputs.push_back({input.name, Bytes(input.bytes.begin(), input.bytes.begin() + 3000)});
    if (name == "pixels") inputs.push_back({input.name, Bytes(input.bytes.begin(), input.bytes.begin() + 10000)});
  }
  ASSERT_EQ(inputs.size(), 7u);
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    const Bytes packed = qvpack::Pack(input.bytes);
    ExpectRoundTrip(input.bytes, packed);
    uint64_t bits = 0;
    for (const Item& item : Items(packed)) bits += ItemBits(item);
    const qvpack::Optimum best = qvpack::ExactOptimum(input.bytes);
    EXPECT_EQ(packed.size(), best.bytes);
    EXPECT_EQ(bits, best.bits);
    const uint64_t fewest = ExhaustiveOptimalBits(input.bytes);
    EXPECT_GE(bits, fewest);
    EXPECT_LT(bits, fewest + 16);
  }
}

// Every parse of a small piece, one after the other: at each position a literal and every form of
// every length that a match there allows (the short form within 256 bytes up to 5; the long form
// with the length in its count bits, 3..9, or in a count byte, 3..256). The distance of a form
// changes nothing in its size, so the nearest one stands for all; no-ops only add bytes. The size
// of each stream is counted the way the unpacker reads it: two bytes of flag word at the start,
// two more the moment a word's sixteenth bit is taken, then the end code.
struct EveryParse {
  size_t bytes = SIZE_MAX;       // the fewest bytes of any stream
  uint64_t bitsAtBytes = 0;      // the fewest items' bits of the streams that size
  uint64_t bits = UINT64_MAX;    // the fewest items' bits of any stream
  size_t bitOptimal = 0;         // the streams of the fewest bits, and their sizes
  size_t fewestBytesAtBits = SIZE_MAX;
  size_t mostBytesAtBits = 0;
  uint64_t parses = 0;
};

class ParseWalker {
 public:
  explicit ParseWalker(const Bytes& text) : text_(text) { Walk(0, 16, 2, 0); }
  const EveryParse& result() const { return result_; }

 private:
  // Whether some distance within reach repeats `length` bytes at `at`.
  bool Repeats(size_t at, uint32_t length, size_t reach) const {
    for (size_t d = 1; d <= std::min(at, reach); ++d) {
      uint32_t k = 0;
      while (k < length && text_[at + k] == text_[at + k - d]) ++k;
      if (k == length) return true;
    }
    return false;
  }

  static void Take(uint32_t flagBits, uint32_t* left, size_t* bytes) {
    for (uint32_t b = 0; b < flagBits; ++b) {
      if (--*left == 0) {
        *bytes += 2;
        *left = 16;
      }
    }
  }

  void Item(size_t at, uint32_t left, size_t bytes, uint64_t bits, uint32_t flagBits, uint32_t dataBytes,
            uint32_t length) {
    Take(flagBits, &left, &bytes);
    Walk(at + length, left, bytes + dataBytes, bits + flagBits + 8 * dataBytes);
  }

  void Walk(size_t at, uint32_t left, size_t bytes, uint64_t bits) {
    if (at == text_.size()) {
      Take(2, &left, &bytes);
      bytes += 3;
      EveryParse& r = result_;
      ++r.parses;
      if (bytes < r.bytes || (bytes == r.bytes && bits < r.bitsAtBytes)) {
        r.bytes = bytes;
        r.bitsAtBytes = bits;
      }
      if (bits < r.bits) {
        r.bits = bits;
        r.bitOptimal = 0;
        r.fewestBytesAtBits = SIZE_MAX;
        r.mostBytesAtBits = 0;
      }
      if (bits == r.bits) {
        ++r.bitOptimal;
        r.fewestBytesAtBits = std::min(r.fewestBytesAtBits, bytes);
        r.mostBytesAtBits = std::max(r.mostBytesAtBits, bytes);
      }
      return;
    }
    Item(at, left, bytes, bits, 1, 1, 1);
    for (uint32_t l = 2; l <= std::min<size_t>(256, text_.size() - at) && Repeats(at, l, 8192); ++l) {
      if (l <= 5 && Repeats(at, l, 256)) Item(at, left, bytes, bits, 4, 1, l);
      if (l >= 3 && l <= 9) Item(at, left, bytes, bits, 2, 2, l);
      if (l >= 3) Item(at, left, bytes, bits, 2, 3, l);
    }
  }

  const Bytes& text_;
  EveryParse result_;
};

// Bytes in which no pair comes twice (0..255, then every second byte): only literals fit them,
// and what follows finds them more than 256 bytes back.
Bytes NoPairTwice(size_t size) {
  Bytes b;
  for (size_t i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(i < 256 ? i : (i - 256) * 2));
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& part : parts) b.insert(b.end(), part.begin(), part.end());
  return b;
}

Bytes Letters(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The same six bytes, 200 10 11 12 13 77, as three short matches of 2 (from the pairs just before,
// 36 bits, 12 of them flag bits) or as a literal, a long match of 4 (10 11 12 13, more than 256
// bytes back) and a literal (36 bits, 4 of them flag bits); nothing cheaper fits.
Bytes ShortsOrLong(size_t lead) {
  return Concat({NoPairTwice(lead), {200, 10, 250, 11, 12, 251, 13, 77, 252}, {200, 10, 11, 12, 13, 77}});
}

// Pack against every parse on pieces with several parses of the fewest bits: it has to reach the
// fewest bytes, and the fewest bits of those, and so does the exact optimum's search.
TEST(Packer, MatchesEveryParseOnSmallPieces) {
  struct Case {
    const char* name;
    Bytes input;
    bool sizesDiffer;     // the parses of the fewest bits end with flag words of different fill
    bool moreBits;        // the fewest bytes take more than the fewest bits
    const char* endKinds; // the kinds of Pack's last items, where they tell which parse it is
  };
  const std::vector<Case> cases = {
      {"three short matches or a long one, the long one a byte smaller", ShortsOrLong(300), true, false, "LML"},
      {"three short matches or a long one, the short ones a byte smaller", ShortsOrLong(308), true, false, "SSS"},
      {"the same after a copy of 12 bytes from 280 back",
       Concat({NoPairTwice(280), {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
               {200, 10, 250, 11, 12, 251, 13, 77, 252}, {200, 10, 11, 12, 13, 77}}),
       true, false, ""},
      {"two letters, a byte fewer for more bits", Letters("bababaaaaababa"), false, true, ""},
      {"five letters, a byte fewer for more bits", Letters("ecdecbadebddecededcecba"), false, true, ""},
      {"three parses of the fewest bits, all one size", Letters("AIGTAIAIAIGTAQQIA"), false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EveryParse every = ParseWalker(c.input).result();
    // The case is what it says.
    EXPECT_GE(every.bitOptimal, 2u);
    EXPECT_EQ(every.mostBytesAtBits > every.fewestBytesAtBits, c.sizesDiffer);
    EXPECT_EQ(every.bitsAtBytes > every.bits, c.moreBits);

    const Bytes packed = qvpack::Pack(c.input);
    ExpectRoundTrip(c.input, packed);
    const std::vector<Item> items = Items(packed);
    uint64_t bits = 0;
    for (const Item& item : items) bits += ItemBits(item);
    EXPECT_EQ(packed.size(), every.bytes);
    EXPECT_EQ(bits, every.bitsAtBytes);
    const std::string ends = c.endKinds;
    ASSERT_GE(items.size(), ends.size());
    std::string kinds;
    for (size_t k = items.size() - ends.size(); k < items.size(); ++k) kinds += items[k].kind;
    EXPECT_EQ(kinds, ends);

    const qvpack::Optimum best = qvpack::ExactOptimum(c.input);
    EXPECT_EQ(best.bytes, every.bytes);
    EXPECT_EQ(best.bits, every.bitsAtBytes);
  }
}

// The yardstick stays an honest greedy parse: at the start of every item, the longest match there
// is, found by trying every distance; a literal only where nothing of 2 bytes within 256 or of 3
// within 8192 repeats; the short form only where it says as much as the long one.
TEST(Packer, GreedyTakesTheLongestMatchAtEveryItem) {
  Bytes input = MagazineText(5000, 21);
  const Bytes edges = WindowEdges();
  input.insert(input.end(), edges.begin(), edges.begin() + 8600);
  const Bytes runs = Runs({255, 256, 257, 3, 2, 1});
  input.insert(input.end(), runs.begin(), runs.end());
  const Bytes packed = qvpack::PackGreedy(input);
  ExpectRoundTrip(input, packed);
  for (const Item& item : Items(packed)) {
    // Raw pointers and plain loops: quick enough in sanitizer builds too.
    const uint8_t* here = input.data() + item.at;
    const uint32_t left = static_cast<uint32_t>(std::min<size_t>(256, input.size() - item.at));
    const uint32_t reach = item.at < 8192 ? item.at : 8192;
    uint32_t longest = 0;
    uint32_t nearest = 0;  // the longest within 256 bytes, up to 5
    for (uint32_t d = 1; d <= reach; ++d) {
      const uint8_t* there = here - d;
      uint32_t l = 0;
      while (l < left && here[l] == there[l]) ++l;
      if (l > longest) longest = l;
      if (d <= 256 && l > nearest) nearest = l < 5 ? l : 5;
    }
    SCOPED_TRACE(testing::Message() << "item at " << item.at << ", " << item.kind);
    if (item.kind == 'L') {
      EXPECT_LT(nearest, 2u);
      EXPECT_LT(longest, 3u);
    } else {
      EXPECT_EQ(item.length, nearest >= longest ? nearest : longest);
      EXPECT_EQ(item.kind == 'S', nearest >= longest);
    }
  }
}

TEST(Analyse, CountsTheItemsOfKnownStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    qvpack::StreamStats expected;
  };
  const std::vector<Case> cases = {
      {"ababab", {0x93, 0x00, 0x41, 0x42, 0xFE, 0x00, 0x00, 0x00}, {8, 6, 2, 1, 0, 0, 0, true}},
      {"count byte and no-op",
       {0x15, 0x05, 0x78, 0xFF, 0xF8, 0x09, 0x00, 0x00, 0x01, 0xFD, 0x00, 0x00, 0x00, 0xEE, 0xEE},
       {13, 14, 1, 1, 0, 1, 1, true}},
      {"long match",
       {0xFF, 0xFF, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
        0x4C, 0x4D, 0x4E, 0x4F, 0x0A, 0x00, 0x50, 0xF0, 0xFD, 0x00, 0x00, 0x00},
       {25, 23, 16, 0, 1, 0, 0, true}},
      {"breaks off before the end code",
       {0x93, 0x00, 0x41, 0x42, 0xFE, 0x00, 0x00},
       {7, 6, 2, 1, 0, 0, 0, false}},
      {"reaches before the start", {0x00, 0x00, 0xFE, 0x00, 0x00, 0x00}, {3, 0, 0, 0, 0, 0, 0, false}},
      {"no flag word", {0x01}, {0, 0, 0, 0, 0, 0, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qvpack::StreamStats s = qvpack::Analyse(c.stream);
    EXPECT_EQ(s.packed, c.expected.packed);
    EXPECT_EQ(s.unpacked, c.expected.unpacked);
    EXPECT_EQ(s.literals, c.expected.literals);
    EXPECT_EQ(s.shortMatches, c.expected.shortMatches);
    EXPECT_EQ(s.longMatches, c.expected.longMatches);
    EXPECT_EQ(s.longExtMatches, c.expected.longExtMatches);
    EXPECT_EQ(s.noOps, c.expected.noOps);
    EXPECT_EQ(s.complete, c.expected.complete);
  }
}

// ---- The qvpack command.

class QvpackCommand : public testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("QV_BIN_DIR");
    if (bin == nullptr || *bin == '\0') bin = QV_BIN_DIR_DEFAULT;
    qvpack_ = std::filesystem::path(bin) / "qvpack";
    ASSERT_TRUE(std::filesystem::exists(qvpack_)) << qvpack_;
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("qvpack_test_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs qvpack with the arguments; answers its exit code, its standard error in *err.
  int Run(const std::string& args, std::string* err = nullptr) {
    const std::filesystem::path errFile = dir_ / "stderr.txt";
    const std::string command =
        qvpack_.string() + " " + args + " >" + (dir_ / "stdout.txt").string() + " 2>" + errFile.string();
    const int status = std::system(command.c_str());
    if (err) *err = ReadText(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string ReadText(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static void Write(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }

  std::filesystem::path qvpack_;
  std::filesystem::path dir_;
};

TEST_F(QvpackCommand, PacksAndUnpacksAFile) {
  const Bytes text = MagazineText(50000, 6);
  Write(Path("text.txt"), text);
  ASSERT_EQ(Run("pack " + Path("text.txt") + " " + Path("text.pk")), 0);
  ASSERT_EQ(Run("unpack " + Path("text.pk") + " " + Path("text.out")), 0);
  const std::string back = ReadText(Path("text.out"));
  EXPECT_EQ(Bytes(back.begin(), back.end()), text);
  EXPECT_LT(std::filesystem::file_size(Path("text.pk")), text.size() / 2);
  ASSERT_EQ(Run("stat " + Path("text.pk")), 0);
  const std::string report = ReadText(dir_ / "stdout.txt");
  EXPECT_NE(report.find("unpacked        50000 bytes"), std::string::npos) << report;
}

TEST_F(QvpackCommand, BadArgumentsGiveUsageAndExitCode2) {
  for (const char* args : {"", "squash a b", "pack onlyone", "unpack a b c", "stat", "stat a b"}) {
    SCOPED_TRACE(args);
    std::string err;
    EXPECT_EQ(Run(args, &err), 2);
    EXPECT_NE(err.find("usage: qvpack"), std::string::npos) << err;
  }
}

TEST_F(QvpackCommand, BrokenStreamWritesNothingAndSaysWhy) {
  Bytes cut = qvpack::Pack(MagazineText(5000, 7));
  cut.pop_back();  // the end code's last byte is missing
  const Bytes early = {0x00, 0x00, 0xFE, 0x41, 0x42, 0x43,
                       0x02, 0x00, 0x00, 0x00, 0x00};  // distance 2 at the start
  const std::vector<std::pair<Bytes, const char*>> cases = {{cut, "breaks off before its end code"},
                                                            {early, "reaches back before its start"}};
  for (const auto& [stream, cause] : cases) {
    SCOPED_TRACE(cause);
    Write(Path("bad.pk"), stream);
    for (const char* command : {"unpack", "stat"}) {
      std::string err;
      const std::string output = std::string(command) == "unpack" ? Path("bad.out").insert(0, 1, ' ') : "";
      EXPECT_EQ(Run(std::string(command) + " " + Path("bad.pk") + output, &err), 1) << command;
      EXPECT_NE(err.find(Path("bad.pk")), std::string::npos) << err;
      EXPECT_NE(err.find(cause), std::string::npos) << err;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("bad.out")));
  }
}

TEST_F(QvpackCommand, MissingInputNamesTheFile) {
  std::string err;
  EXPECT_EQ(Run("pack " + Path("absent.txt") + " " + Path("x.pk"), &err), 1);
  EXPECT_NE(err.find(Path("absent.txt")), std::string::npos) << err;
  EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(Path("x.pk")));
}

}  // namespace
