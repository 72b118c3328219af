// The host interface: what presents the machine model (a window, a terminal, nothing)
// and feeds it input. Hosts hold no emulated rules; those live in the machine model.
// The program hands dos::Boot the factory of its own host; QV_HOST=headless takes the
// headless host instead.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine/machine.h"
// What every host may do: end the run, run another program.
#include "platform/process/exits.h"
#include "platform/process/run_program.h"

namespace plat {

enum class QueryKind : uint8_t { kKeyboard, kMouse };

class Host {
 public:
  virtual ~Host() = default;
  virtual const char* Name() const = 0;

  // Called once at boot, before the program runs: reads the host's own settings. Answers
  // false with a one-line reason when they are not usable; the program then ends with
  // exit code 2 before it has done anything.
  virtual bool Start(Machine&, std::string*) { return true; }

  // Called when the program first sets a video mode. Answers false, with a one-line
  // reason, when the host cannot start (no terminal, no display): the program then ends
  // with exit code 69.
  virtual bool Open(Machine& m, std::string* why) = 0;

  // Every query of the keyboard or the mouse comes here first, so that due input
  // reaches the model and the screen is shown when the program has nothing to do.
  // Queries (and delays and the clock) may come before Open: the programs poll the
  // mouse and read the time while the console is still standard output.
  virtual void Query(Machine& m, QueryKind kind) = 0;

  // Long work of the program passes here (a file read, a move of the bank window) while
  // the DAC is settled (DacSettledAtWorkPoint): the host may show the screen if it changed
  // and a display refresh has passed since it last showed it. It takes no input here.
  virtual void Busy(Machine&) {}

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
  // every orderly way out of the process (normal end, I/O stop, a host ending the run).
  // A signal gets EmergencyRestore instead.
  virtual void Close(Machine& m) = 0;

  // Restores the terminal from a signal handler: async-signal-safe work only.
  virtual void EmergencyRestore() {}
};

}  // namespace plat
