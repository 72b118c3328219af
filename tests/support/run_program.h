// Runs a real program of the build as a child process, for tests that drive it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvtest {

struct RunResult {
  int exitCode = -1;      // the exit status, or 128 + n after signal n
  std::string out, err;   // everything written to standard output and error
};

// Runs bin/<program> (from QV_BIN_DIR) in dir with the given arguments; env entries are
// added to the minimal environment of RunCommand; a value of "\x01" removes a variable.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::string& dir,
                     int timeoutSeconds = 60);

// Runs argv[0] (a full path, or a name looked up in PATH) in dir, like RunProgram: standard
// input is /dev/null, there is no controlling terminal, env entries are added to PATH, HOME,
// the sanitizer options and LC_ALL=C.UTF-8 (the programs' text in UTF-8). XDG_DATA_HOME and
// XDG_DATA_DIRS name an empty folder unless env sets them, so that no installed issue is
// found. A run still going after timeoutSeconds is killed and says so on err.
RunResult RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                     const std::string& dir, int timeoutSeconds);

bool KilledByTimeout(const RunResult& r);

// The full path of a program found in PATH, or "" when there is none.
std::string FindInPath(const std::string& name);

// A fresh empty folder under the test's temporary directory.
std::string MakeTempDir(const std::string& tag);

std::string BinDir();
// The folder of the built sample issue (QV_ISSUE_DIR overrides it).
std::string IssueDir();
// Copies the sample issue's two data files into dir.
void CopySampleIssue(const std::string& dir);
// The bytes of one of the sample issue's data files, read once per test program.
const std::string& SampleIssueFile(const std::string& name);
std::string SourceDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace qvtest
