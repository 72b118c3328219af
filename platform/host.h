// The host interface: what presents the machine model (a window, a terminal, nothing)
// and feeds it input. Hosts hold no emulated rules; those live in the machine model.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace plat {

enum class QueryKind : uint8_t { kKeyboard, kMouse };

class Host {
 public:
  virtual ~Host() = default;
  virtual const char* Name() const = 0;

  // Called when the program first sets a video mode. Answers false, with a one-line
  // reason, when the host cannot start (no terminal, no display): the program then ends
  // with exit code 69.
  virtual bool Open(Machine& m, std::string* why) = 0;

  // Every query of the keyboard or the mouse comes here first, so that due input
  // reaches the model and the screen is shown when the program has nothing to do.
  virtual void Query(Machine& m, QueryKind kind) = 0;

  // ReadKey found the buffer empty: wait until input arrives (or the host ends the run).
  virtual void WaitForKey(Machine& m) = 0;

  // A delay of the program (dos::Delay).
  virtual void Delay(Machine& m, uint32_t milliseconds) = 0;

  // Milliseconds since midnight, local time (the DOS clock).
  virtual uint32_t MillisecondsOfDay(Machine& m) = 0;

  // Runs a program for the DOS shell with the terminal handed over; answers 0 or errno.
  virtual int RunProgram(Machine& m, const std::string& path, const std::string& commandLine) = 0;

  // The console rang its bell.
  virtual void Bell(Machine&) {}

  // Restores what the host changed and leaves the screen that stays; called once on
  // every way out of the process (normal end, I/O stop, signal).
  virtual void Close(Machine& m) = 0;

  // Restores the terminal from a signal handler: async-signal-safe work only.
  virtual void EmergencyRestore() {}
};

// The hosts that this build knows. The program's real host is chosen by name.
Host* MakeHeadlessHost();
Host* MakeRealHost(const char* programName);  // nullptr when the build has none

}  // namespace plat
