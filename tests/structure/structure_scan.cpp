// The scanners of the structure tests.
#include "tests/structure/structure_scan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace structure {

namespace fs = std::filesystem;

namespace {

// Searches nm listings and source text for things the project's layering forbids, and returns each
// hit with its place. For symbols, WalkNm splits the listing and ForbiddenSymbol judges one name
// at a time. For includes, SourceFiles lists a folder, ResolveInclude turns a quoted include into
// a path from the source root, and IncludeViolation judges that path, so resolving must come
// first. ProgramNames uses the same file list but looks at whole lines and file names. The counts
// handed back let a caller notice a scan that read nothing.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The C functions by their plain names.
const std::set<std::string>& ForbiddenFunctions() {
  static const std::set<std::string> names = {
      // leaving the process
      "exit", "_exit", "_Exit", "quick_exit", "abort",
      // the clocks
      "time", "clock_gettime", "gettimeofday",
      // C stdio
      "fopen", "freopen", "fdopen", "fclose", "fflush", "fread", "fwrite", "fgetc", "fgets", "fputc", "fputs",
      "getc", "getchar", "gets", "putc", "putchar", "puts", "printf", "fprintf", "vprintf", "vfprintf",
      "dprintf", "vdprintf", "scanf", "fscanf", "vscanf", "vfscanf", "fseek", "fseeko", "ftell", "ftello",
      "rewind", "fgetpos", "fsetpos", "feof", "ferror", "clearerr", "setvbuf", "setbuf", "tmpfile", "perror",
      "remove", "rename", "ungetc", "getline", "getdelim", "popen", "pclose",
      "stdin", "stdout", "stderr",
      // POSIX files
      "read", "write", "open", "openat", "creat", "close", "lseek", "pread", "pwrite"};
  return names;
}

// The C++ streams, as parts of demangled names.
const std::vector<std::string>& ForbiddenStreamParts() {
  // These are matched anywhere in a symbol, so a function that merely takes a std::basic_ostream
  // argument counts too.
  static const std::vector<std::string> parts = {
      "std::cout", "std::cin", "std::cerr", "std::clog", "std::wcout", "std::wcin", "std::wcerr", "std::wclog",
      "std::basic_ostream", "std::basic_istream", "std::basic_iostream", "std::basic_ofstream",
      "std::basic_ifstream", "std::basic_fstream", "std::basic_filebuf", "std::ios_base::Init"};
  return parts;
}

}  // namespace

std::string ForbiddenSymbol(const std::string& demangled) {
  // Streams come first: their names hold "::", and the scope test further down would let them
  // through as ordinary C++ names.
  for (const std::string& part : ForbiddenStreamParts()) {
    if (demangled.find(part) != std::string::npos) return part;
  }
  // C names have no scope, arguments or spaces once demangled.
  if (demangled.find_first_of(":( <") != std::string::npos) return "";
  std::string name = demangled;
  const std::size_t at = name.find('@');  // a version (fopen@GLIBC_2.2.5)
  if (at != std::string::npos) name.resize(at);
  if (ForbiddenFunctions().count(name)) return name;
  // The forms that the C library's headers turn the calls into.
  for (const char* prefix : {"__isoc99_", "__isoc23_"}) {
    if (StartsWith(name, prefix)) name = name.substr(std::string(prefix).size());
  }
  // __fprintf_chk has 13 characters; dropping two in front and four behind leaves the 7 of
  // fprintf. This must precede the 64 step, so that __pread64_chk becomes pread64 and then pread.
  if (StartsWith(name, "__") && EndsWith(name, "_chk")) name = name.substr(2, name.size() - 6);
  if (EndsWith(name, "64") && name.size() > 2) {
    const std::string base = name.substr(0, name.size() - 2);
    if (ForbiddenFunctions().count(base)) return base;
    // An underscore may be left before the 64: open_64 gives open_ and then open.
    if (EndsWith(base, "_") && ForbiddenFunctions().count(base.substr(0, base.size() - 1))) {
      return base.substr(0, base.size() - 1);
    }
  }
  if (ForbiddenFunctions().count(name)) return name;
  return "";
}

namespace {

// Walks an `nm -C -u` output: a line "object.o:" starts an object's list, each
// "U symbol" line is one of its undefined symbols.
template <typename OnSymbol>
void WalkNm(const std::string& nmOutput, OnSymbol onSymbol, int* objects) {
  std::istringstream in(nmOutput);
  std::string line, object;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == ':' && line.find(' ') == std::string::npos) {
      // The name holds for the symbols up to the next header line; symbols before the first header
      // get an empty object name.
      object = line.substr(0, line.size() - 1);
      ++*objects;
      continue;
    }
    const std::size_t first = line.find_first_not_of(' ');
    // Blank lines and other kinds of entry, such as nm's "w" for a weak undefined symbol, are
    // passed over.
    if (first == std::string::npos || line.compare(first, 2, "U ") != 0) continue;
    onSymbol(object, line.substr(first + 2));
  }
}

}  // namespace

std::vector<SymbolFinding> ForbiddenSymbols(const std::string& library, const std::string& nmOutput) {
  std::vector<SymbolFinding> found;
  int objects = 0;
  WalkNm(
      nmOutput,
      [&](const std::string& object, const std::string& symbol) {
        // Keeps the symbol as nm printed it, version included, not the plain name that matched.
        if (!ForbiddenSymbol(symbol).empty()) found.push_back({library, object, symbol});
      },
      &objects);
  return found;
}

// Counts undefined symbols whether allowed or not, so a caller can tell a listing without findings
// from one that was empty or misread. A symbol needed by two objects counts twice.
NmCounts CountNm(const std::string& nmOutput) {
  NmCounts counts;
  WalkNm(
      nmOutput, [&](const std::string&, const std::string&) { ++counts.symbols; }, &counts.objects);
  return counts;
}

// Takes a path from the source root and compares prefixes, so a path starting with "../" must be
// resolved first. An empty answer means allowed: gfxread/reader_config.h passes, because in that
// folder only names starting with gfxread/main are refused.
std::string IncludeViolation(const std::string& header) {
  if (StartsWith(header, "platform/")) {
    if (header == "platform/dos.h" || header == "platform/bios_keys.h") return "";
    return "a platform header other than platform/dos.h and platform/bios_keys.h";
  }
  if (StartsWith(header, "tools/")) return "a tool's header";
  if (StartsWith(header, "tests/")) return "a test's header";
  for (const char* program : {"gfxread/main", "txtread/main"}) {
    if (StartsWith(header, program)) return "a program's entry point";
  }
  return "";
}

std::string ResolveInclude(const std::string& root, const std::string& file, const std::string& include) {
  const fs::path rootPath(root);
  const fs::path dir = fs::path(file).parent_path();
  // The first place that holds the file wins: beside the including file, the source root, then
  // gfxread before txtread. From core/pager.cpp, ../platform/hosts/host.h becomes
  // core/../platform/hosts/host.h and is normalised to platform/hosts/host.h, the form that
  // IncludeViolation can compare.
  for (const fs::path& base : {dir, fs::path(), fs::path("gfxread"), fs::path("txtread")}) {
    const fs::path candidate = (base / include).lexically_normal();
    if (fs::is_regular_file(rootPath / candidate)) return candidate.generic_string();
  }
  return fs::path(include).lexically_normal().generic_string();
}

namespace {

// The files of folder under root that a C++ build reads, relative to root, sorted.
std::vector<std::string> SourceFiles(const std::string& root, const std::string& folder) {
  std::vector<std::string> files;
  const fs::path top = fs::path(root) / folder;
  // A missing folder gives an empty list, not an error; only the file counts show it.
  if (!fs::is_directory(top)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext == ".h" || ext == ".cpp" || ext == ".inc" || ext == ".cmake" || ext == ".txt") {
      files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  // Directory iteration has no fixed order; sorting keeps the reports the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<IncludeFinding> ForbiddenIncludes(const std::string& root, const std::vector<std::string>& folders,
                                              IncludeCounts* counts) {
  std::vector<IncludeFinding> found;
  *counts = {};
  for (const std::string& folder : folders) {
    for (const std::string& file : SourceFiles(root, folder)) {
      if (EndsWith(file, ".cmake") || EndsWith(file, ".txt")) continue;
      ++counts->files;
      std::ifstream in(fs::path(root) / file);
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        // The scan goes by text alone, so blanks around the "#" are accepted and an include inside
        // an inactive #if is counted too.
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        at = line.find_first_of("\"<", at + 7);
        if (at == std::string::npos) continue;
        const char close = line[at] == '"' ? '"' : '>';
        const std::size_t end = line.find(close, at + 1);
        if (end == std::string::npos) continue;
        const std::string include = line.substr(at + 1, end - at - 1);
        ++counts->includes;
        // <...> names a system header unless it spells out one of the project's folders.
        const std::string header = close == '"' ? ResolveInclude(root, file, include) : include;
        if (!IncludeViolation(header).empty()) found.push_back({file, number, header});
      }
    }
  }
  return found;
}

bool NamesProgram(const std::string& text) {
  std::string lower = text;
  // tolower is undefined for negative values, hence the unsigned char. Dropping case is what finds
  // gfxread in QV_GFXREAD.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("gfxread") != std::string::npos || lower.find("txtread") != std::string::npos;
}

std::vector<NameFinding> ProgramNames(const std::string& root, const std::string& folder, int* filesScanned) {
  std::vector<NameFinding> found;
  *filesScanned = 0;
  // Unlike ForbiddenIncludes, this also reads the .cmake and .txt files, so build scripts are held
  // to the same rule.
  for (const std::string& file : SourceFiles(root, folder)) {
    ++*filesScanned;
    if (NamesProgram(fs::path(file).filename().string())) found.push_back({file, 0, "(the file's name)"});
    std::ifstream in(fs::path(root) / file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (NamesProgram(line)) found.push_back({file, number, line});
    }
  }
  return found;
}

}  // namespace structure
