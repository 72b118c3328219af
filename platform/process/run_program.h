// Running another program (the DOS shell's interpreter) and waiting for it.
#pragma once

#include <string>

namespace plat {

// Starts path as a program of its own with the words of commandLine as its arguments
// (none for an empty line) and waits for it. Answers 0 when it ran, whatever its exit
// status, else the errno of the failed start (ENOENT for an empty path). With
// stdinFromNull the program reads an empty standard input. While it runs, SIGINT and
// SIGQUIT from the terminal reach only the program.
int RunProgramDirect(const std::string& path, const std::string& commandLine, bool stdinFromNull);

}  // namespace plat
