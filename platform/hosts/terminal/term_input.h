// The terminal's input byte stream turned into PC keys and mouse reports: keys from the
// terminfo table, our own CSI/SS3 parser, UTF-8 through the code page, SGR and X10 mouse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bios_keys.h"
#include "platform/machine/machine.h"

namespace vt {

struct InputEvent {
  enum class Kind : uint8_t { kKey, kMouse };
  Kind kind = Kind::kKey;
  plat::BiosKey key{0, 0};  // kKey: as the BIOS buffer holds it
  int column = 1, row = 1;  // kMouse: terminal cell, from 1
  uint8_t buttons = 0;      // kMouse: held after this report; bit 0 left, bit 1 right
  int wheel = 0;            // kMouse: wheel notches of this report, -1 away from the user, 1 toward
};

// A key of the terminal's own description: the bytes it sends and the PC key it is.
struct KeySequence {
  std::string bytes;
  plat::BiosKey key;
};

// The PC keys by name, as the BIOS reports them.
namespace keys = bios::keys;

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
  void Mouse(int column, int row, int wheel, std::vector<InputEvent>* out);

  std::vector<KeySequence> terminfoKeys_;
  int escapeDelayMs_;
  std::string pending_;
  int64_t pendingSince_ = -1;
  uint8_t buttons_ = 0;
};

}  // namespace vt
