// qvpack: packs a file into the chunk format, unpacks one, or tells what a packed stream holds.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "tools/packer/packer.h"

namespace {

constexpr const char* kUsage =
    "usage: qvpack pack IN OUT     pack the whole of IN into OUT\n"
    "       qvpack unpack IN OUT   decode the packed stream IN up to its end code into OUT\n"
    "       qvpack stat IN         show the sizes of the packed stream IN and its items\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "qvpack: %s\n%s", problem, kUsage);
  return 2;
}

int Fail(const std::string& path, const std::string& cause) {
  std::fprintf(stderr, "qvpack: %s: %s\n", path.c_str(), cause.c_str());
  return 1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  data->clear();
  uint8_t block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) data->insert(data->end(), block, block + got);
  const bool failed = std::ferror(f) != 0;
  const int readErrno = errno;
  std::fclose(f);
  if (failed) {
    *error = std::string("cannot read: ") + std::strerror(readErrno);
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = std::string("cannot create: ") + std::strerror(errno);
    return false;
  }
  const bool wrote = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const int writeErrno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed) {
    *error = std::string("cannot write: ") + std::strerror(wrote ? errno : writeErrno);
    return false;
  }
  return true;
}

// Why a walk stopped before the end code. The walk reads the same bytes whatever follows them, so
// a stream that still stops inside its bytes when more are put after it stopped on a bad match.
std::string Broken(const std::vector<uint8_t>& packed, const qvpack::StreamStats& stats) {
  std::vector<uint8_t> longer = packed;
  longer.resize(packed.size() + 8, 0);
  if (qvpack::Analyse(longer).packed > packed.size()) {
    return "the packed stream breaks off before its end code, after " + std::to_string(stats.unpacked) +
           " bytes of text";
  }
  return "a match after " + std::to_string(stats.unpacked) +
         " bytes of text reaches back before its start (at " + "byte " + std::to_string(stats.packed) +
         " of the stream)";
}

int Pack(const std::string& in, const std::string& out) {
  std::vector<uint8_t> data;
  std::string error;
  if (!ReadFile(in, &data, &error)) return Fail(in, error);
  if (data.size() > std::numeric_limits<uint32_t>::max()) return Fail(in, "larger than 4 GB");
  const std::vector<uint8_t> packed = qvpack::Pack(data);
  if (!WriteFile(out, packed, &error)) return Fail(out, error);
  return 0;
}

int Unpack(const std::string& in, const std::string& out) {
  std::vector<uint8_t> packed;
  std::string error;
  if (!ReadFile(in, &packed, &error)) return Fail(in, error);
  if (packed.size() > std::numeric_limits<uint32_t>::max()) return Fail(in, "larger than 4 GB");
  // The walk gives the text's size, so the decoder gets a buffer of exactly that size.
  const qvpack::StreamStats stats = qvpack::Analyse(packed);
  if (!stats.complete) return Fail(in, Broken(packed, stats));
  if (stats.unpacked > std::numeric_limits<uint32_t>::max()) return Fail(in, "unpacks to more than 4 GB");
  std::vector<uint8_t> text(stats.unpacked);
  const UnpackResult result = UnpackChunk(packed.data(), static_cast<uint32_t>(packed.size()), text.data(),
                                          static_cast<uint32_t>(text.size()));
  if (!result.complete || result.produced != text.size()) {
    return Fail(in, "the decoder stopped after " + std::to_string(result.produced) + " of " +
                        std::to_string(text.size()) + " bytes");
  }
  if (!WriteFile(out, text, &error)) return Fail(out, error);
  return 0;
}

int Stat(const std::string& in) {
  std::vector<uint8_t> packed;
  std::string error;
  if (!ReadFile(in, &packed, &error)) return Fail(in, error);
  const qvpack::StreamStats s = qvpack::Analyse(packed);
  std::printf("file            %zu bytes\n", packed.size());
  if (s.complete) {
    std::printf("packed          %zu bytes up to the end code%s\n", s.packed,
                s.packed < packed.size() ? " (the rest is never read)" : "");
  } else {
    std::printf("packed          %zu bytes read, no end code\n", s.packed);
  }
  std::printf("unpacked        %zu bytes\n", s.unpacked);
  std::printf("literals        %zu\n", s.literals);
  std::printf("short matches   %zu\n", s.shortMatches);
  std::printf("long matches    %zu\n", s.longMatches);
  std::printf("long+count byte %zu\n", s.longExtMatches);
  std::printf("no-op markers   %zu\n", s.noOps);
  if (s.unpacked > 0) {
    std::printf("ratio           %.4f\n", static_cast<double>(s.packed) / static_cast<double>(s.unpacked));
  }
  if (!s.complete) return Fail(in, Broken(packed, s));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "pack" || command == "unpack") {
    if (argc != 4) return Usage(("'" + command + "' takes an input and an output file").c_str());
    return command == "pack" ? Pack(argv[2], argv[3]) : Unpack(argv[2], argv[3]);
  }
  if (command == "stat") {
    if (argc != 3) return Usage("'stat' takes one input file");
    return Stat(argv[2]);
  }
  return Usage(("unknown command '" + command + "'").c_str());
}
