// The save routine under the readers' saving: fresh new files, collisions and what a save
// that is not finished leaves behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "platform/dos.h"
#include "platform/save_file.h"
#include "tests/support/run_program.h"

namespace {

using qvtest::ReadFile;
using qvtest::WriteFile;

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

std::string LinkText(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

bool Write(dos::FileHandle handle, const std::string& bytes) {
  return ::write(handle, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The draws count up from 0, so that the names a save tries are known in advance.
uint64_t Counter = 0;
uint64_t CountingDraw() { return Counter++; }
uint64_t AlwaysZero() { return 0; }

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::MakeTempDir("save-file");
    Counter = 0;
    plat::SetSaveDraws(CountingDraw);
  }
  void TearDown() override { plat::SetSaveDraws(nullptr); }
  std::string In(const std::string& name) const { return dir_ + "/" + name; }
  std::string Fresh(uint64_t draw) const { return plat::FreshSaveName("file", draw); }
  std::string dir_;
};

TEST_F(SaveFile, ACollisionTriesAnotherNameAndLeavesWhatStandsThereAlone) {
  WriteFile(In("file"), "old");
  WriteFile(In("victim"), "untouched");
  ASSERT_EQ(::mkdir(In(Fresh(0)).c_str(), 0755), 0);
  ASSERT_EQ(::symlink("victim", In(Fresh(1)).c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", In(Fresh(2)).c_str()), 0);
  ASSERT_EQ(::mkfifo(In(Fresh(3)).c_str(), 0666), 0);
  WriteFile(In(Fresh(4)), "someone's new file");
  const std::set<std::string> before = Entries(dir_);

  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::SaveCreate(In("file").c_str(), &handle), 0);
  ASSERT_TRUE(Write(handle, "new"));
  // The new file stands beside the old one under the first name that nothing had.
  std::set<std::string> during = before;
  during.insert(Fresh(5));
  EXPECT_EQ(Entries(dir_), during);
  EXPECT_EQ(ReadFile(In("file")), "old");
  ASSERT_EQ(dos::SaveFinish(handle), 0);

  EXPECT_EQ(ReadFile(In("file")), "new");
  EXPECT_EQ(Entries(dir_), before);
  EXPECT_EQ(ReadFile(In("victim")), "untouched");
  EXPECT_EQ(LinkText(In(Fresh(1))), "victim");
  EXPECT_EQ(ReadFile(In(Fresh(4))), "someone's new file");
}

TEST_F(SaveFile, WhenEveryNameIsTakenTheSaveStopsWithEexistAndTouchesNothing) {
  plat::SetSaveDraws(AlwaysZero);
  WriteFile(In("file"), "old");
  ASSERT_EQ(::symlink("file", In(Fresh(0)).c_str()), 0);
  const std::set<std::string> before = Entries(dir_);
  dos::FileHandle handle = 0;
  EXPECT_EQ(dos::SaveCreate(In("file").c_str(), &handle), EEXIST);
  EXPECT_EQ(handle, dos::kNoFile);
  EXPECT_EQ(Entries(dir_), before);
  EXPECT_EQ(ReadFile(In("file")), "old");
}

TEST_F(SaveFile, AnAbandonedSaveRemovesItsNewFileAndNothingElse) {
  WriteFile(In("file"), "old");
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::SaveCreate(In("file").c_str(), &handle), 0);
  ASSERT_TRUE(Write(handle, "half"));
  dos::SaveAbandon(handle);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"file"}));
  EXPECT_EQ(ReadFile(In("file")), "old");

  // A file put in the new file's place meanwhile is not the save's to remove.
  ASSERT_EQ(dos::SaveCreate(In("file").c_str(), &handle), 0);
  const std::string fresh = In(Fresh(1));
  ASSERT_EQ(::rename(fresh.c_str(), In("moved").c_str()), 0);
  WriteFile(fresh, "another file");
  dos::SaveAbandon(handle);
  EXPECT_EQ(ReadFile(fresh), "another file");
  EXPECT_EQ(ReadFile(In("file")), "old");
}

TEST_F(SaveFile, AFinishThatCannotTakeTheNameRemovesTheNewFile) {
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::SaveCreate(In("file").c_str(), &handle), 0);
  ASSERT_TRUE(Write(handle, "new"));
  // A folder that took the name meanwhile cannot be renamed over.
  ASSERT_EQ(::mkdir(In("file").c_str(), 0755), 0);
  WriteFile(In("file/inside"), "kept");
  EXPECT_NE(dos::SaveFinish(handle), 0);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"file"}));
  EXPECT_EQ(ReadFile(In("file/inside")), "kept");
}

TEST_F(SaveFile, HandlesThatNameNoSaveAreRefused) {
  EXPECT_EQ(dos::SaveFinish(dos::kNoFile), EBADF);
  dos::FileHandle handle = dos::kNoFile;
  ASSERT_EQ(dos::SaveCreate(In("file").c_str(), &handle), 0);
  ASSERT_EQ(dos::SaveFinish(handle), 0);
  EXPECT_EQ(dos::SaveFinish(handle), EBADF);
  dos::SaveAbandon(handle);
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"file"}));
}

}  // namespace
