// Speed of UnpackChunk beside zlib and memcpy on texts and picture pieces, and the packer's speed and
// size beside the exact optimum.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/unpack.h"
#include "gfx/picture_directory.h"
#include "tools/packer/packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kTextBuffer = 60000;  // the reader's text buffer: no chunk unpacks to more

// Hungarian-looking running text in code page 437 from a fixed word list and a seeded generator,
// with CR LF line breaks near 70 columns, some centred headings and ruled lines as a magazine has.
Bytes MagazineText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "a",        "az",          "e's",          "hogy",       "nem",       "is",          "egy",
      "de",       "meg",         "csak",         "ma'r",       "mi",        "volt",        "van",
      "lesz",     "ke'pernyo:",  "ja'te'k",      "program",    "ge'p",      "lemez",       "u'jsa'g",
      "cikk",     "olvaso'",     "szerkeszto'",  "billentyu:", "mindig",    "nagyon",      "ezt",
      "azt",      "itt",         "ott",          "mert",       "amikor",    "ahol",        "minden",
      "semmi",    "valami",      "vila'g",       "ember",      "e'v",       "szeretne'nk", "tudja",
      "lehet",    "ke'sz",       "jo'",          "rossz",      "u'j",       "re'gi",       "ko:nyv",
      "zene",     "grafika",     "hang",         "szi'n",      "betu:",     "sor",         "oldal",
      "menu:",    "ablak",       "ege'r",        "hardver",    "magyar",    "o:sszes",     "kiado'",
      "szoftver", "fejleszte's", "verzio'",      "hiba",       "megolda's", "ke'rde's",    "va'lasz",
      "leve'l",   "ba'tor",      "ko:szo:nju:k", "tova'bb",    "elo:szo:r", "ve'gu:l",     "persze",
      "ta'n",     "memo'ria",    "ku:lo:nben",
  };
  constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
  auto encode = [](const char* w, Bytes* out) {
    for (const char* p = w; *p; ++p) {
      const char c = *p;
      uint8_t b = static_cast<uint8_t>(c);
      if (p[1] == '\'') {
        b = c == 'a' ? 0xA0 : c == 'e' ? 0x82 : c == 'i' ? 0xA1 : c == 'o' ? 0xA2 : 0xA3;
        ++p;
      } else if (p[1] == ':') {
        b = c == 'o' ? 0x94 : 0x81;
        ++p;
      }
      out->push_back(b);
    }
  };
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Bytes text;
  size_t column = 0;
  bool sentenceStart = true;
  auto newline = [&] {
    text.push_back('\r');
    text.push_back('\n');
    column = 0;
  };
  while (text.size() < size) {
    const uint32_t shape = rng() % 400;
    if (shape == 0) {
      // A heading, centred with blanks, under a ruled line.
      if (column) newline();
      text.insert(text.end(), 70, 0xCD);
      newline();
      text.insert(text.end(), 20 + rng() % 20, ' ');
      Bytes word;
      encode(kWords[rng() % kCount], &word);
      for (uint8_t& b : word) b = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
      text.insert(text.end(), word.begin(), word.end());
      newline();
      newline();
      sentenceStart = true;
      continue;
    }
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
    }
    if (column + word.size() > 70) {
      newline();
      if (rng() % 8 == 0) newline();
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

// One piece of text in its three forms.
struct Piece {
  uint16_t chunk = 0;  // the chunk's number in the archive, when it is one
  Bytes text;
  Bytes packed;  // our packer's stream (or a real chunk's bytes)
  Bytes deflated;
};

Bytes Deflate(const Bytes& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, text.data(), static_cast<uLong>(text.size()), 9) != Z_OK) std::abort();
  out.resize(size);
  return out;
}

// About 1.5 MB of generated text cut into pieces of 2 to 48 KB, as the chunks of an issue are.
const std::vector<Piece>& GeneratedPieces() {
  static const std::vector<Piece> pieces = [] {
    std::vector<Piece> result;
    std::mt19937 rng(2024);
    const Bytes all = MagazineText(1500000, 10);
    for (size_t at = 0; at < all.size();) {
      const size_t size = std::min<size_t>(2048 + rng() % (48 * 1024 - 2048 + 1), all.size() - at);
      Piece p;
      p.text.assign(all.begin() + static_cast<ptrdiff_t>(at),
                    all.begin() + static_cast<ptrdiff_t>(at + size));
      p.packed = qvpack::Pack(p.text);
      p.deflated = Deflate(p.text);
      result.push_back(std::move(p));
      at += size;
    }
    return result;
  }();
  return pieces;
}

// The built issue: QV_ISSUE_DIR, or this build's issue10.
std::filesystem::path IssueDir() {
  if (const char* env = std::getenv("QV_ISSUE_DIR"); env && *env) return env;
  return QV_ISSUE_DIR_DEFAULT;
}

// The chunks of the built issue archive, when there is one. Empty when there is none or it
// does not fit the compiled-in directory.
const std::vector<Piece>& IssuePieces() {
  static const std::vector<Piece> pieces = [] {
    std::vector<Piece> result;
    std::ifstream f(IssueDir() / "qv#10.txt", std::ios::binary);
    if (!f) return result;
    const Bytes archive((std::istreambuf_iterator<char>(f)), {});
    size_t offset = 0;
    for (uint16_t n = 1; n <= kChunkCount; ++n) {
      if (offset + PackedSize[n] > archive.size()) return std::vector<Piece>{};
      Piece p;
      p.chunk = n;
      p.packed.assign(archive.begin() + static_cast<ptrdiff_t>(offset),
                      archive.begin() + static_cast<ptrdiff_t>(offset + PackedSize[n]));
      offset += PackedSize[n];
      p.text.assign(kTextBuffer, 0);
      const UnpackResult r = UnpackChunk(p.packed.data(), static_cast<uint32_t>(p.packed.size()),
                                         p.text.data(), static_cast<uint32_t>(p.text.size()));
      if (!r.complete || r.produced != UnpackedSize[n]) return std::vector<Piece>{};
      p.text.resize(r.produced);
      if (p.text.empty()) continue;
      p.deflated = Deflate(p.text);
      result.push_back(std::move(p));
    }
    return result;
  }();
  return pieces;
}

// The pieces of the built picture file, as the picture code reads them: the 800-byte header
// and the data pieces of at most 32,768 pixels, each packed on its own. Empty when there is no
// picture file or it does not fit the compiled-in directory.
const std::vector<Piece>& PicturePieces() {
  static const std::vector<Piece> pieces = [] {
    std::vector<Piece> result;
    std::ifstream f(IssueDir() / "qv#10.pic", std::ios::binary);
    if (!f) return result;
    const Bytes file((std::istreambuf_iterator<char>(f)), {});
    if (file.size() != PictureFileSize()) return result;
    size_t offset = 0;
    for (uint8_t k = 1; k <= kPictureCount; ++k) {
      for (uint8_t j = kHeaderPieceWord; j <= kPictureWords; ++j) {
        const uint32_t size = PictureDirectory[k - 1][j - 1];
        if (size == 0) continue;
        Piece p;
        p.packed.assign(file.begin() + static_cast<ptrdiff_t>(offset),
                        file.begin() + static_cast<ptrdiff_t>(offset + size));
        offset += size;
        p.text.assign(kTextBuffer, 0);
        const UnpackResult r =
            UnpackChunk(p.packed.data(), size, p.text.data(), static_cast<uint32_t>(p.text.size()));
        if (!r.complete) return std::vector<Piece>{};
        p.text.resize(r.produced);
        p.deflated = Deflate(p.text);
        result.push_back(std::move(p));
      }
    }
    return result;
  }();
  return pieces;
}

size_t TextBytes(const std::vector<Piece>& pieces) {
  size_t total = 0;
  for (const Piece& p : pieces) total += p.text.size();
  return total;
}

void BM_UnpackChunk(benchmark::State& state, const std::vector<Piece>* pieces) {
  Bytes buffer(kTextBuffer);
  for (auto _ : state) {
    for (const Piece& p : *pieces) {
      const UnpackResult r = UnpackChunk(p.packed.data(), static_cast<uint32_t>(p.packed.size()),
                                         buffer.data(), static_cast<uint32_t>(buffer.size()));
      benchmark::DoNotOptimize(r);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TextBytes(*pieces)));
}

void BM_ZlibInflate(benchmark::State& state, const std::vector<Piece>* pieces) {
  Bytes buffer(kTextBuffer);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) std::abort();
  for (auto _ : state) {
    for (const Piece& p : *pieces) {
      inflateReset(&z);
      z.next_in = const_cast<Bytef*>(p.deflated.data());
      z.avail_in = static_cast<uInt>(p.deflated.size());
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    }
    benchmark::ClobberMemory();
  }
  inflateEnd(&z);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TextBytes(*pieces)));
}

void BM_Memcpy(benchmark::State& state, const std::vector<Piece>* pieces) {
  Bytes buffer(kTextBuffer);
  for (auto _ : state) {
    for (const Piece& p : *pieces) {
      std::memcpy(buffer.data(), p.text.data(), p.text.size());
      benchmark::DoNotOptimize(buffer.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TextBytes(*pieces)));
}

// The packers on the same pieces: bytes per second of input, and as counters the packed bytes and
// their ratio to the text; the greedy packer's size for comparison.
template <std::vector<uint8_t> (*PackFn)(std::span<const uint8_t>)>
void BM_Packer(benchmark::State& state, const std::vector<Piece>* pieces) {
  size_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (const Piece& p : *pieces) packed += PackFn(p.text).size();
  }
  const size_t text = TextBytes(*pieces);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text));
  state.counters["bytes"] = static_cast<double>(packed);
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(text);
  size_t deflated = 0;
  for (const Piece& p : *pieces) deflated += p.deflated.size();
  state.counters["zlib9_bytes"] = static_cast<double>(deflated);
}

// One chunk alone, for the scale of the unpacker: the smallest and the largest text.
void BM_UnpackOne(benchmark::State& state, const Piece* piece) {
  std::vector<Piece> one{*piece};
  BM_UnpackChunk(state, &one);
  state.counters["bytes"] = static_cast<double>(piece->text.size());
  state.counters["chunk"] = piece->chunk;
}

// Exact sizes, not timed: the streams before the archive pads them to the directory's sizes, and
// the exact optimum that Pack has to equal (pieces over it, and by how much at most).
void PrintSizes(const char* name, const std::vector<Piece>& pieces) {
  size_t raw = 0, packed = 0, optimum = 0, over = 0, worst = 0, greedy = 0, deflated = 0, inArchive = 0;
  for (const Piece& p : pieces) {
    raw += p.text.size();
    const size_t ours = qvpack::Pack(p.text).size();
    const size_t best = qvpack::ExactOptimum(p.text).bytes;
    packed += ours;
    optimum += best;
    if (ours != best) ++over;
    worst = std::max(worst, ours > best ? ours - best : 0);
    greedy += qvpack::PackGreedy(p.text).size();
    deflated += p.deflated.size();
    inArchive += p.packed.size();
  }
  std::printf("sizes %s pieces=%zu raw=%zu pack=%zu optimum=%zu over=%zu worst=%zu greedy=%zu zlib9=%zu stored=%zu\n",
              name, pieces.size(), raw, packed, optimum, over, worst, greedy, deflated, inArchive);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--sizes") == 0) {
    PrintSizes("generated", GeneratedPieces());
    if (!IssuePieces().empty()) PrintSizes("issue", IssuePieces());
    if (!PicturePieces().empty()) PrintSizes("pictures", PicturePieces());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The real chunks only when a built issue is there; the generated text always.
  std::vector<std::pair<std::string, const std::vector<Piece>*>> sources = {
      {"generated", &GeneratedPieces()}};
  if (!IssuePieces().empty()) sources.push_back({"issue", &IssuePieces()});
  if (!PicturePieces().empty()) sources.push_back({"pictures", &PicturePieces()});
  for (const auto& [name, pieces] : sources) {
    benchmark::RegisterBenchmark(("UnpackChunk/" + name).c_str(), BM_UnpackChunk, pieces)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ZlibInflate/" + name).c_str(), BM_ZlibInflate, pieces)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Memcpy/" + name).c_str(), BM_Memcpy, pieces)
        ->Unit(benchmark::kMicrosecond);
    if (name == "pictures") continue;  // the packer's figures are for the texts
    benchmark::RegisterBenchmark(("Pack/" + name).c_str(), BM_Packer<qvpack::Pack>, pieces)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PackGreedy/" + name).c_str(), BM_Packer<qvpack::PackGreedy>, pieces)
        ->Unit(benchmark::kMillisecond);
  }
  if (!IssuePieces().empty()) {
    const Piece* smallest = nullptr;
    const Piece* largest = nullptr;
    for (const Piece& p : IssuePieces()) {
      if (!smallest || p.text.size() < smallest->text.size()) smallest = &p;
      if (!largest || p.text.size() > largest->text.size()) largest = &p;
    }
    benchmark::RegisterBenchmark("UnpackOne/smallest", BM_UnpackOne, smallest)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("UnpackOne/largest", BM_UnpackOne, largest)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
