// The headless host: no screen and no user; a script gives the input and a virtual clock the time.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/hosts/headless/headless.h"
#include "platform/hosts/host.h"
#include "platform/posix/write_all.h"

namespace plat {
namespace {

class HeadlessHost final : public Host {
 public:
  const char* Name() const override { return "headless"; }

  bool Start(Machine&, std::string* why) override {
    std::vector<headless::Command> commands;
    const char* script = std::getenv("QV_SCRIPT");
    if (script && *script) {
      std::ifstream in(script, std::ios::binary);
      if (!in) {
        *why = std::string("headless: cannot read the script ") + script + ": " + std::strerror(errno);
        return false;
      }
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      if (!headless::ParseScript(text.str(), script, &commands, &error)) {
        *why = "headless: " + error;
        return false;
      }
    }
    uint32_t start = 12 * 3600 * 1000;
    const char* clock = std::getenv("QV_CLOCK");
    if (clock && *clock && !headless::ParseClock(clock, &start)) {
      *why = std::string("headless: QV_CLOCK: expected HH:MM:SS: '") + clock + "'";
      return false;
    }
    const char* shots = std::getenv("QV_SHOTS");
    scriptName_ = script && *script ? script : "";
    engine_.Load(std::move(commands), start, shots && *shots ? shots : ".");
    const char* timing = std::getenv("QV_TIMING");
    if (timing && *timing) {
      std::string error;
      if (!engine_.OpenTiming(timing, &error)) {
        *why = "headless: " + error;
        return false;
      }
    }
    return true;
  }

  bool Open(Machine&, std::string*) override { return true; }

  void Query(Machine& m, QueryKind kind) override { Check(engine_.Query(m, kind)); }
  void WaitForKey(Machine& m) override { Check(engine_.WaitForKey(m)); }
  void Delay(Machine& m, uint32_t milliseconds) override { Check(engine_.Delay(m, milliseconds)); }
  uint32_t MillisecondsOfDay(Machine&) override { return engine_.MillisecondsOfDay(); }

  // Nobody types into the program that runs: it reads an empty input.
  int RunProgram(Machine&, const std::string& path, const std::string& commandLine) override {
    return RunProgramDirect(path, commandLine, true);
  }

  void Close(Machine& m) override {
    engine_.RecordEnd();
    if (m.mode == VideoMode::kText) WriteAll(STDOUT_FILENO, UserScreenThatStays(m));
  }

 private:
  void Check(headless::Status s) {
    switch (s) {
      case headless::Status::kRunning:
        return;
      case headless::Status::kInputEnded:
        EndRun(97, "headless: script ended, no input for 10 s");
      case headless::Status::kCommandStuck: {
        const headless::Command& c = *engine_.Waiting();
        EndRun(97, "headless: " + scriptName_ + ":" + std::to_string(c.line) + ": '" + c.text +
                       "' still waiting after 10 s");
      }
      case headless::Status::kFailed:
        EndRun(2, "headless: " + engine_.Error());
    }
  }

  headless::Engine engine_;
  std::string scriptName_;
};

}  // namespace

Host* MakeHeadlessHost() {
  static HeadlessHost host;
  return &host;
}

}  // namespace plat
