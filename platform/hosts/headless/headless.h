// The headless host's parts: the input script, its virtual clock, and the screen shots it writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/host.h"
#include "platform/machine/machine.h"

namespace plat {

// The host of every build: no screen and no user (QV_HOST=headless).
Host* MakeHeadlessHost();

}  // namespace plat

namespace plat::headless {

enum class Op : uint8_t { kKey, kMove, kDown, kUp, kClick, kWait, kShot, kMark, kWheel };

struct Command {
  Op op = Op::kWait;
  int line = 0;          // in the script file, from 1
  BiosKey key{0, 0};     // kKey
  int x = 0, y = 0;      // kMove, in the program's units
  uint16_t button = 0;   // kDown, kUp, kClick: bit of the driver's button word
  int notches = 0;       // kWheel: negative away from the user
  uint32_t ms = 0;       // kWait
  std::string name;      // kShot, kMark
  std::string text;      // the line's words, one space apart ("shot held"), for messages
};

// A key name of the script (Enter, Esc, F1, …, Space, or one printable character in
// UTF-8 that the code page has) as the BIOS buffer holds it.
bool ParseKey(std::string_view name, BiosKey* key);

// The whole script. On a bad line answers false with "FILE:LINE: reason".
bool ParseScript(std::string_view text, const std::string& fileName, std::vector<Command>* out,
                 std::string* error);

// "HH:MM:SS" as milliseconds since midnight.
bool ParseClock(std::string_view text, uint32_t* msOfDay);

// The shot of the screen as it is: NAME.png in the graphics mode, else NAME.txt and
// NAME.attr, in folder.
bool WriteShot(const Machine& m, const std::string& folder, const std::string& name, std::string* error);
// The visible 640 x 480 pixels in the DAC's colours, as an 8-bit RGB PNG.
bool WritePng(const Machine& m, const std::string& path, std::string* error);

enum class Status : uint8_t {
  kRunning,
  kInputEnded,    // the script is used up and no input came for kQuietEnd ms
  kCommandStuck,  // a command's turn came kQuietEnd ms ago and it has not taken effect:
                  // Engine::Waiting() is that command
  kFailed,        // a shot could not be written: Engine::Error() says why
};

// The virtual clock and the commands that take effect as it reaches them.
class Engine {
 public:
  static constexpr uint64_t kQuietEnd = 10000;
  static constexpr uint64_t kClickHold = 20;
  // A shot or mark is taken at a keyboard query that finds the buffer empty; once its turn
  // came this long ago, a mouse query takes it too (the program may be asking only the
  // mouse, while a button is held).
  static constexpr uint64_t kShotPatience = 1000;

  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  void Load(std::vector<Command> commands, uint32_t startMsOfDay, std::string shotFolder);
  // From now on every command that takes effect is one line of the timing file (QV_TIMING).
  bool OpenTiming(const std::string& path, std::string* error);
  // The timing file's last line, when the run ends in order.
  void RecordEnd();

  // A query of the keyboard or the mouse: the clock moves 1 ms.
  Status Query(Machine& m, QueryKind kind);
  // A delay of the program: the clock moves by its length.
  Status Delay(Machine& m, uint32_t ms);
  // The program waits for a key: queries until one is in the buffer or the run ends.
  Status WaitForKey(Machine& m);

  uint64_t Now() const { return now_; }
  uint32_t MillisecondsOfDay() const;
  size_t CommandsDone() const { return next_; }
  // The command whose turn it is, or null when the script is used up.
  const Command* Waiting() const { return next_ < commands_.size() ? &commands_[next_] : nullptr; }
  const std::string& Error() const { return error_; }

 private:
  // What has just moved the clock, before the commands that are due run.
  enum class Call : uint8_t { kKeyboardQuery, kMouseQuery, kDelay };
  Status Run(Machine& m, Call call);
  // The current command cannot take effect yet: the run goes on, or ends once the command
  // has waited kQuietEnd since its turn came.
  Status Blocked() const;
  void Record(const char* word, int line, const std::string& name);
  // When the current command's turn came (the end of the wait before it, or when the command
  // before it took effect); once the script is used up, when the last command's did.
  uint64_t TurnCame() const { return std::max(lastEffect_, due_); }

  std::vector<Command> commands_;
  std::string shotFolder_;
  uint32_t startMsOfDay_ = 12 * 3600 * 1000;
  uint64_t now_ = 0;          // ms since the host started
  uint64_t due_ = 0;          // the next command waits until then
  uint64_t lastEffect_ = 0;   // when the last command took effect
  size_t next_ = 0;
  bool clickHeld_ = false;    // the current click command is down, its up is due
  std::string error_;
  std::FILE* timing_ = nullptr;
};

// The process's CPU time (user and system) in microseconds, as the timing file gives it.
uint64_t ProcessCpuMicroseconds();

}  // namespace plat::headless
