// Program start: the command line's own options, the settings, the folder of the data
// files, the host's choice, and the exit and signal handling installed once.
#include "platform/process/boot.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_names.h"
#include "platform/hosts/headless/headless.h"
#include "platform/hosts/host.h"
#include "platform/locale_text.h"
#include "platform/posix/write_all.h"
#include "platform/process/command_line.h"
#include "platform/process/data_folder.h"
#include "platform/process/exits.h"
#include "platform/process/signals.h"

namespace plat {
namespace {

// The data files of the run (dos::ProgramInfo) and the folder they are read from ("" for the
// current folder). Where no folder held them all, notFound is the line that names the folders
// searched; endNote is that line once opening one of them has failed.
struct DataFileState {
  std::vector<std::string> files;
  std::string folder;
  std::string notFound;
  std::string endNote;
};
DataFileState Data;

void AtExit() { CloseHostOnce(); }

// Runs after AtExit (exit handlers run in reverse order), when the terminal is the user's again.
void WriteEndNote() {
  if (!Data.endNote.empty()) WriteAll(STDERR_FILENO, Data.endNote + "\n");
}

}  // namespace

void OpenHostForVideo(Machine& m) {
  if (m.hostOpen) return;
  if (!m.host) NoHostStop(m);
  std::string why;
  if (!m.host->Open(m, &why)) {
    EndRun(69, m.programName + ": " + (why.empty() ? std::string("the host cannot start") : why));
  }
  m.hostOpen = true;
  SetSignalHost(m.host);
}

void NoHostStop(Machine& m) { EndRun(69, m.programName + ": no terminal/display host in this build"); }

void FindDataFolder(const std::string& programName, const char* const* dataFiles, const char* folderName) {
  Data = DataFileState{};
  if (dataFiles == nullptr) return;
  for (const char* const* name = dataFiles; *name != nullptr; ++name) Data.files.emplace_back(*name);
  const std::vector<std::string> folders = DataFolders(folderName ? folderName : "", ProcessPlaces());
  if (const auto found = FirstFolderHolding(folders, Data.files)) {
    if (*found != ".") Data.folder = *found;
  } else {
    Data.notFound = NotFoundLine(programName, Data.files, folders, lt::UserCharset().utf8);
  }
}

std::string PathToRead(const char* name, bool* dataFile) {
  const std::string_view plain = name;
  *dataFile = plain.find('/') == std::string_view::npos &&
              std::any_of(Data.files.begin(), Data.files.end(),
                          [&](const std::string& file) { return SameDosName(file, plain); });
  if (*dataFile && !Data.folder.empty()) return DosPath(Data.folder + "/" + name, NameUse::kRead);
  return DosPath(plain, NameUse::kRead);
}

void DataFileNotOpened() { Data.endNote = Data.notFound; }

}  // namespace plat

namespace dos {

void Boot(const ProgramInfo& info) {
  using namespace plat;
  AnswerCommandLine(info.name, info.helpText, info.argc, info.argv);
  Machine& m = M();
  Settings settings;
  std::string error;
  if (!ReadSettings(&settings, &error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    std::exit(2);
  }
  if (!settings.heapGiven) settings.heapSize = info.heapCap;
  m.host = nullptr;
  InitMachine(m, settings);
  m.programName = info.name;
  for (int i = 0; i < info.argc; ++i) m.args.emplace_back(info.argv[i] ? info.argv[i] : "");
  if (m.args.empty()) m.args.emplace_back(info.name);
  FindDataFolder(info.name, info.dataFiles, info.dataFolder);

  const char* hostName = std::getenv("QV_HOST");
  if (hostName && std::strcmp(hostName, "headless") == 0) {
    m.host = MakeHeadlessHost();
  } else if (info.realHost) {
    m.host = info.realHost();
  }
  if (m.host && !m.host->Start(m, &error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    std::exit(2);
  }

  static bool installed = false;
  if (!installed) {
    installed = true;
    std::atexit(WriteEndNote);
    std::atexit(AtExit);
    InstallSignalHandlers();
  }
}

}  // namespace dos
