// Fuzz target: the terminal host's key and mouse decoder on arbitrary bytes, arriving in
// arbitrary pieces at arbitrary times.
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/terminal/term_input.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kTarget = "fuzz_term_input";
constexpr int kDelay = vt::InputDecoder::kDefaultEscapeDelayMs;

// An xterm-like description with keys of every length, and one sequence that begins another.
std::vector<vt::KeySequence> TerminfoKeys() {
  return {{"\x1bOA", vt::keys::kUp},     {"\x1bOB", vt::keys::kDown},   {"\x1b[1~", vt::keys::kHome},
          {"\x1b[11~", vt::keys::kF1},   {"\x1b[2~", vt::keys::kIns},   {"\x1b[6~", vt::keys::kPgDn},
          {"\x1b[21~", vt::keys::kF10},  {"\x1bOP", vt::keys::kF1},     {"\x1b[Z", vt::keys::kShiftTab},
          {"\x7f", vt::keys::kBackspace}};
}

void CheckEvents(const std::vector<vt::InputEvent>& events, size_t from) {
  for (size_t i = from; i < events.size(); ++i) {
    const vt::InputEvent& e = events[i];
    if (e.kind == vt::InputEvent::Kind::kMouse) {
      QV_FUZZ_CHECK(kTarget, e.column >= 1 && e.row >= 1, "a mouse report outside the screen's first cell");
      QV_FUZZ_CHECK(kTarget, e.buttons <= 3, "a mouse report with buttons other than left and right");
    } else {
      QV_FUZZ_CHECK(kTarget, e.kind == vt::InputEvent::Kind::kKey, "an event of no kind");
    }
  }
}

// The input's bytes in pieces: each piece starts with a control byte that gives its length
// (low 4 bits, +1) and how long after the piece before it arrives (high 4 bits, 0 .. 60 ms);
// a gap long enough lets the decoder resolve what waits before the piece arrives.
void Run(const uint8_t* data, size_t size, vt::InputDecoder& decoder) {
  std::vector<vt::InputEvent> events;
  int64_t now = 1000;
  size_t fed = 0, at = 0;
  while (at < size) {
    const uint8_t control = data[at++];
    const size_t length = std::min<size_t>((control & 15u) + 1u, size - at);
    now += (control >> 4) * 4;
    const size_t before = events.size();
    decoder.Expire(now, &events);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now, &events);
    at += length;
    fed += length;
    CheckEvents(events, before);
    QV_FUZZ_CHECK(kTarget, events.size() <= fed, "more events than bytes");
    const int64_t deadline = decoder.Deadline();
    QV_FUZZ_CHECK(kTarget, deadline == -1 || (deadline > now && deadline <= now + kDelay),
                  "a deadline outside the escape delay of the bytes that wait");
  }
  // Once the escape delay has passed nothing waits any longer, and the decoder reads a
  // well-formed key as if it had just started.
  now += kDelay;
  const size_t before = events.size();
  decoder.Expire(now, &events);
  CheckEvents(events, before);
  QV_FUZZ_CHECK(kTarget, events.size() <= fed, "more events than bytes");
  QV_FUZZ_CHECK(kTarget, decoder.Deadline() == -1, "bytes still wait after the escape delay");
  std::vector<vt::InputEvent> after;
  decoder.Feed("\x1b[A", now + 1, &after);
  QV_FUZZ_CHECK(kTarget, after.size() == 1 && after[0].kind == vt::InputEvent::Kind::kKey &&
                             after[0].key.ascii == 0 && after[0].key.scan == vt::keys::kUp.scan,
                "Up after the input does not decode as Up");
  QV_FUZZ_CHECK(kTarget, decoder.Deadline() == -1, "a complete key leaves bytes waiting");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vt::InputDecoder plain;
  Run(data, size, plain);
  vt::InputDecoder described(TerminfoKeys());
  Run(data, size, described);
  return 0;
}
