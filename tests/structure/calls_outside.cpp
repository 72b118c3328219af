// A fixture for the symbol scan: an object that calls the outside world directly.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

int QvStructureCallsOutside(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (f != nullptr) std::fclose(f);
  std::cout << name << std::endl;
  if (::write(1, name, 1) < 0) std::exit(2);
  return static_cast<int>(std::time(nullptr) & 1);
}
