// txtread's machine for the in-process tests, on the test host, and its screen.
#include "tests/support/text_machine.h"

#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/dos.h"

namespace textui {

// Gives tests a freshly booted txtread machine and direct access to its text memory. BootText
// resets the one shared host, boots the machine on the headless host and then swaps the shared
// host in; the screen helpers turn 1-based columns and rows into offsets in 80-column cell memory,
// where each character byte is followed by its attribute byte. The host's clock and actions serve
// the whole process, so a test sets them after BootText, whose Reset drops them.
ScriptedHost& TheHost() {
  static ScriptedHost* host = new ScriptedHost("textui-test", {kGuardMs, 0, 0});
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
  // The pointers lead into the strings held by words, so words must be complete before this loop
  // and must outlive the boot.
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
  // Column 80 of row 25 gives (24 * 80 + 79) * 2 = 3998, the last character byte.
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
