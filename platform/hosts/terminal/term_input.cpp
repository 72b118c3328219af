// The terminal input decoder: bytes in, PC keys and mouse reports out.
#include "platform/hosts/terminal/term_input.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/codepage.h"

namespace vt {
namespace {

constexpr char kEsc = '\x1b';
// Sequences longer than these are not keys or mouse reports; they are dropped so that a
// stream of parameter bytes cannot make the decoder hold input back for ever.
constexpr size_t kMaxCsi = 64;
constexpr size_t kMaxSs3 = 16;
constexpr size_t kMaxSgrMouse = 32;

// What a control byte from the terminal is on a PC keyboard. Backspace, Tab, Enter and Esc
// arrive as their own bytes, and 0Ah (Ctrl+J, or Enter through a line discipline that maps
// CR) counts as Enter; every other byte is Ctrl with the key of byte + 40h. NUL is no key
// of its own (and the bytes the line discipline keeps for signals never arrive anyway).
bool ControlByteKey(uint8_t b, plat::BiosKey* key) {
  switch (b) {
    case 0:
      return false;
    case bios::ascii::kBackspace:
      *key = keys::kBackspace;
      return true;
    case bios::ascii::kTab:
      *key = keys::kTab;
      return true;
    case 0x0A:
    case bios::ascii::kEnter:
      *key = keys::kEnter;
      return true;
    case bios::ascii::kEsc:
      *key = keys::kEsc;
      return true;
    default:
      return plat::KeyWithCtrl(static_cast<uint8_t>(b + 0x40), key);
  }
}

// CSI <n> ~ keys.
struct TildeKey {
  int number;
  plat::BiosKey key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, keys::kHome}, {2, keys::kIns},  {3, keys::kDel},  {4, keys::kEnd},  {5, keys::kPgUp},
    {6, keys::kPgDn}, {7, keys::kHome}, {8, keys::kEnd},  {11, keys::kF1},  {12, keys::kF2},
    {13, keys::kF3},  {14, keys::kF4},  {15, keys::kF5},  {17, keys::kF6},  {18, keys::kF7},
    {19, keys::kF8},  {20, keys::kF9},  {21, keys::kF10}, {23, keys::kF11}, {24, keys::kF12},
};

// Final bytes of CSI and SS3 that name a key whatever modifier parameter comes before.
struct FinalKey {
  char final;
  plat::BiosKey key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', keys::kUp},  {'B', keys::kDown}, {'C', keys::kRight}, {'D', keys::kLeft}, {'H', keys::kHome},
    {'F', keys::kEnd}, {'P', keys::kF1},   {'Q', keys::kF2},    {'R', keys::kF3},   {'S', keys::kF4},
};

// The keypad in application mode (SS3 j..y, M, X): the characters on its keys.
constexpr char kKeypadFinals[] = "jklmnopqrstuvwxyX";
constexpr char kKeypadChars[] = "*+,-./0123456789=";

// The wheel notch of a mouse report's button code, the same in SGR and X10 reports (less
// the 32 that X10 adds): buttons 4 and 5, codes 64 and 65, are the wheel away from the user
// and toward the user, with any of the modifier bits 4, 8 and 16. A motion report (32) is
// no notch; 66 and 67 are a sideways wheel and count for nothing.
int WheelNotch(int code) {
  switch (code & ~(4 | 8 | 16)) {
    case 64:
      return -1;
    case 65:
      return 1;
    default:
      return 0;
  }
}

bool FinalKeyFor(char final, plat::BiosKey* key) {
  for (const FinalKey& f : kFinalKeys)
    if (f.final == final) {
      *key = f.key;
      return true;
    }
  return false;
}

void PushKey(plat::BiosKey key, std::vector<InputEvent>* out) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.key = key;
  out->push_back(e);
}

// Numbers of a parameter string "n;n;n" (sub-parameters after ':' are skipped); an
// empty field is -1. Numbers are capped so that long digit runs cannot overflow.
std::vector<int> Parameters(std::string_view p) {
  std::vector<int> numbers;
  int value = -1;
  bool sub = false;
  for (char c : p) {
    if (c == ';') {
      numbers.push_back(value);
      value = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub) {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 1000000);
    }
  }
  numbers.push_back(value);
  return numbers;
}

// Alt with a letter or digit, as the PC BIOS reports it: 0 and a scan code.
bool AltKey(char c, plat::BiosKey* key) { return plat::KeyWithAlt(static_cast<uint8_t>(c), key); }

}  // namespace

InputDecoder::InputDecoder(std::vector<KeySequence> terminfoKeys, int escapeDelayMs)
    : escapeDelayMs_(std::max(0, escapeDelayMs)) {
  // Only escape sequences are looked up here: single control bytes (kbs as ^H or ^?)
  // have their fixed meaning below.
  for (KeySequence& k : terminfoKeys)
    if (k.bytes.size() >= 2 && k.bytes[0] == kEsc) terminfoKeys_.push_back(std::move(k));
}

void InputDecoder::Feed(std::string_view bytes, int64_t nowMs, std::vector<InputEvent>* out) {
  if (bytes.empty()) return;
  const size_t before = pending_.size();
  pending_.append(bytes);
  const size_t total = pending_.size();
  Drain(false, out);
  if (pending_.empty()) {
    pendingSince_ = -1;
  } else if (total - pending_.size() > 0 || before == 0) {
    // What is left began with these bytes: they all arrived now.
    pendingSince_ = nowMs;
  }
}

void InputDecoder::Expire(int64_t nowMs, std::vector<InputEvent>* out) {
  if (pending_.empty() || nowMs - pendingSince_ < escapeDelayMs_) return;
  Drain(true, out);
  pending_.clear();
  pendingSince_ = -1;
}

int64_t InputDecoder::Deadline() const { return pending_.empty() ? -1 : pendingSince_ + escapeDelayMs_; }

void InputDecoder::Drain(bool final, std::vector<InputEvent>* out) {
  size_t start = 0;
  while (start < pending_.size()) {
    size_t consumed = 0;
    const Step step = ParseOne(std::string_view(pending_).substr(start), final, &consumed, out);
    if (step == Step::kNeedMore) break;
    start += std::max<size_t>(consumed, 1);
  }
  pending_.erase(0, std::min(start, pending_.size()));
}

InputDecoder::Step InputDecoder::ParseOne(std::string_view p, bool final, size_t* consumed,
                                          std::vector<InputEvent>* out) {
  const auto b = static_cast<uint8_t>(p[0]);
  if (b == 0x1B) return ParseEscape(p, final, consumed, out);
  *consumed = 1;
  if (b == 0x7F) {
    PushKey(keys::kBackspace, out);
  } else if (b < 0x20) {
    plat::BiosKey key;
    if (ControlByteKey(b, &key)) PushKey(key, out);
  } else if (b < 0x80) {
    plat::BiosKey key;
    if (plat::KeyForCharacter(b, &key)) PushKey(key, out);
  } else {
    return ParseUtf8(p, final, consumed, out);
  }
  return Step::kDone;
}

InputDecoder::Step InputDecoder::ParseUtf8(std::string_view p, bool final, size_t* consumed,
                                           std::vector<InputEvent>* out) {
  const auto lead = static_cast<uint8_t>(p[0]);
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  *consumed = 1;
  if (length == 0) return Step::kDone;  // not a lead byte: dropped
  const size_t have = std::min(length, p.size());
  for (size_t i = 1; i < have; ++i)
    if ((static_cast<uint8_t>(p[i]) & 0xC0) != 0x80) return Step::kDone;
  if (have < length) {
    if (!final) return Step::kNeedMore;
    *consumed = have;
    return Step::kDone;
  }
  char32_t c = 0;
  if (cp::DecodeUtf8(p.substr(0, length), &c) != length) return Step::kDone;
  *consumed = length;
  plat::BiosKey key;
  // A character that the code page lacks is no key of the PC's.
  if (plat::KeyForTypedCharacter(c, &key)) PushKey(key, out);
  return Step::kDone;
}

InputDecoder::Step InputDecoder::ParseEscape(std::string_view p, bool final, size_t* consumed,
                                             std::vector<InputEvent>* out) {
  // The terminal's own description first: the longest of its sequences that has fully
  // arrived, or wait while what has arrived may still become one.
  size_t best = 0;
  plat::BiosKey bestKey{0, 0};
  bool prefixOfLonger = false;
  for (const KeySequence& k : terminfoKeys_) {
    if (p.size() >= k.bytes.size()) {
      if (p.compare(0, k.bytes.size(), k.bytes) == 0 && k.bytes.size() > best) {
        best = k.bytes.size();
        bestKey = k.key;
      }
    } else if (k.bytes.compare(0, p.size(), p) == 0) {
      prefixOfLonger = true;
    }
  }
  if (best > 0) {
    *consumed = best;
    PushKey(bestKey, out);
    return Step::kDone;
  }
  if (prefixOfLonger && !final) return Step::kNeedMore;

  if (p.size() == 1) {
    if (!final) return Step::kNeedMore;
    *consumed = 1;
    PushKey(keys::kEsc, out);
    return Step::kDone;
  }
  const char next = p[1];
  if (next == '[') return ParseCsi(p, final, consumed, out);
  if (next == 'O') return ParseSs3(p, final, consumed, out);
  if (next >= 0x20 && next <= 0x7E) {
    // Esc and a character together: the terminal's way of sending Alt with it.
    *consumed = 2;
    plat::BiosKey key;
    if (AltKey(next, &key)) PushKey(key, out);
    return Step::kDone;
  }
  // Esc before another Esc or a control byte: the Esc key, then that byte on its own.
  *consumed = 1;
  PushKey(keys::kEsc, out);
  return Step::kDone;
}

InputDecoder::Step InputDecoder::ParseCsi(std::string_view p, bool final, size_t* consumed,
                                          std::vector<InputEvent>* out) {
  auto incomplete = [&](size_t limit) {
    if (!final && p.size() < limit) return Step::kNeedMore;
    *consumed = p.size();  // unfinished and nothing more will come: dropped
    return Step::kDone;
  };
  if (p.size() < 3) return incomplete(kMaxCsi);
  const char first = p[2];
  if (first == '[') {
    // The Linux console's function keys: CSI [ A .. E.
    if (p.size() < 4) return incomplete(kMaxCsi);
    const char k = p[3];
    if (k >= 'A' && k <= 'E') {
      constexpr plat::BiosKey kLinuxF[] = {keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kF5};
      PushKey(kLinuxF[k - 'A'], out);
      *consumed = 4;
    } else {
      *consumed = 3;
    }
    return Step::kDone;
  }
  if (first == 'M') {
    // X10 mouse report: CSI M and three bytes of button, column and row, each + 32.
    if (p.size() < 6) return incomplete(6);
    *consumed = 6;
    const int cb = static_cast<uint8_t>(p[3]) - 32;
    const int column = std::max(1, static_cast<uint8_t>(p[4]) - 32);
    const int row = std::max(1, static_cast<uint8_t>(p[5]) - 32);
    if (cb >= 0 && (cb & 64) == 0) {
      if ((cb & 3) == 3) {
        buttons_ = 0;  // a release does not say which button; motion without buttons
      } else if ((cb & 3) == 0) {
        buttons_ |= 1;
      } else if ((cb & 3) == 2) {
        buttons_ |= 2;
      }
    }
    Mouse(column, row, cb >= 0 ? WheelNotch(cb) : 0, out);
    return Step::kDone;
  }
  if (first == '<') return ParseSgrMouse(p, final, consumed, out);

  size_t i = 2;
  while (i < p.size() && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
  const size_t paramsEnd = i;
  while (i < p.size() && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
  const size_t intermediatesEnd = i;
  if (i == p.size()) {
    if (p.size() >= kMaxCsi) {
      *consumed = p.size();
      return Step::kDone;
    }
    return incomplete(kMaxCsi);
  }
  const char fin = p[i];
  if (fin < 0x40 || fin > 0x7E) {
    *consumed = i;  // broken off by a byte that cannot be in a CSI: drop what came before it
    return Step::kDone;
  }
  *consumed = i + 1;
  const std::string_view params = p.substr(2, paramsEnd - 2);
  if (intermediatesEnd != paramsEnd) return Step::kDone;
  if (!params.empty() && params[0] >= 0x3C) return Step::kDone;  // private: reports, not keys
  const std::vector<int> n = Parameters(params);

  plat::BiosKey key;
  if (fin == '~') {
    for (const TildeKey& t : kTildeKeys)
      if (t.number == n[0]) {
        PushKey(t.key, out);
        break;
      }
  } else if (fin == 'R' && n.size() >= 2 && n[0] > 1) {
    // A cursor position report (CSI row;col R), never asked for: not F3.
  } else if (FinalKeyFor(fin, &key)) {
    PushKey(key, out);
  } else if (fin == 'Z') {
    PushKey(keys::kShiftTab, out);
  } else if (fin == 'u' && n[0] >= 0) {
    // Keys reported by their code point (CSI code;modifiers u).
    const int code = n[0];
    if (code == 13) {
      PushKey(keys::kEnter, out);
    } else if (code == 27) {
      PushKey(keys::kEsc, out);
    } else if (code == 9) {
      PushKey(keys::kTab, out);
    } else if (code == 127 || code == 8) {
      PushKey(keys::kBackspace, out);
    } else if (code >= 0x20) {
      const int byte = cp::FromUnicode(static_cast<char32_t>(code));
      if (byte >= 0 && plat::KeyForCharacter(static_cast<uint8_t>(byte), &key)) PushKey(key, out);
    }
  }
  return Step::kDone;
}

InputDecoder::Step InputDecoder::ParseSs3(std::string_view p, bool final, size_t* consumed,
                                          std::vector<InputEvent>* out) {
  size_t i = 2;
  while (i < p.size() && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
  if (i == p.size()) {
    if (!final && p.size() < kMaxSs3) return Step::kNeedMore;
    *consumed = p.size();
    return Step::kDone;
  }
  const char fin = p[i];
  if (fin < 0x40 || fin > 0x7E) {
    *consumed = i;
    return Step::kDone;
  }
  *consumed = i + 1;
  plat::BiosKey key;
  if (FinalKeyFor(fin, &key)) {
    PushKey(key, out);
  } else if (fin == 'M') {
    PushKey(keys::kEnter, out);
  } else if (const char* at = std::char_traits<char>::find(kKeypadFinals, sizeof kKeypadFinals - 1, fin)) {
    const char c = kKeypadChars[at - kKeypadFinals];
    if (plat::KeyForCharacter(static_cast<uint8_t>(c), &key)) PushKey(key, out);
  }
  return Step::kDone;
}

InputDecoder::Step InputDecoder::ParseSgrMouse(std::string_view p, bool final, size_t* consumed,
                                               std::vector<InputEvent>* out) {
  size_t i = 3;
  while (i < p.size() && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
  if (i == p.size()) {
    if (!final && p.size() < kMaxSgrMouse) return Step::kNeedMore;
    *consumed = p.size();
    return Step::kDone;
  }
  const char fin = p[i];
  if (fin != 'M' && fin != 'm') {
    *consumed = i;
    return Step::kDone;
  }
  *consumed = i + 1;
  const std::vector<int> n = Parameters(p.substr(3, i - 3));
  if (n.size() != 3 || n[0] < 0 || n[1] < 0 || n[2] < 0) return Step::kDone;
  const int b = n[0];
  const bool release = fin == 'm';
  const int button = b & 3;
  const uint8_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
  if ((b & (64 | 128)) != 0) {
    // The wheel and extra buttons: only the position and a notch count; a wheel has no
    // release.
  } else if ((b & 32) != 0) {
    // Motion reports carry the button held, or 3 for none: they resynchronise the state.
    buttons_ = button == 3 ? 0 : static_cast<uint8_t>(buttons_ | bit);
  } else if (release) {
    buttons_ = static_cast<uint8_t>(buttons_ & ~bit);
  } else {
    buttons_ = static_cast<uint8_t>(buttons_ | bit);
  }
  Mouse(std::max(1, n[1]), std::max(1, n[2]), release ? 0 : WheelNotch(b), out);
  return Step::kDone;
}

void InputDecoder::Mouse(int column, int row, int wheel, std::vector<InputEvent>* out) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.column = column;
  e.row = row;
  e.buttons = buttons_;
  e.wheel = wheel;
  out->push_back(e);
}

}  // namespace vt
