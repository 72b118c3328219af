// The options every program answers before it starts: --help and --version.
#pragma once

#include <string>

namespace plat {

// The text that --help or --version asks for when one of them stands anywhere among
// argv[1..argc-1] (the first of them wins), else an empty text. --version answers the
// program's name and the project's version, then the licence; --help answers helpText,
// the program's own (a program without one leaves --help to itself). Every other
// argument is the program's own and is left for it.
std::string CommandLineAnswer(const char* programName, const char* helpText, int argc, char** argv);

// Writes that answer to standard output and ends the process before anything else
// happens (no setting read, no host started, no file touched); returns when neither
// option was given. The exit code is 0 when the whole answer was written; when standard
// output refuses it (a full disk, a closed descriptor) a line on standard error names
// the program and the reason, and the code is the error's errno, or 101 when the output
// took only part of it and gave no reason.
void AnswerCommandLine(const char* programName, const char* helpText, int argc, char** argv);

}  // namespace plat
