// Failing with a message, the sample issue's files, in-memory files and the scratch folder.
#include "tests/fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/packer/packer.h"

namespace qvfuzz {

void Fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "\n%s: invariant broken: %s\n", target, what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string IssueDir() {
  if (const char* dir = std::getenv("QV_ISSUE_DIR"); dir && *dir) return dir;
#ifdef QV_ISSUE_DIR_DEFAULT
  return QV_ISSUE_DIR_DEFAULT;
#else
  return "issue10";
#endif
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int MemoryFile(std::string_view bytes) {
  const int fd = ::memfd_create("qv-fuzz", MFD_CLOEXEC);
  if (fd < 0) Fail("support", "memfd_create failed");
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) Fail("support", "cannot fill an in-memory file");
    at += static_cast<size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

void WriteAt(int fd, uint64_t offset, std::span<const uint8_t> bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(offset + at));
    if (n <= 0) Fail("support", "cannot write an in-memory file");
    at += static_cast<size_t>(n);
  }
}

namespace {

std::string* g_scratch = nullptr;

void RemoveScratch() {
  if (!g_scratch) return;
  std::error_code ignored;
  std::filesystem::remove_all(*g_scratch, ignored);
}

}  // namespace

const std::string& ScratchFolder(const char* tag) {
  if (g_scratch) return *g_scratch;
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string("qv-fuzz-") + tag + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) Fail("support", "cannot make a scratch folder");
  g_scratch = new std::string(pattern);
  std::atexit(RemoveScratch);
  return *g_scratch;
}

namespace {

// Items go out as the unpacker takes them: each flag word stands where the bit before it
// filled its predecessor, ahead of that item's data bytes.
class StreamWriter {
 public:
  StreamWriter() { out_.assign(2, 0); }
  void Bit(unsigned b) {
    flags_ = static_cast<uint16_t>(flags_ | (b & 1u) << bits_);
    if (++bits_ == 16) {
      PutFlags();
      flagAt_ = out_.size();
      out_.push_back(0);
      out_.push_back(0);
      flags_ = 0;
      bits_ = 0;
    }
  }
  void Byte(unsigned b) { out_.push_back(static_cast<uint8_t>(b)); }
  void Literal(uint8_t c) {
    Bit(1);
    Byte(c);
  }
  void Match(uint32_t length, uint32_t distance) {
    if (length <= 5 && distance <= 256) {
      Bit(0);
      Bit(0);
      Bit((length - 2) >> 1);
      Bit(length - 2);
      Byte(256 - distance);
      return;
    }
    const uint32_t field = 8192 - distance;  // the 13-bit two's complement of -distance
    const uint32_t count = length <= 9 ? length - 2 : 0;
    Bit(0);
    Bit(1);
    Byte(field & 0xFF);
    Byte((field >> 8) << 3 | count);
    if (count == 0) Byte(length - 1);
  }
  Bytes Finish() {
    Bit(0);
    Bit(1);
    Byte(0);
    Byte(0);
    Byte(0);
    PutFlags();
    return std::move(out_);
  }

 private:
  void PutFlags() {
    out_[flagAt_] = static_cast<uint8_t>(flags_ & 0xFF);
    out_[flagAt_ + 1] = static_cast<uint8_t>(flags_ >> 8);
  }
  Bytes out_;
  size_t flagAt_ = 0;
  uint16_t flags_ = 0;
  int bits_ = 0;
};

}  // namespace

// A greedy packer (with one step of lookahead) over short hash chains: far quicker than the
// packer's optimal parse, whose tables would cost each fuzzing step more than the code under
// test, and nearly as small on the issue's texts.
Bytes QuickPack(std::span<const uint8_t> text) {
  constexpr uint32_t kHashSize = 1u << 13, kMaxDistance = 8192, kMaxLength = 256, kDepth = 48;
  static std::vector<int32_t> head, previous;
  head.assign(kHashSize, -1);
  previous.resize(text.size());
  const uint32_t n = static_cast<uint32_t>(text.size());
  auto hash = [&](uint32_t i) { return (text[i] * 1993u ^ text[i + 1] * 79u ^ text[i + 2] * 7u) & (kHashSize - 1); };
  uint32_t inserted = 0;  // places below this are in the chains
  auto insertUpTo = [&](uint32_t end) {
    for (; inserted < end; ++inserted) {
      if (inserted + 2 >= n) continue;
      const uint32_t h = hash(inserted);
      previous[inserted] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
  };
  // The longest match at i (length 0 when none is worth an item), nearest first on ties.
  auto longest = [&](uint32_t i, uint32_t* distance) {
    insertUpTo(i);
    uint32_t best = 0;
    const uint32_t limit = std::min(kMaxLength, n - i);
    if (i > 0 && limit >= 2 && text[i] == text[i - 1] && text[i + 1] == text[i - 1]) {
      while (best < limit && text[i + best] == text[i - 1]) ++best;
      *distance = 1;
    }
    if (i + 2 < n) {
      uint32_t depth = 0;
      for (int32_t p = head[hash(i)]; p >= 0 && i - static_cast<uint32_t>(p) <= kMaxDistance && depth < kDepth;
           p = previous[static_cast<uint32_t>(p)], ++depth) {
        uint32_t l = 0;
        while (l < limit && text[static_cast<uint32_t>(p) + l] == text[i + l]) ++l;
        if (l > best) {
          best = l;
          *distance = i - static_cast<uint32_t>(p);
        }
      }
    }
    const bool worth = best >= 3 || (best == 2 && *distance <= 256);
    return worth ? best : 0u;
  };
  StreamWriter w;
  uint32_t i = 0;
  while (i < n) {
    uint32_t distance = 0, nextDistance = 0;
    const uint32_t length = longest(i, &distance);
    // A literal first pays when the match one byte later is longer.
    if (length == 0 || (i + 1 < n && length < kMaxLength && longest(i + 1, &nextDistance) > length)) {
      w.Literal(text[i]);
      ++i;
      continue;
    }
    w.Match(length, distance);
    i += length;
  }
  return w.Finish();
}

Bytes PackInto(std::span<const uint8_t> text, size_t size) {
  Bytes packed = QuickPack(text);
  // A text that the quick packer cannot fit may still fit when packed as tightly as possible.
  if (packed.size() > size) packed = qvpack::Pack(text);
  packed.resize(size, 0);
  return packed;
}

}  // namespace qvfuzz
