// The BIOS keyboard buffer, and the scan codes of the US layout for typed characters.
#include "platform/machine/keyboard.h"

#include <array>

#include "platform/codepage.h"
#include "platform/machine/machine.h"

namespace plat {
namespace {

// Scan codes of the US layout for the printable ASCII characters 20h..7Eh.
constexpr std::array<uint8_t, 95> kAsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ' '../
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0..?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @..O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P.._
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `..o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p..~
};

}  // namespace

bool PushKey(Machine& m, BiosKey key) {
  if (m.keys.size() >= Machine::kKeyBufferSize) return false;
  m.keys.push_back(key);
  return true;
}

bool KeyWaiting(const Machine& m) { return m.pendingScan >= 0 || !m.keys.empty(); }

int TakeKeyByte(Machine& m) {
  if (m.pendingScan >= 0) {
    const int scan = m.pendingScan;
    m.pendingScan = -1;
    return scan;
  }
  if (m.keys.empty()) return -1;
  const BiosKey k = m.keys.front();
  m.keys.pop_front();
  if (k.ascii == 0) m.pendingScan = k.scan;
  return k.ascii;
}
bool KeyForCharacter(uint8_t byte, BiosKey* key) {
  if (byte < 0x20 || byte == 0x7F) return false;
  *key = {byte, byte < 0x7F ? kAsciiScan[byte - 0x20] : uint8_t{0}};
  return true;
}

bool KeyForTypedCharacter(char32_t c, BiosKey* key) {
  const int b = cp::FromUnicode(c);
  if (b < 0 || b > 0xFF) return false;
  return KeyForCharacter(static_cast<uint8_t>(b), key);
}

bool KeyWithCtrl(uint8_t c, BiosKey* key) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c < 0x40 || c > 0x5F) return false;
  *key = {static_cast<uint8_t>(c & 0x1F), kAsciiScan[c - 0x20]};
  return true;
}

bool KeyWithAlt(uint8_t c, BiosKey* key) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') {
    *key = {0, kAsciiScan[c - 0x20]};
    return true;
  }
  if (c >= '1' && c <= '9') {
    *key = {0, static_cast<uint8_t>(0x78 + (c - '1'))};
    return true;
  }
  if (c == '0') {
    *key = {0, 0x81};
    return true;
  }
  return false;
}

}  // namespace plat
