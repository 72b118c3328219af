// What gfxread --help prints: its usage, the files it reads and saves, its keys and exit codes.
#pragma once

namespace cfg {

inline constexpr char kUsageText[] =
    "Usage: gfxread\n"
    "       gfxread --help | --version\n"
    "\n"
    "The graphical reader of ZORBIKAN issue 10, the Hungarian disk magazine:\n"
    "a 640 x 480 screen with 256 colours in a window.\n"
    "\n"
    "It reads the issue from the current folder:\n"
    "  qv#10.txt   the packed texts\n"
    "  qv#10.pic   the pictures\n"
    "and saves there: articles as qv10cikk.NNN, the help text as qv10cikk.hlp,\n"
    "pictures as qv10-0NN.pcx.\n"
    "\n"
    "Arguments:\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "Any other argument is ignored.\n"
    "\n"
    "Keys:\n"
    "  Arrows, Home, End, PgUp, PgDn   move in a list, turn pages\n"
    "  Enter       open the entry (or save it, with the save button on)\n"
    "  Esc         back; in the main menu, quit\n"
    "  F1 help     F2 save button on/off     F10 DOS shell (COMSPEC, else SHELL)\n"
    "  On a picture: F2 exports it, any other key or a click ends it.\n"
    "  F12 saves a screenshot gfxread-NNN.png; Alt+Enter toggles fullscreen.\n"
    "The mouse: hover and click entries and menu items, click the buttons (a\n"
    "click counts on release; the right button gives Home/End on the page\n"
    "buttons); the pointer in the top-right corner starts the screensaver.\n"
    "\n"
    "QV_HOST=headless runs it without a screen, driven by a script (QV_SCRIPT);\n"
    "see gfxread(1) for QV_HOST and the other QV_* settings.\n"
    "\n"
    "Exit codes: 0 after quitting or a start-up report; 100 short read, 101 short\n"
    "write, other I/O errors their errno; 2 a bad QV_* setting or script; 69 no\n"
    "display; 97 a headless script ran out; 128 + n ended by signal n.\n";

}  // namespace cfg
