// The section list's cursor rules as pure functions of one section's catalogue, so the
// same rules serve both page sizes (P and H are arguments, not the program's constants).
#pragma once

#include <cstdint>

#include "core/reader_state.h"

// One section as the cursor rules see it: C entries in slots 1 .. C, pages of P entries in
// columns of H. Entry numbers are 16-bit, as `cursor` is, and wrap like it; every number
// outside 1 .. C reads as a heading (kind 0, ordinal 0).
struct ListView {
  const CatalogueEntry* entries;  // slots 0 .. kCatalogueSlots; nullptr: all headings
  uint16_t count;                 // C, never more than kCatalogueSlots
  uint16_t P, H;

  uint8_t Kind(uint16_t n) const {
    return (entries != nullptr && n >= 1 && n <= count) ? entries[n].kind : 0;
  }
  bool Selectable(uint16_t n) const {
    const uint8_t k = Kind(n);
    return k == 1 || k == 2;
  }
  uint8_t Ordinal(uint16_t n) const {
    return (entries != nullptr && n >= 1 && n <= count) ? entries[n].ordinal : 0;
  }
};

// C is cut to the slots a catalogue has; P below 2 and H below 1 are raised to them, so
// that every scan that stops at a page's top or bottom slot is sure to reach one.
ListView MakeListView(const CatalogueEntry* entries, uint16_t count, uint16_t P, uint16_t H);

// Every rule answers the new cursor; a rule that finds nothing answers c unchanged.
// Scans that look only for a selectable entry run inside 1 .. C (the DOS reader relied on
// every section holding one); scans that also stop at a page's top or bottom slot run as
// the 16-bit cursor arithmetic gives them and end within P entries.

// The list's first cursor: the first selectable entry among 2 .. C; entry 1 when there is
// none, so that a section without a selectable entry still shows its first page.
uint16_t ListCursorStart(const ListView& v);
uint16_t ListCursorUp(const ListView& v, uint16_t c);
uint16_t ListCursorDown(const ListView& v, uint16_t c);
uint16_t ListCursorHome(const ListView& v, uint16_t c);
uint16_t ListCursorEnd(const ListView& v, uint16_t c);
uint16_t ListCursorRight(const ListView& v, uint16_t c);
uint16_t ListCursorLeft(const ListView& v, uint16_t c);
uint16_t ListCursorPageDown(const ListView& v, uint16_t c, uint8_t listPage, uint8_t listPageCount);
uint16_t ListCursorPageUp(const ListView& v, uint16_t c, uint8_t listPage);

// The list page that holds entry n (0 for n = 0), kept in 8 bits as `listPage` is.
uint8_t ListPageOf(uint16_t n, uint16_t P);
// C divided by P, rounded up.
uint8_t ListPageCount(uint16_t C, uint16_t P);
