// The terminal's input byte stream turned into PC keys and mouse reports: keys from the
// terminfo table, our own CSI/SS3 parser, UTF-8 through the code page, SGR and X10 mouse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace vt {

struct InputEvent {
  enum class Kind : uint8_t { kKey, kMouse };
  Kind kind = Kind::kKey;
  plat::BiosKey key{0, 0};  // kKey: as the BIOS buffer holds it
  int column = 1, row = 1;  // kMouse: terminal cell, from 1
  uint8_t buttons = 0;      // kMouse: held after this report; bit 0 left, bit 1 right
};

// A key of the terminal's own description: the bytes it sends and the PC key it is.
struct KeySequence {
  std::string bytes;
  plat::BiosKey key;
};

// The PC keys by name, as the BIOS reports them.
namespace keys {
inline constexpr plat::BiosKey kEnter{13, 0x1C}, kEsc{27, 0x01}, kUp{0, 0x48}, kDown{0, 0x50}, kLeft{0, 0x4B},
    kRight{0, 0x4D}, kHome{0, 0x47}, kEnd{0, 0x4F}, kPgUp{0, 0x49}, kPgDn{0, 0x51}, kIns{0, 0x52},
    kDel{0, 0x53}, kF1{0, 0x3B}, kF2{0, 0x3C}, kF3{0, 0x3D}, kF4{0, 0x3E}, kF5{0, 0x3F}, kF6{0, 0x40},
    kF7{0, 0x41}, kF8{0, 0x42}, kF9{0, 0x43}, kF10{0, 0x44}, kF11{0, 0x85}, kF12{0, 0x86}, kSpace{32, 0x39},
    kBackspace{8, 0x0E}, kTab{9, 0x0F}, kShiftTab{0, 0x0F};
}  // namespace keys

// The PC key for a code-page byte typed as a character (ASCII with the scan code of its
// key on a US layout; other printable bytes with scan code 0). Answers false for bytes
// that are no printable character (C0 controls, DEL).
bool KeyForCharacter(uint8_t byte, plat::BiosKey* key);

// Decodes the bytes read from the terminal. It keeps an incomplete sequence until more
// bytes come or the escape delay has passed since its first byte arrived; then a lone
// Esc counts as the Esc key and any other unfinished sequence is dropped, so that no
// input can hold the decoder up. Button state of the mouse is tracked across reports.
class InputDecoder {
 public:
  static constexpr int kDefaultEscapeDelayMs = 25;

  explicit InputDecoder(std::vector<KeySequence> terminfoKeys = {},
                        int escapeDelayMs = kDefaultEscapeDelayMs);

  // Bytes that arrived at nowMs (a monotonic clock in milliseconds).
  void Feed(std::string_view bytes, int64_t nowMs, std::vector<InputEvent>* out);
  // Resolves what has waited for the escape delay by nowMs.
  void Expire(int64_t nowMs, std::vector<InputEvent>* out);
  // When Expire will resolve what is pending; -1 when nothing is.
  int64_t Deadline() const;

  int escapeDelayMs() const { return escapeDelayMs_; }

 private:
  enum class Step : uint8_t { kDone, kNeedMore };
  void Drain(bool final, std::vector<InputEvent>* out);
  Step ParseOne(std::string_view p, bool final, size_t* consumed, std::vector<InputEvent>* out);
  Step ParseEscape(std::string_view p, bool final, size_t* consumed, std::vector<InputEvent>* out);
  Step ParseCsi(std::string_view p, bool final, size_t* consumed, std::vector<InputEvent>* out);
  Step ParseSs3(std::string_view p, bool final, size_t* consumed, std::vector<InputEvent>* out);
  Step ParseSgrMouse(std::string_view p, bool final, size_t* consumed, std::vector<InputEvent>* out);
  Step ParseUtf8(std::string_view p, bool final, size_t* consumed, std::vector<InputEvent>* out);
  void Mouse(int column, int row, std::vector<InputEvent>* out);

  std::vector<KeySequence> terminfoKeys_;
  int escapeDelayMs_;
  std::string pending_;
  int64_t pendingSince_ = -1;
  uint8_t buttons_ = 0;
};

}  // namespace vt
