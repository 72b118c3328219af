// Program start and the host's opening: dos::Boot and the first video-mode set.
#pragma once

#include <string>

#include "platform/machine/machine.h"

namespace plat {

// The first video-mode set opens the host; a host that cannot start ends the run with
// exit code 69 and its reason on standard error.
void OpenHostForVideo(Machine& m);

// Ends the run with exit code 69 when the program needs a host that this build lacks.
[[noreturn]] void NoHostStop(Machine& m);

// Finds the folder of the program's data files for the run, or, when no folder holds them
// all, makes the line that names the folders searched.
void FindDataFolder(const std::string& programName, const char* const* dataFiles, const char* folderName);

// The path that dos::FileOpenRead opens for name: a plain name of one of the data files in
// their folder, any other name in its own, each as a DOS name (plat::DosPath). *dataFile
// tells whether name is one of the data files.
std::string PathToRead(const char* name, bool* dataFile);

// A data file could not be opened, and the program will say so: where no folder held the
// data files, the run ends with the line that names the folders searched, on standard
// error once the terminal is the user's again.
void DataFileNotOpened();

}  // namespace plat
