// Stands in for the command interpreter in the shell tests: records that it ran, and how.
#include <cstdio>

int main(int argc, char** argv) {
  // Appended, so that two runs leave two lines.
  if (std::FILE* f = std::fopen("shell-ran.txt", "a")) {
    std::fprintf(f, "argc=%d argv0=%s\n", argc, argc > 0 ? argv[0] : "");
    std::fclose(f);
  }
  // An exit code the reader must not look at.
  return 3;
}
