// The in-process test host of the text-mode presentation tests.
#include "tests/textui_support.h"

#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/dos.h"

namespace textui {

// Drives code under test on a virtual clock and gives tests access to its text screen. Queries,
// key waits and delays move the clock on and then run the actions that have come due, so nothing
// really sleeps. BootText resets the shared host, so a test registers its clock, actions and
// watcher after booting, not before.
void ScriptedHost::Reset() {
  now_ = 0;
  startMsOfDay_ = 12 * 3600 * 1000;
  lastTimeOfDay_ = 0;
  delays_ = 0;
  delayedMs_ = 0;
  overran_ = false;
  timed_.clear();
  onDelay_.clear();
  watch_ = nullptr;
}

void ScriptedHost::SetClock(uint8_t hour, uint8_t minute, uint8_t second) {
  startMsOfDay_ = ((hour * 60u + minute) * 60u + second) * 1000u;
}

void ScriptedHost::At(uint64_t ms, Action action) { timed_.emplace(ms, std::move(action)); }
void ScriptedHost::OnDelay(uint32_t n, Action action) { onDelay_.emplace(n, std::move(action)); }

void ScriptedHost::RunDue(plat::Machine& m) {
  while (!timed_.empty() && timed_.begin()->first <= now_) {
    // The action is taken out of the map before it runs, so it can schedule another; one already
    // due runs in this same loop.
    Action a = std::move(timed_.begin()->second);
    timed_.erase(timed_.begin());
    a(m);
  }
  if (watch_) watch_(m);
  if (now_ >= kGuardMs) {
    overran_ = true;
    m.mouse.buttons = 0;
    plat::MouseSetPosition(m, 0, 0);
    // Pushing only into an empty buffer keeps repeated guard passes from piling up keys.
    if (!plat::KeyWaiting(m)) plat::PushKey(m, {27, 1});
  }
}

void ScriptedHost::Query(plat::Machine& m, plat::QueryKind) {
  // Each query costs 1 ms, so a loop that only polls still reaches timed actions and the guard.
  now_ += 1;
  RunDue(m);
}

void ScriptedHost::WaitForKey(plat::Machine& m) {
  // A key already waiting returns at once with the clock unmoved; otherwise the guard's key ends
  // the wait at the latest.
  while (!plat::KeyWaiting(m)) {
    now_ += 1;
    RunDue(m);
  }
}

void ScriptedHost::Delay(plat::Machine& m, uint32_t milliseconds) {
  now_ += milliseconds;
  ++delays_;
  delayedMs_ += milliseconds;
  // Actions tied to this delay's number run before timed ones, and already see the advanced clock.
  for (auto it = onDelay_.find(delays_); it != onDelay_.end() && it->first == delays_;
       it = onDelay_.erase(it)) {
    it->second(m);
  }
  RunDue(m);
}

uint32_t ScriptedHost::MillisecondsOfDay(plat::Machine&) {
  // Wraps at midnight: a start of 23:59:59 (86399000) plus 1500 ms gives 500.
  lastTimeOfDay_ = static_cast<uint32_t>((startMsOfDay_ + now_) % (24u * 3600u * 1000u));
  return lastTimeOfDay_;
}

ScriptedHost& TheHost() {
  static ScriptedHost* host = new ScriptedHost;
  return *host;
}

plat::Machine& BootText(const std::vector<std::string>& params,
                        const std::map<std::string, std::string>& env) {
  ScriptedHost& host = TheHost();
  host.Reset();
  ::setenv("QV_HOST", "headless", 1);
  for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> words = {"txtread"};
  words.insert(words.end(), params.begin(), params.end());
  std::vector<char*> argv;
  // These pointers refer into words, which must therefore be complete by now.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  dos::Boot({"txtread", 200000, static_cast<int>(words.size()), argv.data()});
  for (const auto& entry : env) ::unsetenv(entry.first.c_str());
  plat::Machine& m = plat::M();
  m.host = &host;
  dos::SetVideoMode(3);
  return m;
}

std::vector<std::string> ScreenRows(const plat::Machine& m) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(RowText(m, row, 1, 80));
  return rows;
}

uint8_t CharAt(const plat::Machine& m, int column, int row) {
  // Cells are character and attribute pairs, counted from 1: column 80, row 25 is byte 3998, its
  // attribute 3999.
  return m.text[((row - 1) * 80 + column - 1) * 2];
}
uint8_t AttrAt(const plat::Machine& m, int column, int row) {
  return m.text[((row - 1) * 80 + column - 1) * 2 + 1];
}

std::string RowText(const plat::Machine& m, int row, int from, int count) {
  std::string out;
  for (int c = from; c < from + count; ++c) cp::AppendUtf8(cp::ToUnicode(CharAt(m, c, row)), &out);
  return out;
}

void FillScreen(plat::Machine& m, uint8_t c, uint8_t a) {
  for (size_t i = 0; i < m.text.size(); i += 2) {
    m.text[i] = c;
    m.text[i + 1] = a;
  }
}

void PointerTo(plat::Machine& m, int column, int row) {
  plat::MouseSetPosition(m, (column - 1) * 8, (row - 1) * 8);
}
void Buttons(plat::Machine& m, uint16_t bits) { m.mouse.buttons = bits; }
void PushKey(plat::Machine& m, uint8_t ascii, uint8_t scan) { plat::PushKey(m, {ascii, scan}); }

}  // namespace textui
