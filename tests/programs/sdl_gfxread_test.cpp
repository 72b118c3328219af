// The real gfxread in a real X server (Xvfb) with its SDL2 window: keys reach it, the
// window shows the same screen as the headless host does for the same keys, and quitting
// by key ends it with the farewell text and exit code 0; F12 saves what the window shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_write.h"
#include "tests/support/run_program.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool ReadPng(const std::string& path, Image* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

bool Have(const char* tool) { return !Shell(std::string("command -v ") + tool + " 2>/dev/null").empty(); }

class GfxreadInXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // The server picks a free display and names it on a pipe, so that runs side by side
    // (another suite on the same machine) never share one.
    int number[2];
    ASSERT_EQ(::pipe(number), 0);
    xvfb_ = ::fork();
    if (xvfb_ == 0) {
      ::close(number[0]);
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) ::dup2(null, 2);
      const std::string fd = std::to_string(number[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(number[1]);
    std::string digits;
    char c;
    while (digits.find('\n') == std::string::npos && ::read(number[0], &c, 1) == 1) digits += c;
    ::close(number[0]);
    ASSERT_NE(digits.find('\n'), std::string::npos) << "Xvfb named no display";
    display_ = ":" + digits.substr(0, digits.find('\n'));
    for (int i = 0; i < 100 && !Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Ready()) << "Xvfb did not start on " << display_;
  }
  void TearDown() override {
    if (out_ >= 0) ::close(out_);
    if (program_ > 0) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      ::waitpid(xvfb_, nullptr, 0);
    }
  }
  bool Ready() { return Shell("DISPLAY=" + display_ + " xdotool getdisplaygeometry 2>/dev/null") != ""; }
  std::string X(const std::string& command) { return Shell("DISPLAY=" + display_ + " " + command + " 2>/dev/null"); }
  std::string Window() {
    std::string id = X("xdotool search --name 'ZORBIKAN #10'");
    return id.substr(0, id.find('\n'));
  }
  void Key(const std::string& window, const std::string& key) {
    X("xdotool key --window " + window + " " + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }

  // Starts gfxread on the X server in dir (with the sample issue) and waits for its window;
  // its standard error goes to errPath when one is given.
  void Start(const std::string& dir, std::string* window, const std::string& errPath = "") {
    qvtest::CopySampleIssue(dir);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    program_ = ::fork();
    if (program_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      if (!errPath.empty()) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) ::dup2(err, 2);
      }
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::setenv("DISPLAY", display_.c_str(), 1);
      ::unsetenv("QV_HOST");
      ::unsetenv("WAYLAND_DISPLAY");
      // The X and GL libraries keep memory to the end of the process; that is not ours.
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      const std::string bin = qvtest::BinDir() + "/gfxread";
      ::execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    window->clear();
    for (int i = 0; i < 100 && window->empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      *window = Window();
    }
    ASSERT_FALSE(window->empty()) << "no window titled ZORBIKAN #10";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  bool WaitForEnd(int milliseconds, int* status) {
    for (int waited = 0; waited <= milliseconds; waited += 50) {
      if (::waitpid(program_, status, WNOHANG) == program_) {
        program_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Output() {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(out_);
    out_ = -1;
    return text;
  }

  std::string display_;
  pid_t xvfb_ = -1, program_ = -1;
  int out_ = -1;
};

TEST_F(GfxreadInXvfb, ShowsTheMainMenuAndQuits) {
  const std::string headless = qvtest::MakeTempDir("xvfb-headless");
  qvtest::CopySampleIssue(headless);
  qvtest::WriteFile(headless + "/script", "key Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\n");
  const auto reference = qvtest::RunProgram(
      "gfxread", {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", headless + "/script"}}, headless);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  Image expected;
  ASSERT_TRUE(ReadPng(headless + "/menu.png", &expected));

  const std::string dir = qvtest::MakeTempDir("xvfb");
  std::string window;
  ASSERT_NO_FATAL_FAILURE(Start(dir, &window));
  Key(window, "Return");  // past picture 19
  Key(window, "Return");  // past picture 21: the reader's screen and the main menu
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const std::string shot = dir + "/window.png";
  X("import -window " + window + " " + shot);
  Image seen;
  ASSERT_TRUE(ReadPng(shot, &seen)) << "no screenshot";

  // The screen is scaled by a whole number and centred; compare a grid of points.
  const int scale = std::max(1, std::min(seen.width / 640, seen.height / 480));
  const int x0 = (seen.width - 640 * scale) / 2, y0 = (seen.height - 480 * scale) / 2;
  int same = 0, total = 0;
  for (int y = 2; y < 480; y += 7) {
    for (int x = 3; x < 640; x += 7) {
      const uint8_t* a = expected.At(x, y);
      const uint8_t* b = seen.At(x0 + x * scale + scale / 2, y0 + y * scale + scale / 2);
      ++total;
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) ++same;
    }
  }
  EXPECT_GE(same * 100, total * 98) << same << " of " << total << " points as on the headless host";

  Key(window, "Escape");  // quit: the farewell screen fades out by itself
  int status = -1;
  ASSERT_TRUE(WaitForEnd(15000, &status)) << "gfxread did not end after Esc";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Output(), reference.out) << "the farewell text on standard output";
}

// Closing the window, in the intro or in the reader, ends it as quitting does but without
// its pauses: the farewell text still reaches standard output, exit code 0.
TEST_F(GfxreadInXvfb, ClosingTheWindowQuitsWithTheFarewellText) {
  const std::string headless = qvtest::MakeTempDir("xvfb-close-ref");
  qvtest::CopySampleIssue(headless);
  qvtest::WriteFile(headless + "/script", "key Enter\nkey Enter\nkey Esc\n");
  const auto reference = qvtest::RunProgram(
      "gfxread", {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", headless + "/script"}}, headless);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  for (int keysFirst : {0, 2}) {
    const std::string dir = qvtest::MakeTempDir("xvfb-close");
    std::string window;
    ASSERT_NO_FATAL_FAILURE(Start(dir, &window));
    for (int i = 0; i < keysFirst; ++i) Key(window, "Return");
    X(std::string(QV_CLOSE_WINDOW) + " " + window);
    int status = -1;
    // Without the fade's 3.2 seconds and the 300 ms pause this ends at once.
    ASSERT_TRUE(WaitForEnd(2500, &status)) << "gfxread did not end when its window closed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << keysFirst;
    EXPECT_EQ(Output(), reference.out) << keysFirst;
  }
}

// The folder's names, and the number of pixels in which two images differ (all of them
// when their sizes differ).
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

size_t PixelsApart(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return static_cast<size_t>(std::max(a.width * a.height, 1));
  size_t apart = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++apart;
  return apart;
}

// The window's icon is the issue's own art: the 64 x 64 square of the title picture that the
// desktop's icon of that size shows, pixel for pixel, and opaque.
TEST_F(GfxreadInXvfb, TheWindowShowsTheIssuesIcon) {
  Image desktop;
  ASSERT_TRUE(ReadPng(QV_DESKTOP_ICON_64, &desktop)) << QV_DESKTOP_ICON_64;
  const std::string dir = qvtest::MakeTempDir("xvfb-icon");
  std::string window;
  ASSERT_NO_FATAL_FAILURE(Start(dir, &window));
  std::istringstream icon(X(std::string(QV_WINDOW_ICON) + " " + window));
  int width = 0, height = 0;
  icon >> width >> height;
  ASSERT_EQ(width, 64) << "no icon of 64 x 64";
  ASSERT_EQ(height, 64);
  ASSERT_EQ(desktop.width, 64);
  int apart = 0, read = 0;
  std::string argb;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64 && icon >> argb; ++x, ++read) {
      const uint8_t* p = desktop.At(x, y);
      char want[9];
      std::snprintf(want, sizeof want, "ff%02x%02x%02x", p[0], p[1], p[2]);
      if (argb != want) ++apart;
    }
  }
  EXPECT_EQ(read, 64 * 64);
  EXPECT_EQ(apart, 0) << "pixels unlike the desktop's icon";
}

// The wheel in the window: in a section list one notch is one Down, in an article one PgDn;
// F12 saves what the window shows, which is then the headless host's shot of the same steps by keys.
TEST_F(GfxreadInXvfb, TheWheelScrollsTheListAndTheArticleAsItsKeysDo) {
  const std::string headless = qvtest::MakeTempDir("xvfb-wheel-ref");
  qvtest::CopySampleIssue(headless);
  qvtest::WriteFile(headless + "/script", "key Enter\nkey Enter\nmark menu\nmove 5 5\nwait 100\n"
                                         "key Down\nkey Down\nkey Down\nkey Enter\nkey Down\nkey Down\n"
                                         "wait 500\nshot list\nkey Enter\nkey PgDn\nwait 500\nshot article\n");
  const auto reference = qvtest::RunProgram(
      "gfxread", {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", headless + "/script"}, {"QV_SHOTS", headless}},
      headless);
  Image list, article;
  ASSERT_TRUE(ReadPng(headless + "/list.png", &list)) << reference.err;
  ASSERT_TRUE(ReadPng(headless + "/article.png", &article)) << reference.err;

  const std::string dir = qvtest::MakeTempDir("xvfb-wheel");
  std::string window;
  ASSERT_NO_FATAL_FAILURE(Start(dir, &window));
  Key(window, "Return");
  Key(window, "Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // Over the window, where no button is, so that the wheel's events come to it.
  X("xdotool mousemove --window " + window + " 5 5");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto turn = [&](int notches) {
    X("xdotool click --repeat " + std::to_string(notches) + " --delay 30 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  };
  turn(3);  // three items down the main menu
  Key(window, "Return");
  turn(2);
  Key(window, "F12");
  Key(window, "Return");
  turn(1);
  Key(window, "F12");
  const struct {
    const char* name;
    const Image& expected;
  } shots[] = {{"gfxread-001.png", list}, {"gfxread-002.png", article}};
  for (const auto& shot : shots) {
    Image seen;
    ASSERT_TRUE(ReadPng(dir + "/" + shot.name, &seen)) << shot.name;
    EXPECT_EQ(PixelsApart(seen, shot.expected), 0u) << shot.name << " against the headless host's shot by keys";
  }
  X(std::string(QV_CLOSE_WINDOW) + " " + window);
  int status = -1;
  ASSERT_TRUE(WaitForEnd(2500, &status)) << "gfxread did not end when its window closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// F12 belongs to the window: each press saves the screen as the next free gfxread-NNN.png
// in the current folder, pixel for pixel the headless host's shot of the same screen, and
// the reader never sees the key (the Down after it moves the highlight by one item).
TEST_F(GfxreadInXvfb, F12SavesTheScreenUnderANewNameAndTheReaderDoesNotSeeIt) {
  const std::string headless = qvtest::MakeTempDir("xvfb-f12-ref");
  qvtest::CopySampleIssue(headless);
  qvtest::WriteFile(headless + "/script", "key Enter\nkey Enter\nwait 500\nshot menu\nkey Down\nwait 300\nshot down\nkey Esc\n");
  const auto reference = qvtest::RunProgram(
      "gfxread", {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", headless + "/script"}}, headless);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  Image menu, down;
  ASSERT_TRUE(ReadPng(headless + "/menu.png", &menu));
  ASSERT_TRUE(ReadPng(headless + "/down.png", &down));
  ASSERT_GT(PixelsApart(menu, down), 0u) << "Down must change the screen for this test to tell";

  const std::string dir = qvtest::MakeTempDir("xvfb-f12");
  qvtest::WriteFile(dir + "/gfxread-001.png", "the user's own file");
  X("xdotool mousemove 0 0");  // the pointer stays off the window, where the reader has it
  std::string window;
  ASSERT_NO_FATAL_FAILURE(Start(dir, &window));
  Key(window, "Return");
  Key(window, "Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  Key(window, "F12");
  Key(window, "F12");
  Key(window, "Down");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Key(window, "F12");

  EXPECT_EQ(Names(dir), (std::set<std::string>{"qv#10.txt", "qv#10.pic", "gfxread-001.png", "gfxread-002.png",
                                               "gfxread-003.png", "gfxread-004.png"}));
  EXPECT_EQ(qvtest::ReadFile(dir + "/gfxread-001.png"), "the user's own file");
  const struct {
    const char* name;
    const Image& expected;
  } shots[] = {{"gfxread-002.png", menu}, {"gfxread-003.png", menu}, {"gfxread-004.png", down}};
  for (const auto& shot : shots) {
    Image seen;
    ASSERT_TRUE(ReadPng(dir + "/" + shot.name, &seen)) << shot.name;
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(seen.height, 480);
    EXPECT_EQ(PixelsApart(seen, shot.expected), 0u) << shot.name << " against the headless host's shot";
  }

  Key(window, "Escape");
  int status = -1;
  ASSERT_TRUE(WaitForEnd(15000, &status)) << "gfxread did not end after Esc";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Output(), reference.out);
}

// A screenshot that cannot be written (the current folder is gone) is told on standard
// error; the reader goes on and quits as usual.
TEST_F(GfxreadInXvfb, F12ThatCannotWriteIsToldAndTheReaderGoesOn) {
  const std::string headless = qvtest::MakeTempDir("xvfb-f12-fail-ref");
  qvtest::CopySampleIssue(headless);
  qvtest::WriteFile(headless + "/script", "key Enter\nkey Enter\nkey Esc\n");
  const auto reference = qvtest::RunProgram(
      "gfxread", {}, {{"QV_HOST", "headless"}, {"QV_SCRIPT", headless + "/script"}}, headless);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;

  const std::string dir = qvtest::MakeTempDir("xvfb-f12-fail");
  const std::string errPath = qvtest::MakeTempDir("xvfb-f12-err") + "/stderr";
  std::string window;
  ASSERT_NO_FATAL_FAILURE(Start(dir, &window, errPath));
  Key(window, "Return");
  Key(window, "Return");
  std::filesystem::remove_all(dir);  // the data files stay open
  Key(window, "F12");
  EXPECT_NE(qvtest::ReadFile(errPath).find("gfxread: screenshot not saved: "), std::string::npos)
      << qvtest::ReadFile(errPath);
  Key(window, "Escape");
  int status = -1;
  ASSERT_TRUE(WaitForEnd(15000, &status)) << "gfxread did not go on after the failed screenshot";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Output(), reference.out);
}

// The naming under F12 without a window: the first free number, never an existing file,
// and nothing left behind when the file cannot be made.
TEST(NumberedPng, TakesTheFirstFreeNameAndNeverReplacesAFile) {
  const std::string dir = qvtest::MakeTempDir("numbered-png");
  qvtest::WriteFile(dir + "/shot-001.png", "one");
  qvtest::WriteFile(dir + "/shot-003.png", "three");
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  std::string saved, error;
  ASSERT_TRUE(plat::SaveNumberedPng(dir, "shot", 3, 2, rgb.data(), &saved, &error)) << error;
  EXPECT_EQ(saved, "shot-002.png");
  ASSERT_TRUE(plat::SaveNumberedPng(dir, "shot", 3, 2, rgb.data(), &saved, &error)) << error;
  EXPECT_EQ(saved, "shot-004.png");
  EXPECT_EQ(qvtest::ReadFile(dir + "/shot-001.png"), "one");
  EXPECT_EQ(qvtest::ReadFile(dir + "/shot-003.png"), "three");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"shot-001.png", "shot-002.png", "shot-003.png", "shot-004.png"}));
  Image back;
  ASSERT_TRUE(ReadPng(dir + "/shot-004.png", &back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgb, rgb);
  std::filesystem::remove_all(dir);
}

TEST(NumberedPng, AFolderThatCannotTakeTheFileGetsAnErrorAndNoFile) {
  const std::string dir = qvtest::MakeTempDir("numbered-png-bad");
  qvtest::WriteFile(dir + "/plain", "x");
  const uint8_t rgb[3] = {1, 2, 3};
  for (const std::string& folder : {dir + "/missing", dir + "/plain"}) {
    std::string saved, error;
    EXPECT_FALSE(plat::SaveNumberedPng(folder, "shot", 1, 1, rgb, &saved, &error)) << folder;
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_TRUE(saved.empty());
  }
  EXPECT_EQ(Names(dir), (std::set<std::string>{"plain"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
