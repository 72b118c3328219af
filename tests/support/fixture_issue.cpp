// Generated fixture archives for the tests.
#include "tests/support/fixture_issue.h"

#include <span>
#include <stdexcept>
#include <vector>

#include "archive/chunk_directory.h"
#include "tests/support/run_program.h"
#include "tools/packer/packer.h"

namespace qvtest {

std::string FixtureChunkText(uint16_t n) {
  std::string text;
  const std::string line = "chunk " + std::to_string(n) + ": Zorbikan teszt sor.\r\n";
  while (text.size() < UnpackedSize[n]) text += line;
  text.resize(UnpackedSize[n]);
  return text;
}

const std::string& FixtureArchive() {
  static const std::string archive = [] {
    std::string out;
    for (uint16_t n = 1; n <= kChunkCount; ++n) {
      const std::string text = FixtureChunkText(n);
      std::vector<uint8_t> packed = qvpack::Pack(std::span<const uint8_t>(
          reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      if (packed.size() > PackedSize[n]) throw std::runtime_error("fixture chunk too large");
      packed.resize(PackedSize[n], 0);
      out.append(packed.begin(), packed.end());
    }
    return out;
  }();
  return archive;
}

void WriteFixtureIssue(const std::string& dir, bool withPictureFile) {
  WriteFile(dir + "/qv#10.txt", FixtureArchive());
  if (withPictureFile) WriteFile(dir + "/qv#10.pic", std::string(609762, '\0'));
}

}  // namespace qvtest
