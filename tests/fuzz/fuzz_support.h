// What every fuzz target shares: failing with a message, the sample issue's files, in-memory files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvfuzz {

using Bytes = std::vector<uint8_t>;

// A broken invariant: says which and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* target, const std::string& what);
#define QV_FUZZ_CHECK(target, condition, what)        \
  do {                                                \
    if (!(condition)) ::qvfuzz::Fail(target, (what)); \
  } while (0)

// The folder of the built sample issue: QV_ISSUE_DIR, or the build's own issue10.
std::string IssueDir();
// A whole file, or an empty string when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A file descriptor of an anonymous in-memory file holding bytes, positioned at 0; the
// reader's file calls work on it like on a file on disk.
int MemoryFile(std::string_view bytes);
// Overwrites part of such a file in place (the file keeps its size when it fits).
void WriteAt(int fd, uint64_t offset, std::span<const uint8_t> bytes);

// A fresh empty folder of the process under the temporary directory, for what the reader
// writes by name (PCX exports); made once, removed again at exit.
const std::string& ScratchFolder(const char* tag);

// A quick greedy packing of text in the chunk format (the packer's optimal parse costs a
// fuzzing step more than the code under test).
Bytes QuickPack(std::span<const uint8_t> text);

// The packed form of text (for the archive), cut or padded with zeros to exactly size bytes.
Bytes PackInto(std::span<const uint8_t> text, size_t size);

inline std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace qvfuzz
