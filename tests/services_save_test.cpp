// Saving articles, help and pictures, through the real readers on the headless host.
#include <gtest/gtest.h>

#include "tests/services_support.h"

namespace {

TEST(Explore, Run) {
  const svtest::Issue issue = svtest::MakeIssue("explore", false);
  const auto r = svtest::RunReader(issue, "txtread",
      "key Space\nkey Space\nkey Space\nwait 500\nshot menu\nkey Enter\nwait 500\nshot list\nkey F2\nkey Enter\nwait 500\nshot saved\nkey Esc\nkey Esc\n");
  std::printf("exit %d\nerr %s\nbase %s\nlisting %s\n", r.exitCode, r.err.c_str(), issue.base.c_str(), svtest::FolderListing(issue.work).c_str());
}

}  // namespace
