// Program start: the command line's own options, the settings, the host's choice, and
// the exit and signal handling installed once.
#include "platform/process/boot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/hosts/headless/headless.h"
#include "platform/hosts/host.h"
#include "platform/process/command_line.h"
#include "platform/process/exits.h"
#include "platform/process/signals.h"

namespace plat {
namespace {

void AtExit() { CloseHostOnce(); }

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
    std::atexit(AtExit);
    InstallSignalHandlers();
  }
}

}  // namespace dos
