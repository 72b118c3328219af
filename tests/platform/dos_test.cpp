// Tests of dos.h on the process's machine: files, programs, keyboard, mouse and BIOS calls through a host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "platform/process/boot.h"

namespace {

namespace fs = std::filesystem;
using plat::Machine;

class FakeHost : public plat::Host {
 public:
  const char* Name() const override { return "fake"; }
  bool Open(Machine&, std::string*) override { return true; }
  void Query(Machine&, plat::QueryKind kind) override {
    ++(kind == plat::QueryKind::kKeyboard ? keyboardQueries : mouseQueries);
  }
  void WaitForKey(Machine& m) override {
    ++waits;
    if (!arriving.empty()) {
      plat::PushKey(m, arriving.front());
      arriving.erase(arriving.begin());
    }
  }
  void Delay(Machine&, uint32_t ms) override { delayed += ms; }
  uint32_t MillisecondsOfDay(Machine&) override { return clock; }
  int RunProgram(Machine&, const std::string& path, const std::string& line) override {
    ran = path + "|" + line;
    return 0;
  }
  void Close(Machine&) override {}
  void EmergencyRestore() override {
    const char text[] = "restored\n";
    ssize_t unused = ::write(STDERR_FILENO, text, sizeof text - 1);
    (void)unused;
  }

  int keyboardQueries = 0, mouseQueries = 0, waits = 0;
  uint64_t delayed = 0;
  uint32_t clock = 0;
  std::vector<plat::BiosKey> arriving;
  std::string ran;
};

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void TearDown() override {
    plat::M().host = nullptr;
    plat::M().hostOpen = false;
  }
  void Start(const plat::Settings& s) {
    Machine& m = plat::M();
    m.host = &host;
    plat::InitMachine(m, s);
    m.hostOpen = true;
    m.programName = "test";
  }
  FakeHost host;
};

class DosFiles : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    dir = fs::temp_directory_path() / ("qv_files_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    DosTest::TearDown();
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(DosFiles, ShortReadReportsTheCount) {
  dos::FileHandle out = dos::kNoFile;
  ASSERT_EQ(dos::FileCreate(Path("a").c_str(), &out), 0);
  uint32_t done = 0;
  ASSERT_EQ(dos::FileWrite(out, "0123456789", 10, &done), 0);
  EXPECT_EQ(done, 10u);
  ASSERT_EQ(dos::FileClose(out), 0);

  dos::FileHandle in = dos::kNoFile;
  ASSERT_EQ(dos::FileOpenRead(Path("a").c_str(), &in), 0);
  char buf[32] = {};
  EXPECT_EQ(dos::FileSeek(in, 6), 0);
  EXPECT_EQ(dos::FileRead(in, buf, 30, &done), 0);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(dos::FileSeek(in, 100), 0) << "beyond the end is a place, not an error";
  EXPECT_EQ(dos::FileRead(in, buf, 5, &done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(dos::FileClose(in), 0);
}

TEST_F(DosFiles, CreateTruncates) {
  std::ofstream(Path("b")) << "old contents";
  dos::FileHandle h = dos::kNoFile;
  ASSERT_EQ(dos::FileCreate(Path("b").c_str(), &h), 0);
  uint32_t done = 0;
  EXPECT_EQ(dos::FileWrite(h, "new", 3, &done), 0);
  EXPECT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(fs::file_size(Path("b")), 3u);
}

TEST_F(DosFiles, ErrorsAreTheSystemsNumbers) {
  dos::FileHandle h = 12345;
  EXPECT_EQ(dos::FileOpenRead(Path("missing").c_str(), &h), ENOENT);
  EXPECT_EQ(h, dos::kNoFile);
  EXPECT_EQ(dos::FileCreate(Path("no/such/folder").c_str(), &h), ENOENT);
  EXPECT_EQ(dos::FileOpenRead(dir.c_str(), &h), 0) << "a folder opens for reading on POSIX";
  char buf[4];
  uint32_t done = 99;
  EXPECT_EQ(dos::FileRead(h, buf, 4, &done), EISDIR);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(dos::FileClose(h), 0);

  ASSERT_EQ(dos::FileCreate(Path("w").c_str(), &h), 0);
  EXPECT_EQ(dos::FileRead(h, buf, 4, &done), EBADF) << "written file is not open for reading";
  EXPECT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(dos::FileClose(h), EBADF);
  EXPECT_EQ(dos::FileSeek(h, 0), EBADF);
  EXPECT_EQ(dos::FileWrite(dos::kNoFile, "x", 1, &done), EBADF);
}

TEST_F(DosFiles, FullDiskTakesWhatFits) {
  plat::Settings s;
  s.diskFree = 7;
  Start(s);
  dos::FileHandle h = dos::kNoFile;
  ASSERT_EQ(dos::FileCreate(Path("full").c_str(), &h), 0);
  uint32_t done = 0;
  EXPECT_EQ(dos::FileWrite(h, "abcde", 5, &done), 0);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(dos::FileWrite(h, "fghij", 5, &done), 0);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(dos::FileWrite(h, "k", 1, &done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(dos::FileClose(h), 0);
  EXPECT_EQ(fs::file_size(Path("full")), 7u);
}

// ---------------------------------------------------------------------------
// DOS names: reading and saving without regard to case.

std::string ReadAll(const std::string& name) {
  dos::FileHandle h = dos::kNoFile;
  if (dos::FileOpenRead(name.c_str(), &h) != 0) return "(not opened)";
  char buf[256];
  uint32_t done = 0;
  dos::FileRead(h, buf, sizeof buf, &done);
  dos::FileClose(h);
  return std::string(buf, done);
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST_F(DosFiles, ANameIsReadWhateverItsCaseOnDisk) {
  std::ofstream(Path("QV#10.TXT")) << "upper";
  std::ofstream(Path("Qv#10.pic")) << "mixed";
  EXPECT_EQ(ReadAll(Path("qv#10.txt")), "upper");
  EXPECT_EQ(ReadAll(Path("QV#10.PIC")), "mixed");
  EXPECT_EQ(ReadAll(Path("qv#10.pi")), "(not opened)");
}

TEST_F(DosFiles, ASaveTakesTheEntryOfItsNameWhateverItsCase) {
  std::ofstream(Path("QV10CIKK.001")) << "old";
  ASSERT_EQ(::chmod(Path("QV10CIKK.001").c_str(), 0640), 0);
  dos::FileHandle h = dos::kNoFile;
  ASSERT_EQ(dos::SaveCreate(Path("qv10cikk.001").c_str(), &h), 0);
  uint32_t done = 0;
  ASSERT_EQ(dos::FileWrite(h, "new", 3, &done), 0);
  ASSERT_EQ(dos::SaveFinish(h), 0);
  EXPECT_EQ(Entries(dir), std::set<std::string>{"QV10CIKK.001"}) << "no second file";
  EXPECT_EQ(ReadAll(Path("QV10CIKK.001")), "new");
  EXPECT_EQ(fs::status(Path("QV10CIKK.001")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "a file saved over keeps its bits";

  // The user's own link of another case is saved through, and stays a link.
  std::ofstream(Path("real")) << "old";
  fs::create_symlink("real", Path("QV10CIKK.002"));
  ASSERT_EQ(dos::SaveCreate(Path("qv10cikk.002").c_str(), &h), 0);
  ASSERT_EQ(dos::FileWrite(h, "through", 7, &done), 0);
  ASSERT_EQ(dos::SaveFinish(h), 0);
  EXPECT_EQ(ReadAll(Path("real")), "through");
  EXPECT_TRUE(fs::is_symlink(Path("QV10CIKK.002")));

  // What may not be saved over under another case is refused as under its own name.
  fs::create_directory(Path("QV10CIKK.003"));
  fs::create_symlink("nowhere", Path("Qv10cikk.004"));
  const std::set<std::string> before = Entries(dir);
  EXPECT_EQ(dos::FileCheckWritable(Path("qv10cikk.003").c_str()), EISDIR);
  EXPECT_EQ(dos::SaveCreate(Path("qv10cikk.003").c_str(), &h), EISDIR);
  EXPECT_EQ(dos::SaveCreate(Path("qv10cikk.004").c_str(), &h), EACCES);
  EXPECT_EQ(h, dos::kNoFile);
  EXPECT_EQ(Entries(dir), before) << "nothing made";
}

// dos::Boot with data files, from a current folder of its own, with the user's data folder
// under the test's own folder and no system data folders.
class DataFolderBoot : public DosFiles {
 protected:
  void SetUp() override {
    DosFiles::SetUp();
    work = dir / "work";
    installed = dir / "data" / "zorbikan10";
    fs::create_directories(work);
    fs::create_directories(installed);
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
      saved.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
    before = fs::current_path();
    fs::current_path(work);
  }
  void TearDown() override {
    fs::current_path(before);
    for (const auto& [name, value] : saved) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    plat::FindDataFolder("probe", nullptr, nullptr);
    DosFiles::TearDown();
  }
  static void BootWith(const char* const* files) {
    static char name[] = "probe";
    static char* argv[] = {name, nullptr};
    dos::ProgramInfo info{"probe", 1000, 1, argv};
    info.dataFiles = files;
    info.dataFolder = "zorbikan10";
    dos::Boot(info);
  }
  static constexpr const char* kFiles[] = {"qv#10.txt", "qv#10.pic", nullptr};
  fs::path work, installed, before;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(DataFolderBoot, TheDataFilesComeFromTheFirstFolderThatHoldsThemAll) {
  std::ofstream("qv#10.txt") << "here";
  std::ofstream("notes") << "here";
  std::ofstream(installed / "QV#10.TXT") << "installed text";
  std::ofstream(installed / "qv#10.pic") << "installed pictures";
  BootWith(kFiles);
  EXPECT_EQ(ReadAll("qv#10.txt"), "installed text");
  EXPECT_EQ(ReadAll("QV#10.PIC"), "installed pictures");
  // Other names, and names with a folder, are the current folder's.
  EXPECT_EQ(ReadAll("notes"), "here");
  EXPECT_EQ(ReadAll("./qv#10.txt"), "here");

  // With both files here, in any case, the current folder is the first that holds them.
  std::ofstream("QV#10.PIC") << "here too";
  BootWith(kFiles);
  EXPECT_EQ(ReadAll("qv#10.txt"), "here");
  EXPECT_EQ(ReadAll("qv#10.pic"), "here too");

  // A program without data files reads from the current folder only.
  fs::remove("qv#10.txt");
  BootWith(nullptr);
  EXPECT_EQ(ReadAll("qv#10.txt"), "(not opened)");
}

// The end of a run in which a data file could not be opened names the folders searched on
// standard error; a run that opened none (an earlier report, or the files were found) does not.
TEST_F(DataFolderBoot, WhenNoFolderHoldsThemTheEndOfTheRunSaysWhereItLooked) {
  std::ofstream("qv#10.txt") << "here";
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "zorbikan10";
  const std::string line = "^probe: no folder holds all of qv#10.txt, qv#10.pic; searched: \\., " + beside.string() +
                           ", " + (dir / "data" / "zorbikan10").string() + ", " +
                           (dir / "none" / "zorbikan10").string() + "\n$";
  EXPECT_EXIT(
      {
        BootWith(kFiles);
        EXPECT_EQ(ReadAll("qv#10.txt"), "here");
        EXPECT_EQ(ReadAll("qv#10.pic"), "(not opened)");
        dos::Halt(0);
      },
      ::testing::ExitedWithCode(0), line);
  EXPECT_EXIT(
      {
        BootWith(kFiles);
        EXPECT_EQ(ReadAll("qv#10.txt"), "here");
        dos::Halt(0);
      },
      ::testing::ExitedWithCode(0), "^$");
  std::ofstream(installed / "qv#10.txt") << "installed text";
  std::ofstream(installed / "qv#10.pic") << "installed pictures";
  fs::remove(installed / "qv#10.pic");
  fs::create_symlink("nowhere", installed / "qv#10.pic");
  EXPECT_EXIT(
      {
        BootWith(kFiles);
        ReadAll("qv#10.pic");
        dos::Halt(0);
      },
      ::testing::ExitedWithCode(0), line);
}

// ---------------------------------------------------------------------------
// Running programs.

TEST_F(DosFiles, RunProgramAnswersWhetherItCouldStart) {
  std::ofstream(Path("plain")) << "#!/bin/sh\n";
  EXPECT_EQ(plat::RunProgramDirect("/bin/true", "", false), 0);
  EXPECT_EQ(plat::RunProgramDirect("/bin/false", "", false), 0) << "its exit code is not looked at";
  EXPECT_EQ(plat::RunProgramDirect(Path("missing"), "", false), ENOENT);
  EXPECT_EQ(plat::RunProgramDirect("", "", false), ENOENT);
  EXPECT_EQ(plat::RunProgramDirect(Path("plain"), "", false), EACCES);
  EXPECT_EQ(plat::RunProgramDirect(dir.string(), "", false), EACCES);
}

TEST_F(DosFiles, RunProgramPassesTheWordsOfTheCommandLine) {
  const std::string a = Path("one"), b = Path("two");
  ASSERT_EQ(plat::RunProgramDirect("/usr/bin/touch", "  " + a + "\t" + b + " ", false), 0);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
}

TEST_F(DosFiles, RunProgramWithEmptyInput) {
  const std::string script = Path("reader.sh"), mark = Path("got-a-line");
  std::ofstream(script) << "#!/bin/sh\nif read line; then : > \"$1\"; fi\n";
  fs::permissions(script, fs::perms::owner_all);
  ASSERT_EQ(plat::RunProgramDirect(script, mark, true), 0);
  EXPECT_FALSE(fs::exists(mark));
}

TEST_F(DosTest, ExecGoesThroughTheHost) {
  EXPECT_EQ(dos::Exec("/bin/sh", ""), 0);
  EXPECT_EQ(host.ran, "/bin/sh|");
}

// ---------------------------------------------------------------------------
// Keyboard, mouse, clock.

TEST_F(DosTest, ReadKeyWaitsThroughTheHostAndSplitsExtendedKeys) {
  host.arriving = {{0, 0x50}, {'x', 0x2D}};
  EXPECT_FALSE(dos::KeyPressed());
  EXPECT_EQ(host.keyboardQueries, 1);
  EXPECT_EQ(dos::ReadKey(), 0);
  EXPECT_EQ(host.waits, 1);
  EXPECT_TRUE(dos::KeyPressed()) << "the scan code waits";
  const int queries = host.keyboardQueries;
  EXPECT_EQ(dos::ReadKey(), 0x50);
  EXPECT_EQ(host.keyboardQueries, queries) << "the second byte does not ask the BIOS";
  EXPECT_EQ(dos::ReadKey(), 'x');
  EXPECT_EQ(host.waits, 2);
}

TEST_F(DosTest, MouseStatusIsAQuery) {
  dos::MouseFn0Reset();
  plat::M().mouse.buttons = 3;
  uint16_t b = 0, x = 0, y = 0;
  dos::MouseFn3Status(&b, &x, &y);
  EXPECT_EQ(host.mouseQueries, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 96);
  dos::MouseFn4SetPosition(632, 192);
  dos::MouseFn3Status(&b, &x, &y);
  EXPECT_EQ(x, 632);
  EXPECT_EQ(y, 192);
}

TEST_F(DosTest, NoMouseDriver) {
  plat::Settings s;
  s.mouse = false;
  Start(s);
  EXPECT_EQ(dos::MouseFn0Reset(), 0);
  plat::M().mouse.buttons = 1;
  dos::MouseFn4SetPosition(100, 100);
  uint16_t b = 9, x = 9, y = 9;
  dos::MouseFn3Status(&b, &x, &y);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(DosTest, ClockDelayAndChanceComeFromTheHost) {
  host.clock = 9 * 3600000 + 5 * 60000 + 7 * 1000 + 340;
  const dos::TimeOfDay t = dos::GetTime();
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 7);
  EXPECT_EQ(t.hundredths, 34);
  dos::Delay(50);
  dos::Delay(300);
  EXPECT_EQ(host.delayed, 350u);
  dos::Randomize();
  std::vector<uint32_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(dos::Random(79));
  dos::Randomize();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(dos::Random(79), first[i]);
  host.clock += 10;
  dos::Randomize();
  std::vector<uint32_t> other;
  for (int i = 0; i < 20; ++i) other.push_back(dos::Random(79));
  EXPECT_NE(other, first);
}

// ---------------------------------------------------------------------------
// Video BIOS, text memory, VBE.

TEST_F(DosTest, BiosQueries) {
  bool answered = false;
  EXPECT_EQ(dos::ReadDisplayCombination(&answered), 8);
  EXPECT_TRUE(answered);
  EXPECT_EQ(dos::StartVideoMode(), 3);
  plat::Settings s;
  s.monoDisplay = true;
  s.startMode = 7;
  Start(s);
  EXPECT_EQ(dos::ReadDisplayCombination(&answered), 1);
  EXPECT_EQ(dos::StartVideoMode(), 7);
}

TEST_F(DosTest, BothTextSegmentsAreTheSameCells) {
  uint8_t* colour = dos::TextMemory(dos::kColourSegment);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(dos::TextMemory(dos::kMonoSegment), colour);
  EXPECT_EQ(dos::TextMemory(0xA000), nullptr);
  dos::SetVideoMode(3);
  dos::ConWrite("Hi");
  EXPECT_EQ(dos::TextMemory(dos::kMonoSegment)[2], 'i');
  EXPECT_EQ(dos::ConWhereX(), 3);
}

TEST_F(DosTest, ConsoleGoesToStandardOutputBeforeAnyMode) {
  char name[] = "/tmp/qv_stdoutXXXXXX";
  const int capture = mkstemp(name);
  ASSERT_GE(capture, 0);
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  dup2(capture, STDOUT_FILENO);
  dos::ConWrite("Sorry, guy! Nincs el\x82g mem\xA2ria!\r\n");
  dos::ConWrite(static_cast<uint8_t>(0x93));
  dos::ConClrScr();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  close(capture);
  unlink(name);
  EXPECT_EQ(text.str(), "Sorry, guy! Nincs elég memória!\nő");
  const uint8_t* cells = dos::TextMemory(dos::kColourSegment);
  EXPECT_EQ(cells[0], ' ') << "text memory is not touched";
}

TEST_F(DosTest, VesaPresenceAndItsAbsence) {
  uint8_t info[512] = {};
  EXPECT_EQ(dos::VbeFn00ControllerInfo(info), 0x4F);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info), 4), "VESA");
  plat::Settings s;
  s.vesa = false;
  Start(s);
  uint8_t untouched[512] = {};
  EXPECT_EQ(dos::VbeFn00ControllerInfo(untouched), 0);
  EXPECT_EQ(untouched[0], 0);
}

TEST_F(DosTest, GraphicsThroughTheWindow) {
  plat::Settings s;
  s.granularityKb = 4;
  Start(s);
  dos::VbeFn02SetMode(0x101);
  uint8_t block[256] = {};
  dos::VbeFn01ModeInfo(0x101, block);
  ASSERT_EQ(block[4], 4);
  // pixel (384, 409) is the first byte of bank 4
  dos::VbeFn05SetWindow(4 * 64 / 4);
  dos::VideoWindow()[0] = 9;
  EXPECT_EQ(plat::M().frame[409 * 640 + 384], 9);
  dos::PortOut(0x3C8, 9);
  dos::PortOut(0x3C9, 1);
  dos::PortOut(0x3C9, 2);
  dos::PortOut(0x3C9, 3);
  dos::PortOut(0x3C7, 9);
  EXPECT_EQ(dos::PortIn(0x3C9), 1);
  EXPECT_EQ(dos::PortIn(0x3C9), 2);
  EXPECT_EQ(dos::PortIn(0x3C9), 3);
}

TEST_F(DosTest, PoolCalls) {
  plat::Settings s;
  s.heapSize = 200000;
  Start(s);
  EXPECT_EQ(dos::HeapTotalFree(), 200000u);
  void* a = dos::HeapAlloc(60000);
  void* b = dos::HeapAlloc(30000);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(dos::HeapLargestFree(), 110000u);
  EXPECT_EQ(dos::HeapAlloc(110001), nullptr);
  dos::HeapFree(b, 30000);
  dos::HeapFree(a, 60000);
  EXPECT_EQ(dos::HeapLargestFree(), 200000u);
}

TEST_F(DosTest, ParametersAsDosGivesThem) {
  plat::M().args = {"/usr/bin/txtread", "mono", "x"};
  EXPECT_EQ(dos::ParamCount(), 2);
  EXPECT_EQ(dos::ParamStr(0), "/usr/bin/txtread");
  EXPECT_EQ(dos::ParamStr(2), "x");
  EXPECT_EQ(dos::ParamStr(3), "");
  EXPECT_EQ(dos::ParamStr(-1), "");
  setenv("QV_TEST_VALUE", "C:\\COMMAND.COM", 1);
  EXPECT_EQ(dos::GetEnv("QV_TEST_VALUE"), "C:\\COMMAND.COM");
  unsetenv("QV_TEST_VALUE");
  EXPECT_EQ(dos::GetEnv("QV_TEST_VALUE"), "");
}

// ---------------------------------------------------------------------------
// Signals: the host is restored, then the signal ends the process as it would have.

// Boots the machine with a host that reports its emergency restore, opens it, then
// ends the way given.
[[noreturn]] void BootOpenAnd(void (*end)(int), int sig) {
  static FakeHost host;
  unsetenv("QV_HOST");
  char name[] = "probe";
  char* argv[] = {name, nullptr};
  const dos::ProgramInfo info{"probe", 1000, 1, argv};
  dos::Boot(info);
  plat::M().host = &host;
  dos::SetVideoMode(3);
  end(sig);
  std::_Exit(0);
}

TEST(DosSignalDeathTest, HostIsRestoredThenTheSignalActs) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    EXPECT_EXIT(BootOpenAnd([](int n) { raise(n); }, sig), ::testing::KilledBySignal(sig), "restored");
  }
}

TEST(DosSignalDeathTest, CrashRestoresToo) {
  EXPECT_EXIT(BootOpenAnd([](int) { std::abort(); }, 0), ::testing::KilledBySignal(SIGABRT), "restored");
}

}  // namespace
