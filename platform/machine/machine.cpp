// The one machine of the process and its state at program start.
#include "platform/machine/machine.h"

namespace plat {

Machine& M() {
  static Machine machine;
  return machine;
}

void InitMachine(Machine& m, const Settings& settings) {
  Host* host = m.host;
  m = Machine{};
  m.host = host;
  m.settings = settings;
  m.pool.Reset(settings.heapSize, settings.heapBlock);
  m.mouse.installed = settings.mouse;
  m.biosMode = settings.startMode;
  m.frame.assign(dos::kVideoMemorySize + dos::kWindowSize, 0);
  // The screen at start belongs to the user's shell; until a mode is set the program
  // writes to standard output, so the cells stay blank in the light grey attribute.
  for (size_t i = 0; i < m.text.size(); i += 2) {
    m.text[i] = ' ';
    m.text[i + 1] = 0x07;
  }
  LoadTextModeDac(m.dac);
  LoadTextAttributePalette(m.attributePalette);
}

}  // namespace plat
