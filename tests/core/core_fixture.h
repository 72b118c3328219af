// A booted text-mode reader for the core's tests: a test issue with section menus, a
// main menu and a help text of our own, the machine on the headless host, and screen access.
#pragma once

#include <cstdint>
#include <string>

namespace coretest {

// The kinds of section s's entries, one digit per entry ('0' heading, '1' article,
// '2' picture, anything else an entry of that kind).
std::string SectionKinds(int s);
// The title of entry j of section s (30 characters).
std::string EntryTitle(int s, int j);
// Main-menu item k's text in chunk 4.
std::string MenuItemText(int k);

// The text of chunk n in the test issue (exactly its unpacked size).
std::string IssueChunkText(uint16_t n);

// Writes the test issue into a fresh folder once per process and makes it the current
// folder; then boots the machine on the headless host with the script (empty: no input),
// runs the text-mode reader's start-up chain and leaves the archive open.
void BootReader(const std::string& script = "");

// The TextBuffer holds text from position 1 and zeros after it.
void PutText(const std::string& text);

// Row r (1 .. 25) of the text screen as code-page bytes, and one cell's attribute.
std::string ScreenRow(int row);
uint8_t AttributeAt(int column, int row);
// The foreground colour of a cell.
inline uint8_t InkAt(int column, int row) { return AttributeAt(column, row) & 0x0F; }

// "key NAME" lines, one per key, for a script.
std::string Keys(std::initializer_list<const char*> names);

}  // namespace coretest
