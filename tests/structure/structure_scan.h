// Checks of the sources' structure: which outside calls the logic libraries' objects need,
// and which headers the logic sources include.
#pragma once

#include <string>
#include <vector>

namespace structure {

// One undefined symbol that the logic must not use, and where it was needed.
struct SymbolFinding {
  std::string library, object, symbol;
};

// The name that a symbol of the C library or of the C++ streams goes by when the logic
// must not use it ("fopen", "std::cout", ...), or "" when it may. Fortified and
// large-file forms (__printf_chk, fopen64, __isoc99_fscanf) count as the call they stand for.
std::string ForbiddenSymbol(const std::string& demangled);

// The forbidden symbols in the output of `nm -C -u` over the archive of library.
std::vector<SymbolFinding> ForbiddenSymbols(const std::string& library, const std::string& nmOutput);

// Counts the objects and the undefined symbols that an `nm -C -u` output lists.
struct NmCounts {
  int objects = 0, symbols = 0;
};
NmCounts CountNm(const std::string& nmOutput);

// An include that a logic file must not have, and where.
struct IncludeFinding {
  std::string file;  // relative to the source folder
  int line;
  std::string header;  // as resolved, relative to the source folder
};

// Why a logic file may not include header (a path relative to the source folder), or ""
// when it may: the program entry points, the tools, the tests and every platform header
// but dos.h and bios_keys.h are out of bounds.
std::string IncludeViolation(const std::string& header);

// The project header that a quoted include in file (both relative to root) names: the
// first of file's folder, root and the programs' folders (where the readers' constants
// live) that holds it, else the include as written.
std::string ResolveInclude(const std::string& root, const std::string& file, const std::string& include);

// Every include of the logic folders under root that IncludeViolation refuses; counts the
// files read and the includes found in them.
struct IncludeCounts {
  int files = 0, includes = 0;
};
std::vector<IncludeFinding> ForbiddenIncludes(const std::string& root, const std::vector<std::string>& folders,
                                              IncludeCounts* counts);

// Where a program's name appears in the files under root/folder (any case, comments too).
struct NameFinding {
  std::string file;
  int line;
  std::string text;
};
std::vector<NameFinding> ProgramNames(const std::string& root, const std::string& folder, int* filesScanned);
// Whether one line of text names a program.
bool NamesProgram(const std::string& text);

}  // namespace structure
