// The mouse wheel in both real readers on the headless host: on every screen that scrolls,
// turning the wheel shows exactly what the keys it stands for show (Up and Down in the main
// menu and a section list, PgUp and PgDn in an article and in help), shot for shot, and
// keys typed after a turn follow its notches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct WheelCase {
  const char* what;
  const char* program;
  std::string reach;  // the script that brings the reader to the screen
  std::string wheel;  // what is done there with the wheel
  std::string keys;   // the same by keys
  bool changes;       // the screen differs from what it was before
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.program << ": " << c.what; }

// "key NAME" for each space-separated name.
std::string Keys(const std::string& names) {
  std::string out, name;
  for (size_t at = 0; at <= names.size(); ++at) {
    if (at == names.size() || names[at] == ' ') {
      if (!name.empty()) out += "key " + name + "\n";
      name.clear();
    } else {
      name += names[at];
    }
  }
  return out;
}

// The text-mode reader past its three start screens with the pointer parked on the frame's
// corner, the graphical one past its two intro pictures.
const std::string kTxt = "move 80 25\n" + Keys("Enter Enter Enter");
const std::string kGfx = Keys("Enter Enter");

const WheelCase kCases[] = {
    {"main menu, toward the user", "txtread", kTxt, "wheel 3\n", Keys("Down Down Down"), true},
    {"main menu, away from the user", "txtread", kTxt + Keys("Down Down Down"), "wheel -2\n", Keys("Up Up"), true},
    {"main menu, a key after the notches", "txtread", kTxt, "wheel 3\nkey Enter\n", Keys("Down Down Down Enter"), true},
    {"section list, toward", "txtread", kTxt + Keys("Enter"), "wheel 4\n", Keys("Down Down Down Down"), true},
    {"section list, away", "txtread", kTxt + Keys("Enter Down Down Down"), "wheel -1\nwheel -1\n", Keys("Up Up"),
     true},
    {"article, toward", "txtread", kTxt + Keys("Enter Enter"), "wheel 2\n", Keys("PgDn PgDn"), true},
    {"article, away", "txtread", kTxt + Keys("Enter Enter PgDn PgDn PgDn"), "wheel -2\n", Keys("PgUp PgUp"), true},
    {"article's first page, away stays on the page", "txtread", kTxt + Keys("Enter Enter"), "wheel -1\n",
     Keys("PgUp"), false},
    {"help, toward", "txtread", kTxt + Keys("F1"), "wheel 1\n", Keys("PgDn"), true},
    {"help, away", "txtread", kTxt + Keys("F1 PgDn"), "wheel -1\n", Keys("PgUp"), true},

    {"main menu, toward the user", "gfxread", kGfx, "wheel 3\n", Keys("Down Down Down"), true},
    {"main menu, away from the user", "gfxread", kGfx + Keys("Down Down Down"), "wheel -2\n", Keys("Up Up"), true},
    {"main menu, a key after the notches", "gfxread", kGfx, "wheel 2\nkey Enter\n", Keys("Down Down Enter"), true},
    {"section list, toward", "gfxread", kGfx + Keys("Enter"), "wheel 4\n", Keys("Down Down Down Down"), true},
    {"section list, away", "gfxread", kGfx + Keys("Enter Down Down Down"), "wheel -2\n", Keys("Up Up"), true},
    {"article, toward", "gfxread", kGfx + Keys("Enter Enter"), "wheel 2\n", Keys("PgDn PgDn"), true},
    {"article, away", "gfxread", kGfx + Keys("Enter Enter PgDn PgDn"), "wheel -1\n", Keys("PgUp"), true},
    {"article's first page, away stays on the page", "gfxread", kGfx + Keys("Enter Enter"), "wheel -1\n",
     Keys("PgUp"), false},
    {"help, toward", "gfxread", kGfx + Keys("F1"), "wheel 1\n", Keys("PgDn"), true},

    // A screen with no use for the wheel drops the notches turned over it: the screen after
    // it is what the key alone shows.
    {"a start screen drops its notches", "txtread", "move 80 25\n", "wheel 3\nkey Enter\n", Keys("Enter"), true},
    {"a full-screen picture drops its notches", "gfxread", kGfx + Keys("Down Enter Down Down Down Enter"),
     "wheel 3\nkey Enter\n", Keys("Enter"), true},
};

class WheelInTheReaders : public ::testing::TestWithParam<WheelCase> {
 protected:
  // Runs the program over the sample issue with the script and answers the shot's files.
  std::string Run(const std::string& tag, const std::string& script, qvtest::RunResult* result) {
    const std::string dir = qvtest::MakeTempDir("wheel-" + tag);
    dirs_.push_back(dir);
    qvtest::CopySampleIssue(dir);
    qvtest::WriteFile(dir + "/script", script);
    *result = qvtest::RunProgram(GetParam().program, {},
                                 {{"QV_HOST", "headless"}, {"QV_SCRIPT", dir + "/script"}, {"QV_SHOTS", dir}}, dir);
    if (std::string(GetParam().program) == "gfxread") return qvtest::ReadFile(dir + "/s.png");
    return qvtest::ReadFile(dir + "/s.txt") + qvtest::ReadFile(dir + "/s.attr");
  }
  void TearDown() override {
    std::error_code ec;
    for (const std::string& d : dirs_) std::filesystem::remove_all(d, ec);
  }
  std::vector<std::string> dirs_;
};

TEST_P(WheelInTheReaders, ShowsWhatItsKeysShow) {
  const WheelCase& c = GetParam();
  // The mark waits until the reader has taken every key before it and waits for the next.
  const std::string ready = c.reach + "mark ready\n";
  qvtest::RunResult before, byWheel, byKeys;
  const std::string shotBefore = Run("before", ready + "shot s\n", &before);
  const std::string shotWheel = Run("wheel", ready + c.wheel + "shot s\n", &byWheel);
  const std::string shotKeys = Run("keys", ready + c.keys + "shot s\n", &byKeys);
  ASSERT_FALSE(shotKeys.empty()) << byKeys.err;
  ASSERT_FALSE(shotWheel.empty()) << byWheel.err;
  EXPECT_TRUE(shotWheel == shotKeys) << "the wheel's screen is not the keys' screen";
  EXPECT_EQ(shotWheel != shotBefore, c.changes);
  EXPECT_EQ(byWheel.exitCode, byKeys.exitCode) << byWheel.err;
  EXPECT_EQ(byWheel.out, byKeys.out);
}

INSTANTIATE_TEST_SUITE_P(Screens, WheelInTheReaders, ::testing::ValuesIn(kCases));

}  // namespace
