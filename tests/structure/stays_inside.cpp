// A fixture for the symbol scan: an object that needs only what the logic may use.
#include <cstring>
#include <string>
#include <vector>

std::string QvStructureStaysInside(const std::vector<char>& bytes) {
  std::vector<char> copy(bytes.size());
  if (!bytes.empty()) std::memcpy(copy.data(), bytes.data(), bytes.size());
  return std::string(copy.begin(), copy.end()) + "!";
}
