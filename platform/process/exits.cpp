// The ways out: closing the host once, EndRun, and dos.h's Halt and IoStop.
#include "platform/process/exits.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "platform/posix/write_all.h"
#include "platform/process/signals.h"

namespace plat {
namespace {

bool g_closed = false;

}  // namespace

void CloseHostOnce() {
  Machine& m = M();
  if (g_closed) return;
  g_closed = true;
  if (m.host && m.hostOpen) {
    m.host->Close(m);
    m.hostOpen = false;
  }
  SetSignalHost(nullptr);
}

void EndRun(int code, const std::string& stderrLine) {
  CloseHostOnce();
  if (!stderrLine.empty()) WriteAll(STDERR_FILENO, stderrLine + "\n");
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace plat

namespace dos {

void Halt(int code) { plat::EndRun(code, ""); }

void IoStop(int errorNumber) {
  std::string what;
  if (errorNumber == kShortRead) {
    what = "short read";
  } else if (errorNumber == kShortWrite) {
    what = "short write";
  } else {
    what = std::strerror(errorNumber);
  }
  plat::EndRun(errorNumber, plat::M().programName + ": I/O error " + std::to_string(errorNumber) + " (" + what + ")");
}

}  // namespace dos
