// The logic libraries reach the outside world only through the machine: no object of theirs
// needs the C library's exit, clock, stdio or POSIX file calls, nor the C++ streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/structure/structure_scan.h"
#include "tests/support/run_program.h"

namespace {

struct Library {
  const char* name;
  const char* file;
};

// The logic libraries of this build, and the two fixture libraries that check the check.
const Library kLogicLibraries[] = {
#include "logic_libraries.inc"
};
const Library kCallsOutside = {"qv_structure_calls_outside", QV_CALLS_OUTSIDE};
const Library kStaysInside = {"qv_structure_stays_inside", QV_STAYS_INSIDE};

std::string Nm(const Library& lib) {
  const qvtest::RunResult r = qvtest::RunCommand({"nm", "-C", "-u", lib.file}, {}, "/", 60);
  EXPECT_EQ(r.exitCode, 0) << "nm " << lib.file << ": " << r.err;
  return r.out;
}

std::string Describe(const std::vector<structure::SymbolFinding>& found) {
  std::string text;
  for (const auto& f : found) text += "  " + f.library + ": " + f.object + " needs " + f.symbol + "\n";
  return text;
}

TEST(LogicSymbols, NoLogicLibraryNeedsTheOutsideWorld) {
  ASSERT_FALSE(qvtest::FindInPath("nm").empty()) << "nm is needed for this test";
  int symbols = 0;
  for (const Library& lib : kLogicLibraries) {
    const std::string out = Nm(lib);
    // An empty or unreadable listing would pass for clean: every archive has objects, and
    // the readers' objects need something (memcpy, operator new, ...).
    const structure::NmCounts counts = structure::CountNm(out);
    EXPECT_GT(counts.objects, 0) << lib.name << ": nm listed no objects in " << lib.file;
    symbols += counts.symbols;
    const auto found = structure::ForbiddenSymbols(lib.name, out);
    EXPECT_TRUE(found.empty()) << "calls past the machine:\n" << Describe(found);
  }
  EXPECT_GT(symbols, 100) << "nm listed almost no undefined symbols";
}

// The scanner over a library built for it, whose one object calls several of the functions.
TEST(LogicSymbols, TheScanFlagsALibraryThatCallsOutside) {
  const auto found = structure::ForbiddenSymbols(kCallsOutside.name, Nm(kCallsOutside));
  std::vector<std::string> names;
  for (const auto& f : found) {
    EXPECT_EQ(f.library, kCallsOutside.name);
    EXPECT_EQ(f.object, "calls_outside.cpp.o");
    names.push_back(structure::ForbiddenSymbol(f.symbol));
  }
  for (const char* expected : {"fopen", "fclose", "exit", "time", "write", "std::cout", "std::basic_ostream"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end())
        << "not flagged: " << expected << "\nflagged:\n" << Describe(found);
  }
}

TEST(LogicSymbols, TheScanLeavesStringsAndMemoryAlone) {
  const std::string out = Nm(kStaysInside);
  EXPECT_GT(structure::CountNm(out).symbols, 0);
  const auto found = structure::ForbiddenSymbols(kStaysInside.name, out);
  EXPECT_TRUE(found.empty()) << Describe(found);
}

TEST(LogicSymbols, NamesThatCountAsTheCallsTheyStandFor) {
  struct Case {
    const char* symbol;
    const char* forbidden;  // "" when allowed
  };
  const Case cases[] = {
      {"fopen", "fopen"},
      {"fopen64", "fopen"},
      {"__printf_chk", "printf"},
      {"__fprintf_chk", "fprintf"},
      {"__read_chk", "read"},
      {"__isoc99_fscanf", "fscanf"},
      {"exit@GLIBC_2.2.5", "exit"},
      {"_exit", "_exit"},
      {"_Exit", "_Exit"},
      {"stdout", "stdout"},
      {"std::cout", "std::cout"},
      {"std::ios_base::Init::Init()", "std::ios_base::Init"},
      {"std::basic_ofstream<char, std::char_traits<char> >::close()", "std::basic_ofstream"},
      {"memcpy", ""},
      {"__stack_chk_fail", ""},
      {"__cxa_atexit", ""},
      {"operator new(unsigned long)", ""},
      {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >::_M_append(char const*, "
       "unsigned long)",
       ""},
      {"std::__throw_length_error(char const*)", ""},
      {"timer_create", ""},
      {"readdir", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(structure::ForbiddenSymbol(c.symbol), c.forbidden) << c.symbol;
}

}  // namespace
