// The logic's includes point only down (to its own folders, dos.h and bios_keys.h, and the
// system), and the machine model names no program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/structure/structure_scan.h"
#include "tests/support/run_program.h"

namespace {

// Runs the include and name scanners over the real source tree, and checks the rules behind them
// on small fixed cases. The two tree scans gather their findings into one message and expect none,
// each with a lower limit on the files read. The other three tests pin down which headers are
// refused, how a quoted include is turned into a path, and what counts as naming a program. The
// list below is the whole reach of the include scan: a logic folder left out of it is not checked.
const std::vector<std::string> kLogicFolders = {"archive", "core", "gfx", "text", "input", "services", "fonts"};

TEST(LogicIncludes, LogicIncludesNoHostPlatformToolOrTestHeader) {
  structure::IncludeCounts counts;
  const auto found = structure::ForbiddenIncludes(qvtest::SourceDir(), kLogicFolders, &counts);
  // A wrong source folder, or a scan that misread the lines, would find nothing to refuse.
  EXPECT_GT(counts.files, 20) << "logic sources under " << qvtest::SourceDir();
  EXPECT_GT(counts.includes, counts.files) << "includes read in " << counts.files << " files";
  std::string text;
  for (const auto& f : found) {
    // A finding carries no reason, so IncludeViolation is asked again to word the message.
    text += "  " + f.file + ":" + std::to_string(f.line) + " includes " + f.header + " (" +
            structure::IncludeViolation(f.header) + ")\n";
  }
  EXPECT_TRUE(found.empty()) << "includes past the logic's bounds:\n" << text;
}

TEST(LogicIncludes, WhichHeadersTheLogicMayInclude) {
  struct Case {
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"platform/dos.h", true},       {"platform/bios_keys.h", true}, {"core/reader.h", true},
      {"archive/archive.h", true},    {"fonts/font.h", true},         {"gfxread/reader_config.h", true},
      {"txtread/reader_config.h", true},
      {"platform/hosts/host.h", false}, {"platform/machine/machine.h", false}, {"platform/hosts/sdl/host_sdl.h", false},
      {"platform/codepage.h", false}, {"platform/forbidden.h", false}, {"tools/packer/packer.h", false},
      {"tests/support/run_program.h", false}, {"gfxread/main.cpp", false}, {"txtread/main.h", false},
  };
  // An empty violation text means the header is allowed.
  for (const Case& c : cases) EXPECT_EQ(structure::IncludeViolation(c.header).empty(), c.allowed) << c.header;
}

TEST(LogicIncludes, QuotedIncludesResolveAsTheCompilerFindsThem) {
  const std::string root = qvtest::SourceDir();
  struct Case {
    const char* file;
    const char* include;
    const char* resolved;
  };
  // These cases lean on the real tree: codepage.h, host.h and gfxread/reader_config.h must exist
  // where named, or the lookup falls back to the include as written.
  const Case cases[] = {
      {"core/pager.cpp", "platform/dos.h", "platform/dos.h"},          // from the source folder
      {"platform/dos.cpp", "codepage.h", "platform/codepage.h"},       // next to the file
      {"core/pager.cpp", "../platform/hosts/host.h", "platform/hosts/host.h"},  // up and over
      {"input/mouse.cpp", "reader_config.h", "gfxread/reader_config.h"},  // a program's constants
      {"core/pager.cpp", "no_such_header.h", "no_such_header.h"},      // as written
  };
  for (const Case& c : cases) {
    EXPECT_EQ(structure::ResolveInclude(root, c.file, c.include), c.resolved) << c.file << ": " << c.include;
  }
}

TEST(PlatformNames, ThePlatformNamesNoProgram) {
  int files = 0;
  const auto found = structure::ProgramNames(qvtest::SourceDir(), "platform", &files);
  EXPECT_GT(files, 10) << "platform sources under " << qvtest::SourceDir();
  std::string text;
  // The paths start with platform/, which is 9 characters: substr(9) turns platform/dos.cpp into
  // dos.cpp before the prefix is put back.
  for (const auto& f : found) text += "  platform/" + f.file.substr(9) + ":" + std::to_string(f.line) + ": " + f.text + "\n";
  EXPECT_TRUE(found.empty()) << "program names in platform/:\n" << text;
}

TEST(PlatformNames, WhatNamesAProgram) {
  EXPECT_TRUE(structure::NamesProgram("  // as gfxread does"));
  EXPECT_TRUE(structure::NamesProgram("if (name == \"txtread\")"));
  EXPECT_TRUE(structure::NamesProgram("#define QV_GFXREAD 1"));
  // Descriptions and split names pass, because only the unbroken words gfxread and txtread count.
  EXPECT_FALSE(structure::NamesProgram("the graphical reader reads text"));
  EXPECT_FALSE(structure::NamesProgram("gfx_read txt-read"));
}

}  // namespace
