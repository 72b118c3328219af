// The machine's settings: the QV_* variables, each checked and turned into its value.
#include "platform/machine/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

constexpr uint32_t kMaxHeap = 64u << 20;

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

bool ParseNumber(const char* name, const char* text, uint64_t maximum, uint64_t* out,
                 std::string* error) {
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno == ERANGE || v > maximum) {
    *error = std::string(name) + ": not a number from 0 to " + std::to_string(maximum) + ": '" +
             text + "'";
    return false;
  }
  *out = v;
  return true;
}

bool ParseSwitch(const char* name, const char* text, bool* out, std::string* error) {
  if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0) {
    *out = text[0] == '1';
    return true;
  }
  *error = std::string(name) + ": expected 0 or 1: '" + text + "'";
  return false;
}

}  // namespace


bool ReadSettings(Settings* s, std::string* error) {
  *s = Settings{};
  uint64_t v = 0;
  if (const char* t = Env("QV_HEAP")) {
    if (!ParseNumber("QV_HEAP", t, kMaxHeap, &v, error)) return false;
    s->heapSize = static_cast<uint32_t>(v);
    s->heapGiven = true;
  }
  if (const char* t = Env("QV_HEAP_BLOCK")) {
    if (!ParseNumber("QV_HEAP_BLOCK", t, kMaxHeap, &v, error)) return false;
    s->heapBlock = static_cast<uint32_t>(v);
  }
  if (const char* t = Env("QV_VESA")) {
    if (!ParseSwitch("QV_VESA", t, &s->vesa, error)) return false;
  }
  if (const char* t = Env("QV_MOUSE")) {
    if (!ParseSwitch("QV_MOUSE", t, &s->mouse, error)) return false;
  }
  if (const char* t = Env("QV_DISPLAY")) {
    if (std::strcmp(t, "mono") == 0) {
      s->monoDisplay = true;
    } else if (std::strcmp(t, "colour") == 0 || std::strcmp(t, "color") == 0) {
      s->monoDisplay = false;
    } else {
      *error = std::string("QV_DISPLAY: expected mono or colour: '") + t + "'";
      return false;
    }
  }
  if (const char* t = Env("QV_START_MODE")) {
    if (!ParseNumber("QV_START_MODE", t, 255, &v, error)) return false;
    s->startMode = static_cast<uint8_t>(v);
  }
  if (const char* t = Env("QV_GRANULARITY")) {
    if (!ParseNumber("QV_GRANULARITY", t, 64, &v, error)) return false;
    if (v == 0 || (v & (v - 1)) != 0) {
      *error = std::string("QV_GRANULARITY: expected 1, 2, 4, 8, 16, 32 or 64: '") + t + "'";
      return false;
    }
    s->granularityKb = static_cast<uint8_t>(v);
  }
  if (const char* t = Env("QV_DISK_FREE")) {
    if (!ParseNumber("QV_DISK_FREE", t, uint64_t{1} << 62, &v, error)) return false;
    s->diskFree = static_cast<int64_t>(v);
  }
  return true;
}

}  // namespace plat
