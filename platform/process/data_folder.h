// Where a program finds its data files: the current folder, the installation beside the
// program, then the user's and the system's data folders. The readers (through dos::Boot)
// and qvtool search alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// What the search order depends on, as the process has it.
struct DataSearchPlaces {
  std::string executable;                   // the running program's full path; "" when unknown
  std::optional<std::string> xdgDataHome;   // $XDG_DATA_HOME, nothing when not set
  std::optional<std::string> xdgDataDirs;   // $XDG_DATA_DIRS
  std::optional<std::string> home;          // $HOME
};

// The running program (through /proc/self/exe, where the system has it) and the environment.
DataSearchPlaces ProcessPlaces();

// The folders to look in, in order, each once: "." (the current folder); ../share/FOLDER
// beside the program's own folder; FOLDER under $XDG_DATA_HOME (by default ~/.local/share);
// FOLDER under each folder of $XDG_DATA_DIRS (by default /usr/local/share:/usr/share). As
// the XDG base directory rules say, a relative value is not valid: a relative XDG_DATA_HOME
// counts as not set, empty and relative entries of XDG_DATA_DIRS are skipped.
std::vector<std::string> DataFolders(const std::string& folderName, const DataSearchPlaces& places);

// Whether folder holds every one of names as a file to read (plat::FindDosName).
bool HoldsAll(const std::string& folder, const std::vector<std::string>& names);

// The first of folders that holds every one of names; nothing when none does.
std::optional<std::string> FirstFolderHolding(const std::vector<std::string>& folders,
                                              const std::vector<std::string>& names);

// bytes as they may go to a terminal: printable ASCII as it is, a backslash doubled, and
// every other byte as \xNN, except, when utf8, the well-formed UTF-8 of printable characters
// (from U+00A0 on). No control character or escape sequence gets through.
std::string PrintableText(std::string_view bytes, bool utf8);

// The one line for standard error when no folder holds all of names, e.g.
// "reader: no folder holds all of a.dat, b.dat; searched: ., /opt/share/name".
std::string NotFoundLine(const std::string& program, const std::vector<std::string>& names,
                         const std::vector<std::string>& folders, bool utf8);

}  // namespace plat
