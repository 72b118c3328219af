// The machine model: settings, the pool, and the emulated rules of BIOS, VBE, mouse driver and DAC.
#include "platform/machine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/host.h"

namespace plat {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr uint32_t kMaxHeap = 64u << 20;

// ---------------------------------------------------------------------------
// Settings.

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

// ---------------------------------------------------------------------------
// The VGA's default tables.

// Component levels of the 24 hues of one run of the 256-colour table, as indices into
// the run's five levels (lo, l1, l2, l3, hi).
constexpr uint8_t kHueWalk[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};
constexpr uint8_t kRunLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};
constexpr uint8_t kEgaColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};
constexpr uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
// Mode 3's attribute controller: text colour -> DAC entry.
constexpr uint8_t kTextAttributePalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// ---------------------------------------------------------------------------
// Text memory.

uint8_t* CellAt(Machine& m, int column, int row) {
  return &m.text[static_cast<size_t>((row - 1) * kColumns + (column - 1)) * 2];
}

void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void ZeroScratch(Machine& m) {
  std::fill(m.frame.begin() + dos::kVideoMemorySize, m.frame.end(), 0);
}

void LineFeed(Machine& m) {
  Console& c = m.console;
  if (c.cy < c.y2) {
    ++c.cy;
  } else {
    ConsoleScrollUp(m);
  }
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

// ---------------------------------------------------------------------------
// Pool.

namespace {
uint64_t Granules(uint32_t size) {
  const uint64_t n = std::max<uint64_t>(size, Pool::kGranule);
  return (n + Pool::kGranule - 1) / Pool::kGranule * Pool::kGranule;
}
}  // namespace

void Pool::Reset(uint32_t size, uint32_t largestBlock) {
  arena_.assign(size, 0);
  free_.clear();
  if (size == 0) return;
  if (largestBlock == 0 || largestBlock >= size) {
    free_.push_back({0, size});
    return;
  }
  const uint32_t run = largestBlock / kGranule * kGranule;
  if (run == 0) return;  // no block of a whole granule fits under the limit
  for (uint64_t offset = 0; offset < size; offset += uint64_t{run} + kGranule) {
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(run, size - offset));
    free_.push_back({static_cast<uint32_t>(offset), length});
  }
}

void* Pool::Alloc(uint32_t size) {
  const uint64_t need = Granules(size);
  for (size_t i = 0; i < free_.size(); ++i) {
    Span& s = free_[i];
    // Only the span at the pool's end can be shorter than a whole granule count; a
    // request that fits its bytes takes all of it.
    if (s.size < size || (s.size < need && s.offset + s.size != arena_.size())) continue;
    const uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>(need, s.size));
    void* p = arena_.data() + s.offset;
    s.offset += taken;
    s.size -= taken;
    if (s.size == 0) free_.erase(free_.begin() + static_cast<ptrdiff_t>(i));
    return p;
  }
  return nullptr;
}

void Pool::Free(void* block, uint32_t size) {
  if (!block) return;
  const uint8_t* p = static_cast<const uint8_t*>(block);
  const uint8_t* base = arena_.data();
  if (p < base || p >= base + arena_.size() || (p - base) % kGranule != 0) {
    std::fprintf(stderr, "pool: block %p given back is not from the pool\n", block);
    std::abort();
  }
  const uint32_t offset = static_cast<uint32_t>(p - base);
  const uint32_t length =
      static_cast<uint32_t>(std::min<uint64_t>(Granules(size), arena_.size() - offset));
  auto next = std::lower_bound(free_.begin(), free_.end(), offset,
                               [](const Span& s, uint32_t o) { return s.offset < o; });
  const bool overlapsNext = next != free_.end() && next->offset < offset + length;
  const bool overlapsPrev = next != free_.begin() && std::prev(next)->offset + std::prev(next)->size > offset;
  if (overlapsNext || overlapsPrev) {
    std::fprintf(stderr, "pool: block at offset %u (%u bytes) is already free\n", offset, size);
    std::abort();
  }
  next = free_.insert(next, {offset, length});
  if (auto after = std::next(next); after != free_.end() && next->offset + next->size == after->offset) {
    next->size += after->size;
    free_.erase(after);
  }
  if (next != free_.begin()) {
    auto before = std::prev(next);
    if (before->offset + before->size == next->offset) {
      before->size += next->size;
      free_.erase(next);
    }
  }
}

uint32_t Pool::TotalFree() const {
  uint32_t total = 0;
  for (const Span& s : free_) total += s.size;
  return total;
}

uint32_t Pool::LargestFree() const {
  uint32_t largest = 0;
  for (const Span& s : free_) largest = std::max(largest, s.size);
  return largest;
}

// ---------------------------------------------------------------------------
// Machine.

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
  std::copy(std::begin(kTextAttributePalette), std::end(kTextAttributePalette),
            m.attributePalette.begin());
}

void LoadTextModeDac(Dac& dac) {
  for (auto& e : dac.rgb) e = {0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const auto bit = [i](int b) { return (i >> b) & 1; };
    dac.rgb[i] = {static_cast<uint8_t>(0x2A * bit(2) + 0x15 * bit(5)),
                  static_cast<uint8_t>(0x2A * bit(1) + 0x15 * bit(4)),
                  static_cast<uint8_t>(0x2A * bit(0) + 0x15 * bit(3))};
  }
}

void LoadGraphicsModeDac(Dac& dac) {
  for (int i = 0; i < 16; ++i) dac.rgb[i] = {kEgaColours[i][0], kEgaColours[i][1], kEgaColours[i][2]};
  for (int i = 0; i < 16; ++i) dac.rgb[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  for (int run = 0; run < 9; ++run) {
    for (int hue = 0; hue < 24; ++hue) {
      auto& e = dac.rgb[32 + run * 24 + hue];
      for (int c = 0; c < 3; ++c) e[c] = kRunLevels[run][kHueWalk[hue][c]];
    }
  }
  for (int i = 248; i < 256; ++i) dac.rgb[i] = {0, 0, 0};
}

std::array<uint8_t, 3> TextColourRgb(const Machine& m, uint8_t colour) {
  const auto& e = m.dac.rgb[m.attributePalette[colour & 0x0F]];
  return {Level8(e[0]), Level8(e[1]), Level8(e[2])};
}

std::string ScreenThatStays(const Machine& m) {
  const auto blank = [](uint8_t ch) { return ch == 0x00 || ch == 0x20; };
  int lastRow = -1;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      if (!blank(m.text[(row * kColumns + col) * 2])) lastRow = row;
    }
  }
  std::string out;
  for (int row = 0; row <= lastRow; ++row) {
    int end = kColumns;
    while (end > 0 && blank(m.text[(row * kColumns + end - 1) * 2])) --end;
    for (int col = 0; col < end; ++col) cp::AppendUtf8(cp::ToUnicode(m.text[(row * kColumns + col) * 2]), &out);
    out += '\n';
  }
  return out;
}

// ---------------------------------------------------------------------------
// Video.

void SetTextMode(Machine& m, uint8_t biosMode) {
  m.mode = VideoMode::kText;
  m.biosMode = biosMode;
  for (size_t i = 0; i < m.text.size(); i += 2) {
    m.text[i] = ' ';
    m.text[i + 1] = 0x07;
  }
  LoadTextModeDac(m.dac);
  std::copy(std::begin(kTextAttributePalette), std::end(kTextAttributePalette),
            m.attributePalette.begin());
  m.console = Console{};
  m.cursorShape = 0x0607;
}

void SetGraphicsMode(Machine& m, bool keepMemory) {
  m.mode = VideoMode::kGraphics;
  if (!keepMemory) std::fill(m.frame.begin(), m.frame.end(), 0);
  LoadGraphicsModeDac(m.dac);
  for (int i = 0; i < 16; ++i) m.attributePalette[i] = static_cast<uint8_t>(i);
  m.windowStart = 0;
  ZeroScratch(m);
  m.scratchTouched = false;
}

void SetWindowPosition(Machine& m, uint16_t position) {
  // Only a window that reached past video memory can have written into the scratch
  // area, so only leaving such a window needs it cleared (a 64 KB fill on every bank
  // switch would cost more than the drawing).
  if (m.scratchTouched) ZeroScratch(m);
  m.windowStart = uint32_t{position} * m.settings.granularityKb * 1024u;
  m.scratchTouched = uint64_t{m.windowStart} + dos::kWindowSize > dos::kVideoMemorySize;
}

uint8_t* WindowBytes(Machine& m) {
  if (m.windowStart >= dos::kVideoMemorySize) return m.frame.data() + dos::kVideoMemorySize;
  return m.frame.data() + m.windowStart;
}

void FillControllerInfo(const Machine&, uint8_t* b) {
  std::memset(b, 0, 512);
  std::memcpy(b, "VESA", 4);
  PutWord(b + 4, 0x0102);                                       // VBE version 1.2
  PutWord(b + 18, dos::kVideoMemorySize / dos::kWindowSize);    // memory in 64 KB blocks
}

void FillModeInfo(const Machine& m, uint16_t mode, uint8_t* b) {
  std::memset(b, 0, 256);
  if ((mode & 0x3FFF) != 0x101) return;
  PutWord(b + 0, 0x001B);               // supported, optional info, BIOS output, colour, graphics
  b[2] = 0x07;                          // window A: exists, readable, writable
  PutWord(b + 4, m.settings.granularityKb);
  PutWord(b + 6, 64);                   // window size in KB
  PutWord(b + 8, 0xA000);
  PutWord(b + 16, 640);                 // bytes per scan line
  PutWord(b + 18, 640);
  PutWord(b + 20, 480);
  b[22] = 8;                            // character cell
  b[23] = 16;
  b[24] = 1;                            // planes
  b[25] = 8;                            // bits per pixel
  b[26] = 1;                            // banks
  b[27] = 4;                            // packed pixel
  b[29] = 0;                            // image pages beyond the first
  b[30] = 1;
}

// ---------------------------------------------------------------------------
// Console.

void ConsoleWindow(Machine& m, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // A rectangle that does not fit the screen leaves the window as it was.
  if (x1 < 1 || x1 > x2 || x2 > kColumns || y1 < 1 || y1 > y2 || y2 > kRows) return;
  Console& c = m.console;
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.cx = x1;
  c.cy = y1;
}

void ConsoleClear(Machine& m) {
  Console& c = m.console;
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col) {
      uint8_t* cell = CellAt(m, col, row);
      cell[0] = ' ';
      cell[1] = c.attr;
    }
  }
  c.cx = c.x1;
  c.cy = c.y1;
}

void ConsoleGoto(Machine& m, uint8_t column, uint8_t row) {
  Console& c = m.console;
  const int x = c.x1 + column - 1;
  const int y = c.y1 + row - 1;
  // A place outside the window leaves the cursor where it was.
  if (column < 1 || row < 1 || x > c.x2 || y > c.y2) return;
  c.cx = static_cast<uint8_t>(x);
  c.cy = static_cast<uint8_t>(y);
}

void ConsoleScrollUp(Machine& m) {
  Console& c = m.console;
  const size_t width = static_cast<size_t>(c.x2 - c.x1 + 1) * 2;
  for (int row = c.y1; row < c.y2; ++row) std::memmove(CellAt(m, c.x1, row), CellAt(m, c.x1, row + 1), width);
  for (int col = c.x1; col <= c.x2; ++col) {
    uint8_t* cell = CellAt(m, col, c.y2);
    cell[0] = ' ';
    cell[1] = c.attr;
  }
}

void ConsolePut(Machine& m, uint8_t ch) {
  Console& c = m.console;
  switch (ch) {
    case 7:
      if (m.host) m.host->Bell(m);
      return;
    case 8:
      if (c.cx > c.x1) --c.cx;
      return;
    case 10:
      LineFeed(m);
      return;
    case 13:
      c.cx = c.x1;
      return;
    default:
      break;
  }
  uint8_t* cell = CellAt(m, c.cx, c.cy);
  cell[0] = ch;
  cell[1] = c.attr;
  if (c.cx < c.x2) {
    ++c.cx;
  } else {
    c.cx = c.x1;
    LineFeed(m);
  }
}

uint8_t ForegroundRule(uint8_t attribute, uint8_t colour) {
  if (colour >= 16) colour = static_cast<uint8_t>((colour & 0x0F) | 0x80);
  return static_cast<uint8_t>((attribute & 0x70) | colour);
}

uint8_t BackgroundRule(uint8_t attribute, uint8_t colour) {
  return static_cast<uint8_t>((attribute & 0x8F) | ((colour & 7) << 4));
}

std::string ConsoleStreamText(uint8_t ch) {
  switch (ch) {
    case 7: return "\a";
    case 8: return "\b";
    case 10: return "\n";
    case 13: return "";
    default: break;
  }
  std::string s;
  cp::AppendUtf8(cp::ToUnicode(ch), &s);
  return s;
}

// ---------------------------------------------------------------------------
// Mouse driver.

uint16_t MouseReset(Machine& m) {
  if (!m.mouse.installed) return 0;
  MouseDriver& d = m.mouse;
  d.visibility = -1;
  d.minX = 0;
  d.maxX = 639;
  d.minY = 0;
  if (m.mode == VideoMode::kGraphics) {
    d.maxY = 479;
    d.x = 320;
    d.y = 240;
  } else {
    d.maxY = 199;
    d.x = 320;
    d.y = 96;
  }
  return 0xFFFF;
}

void MouseShow(Machine& m) {
  if (m.mouse.installed && m.mouse.visibility < 0) ++m.mouse.visibility;
}

void MouseHide(Machine& m) {
  if (m.mouse.installed) --m.mouse.visibility;
}

void MouseSetPosition(Machine& m, int x, int y) {
  MouseDriver& d = m.mouse;
  d.x = static_cast<uint16_t>(std::clamp<int>(x, d.minX, d.maxX));
  d.y = static_cast<uint16_t>(std::clamp<int>(y, d.minY, d.maxY));
}

void MouseSetHorizontalRange(Machine& m, uint16_t minimum, uint16_t maximum) {
  if (!m.mouse.installed) return;
  if (minimum > maximum) std::swap(minimum, maximum);
  m.mouse.minX = minimum;
  m.mouse.maxX = maximum;
  MouseSetPosition(m, m.mouse.x, m.mouse.y);
}

void MouseSetVerticalRange(Machine& m, uint16_t minimum, uint16_t maximum) {
  if (!m.mouse.installed) return;
  if (minimum > maximum) std::swap(minimum, maximum);
  m.mouse.minY = minimum;
  m.mouse.maxY = maximum;
  MouseSetPosition(m, m.mouse.x, m.mouse.y);
}

// ---------------------------------------------------------------------------
// Keyboard.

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

// ---------------------------------------------------------------------------
// VGA DAC ports.

void PortWrite(Machine& m, uint16_t port, uint8_t value) {
  Dac& d = m.dac;
  switch (port) {
    case 0x3C7:
      d.readIndex = value;
      d.readComponent = 0;
      d.readMode = true;
      break;
    case 0x3C8:
      d.writeIndex = value;
      d.writeComponent = 0;
      d.readMode = false;
      break;
    case 0x3C9:
      d.rgb[d.writeIndex][d.writeComponent] = value & 0x3F;
      if (++d.writeComponent == 3) {
        d.writeComponent = 0;
        ++d.writeIndex;
      }
      break;
    default:
      break;
  }
}

uint8_t PortRead(Machine& m, uint16_t port) {
  Dac& d = m.dac;
  switch (port) {
    case 0x3C7:
      return d.readMode ? 0x03 : 0x00;
    case 0x3C8:
      return d.writeIndex;
    case 0x3C9: {
      const uint8_t v = d.rgb[d.readIndex][d.readComponent];
      if (++d.readComponent == 3) {
        d.readComponent = 0;
        ++d.readIndex;
      }
      return v;
    }
    default:
      return 0xFF;
  }
}

// ---------------------------------------------------------------------------
// Chance and time.

namespace {
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void SeedRandom(Machine& m, uint64_t seed) { m.randomState = seed; }

uint32_t NextRandom(Machine& m, uint32_t n) {
  if (n == 0) return 0;
  // Values below 2^32 mod n would make the low residues more likely: draw again.
  const uint32_t threshold = static_cast<uint32_t>(-n) % n;
  for (;;) {
    const uint32_t r = static_cast<uint32_t>(SplitMix(m.randomState) >> 32);
    if (r >= threshold) return r % n;
  }
}

dos::TimeOfDay TimeFromMilliseconds(uint32_t ms) {
  ms %= 86400000u;
  return {static_cast<uint8_t>(ms / 3600000u), static_cast<uint8_t>(ms / 60000u % 60u),
          static_cast<uint8_t>(ms / 1000u % 60u), static_cast<uint8_t>(ms % 1000u / 10u)};
}

// ---------------------------------------------------------------------------
// Screen as text.

std::array<uint8_t, dos::kTextMemorySize> PresentedText(const Machine& m) {
  std::array<uint8_t, dos::kTextMemorySize> cells = m.text;
  if (m.mode == VideoMode::kText && MouseVisible(m)) {
    const int column = std::min(m.mouse.x / 8, kColumns - 1);
    const int row = std::min(m.mouse.y / 8, kRows - 1);
    uint8_t& attr = cells[static_cast<size_t>(row * kColumns + column) * 2 + 1];
    attr = static_cast<uint8_t>((attr & 0x77) ^ 0x77);
  }
  return cells;
}

std::string TextScreenLines(const Machine& m) {
  const auto cells = PresentedText(m);
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) cp::AppendUtf8(cp::ToUnicode(cells[(row * kColumns + col) * 2]), &out);
    out += '\n';
  }
  return out;
}

std::string AttributeLines(const Machine& m) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto cells = PresentedText(m);
  std::string out;
  out.reserve(kRows * (kColumns * 2 + 1));
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const uint8_t a = cells[(row * kColumns + col) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 0x0F];
    }
    out += '\n';
  }
  return out;
}

}  // namespace plat
