// The section list's cursor rules: Up, Down, Home, End, Right, Left, Page Down, Page Up.
#include "core/list_rules.h"

namespace {

// The nearest selectable entry at or below from, inside 1 .. C.
uint16_t NearestSelectableAtOrBelow(const ListView& v, uint32_t from, uint16_t fallback) {
  if (from > v.count) from = v.count;
  for (uint32_t n = from; n >= 1; --n) {
    if (v.Selectable(static_cast<uint16_t>(n))) return static_cast<uint16_t>(n);
  }
  return fallback;
}

// The first selectable entry at or above from, inside 1 .. C.
uint16_t FirstSelectableFrom(const ListView& v, uint32_t from, uint16_t fallback) {
  for (uint32_t n = from < 1 ? 1 : from; n <= v.count; ++n) {
    if (v.Selectable(static_cast<uint16_t>(n))) return static_cast<uint16_t>(n);
  }
  return fallback;
}

bool TopSlot(const ListView& v, uint16_t n) { return n % v.P == 1; }
bool BottomSlot(const ListView& v, uint16_t n) { return n % v.P == 0; }

// From a heading in a page's top slot, forward to the first selectable entry or the
// page's bottom slot; a heading there means the move finds nothing.
uint16_t ForwardFromTopSlot(const ListView& v, uint16_t m, uint16_t c) {
  while (!(v.Selectable(m) || BottomSlot(v, m))) ++m;
  if (v.Kind(m) == 0 && BottomSlot(v, m)) return c;
  return m;
}

}  // namespace

ListView MakeListView(const CatalogueEntry* entries, uint16_t count, uint16_t P, uint16_t H) {
  ListView v{entries, count, P, H};
  if (v.count > kCatalogueSlots) v.count = kCatalogueSlots;
  if (v.P < 2) v.P = 2;
  if (v.H < 1) v.H = 1;
  return v;
}

uint16_t ListCursorStart(const ListView& v) { return FirstSelectableFrom(v, 2, 1); }

uint16_t ListCursorUp(const ListView& v, uint16_t c) {
  const uint16_t before = static_cast<uint16_t>(c - 1);
  if (v.Selectable(before)) return before;
  if (v.Ordinal(c) == 1) return c;
  if (c < 3) return c;
  return NearestSelectableAtOrBelow(v, c - 2u, c);
}

uint16_t ListCursorDown(const ListView& v, uint16_t c) {
  if (c == v.count) return c;
  const uint16_t after = static_cast<uint16_t>(c + 1);
  if (v.Selectable(after)) return after;
  return FirstSelectableFrom(v, c + 2u, c);
}

uint16_t ListCursorHome(const ListView& v, uint16_t c) { return FirstSelectableFrom(v, 1, c); }

uint16_t ListCursorEnd(const ListView& v, uint16_t c) { return NearestSelectableAtOrBelow(v, v.count, c); }

uint16_t ListCursorRight(const ListView& v, uint16_t c) {
  const uint16_t t = static_cast<uint16_t>(c + v.H);
  if (t <= v.count && v.Selectable(t)) return t;
  // Pictures do not stop this scan; only an article, a page's bottom slot or the end does.
  uint16_t n = static_cast<uint16_t>(t + 1);
  while (!(v.Kind(n) == 1 || BottomSlot(v, n) || n > v.count)) ++n;
  if (n <= v.count && !(v.Kind(n) == 0 && BottomSlot(v, n))) return n;
  // At the latest this finds c itself when c is selectable.
  return NearestSelectableAtOrBelow(v, static_cast<uint16_t>(t - 1), c);
}

uint16_t ListCursorLeft(const ListView& v, uint16_t c) {
  if (c <= v.H) return ListCursorHome(v, c);
  const uint16_t t = static_cast<uint16_t>(c - v.H);
  if (v.Selectable(t)) return t;
  uint16_t n = t;
  while (!(v.Selectable(n) || TopSlot(v, n))) --n;
  if (TopSlot(v, n) && v.Kind(n) == 0) return ForwardFromTopSlot(v, static_cast<uint16_t>(n + 1), c);
  return n;
}

uint16_t ListCursorPageDown(const ListView& v, uint16_t c, uint8_t listPage, uint8_t listPageCount) {
  if (listPage == listPageCount) return ListCursorEnd(v, c);
  uint16_t n = static_cast<uint16_t>(c + v.P);
  if (v.Selectable(n)) return n;
  while (!(v.Selectable(n) || BottomSlot(v, n))) ++n;
  if (!BottomSlot(v, n)) return n;
  // Stopped at a bottom slot, even a selectable one: back towards the page's top.
  uint16_t m = static_cast<uint16_t>(n - 1);
  while (!(v.Selectable(m) || TopSlot(v, m))) --m;
  if (v.Kind(m) == 0) return c;
  return m;
}

uint16_t ListCursorPageUp(const ListView& v, uint16_t c, uint8_t listPage) {
  if (listPage == 1) return ListCursorHome(v, c);
  uint16_t n = static_cast<uint16_t>(c - v.P);
  while (!(v.Selectable(n) || TopSlot(v, n))) --n;
  if (TopSlot(v, n) && v.Kind(n) == 0) return ForwardFromTopSlot(v, static_cast<uint16_t>(c - v.P + 1), c);
  return n;
}

uint8_t ListPageOf(uint16_t n, uint16_t P) {
  if (n == 0 || P == 0) return 0;
  return static_cast<uint8_t>((n - 1) / P + 1);
}

uint8_t ListPageCount(uint16_t C, uint16_t P) {
  if (P == 0) return 0;
  return static_cast<uint8_t>((C + P - 1) / P);
}
