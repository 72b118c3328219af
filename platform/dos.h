// The DOS-shaped machine that the reader's logic talks to: files, memory pool, clock,
// keyboard, mouse driver, video BIOS, text memory and console, VBE window and VGA DAC.
//
// This is the only header of platform/ that the logic (archive/, core/, gfx/, text/,
// input/, services/) may include. Every function works on the one machine model that
// the program booted (dos::Boot); the host behind it (headless, terminal, SDL window)
// only presents the model and feeds it input.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
class Host;
}  // namespace plat

namespace dos {

// ---------------------------------------------------------------------------
// Program start and end.

struct ProgramInfo {
  const char* name;                     // the program's name, as its messages and files give it
  uint32_t heapCap;                     // the fixed size of the memory pool
  int argc;
  char** argv;
  const char* helpText = nullptr;       // what --help prints; nullptr: no such option
  plat::Host* (*realHost)() = nullptr;  // the program's own host; nullptr: none in this build
  // The data files that the program reads (a list ended by nullptr) and the name of the folder
  // they are installed in; nullptr: the files are read from the current folder only.
  const char* const* dataFiles = nullptr;
  const char* dataFolder = nullptr;
};

// Answers --help and --version, sets up the machine and selects the host (QV_HOST=headless
// or the program's real host). Installs the exit and signal handling that restores the
// host on every way out. Looks for the first folder that holds all the data files: the
// current folder, then the installation's (plat::DataFolders); FileOpenRead then reads
// them from there. Where none holds them, they are read from the current folder, and a
// run in which one of them cannot be opened ends with one line on standard error that
// names the folders searched.
void Boot(const ProgramInfo& info);

// Ends the program with the exit code: the host is restored and, when the machine is in
// a text mode, what the text screen shows stays on the user's terminal. Never returns.
[[noreturn]] void Halt(int code);

// Ends the program at once after an I/O failure: the host is restored, the screen that
// stays is left, then a one-line report naming the error number goes to standard error.
[[noreturn]] void IoStop(int errorNumber);

// True once the user closed the program's window: the reader then quits as it would
// by its quit command, and the host lets its pauses run out at once.
bool QuitRequested();

// Command-line parameters, as DOS gives them: ParamStr(0) is the program, 1 .. count the
// parameters; a missing parameter is an empty string.
int ParamCount();
std::string ParamStr(int i);

// Environment lookup; an empty string when the variable is not set.
std::string GetEnv(const char* name);

// Loads and executes a program with the given command line and waits for it. Answers 0
// when it could be started, else the system's error number.
int Exec(const std::string& path, const std::string& commandLine);

// ---------------------------------------------------------------------------
// Files. Every call answers 0 or the error number (the system's errno).
//
// FileOpenRead and the save targets (SaveCreate, FileCheckWritable) take DOS names: the
// last part of a name means the entry of its folder that is the same name without regard to
// case (plat::FindDosName, the first in byte order). To read, only files count; a save takes
// any entry of the name as its target, and where none has it the new file gets the name as
// given. A plain name that is one of the program's data files is read from their folder.

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

int FileOpenRead(const char* name, FileHandle* handle);
int FileCreate(const char* name, FileHandle* handle);  // create or truncate
int FileSeek(FileHandle handle, uint32_t offset);     // from the start of the file
int FileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t* done);
int FileWrite(FileHandle handle, const void* buffer, uint32_t count, uint32_t* done);
int FileClose(FileHandle handle);
// Whole-file operations (0 or errno) on the exact names of files that saving made and put
// in place: no case is ignored here.
int FileRename(const char* from, const char* to);  // replaces an existing file of name to
int FileRemove(const char* name);
// 0 when name does not exist or is a plain file that may be written; else the error that
// opening it for writing would meet (EACCES, EISDIR, EROFS...). A name that is not a
// plain file of its own (a folder, a device, a link) answers an error too.
int FileCheckWritable(const char* name);

// Saving a file so that a failed save never costs an earlier copy. The bytes go into a new
// file under a fresh name in the folder where the file will stand, and that file takes the
// name only once it is complete and closed. A name that is the user's own link to a plain
// file is saved through: the file it leads to is replaced and the link stays. What may not
// be saved over (a file that may not be written, a folder, a device, someone else's link, a
// link that leads to no plain file) answers its error, as opening it for writing would, and
// nothing is touched.
//
// SaveCreate answers 0 and the handle to write with FileWrite, or the error number with
// nothing made. SaveFinish closes the new file and puts it in place (a replaced file's
// permission bits carry over); on an error the new file is removed and the earlier file
// stays. SaveAbandon closes and removes the new file of a save that will not be finished.
int SaveCreate(const char* name, FileHandle* handle);
int SaveFinish(FileHandle handle);
void SaveAbandon(FileHandle handle);

// Error numbers of the run-time library for short transfers.
constexpr int kShortRead = 100;
constexpr int kShortWrite = 101;

// ---------------------------------------------------------------------------
// The memory pool (HeapCap): one fixed-size pool from which every buffer is carved.

void* HeapAlloc(uint32_t size);   // nullptr when no free block is large enough
void HeapFree(void* block, uint32_t size);
uint32_t HeapTotalFree();         // all free bytes
uint32_t HeapLargestFree();       // the largest free block

// ---------------------------------------------------------------------------
// Clock and chance.

struct TimeOfDay {
  uint8_t hour, minute, second, hundredths;
};
TimeOfDay GetTime();               // DOS function 2Ch
void Delay(uint32_t milliseconds);  // wait n milliseconds
void Randomize();                  // seed the generator from the clock
uint32_t Random(uint32_t n);       // uniform, 0 .. n - 1 (0 when n is 0)

// ---------------------------------------------------------------------------
// Keyboard (BIOS).

bool KeyPressed();   // a key is waiting
uint8_t ReadKey();   // waits for a key; an extended key reads as 0, then its scan code

// ---------------------------------------------------------------------------
// Mouse driver (INT 33h). Positions are in the driver's units: pixels in the graphics
// mode, 8 units a character cell in text mode.

uint16_t MouseFn0Reset();                                   // AX: FFFFh present, 0 absent
void MouseFn1Show();
void MouseFn2Hide();
void MouseFn3Status(uint16_t* buttons, uint16_t* x, uint16_t* y);
void MouseFn4SetPosition(uint16_t x, uint16_t y);
void MouseFn7HorizontalRange(uint16_t minimum, uint16_t maximum);
void MouseFn8VerticalRange(uint16_t minimum, uint16_t maximum);
// The wheel, as a wheel-aware driver reports it: the notches turned since the last call,
// negative away from the user (up), positive toward the user (down); 0 without a driver.
// It reads the driver's counter and is not a query of the mouse.
int MouseWheel();

// ---------------------------------------------------------------------------
// Video BIOS (INT 10h).

void SetVideoMode(uint8_t mode);           // AH=00h; mode 3 (80 x 25 colour text)
void SetCursorShape(uint16_t cx);          // AH=01h; 2607h hidden, 0506h visible
uint8_t ReadDisplayCombination(bool* answered);  // AX=1A00h: BL, the active display code
uint8_t StartVideoMode();                  // the BIOS video mode when the program started

// ---------------------------------------------------------------------------
// Text video memory: 80 x 25 cells of character and attribute, 4000 bytes. Segments
// B800h and B000h address the same cells.

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint32_t kTextMemorySize = 4000;
uint8_t* TextMemory(uint16_t segment);

// The console layer over text memory (the CRT unit's window, cursor and attribute).
// Before any video mode has been set, console output goes to standard output.
void ConWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ConClrScr();
void ConGotoXY(uint8_t column, uint8_t row);    // relative to the window
void ConWrite(uint8_t ch);                      // with CR, LF, BEL, BS, wrap and scroll
void ConWrite(const uint8_t* text, uint32_t length);
void ConWrite(const char* text);                // bytes of the code page
void ConTextColor(uint8_t colour);
void ConTextBackground(uint8_t colour);
uint8_t ConTextAttr();
void ConSetTextAttr(uint8_t attribute);
uint8_t ConWhereX();                            // relative to the window
uint8_t ConWhereY();

// ---------------------------------------------------------------------------
// VESA BIOS extensions and the 64 KB window onto the 327,680 bytes of video memory.

constexpr uint32_t kVideoMemorySize = 327680;
constexpr uint32_t kWindowSize = 65536;
uint8_t VbeFn00ControllerInfo(uint8_t* buffer512);  // AL after the call
void VbeFn01ModeInfo(uint16_t mode, uint8_t* block256);
void VbeFn02SetMode(uint16_t mode);
void VbeFn05SetWindow(uint16_t position);         // window A, in granularity units
// The window's 65,536 bytes at A000h. Bytes of the window that lie beyond video memory
// reach a scratch area that is never shown and reads 0 after every window move.
uint8_t* VideoWindow();

// ---------------------------------------------------------------------------
// I/O ports: the VGA DAC (3C8h write index, 3C9h data, 3C7h read index).

void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

}  // namespace dos
