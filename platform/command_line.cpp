// --help and --version: answered from the command line alone, before the machine exists.
#include "platform/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifndef QV_VERSION
#define QV_VERSION "0.0.0"
#endif

namespace plat {
namespace {

bool IsText(const char* name) { return std::strcmp(name, "txtread") == 0; }

std::string HelpText(const char* name) {
  const bool text = IsText(name);
  std::string s;
  s += std::string("Usage: ") + name + (text ? " [MONO]\n" : "\n");
  s += std::string("       ") + name + " --help | --version\n\n";
  if (text) {
    s += "The text-mode reader of ZORBIKAN issue 10, the Hungarian disk magazine:\n"
         "an 80 x 25 screen in the terminal, in colour or in monochrome.\n\n";
  } else {
    s += "The graphical reader of ZORBIKAN issue 10, the Hungarian disk magazine:\n"
         "a 640 x 480 screen with 256 colours in a window.\n\n";
  }
  s += "It reads the issue from the current folder:\n";
  s += text ? "  qv#10.txt   the packed texts\n"
            : "  qv#10.txt   the packed texts\n"
              "  qv#10.pic   the pictures\n";
  s += "and saves there: articles as qv10cikk.NNN, the help text as qv10cikk.hlp";
  s += text ? ".\n\n" : ",\npictures as qv10-0NN.pcx.\n\n";
  if (text) {
    s += "Arguments:\n"
         "  MONO        monochrome: MONO anywhere in the first or second argument,\n"
         "              in any letter case (also chosen by a monochrome display)\n"
         "  --help      this text\n"
         "  --version   the version\n"
         "Any other argument is ignored.\n\n";
  } else {
    s += "Arguments:\n"
         "  --help      this text\n"
         "  --version   the version\n"
         "Any other argument is ignored.\n\n";
  }
  s += "Keys:\n"
       "  Arrows, Home, End, PgUp, PgDn   move in a list, turn pages\n"
       "  Enter       open the entry (or save it, with the save button on)\n"
       "  Esc         back; in the main menu, quit\n"
       "  F1 help     F2 save button on/off     F10 DOS shell (COMSPEC, else SHELL)\n";
  if (!text) {
    s += "  On a picture: F2 exports it, any other key or a click ends it.\n"
         "  F12 saves a screenshot gfxread-NNN.png; Alt+Enter toggles fullscreen.\n";
  }
  s += "The mouse: hover and click entries and menu items, click the buttons (a\n"
       "click counts on release; the right button gives Home/End on the page\n"
       "buttons); the pointer in the top-right corner starts the screensaver.\n\n";
  s += "QV_HOST=headless runs it without a screen, driven by a script (QV_SCRIPT);\n"
       "see docs/HEADLESS.md and the manual page for QV_HOST and the QV_* settings.\n\n";
  s += "Exit codes: 0 after quitting or a start-up report; 100 short read, 101 short\n"
       "write, other I/O errors their errno; 2 a bad QV_* setting or script; 69 no\n";
  s += text ? "terminal" : "display";
  s += "; 97 a headless script ran out; 128 + n ended by signal n.\n";
  return s;
}

void WriteAll(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

}  // namespace

std::string CommandLineAnswer(const char* programName, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    if (std::strcmp(argv[i], "--help") == 0) return HelpText(programName);
    if (std::strcmp(argv[i], "--version") == 0) return std::string(programName) + " " + QV_VERSION + "\n";
  }
  return {};
}

void AnswerCommandLine(const char* programName, int argc, char** argv) {
  const std::string answer = CommandLineAnswer(programName, argc, argv);
  if (answer.empty()) return;
  WriteAll(answer);
  std::exit(0);
}

}  // namespace plat
