// txtread in a pseudo-terminal, byte for byte as the terminal gets them: TERM from terminfo
// (dumb, vt100, vt52, an unknown one), the locale's character set (UTF-8, ISO-8859-2 made
// with localedef, C), and the screen centred in a larger terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// A terminal as small as the tests need: cursor addressing (ANSI CUP and the VT52's
// ESC Y), clearing, the VT100 line-drawing set (ESC ( 0, or SO after ESC ) 0), and
// characters in UTF-8 or one byte a cell. Each cell holds the bytes shown there; line
// drawing is kept as the UTF-8 box character it draws.
class Screen {
 public:
  Screen(int columns, int rows, bool utf8) : columns_(columns), rows_(rows), utf8_(utf8) { Clear(); }

  void Feed(const std::string& bytes) {
    for (char c : bytes) Byte(static_cast<unsigned char>(c));
  }
  // Row r (from 1), columns c to c + n - 1, the cells' bytes side by side.
  std::string Text(int row, int column, int n) const {
    std::string s;
    for (int c = column; c < column + n && c <= columns_; ++c) s += cells_[Index(row, c)];
    return s;
  }
  std::string Row(int row) const { return Text(row, 1, columns_); }
  bool Shows(const std::string& text) const {
    for (int r = 1; r <= rows_; ++r)
      if (Row(r).find(text) != std::string::npos) return true;
    return false;
  }

 private:
  size_t Index(int row, int column) const { return static_cast<size_t>((row - 1) * columns_ + (column - 1)); }
  void Clear() { cells_.assign(static_cast<size_t>(columns_ * rows_), " "); }
  void Put(const std::string& glyph) {
    if (row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_)
      cells_[Index(row_, column_)] = glyph;
    if (column_ < columns_) ++column_;
  }
  void Byte(unsigned char b) {
    if (state_ == kEscape) return Escape(b);
    if (state_ == kCsi) return Csi(b);
    if (state_ == kCharset) {
      (g1_ ? g1Lines_ : g0Lines_) = b == '0';
      state_ = kText;
      return;
    }
    if (state_ == kVt52Row) {
      row_ = b - 31;
      state_ = kVt52Column;
      return;
    }
    if (state_ == kVt52Column) {
      column_ = b - 31;
      state_ = kText;
      return;
    }
    if (!pending_.empty()) {
      pending_ += static_cast<char>(b);
      if ((b & 0xC0) == 0x80 && pending_.size() < Utf8Length(static_cast<unsigned char>(pending_[0]))) return;
      Put(pending_);
      pending_.clear();
      return;
    }
    switch (b) {
      case 0x1B:
        state_ = kEscape;
        return;
      case '\r':
        column_ = 1;
        return;
      case '\n':
        if (row_ < rows_) ++row_;
        return;
      case '\b':
        if (column_ > 1) --column_;
        return;
      case 0x0E:
        shifted_ = true;
        return;
      case 0x0F:
        shifted_ = false;
        return;
      case 0x07:
        return;
      default:
        break;
    }
    if (b < 0x20) return;
    if ((shifted_ ? g1Lines_ : g0Lines_) && b >= 0x60 && b < 0x7F)
      return Put(LineDrawing(static_cast<char>(b)));
    if (utf8_ && b >= 0xC0) {
      pending_ = std::string(1, static_cast<char>(b));
      return;
    }
    Put(std::string(1, static_cast<char>(b)));
  }
  static size_t Utf8Length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2; }
  static std::string LineDrawing(char c) {
    static const std::map<char, std::string> kBoxes = {{'q', "─"}, {'x', "│"}, {'l', "┌"}, {'k', "┐"},
                                                       {'m', "└"}, {'j', "┘"}, {'t', "├"}, {'u', "┤"},
                                                       {'w', "┬"}, {'v', "┴"}, {'n', "┼"}};
    const auto it = kBoxes.find(c);
    return it == kBoxes.end() ? std::string(1, c) : it->second;
  }
  void Escape(unsigned char b) {
    state_ = kText;
    if (b == '[') {
      state_ = kCsi;
      csi_.clear();
    } else if (b == '(' || b == ')') {
      g1_ = b == ')';
      state_ = kCharset;
    } else if (b == 'Y') {
      state_ = kVt52Row;
    } else if (b == 'H') {
      row_ = column_ = 1;  // VT52 home
    } else if (b == 'J') {
      Clear();  // VT52: to the end of the screen, here always from home
    } else if (b == 'F' || b == 'G') {
      g0Lines_ = b == 'F';  // VT52 graphics on and off
    }
  }
  void Csi(unsigned char b) {
    if (b < 0x40 || b > 0x7E) {
      csi_ += static_cast<char>(b);
      return;
    }
    state_ = kText;
    if (!csi_.empty() && csi_[0] == '?') return;
    std::vector<int> p;
    for (size_t at = 0; at <= csi_.size();) {
      const size_t end = std::min(csi_.find(';', at), csi_.size());
      p.push_back(std::atoi(csi_.substr(at, end - at).c_str()));
      at = end + 1;
    }
    if (b == 'H') {
      row_ = p.size() > 0 && p[0] > 0 ? p[0] : 1;
      column_ = p.size() > 1 && p[1] > 0 ? p[1] : 1;
    } else if (b == 'J') {
      Clear();  // always after a move home here
    }
  }

  enum State { kText, kEscape, kCsi, kCharset, kVt52Row, kVt52Column };
  int columns_, rows_;
  bool utf8_;
  std::vector<std::string> cells_;
  int row_ = 1, column_ = 1;
  State state_ = kText;
  std::string csi_, pending_;
  bool g1_ = false, g0Lines_ = false, g1Lines_ = false, shifted_ = false;
};

// txtread on a pseudo-terminal of a given size: standard input and output the terminal,
// standard error a pipe of its own.
class PtyRun {
 public:
  PtyRun(int columns, int rows, const std::map<std::string, std::string>& env) {
    folder_ = qvtest::MakeTempDir("pty");
    qvtest::CopySampleIssue(folder_);
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      throw std::runtime_error("no pty");
    const std::string slave = ::ptsname(master_);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);
    int err[2];
    if (::pipe(err) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> envStrings{"PATH=/usr/bin:/bin", "HOME=" + folder_};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* v = std::getenv(keep)) envStrings.push_back(std::string(keep) + "=" + v);
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    const std::string program = qvtest::BinDir() + "/txtread";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);
      ::ioctl(fd, TIOCSCTTY, 0);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      ::dup2(err[1], 2);
      ::close(err[0]);
      if (::chdir(folder_.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr}, envp;
      for (auto& e : envStrings) envp.push_back(e.data());
      envp.push_back(nullptr);
      ::execve(program.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(err[1]);
    err_ = err[0];
  }
  ~PtyRun() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(err_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Reads what comes for up to `ms`, or until `done` holds; answers whether it did.
  template <typename Done>
  bool ReadUntil(Done done, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fds[2] = {{master_, POLLIN, 0}, {err_, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) continue;
      char buffer[65536];
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
          bytes_.append(buffer, static_cast<size_t>(n));
          for (auto* s : screens_) s->Feed(std::string(buffer, static_cast<size_t>(n)));
        } else {
          masterGone_ = true;
        }
      }
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(err_, buffer, sizeof buffer);
        if (n > 0) err_text_.append(buffer, static_cast<size_t>(n));
      }
      if (masterGone_ && !exited_) Reap(false);
      if (masterGone_ && exited_) {
        // Nothing more can come: what is still in the error pipe, and then the answer.
        for (ssize_t n; (n = ::read(err_, buffer, sizeof buffer)) > 0;)
          err_text_.append(buffer, static_cast<size_t>(n));
        return done();
      }
    }
    return true;
  }
  bool WaitFor(const Screen& screen, const std::string& text) {
    return ReadUntil([&] { return screen.Shows(text); });
  }
  void Send(const std::string& bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
  // The exit status once the program has ended (after reading what it still wrote).
  int Exit() {
    ReadUntil([&] { return exited_ || (Reap(false), exited_); });
    return status_;
  }
  void Watch(Screen* s) { screens_.push_back(s); }
  const std::string& Bytes() const { return bytes_; }
  const std::string& Err() const { return err_text_; }

 private:
  void Reap(bool block) {
    int status = 0;
    if (::waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return;
    exited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string folder_;
  int master_ = -1, err_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false, masterGone_ = false;
  int status_ = -1;
  std::string bytes_, err_text_;
  std::vector<Screen*> screens_;
};

// Through the three start screens to the main menu, with Enter (their words are ASCII
// in every character set), until the menu is drawn down to the frame's bottom-right
// corner, which shows `corner` at (row, column) of the terminal.
void ToMainMenu(PtyRun& run, const Screen& screen, int row = 25, int column = 80,
                const std::string& corner = "┘") {
  for (const char* shown : {"B O R Z A N G O K", " S Z ", "M O Z O G J"}) {
    ASSERT_TRUE(run.WaitFor(screen, shown))
        << shown << " after " << run.Bytes().size() << " bytes; " << run.Err();
    run.Send("\r");
  }
  ASSERT_TRUE(run.ReadUntil([&] {
    return screen.Shows("Rovatot a nyilakkal") && screen.Text(row, column, 1) == corner;
  })) << run.Bytes().size()
      << " bytes";
}

// Esc leaves the menu, Esc ends the farewell fade: the reader ends with 0.
void Quit(PtyRun& run) {
  run.Send("\x1b");
  run.ReadUntil([] { return false; }, 600);
  run.Send("\x1b");
  EXPECT_EQ(run.Exit(), 0) << run.Err();
}

// Every SGR parameter that the bytes hold.
std::vector<int> SgrParameters(const std::string& bytes) {
  std::vector<int> params;
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
    size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
      ++end;
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    const std::string list = bytes.substr(at + 2, end - at - 2);
    for (size_t p = 0; p <= list.size();) {
      const size_t q = std::min(list.find(';', p), list.size());
      params.push_back(std::atoi(list.substr(p, q - p).c_str()));
      p = q + 1;
    }
  }
  return params;
}

const std::map<std::string, std::string> kUtf8 = {{"LC_ALL", "C.UTF-8"}};

std::map<std::string, std::string> With(std::map<std::string, std::string> env, const std::string& key,
                                        const std::string& value) {
  env[key] = value;
  return env;
}

TEST(TxtreadInAPty, ADumbTerminalIsRefusedAtOnce) {
  PtyRun run(80, 25, With(kUtf8, "TERM", "dumb"));
  EXPECT_EQ(run.Exit(), 69);
  EXPECT_EQ(run.Err(),
            "txtread: the terminal (TERM=dumb) cannot place the cursor, which the 80 x 25 screen needs; "
            "use another terminal, or the graphical reader\n");
  EXPECT_EQ(run.Bytes(), "") << "nothing reaches the terminal";
}

TEST(TxtreadInAPty, AnUnknownTerminalGetsAnsiAndOneLineSayingSo) {
  PtyRun run(80, 25, With(kUtf8, "TERM", "qv-no-such-terminal"));
  Screen screen(80, 25, true);
  run.Watch(&screen);
  ToMainMenu(run, screen);
  EXPECT_EQ(run.Err(),
            "txtread: no terminfo entry for TERM=qv-no-such-terminal; using VT100/ANSI sequences\n");
  EXPECT_EQ(run.Bytes().rfind("\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J", 0), 0u)
      << run.Bytes().substr(0, 80);
  EXPECT_EQ(screen.Text(1, 1, 3), "┌──");
  Quit(run);
}

// vt100 has cursor addressing (with padding, dropped), bold, blink and reverse, but no
// colours, dim, cursor hiding or mouse; vt52 places the cursor with ESC Y and has nothing
// else the screen uses.
TEST(TxtreadInAPty, TerminalsOfTheirOwnDescriptions) {
  struct Case {
    const char* term;
    const char* firstMove;  // how the frame's top-left corner is reached
    std::vector<int> allowedSgr;
    const char* corner;
    bool ansi;  // ECMA-48 control sequences at all
  } const kCases[] = {
      {"vt100", "\x1b[1;1H", {0, 1, 7}, "┘", true},
      {"vt52", "\x1bY  ", {}, "┘", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    PtyRun run(80, 25, With(kUtf8, "TERM", c.term));
    Screen screen(80, 25, true);
    run.Watch(&screen);
    ToMainMenu(run, screen, 25, 80, c.corner);
    EXPECT_EQ(run.Err(), "");
    EXPECT_NE(run.Bytes().find(c.firstMove), std::string::npos);
    EXPECT_EQ(run.Bytes().find("$<"), std::string::npos) << "padding";
    EXPECT_EQ(run.Bytes().find("\x1b[") != std::string::npos, c.ansi);
    EXPECT_EQ(run.Bytes().find("\x1b[?100"), std::string::npos) << "mouse modes";
    for (int p : SgrParameters(run.Bytes()))
      EXPECT_NE(std::find(c.allowedSgr.begin(), c.allowedSgr.end(), p), c.allowedSgr.end()) << "SGR " << p;
    EXPECT_EQ(screen.Text(1, 1, 3), "┌──");
    EXPECT_NE(screen.Row(9).find("1  Híradó       előszó"), std::string::npos) << screen.Row(9);
    Quit(run);
  }
}

// A Latin-2 locale made for the test, the way a Hungarian system of the time had it.
class Latin2 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qvtest::FindInPath("localedef").empty()) return;
    dir_ = new std::string(qvtest::MakeTempDir("locale"));
    const std::string command =
        "localedef -i hu_HU -f ISO-8859-2 '" + *dir_ + "/hu_HU.ISO-8859-2' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(*dir_ + "/hu_HU.ISO-8859-2")) {
      delete dir_;
      dir_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    if (!dir_) return;
    std::error_code ec;
    std::filesystem::remove_all(*dir_, ec);
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!dir_) GTEST_SKIP() << "localedef or the hu_HU locale sources (package locales) are missing";
  }
  std::map<std::string, std::string> Env(const std::string& term) const {
    return {{"LC_ALL", "hu_HU.ISO-8859-2"}, {"LOCPATH", *dir_}, {"TERM", term}};
  }
  static std::string* dir_;
};
std::string* Latin2::dir_ = nullptr;

// The menu in ISO-8859-2: ő is F5h, the accented letters of Hungarian keep their accents;
// the frame in the terminal's line drawing (xterm) or as + - | (xterm-r5 has none); the
// blocks as #.
TEST_F(Latin2, TheMenuInTheLocalesCharacterSet) {
  struct Case {
    const char* term;
    const char* topLeft;  // the screen's first three cells
    const char* corner;   // its last
    bool lineDrawing;
  } const kCases[] = {
      {"xterm-256color", "┌──", "┘", true},
      {"xterm-r5", "+--", "+", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term);
    PtyRun run(80, 25, Env(c.term));
    Screen screen(80, 25, false);
    run.Watch(&screen);
    ToMainMenu(run, screen, 25, 80, c.corner);
    EXPECT_NE(screen.Row(9).find("1  H\xEDrad\xF3       el\xF5sz\xF3"), std::string::npos) << screen.Row(9);
    EXPECT_EQ(screen.Text(1, 1, 3), c.topLeft);
    EXPECT_EQ(run.Bytes().find("\x1b(0") != std::string::npos, c.lineDrawing);
    // The DOS button's block letters, row 22: "│ ▄▄  ▄▄▄ ▄▄▄ │" from column 43.
    EXPECT_EQ(screen.Text(22, 44, 12), " ##  ### ###") << screen.Row(22);
    EXPECT_EQ(run.Bytes().find("\xE2\x94"), std::string::npos) << "UTF-8 box drawing";
    EXPECT_EQ(run.Bytes().find("\xC5\x91"), std::string::npos) << "UTF-8 ő";
    Quit(run);
  }
}

// LANG=C (ASCII): every byte below 80h, letters without their accents, line drawing.
TEST(TxtreadInAPty, AsciiLocaleGetsStandIns) {
  PtyRun run(80, 25, {{"LANG", "C"}, {"TERM", "xterm-256color"}});
  Screen screen(80, 25, false);
  run.Watch(&screen);
  ToMainMenu(run, screen);
  EXPECT_NE(screen.Row(9).find("1  Hirado       eloszo, hirek, pletykak"), std::string::npos)
      << screen.Row(9);
  EXPECT_EQ(screen.Text(1, 1, 3), "┌──");
  Quit(run);
  for (char b : run.Bytes()) ASSERT_LT(static_cast<unsigned char>(b), 0x80) << "a byte beyond ASCII";
}

// A 100 x 40 terminal: the screen sits at column 11, row 8; a click on the first menu item
// (column 10, row 9 of the screen) opens it.
TEST(TxtreadInAPty, TheScreenIsCentredAndClicksCountFromItsCorner) {
  PtyRun run(100, 40, With(kUtf8, "TERM", "xterm-256color"));
  Screen screen(100, 40, true);
  run.Watch(&screen);
  ToMainMenu(run, screen, 32, 90);
  EXPECT_EQ(screen.Text(8, 10, 4), " ┌──");
  EXPECT_EQ(screen.Text(32, 89, 3), "─┘ ");
  EXPECT_NE(screen.Row(16).find("│     1  Híradó       előszó"), std::string::npos) << screen.Row(16);
  EXPECT_EQ(screen.Row(7), std::string(100, ' '));
  run.Send("\x1b[<35;20;16M");
  run.Send("\x1b[<0;20;16M\x1b[<0;20;16m");
  EXPECT_TRUE(run.WaitFor(screen, "≈ HÍRADÓ ≈")) << screen.Row(12);
  run.Send("\x1b");
  ASSERT_TRUE(run.WaitFor(screen, "Rovatot a nyilakkal"));
  Quit(run);
}

}  // namespace
